/*
 * Fills a scene entirely from code and leaves it to the scene to run. BuildShowcase registers the
 * render and UI types, then makes the camera, the light and settings, the shapes, the figure, the
 * sparks and the line, and ends with BuildUi. That order matters: BuildUi asks for the main camera
 * to hand to its pointer handler, so the camera must exist by then. The helpers return references
 * to what they create, so a caller can add a component or change a setting afterwards. Once built,
 * the box and the figure's right arm are moved by ShowcaseMotion.
 */
#include "app/showcase.h"

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/register.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "services/pointer/full_screen_input_handler.h"
#include "services/pointer/pointer_readout.h"

namespace app {

namespace {

using namespace engine;

// Turns its object about an axis, and swings a child bone back and forth, so the frames differ.
class ShowcaseMotion : public Component {
 public:
  // The default makes a full turn about y in 9 seconds (360 / 40); the box keeps it.
  Vector3 spin{0, 40, 0};  // degrees per second
  // May stay empty, as on the box; Update then only spins.
  Ref<Transform> swing;
  // Half the width of the swing, which is centred on -20 degrees: 35 gives -55 to 15.
  float swingDegrees = 35;

 protected:
  void Update() override {
    // Scaling by the frame's time keeps the speed the same at any frame rate.
    transform().Rotate(spin * time().deltaTime(), true);
    // Sets the rotation from the clock instead of adding to it, so no error builds up and whatever
    // local rotation the bone had is replaced. The factor 3 gives a cycle of about 2.1 seconds (2
    // pi / 3).
    if (swing) swing->setLocalRotation(Quat::Euler(0, 0, std::sin(time().time() * 3) * swingDegrees - 20));
  }
};

// Each call makes its own material, so changing one shape's colour or gloss leaves the others
// alone.
GameObject& Primitive(Scene& scene, PrimitiveType type, const Color& color, Vector3 position, Vector3 scale) {
  auto material = CreateLitMaterial(color);
  material->SetFloat("_Glossiness", 0.45f);
  GameObject& go = CreatePrimitive(scene, type, material);
  go.transform().setPosition(position);
  go.transform().setLocalScale(scale);
  return go;
}

// The bones are plain objects in a tree under the root, and one skinned renderer on the root draws
// all the body parts that follow them.
void BuildFigure(Scene& scene) {
  GameObject& root = scene.CreateGameObject("Figure");
  root.transform().setPosition({0, 0, 1});
  // The half turn points the figure's local +z towards the camera at negative z. It also mirrors
  // x: ArmR at local 0.38 stands at world -0.38.
  root.transform().setRotation(Quat::Euler(0, 180, 0));
  // `at` is relative to the parent, so a parent bone has to be made before its children.
  auto bone = [&](const char* name, Transform& parent, Vector3 at) -> Transform& {
    GameObject& go = scene.CreateGameObject(name, &parent);
    go.transform().setLocalPosition(at);
    return go.transform();
  };
  // Heights add up along the chain: hips 1.0, chest 1.55, head 2.15.
  Transform& hips = bone("Hips", root.transform(), {0, 1.0f, 0});
  Transform& chest = bone("Chest", hips, {0, 0.55f, 0});
  Transform& head = bone("Head", chest, {0, 0.6f, 0});
  Transform& armL = bone("ArmL", chest, {-0.38f, 0.3f, 0});
  Transform& armR = bone("ArmR", chest, {0.38f, 0.3f, 0});
  Transform& legL = bone("LegL", hips, {-0.18f, -0.05f, 0});
  Transform& legR = bone("LegR", hips, {0.18f, -0.05f, 0});
  // A starting pose only: ShowcaseMotion overwrites this rotation at its first Update.
  armR.setLocalRotation(Quat::Euler(0, 0, 30));
  const Color skin{0.98f, 0.78f, 0.62f, 1}, shirt{0.95f, 0.3f, 0.25f, 1}, pants{0.2f, 0.3f, 0.6f, 1};
  auto& renderer = root.AddComponent<SkinnedMeshRenderer>();
  // One white material serves the whole figure; the skin, shirt and trouser colours come from the
  // segment list.
  auto material = CreateLitMaterial(Color::white());
  material->SetFloat("_Glossiness", 0.3f);
  renderer.setSharedMaterial(material);
  const Quaternion down = kQuaternionIdentity;
  // Each row ties a shape to a bone, with its offset, rotation, scale and colour. A bone can carry
  // several: ArmR has a capsule and a skin-coloured sphere further out, so both follow the swing.
  BuildSegmentedFigure(renderer, {
                                     {&hips, PrimitiveType::Box, {0, 0.1f, 0}, down, {0.5f, 0.3f, 0.3f}, pants},
                                     {&chest, PrimitiveType::Capsule, {0, 0.1f, 0}, down, {0.6f, 0.3f, 0.4f}, shirt},
                                     {&head, PrimitiveType::Sphere, {0, 0.15f, 0}, down, {0.45f, 0.45f, 0.45f}, skin},
                                     {&armL, PrimitiveType::Capsule, {-0.3f, 0, 0}, Quat::Euler(0, 0, 90), {0.16f, 0.3f, 0.16f}, shirt},
                                     {&armR, PrimitiveType::Capsule, {0.3f, 0, 0}, Quat::Euler(0, 0, 90), {0.16f, 0.3f, 0.16f}, shirt},
                                     {&armR, PrimitiveType::Sphere, {0.65f, 0, 0}, down, {0.22f, 0.22f, 0.22f}, skin},
                                     {&legL, PrimitiveType::Capsule, {0, -0.45f, 0}, down, {0.2f, 0.45f, 0.2f}, pants},
                                     {&legR, PrimitiveType::Capsule, {0, -0.45f, 0}, down, {0.2f, 0.45f, 0.2f}, pants},
                                 });
  auto& motion = root.AddComponent<ShowcaseMotion>();
  // The motion sits on the root, so the default spin would turn the whole figure.
  motion.spin = {0, 0, 0};
  motion.swing = Ref<Transform>(armR);
}

void BuildUi(Scene& scene, Resources& resources) {
  auto font = resources.Load<Font>("Fonts/DejaVuSans");
  auto bold = resources.Load<Font>("Fonts/DejaVuSans-Bold");
  // Title and button labels use the regular face when the bold one does not load.
  if (!bold) bold = font;
  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  auto& scaler = canvasObject.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // The positions and sizes below are in units of this 540 x 960 layout: a centred 480 wide header
  // leaves 30 on either side.
  scaler.referenceResolution = {540, 960};
  canvasObject.AddComponent<GraphicRaycaster>();

  auto rect = [&](const char* name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size) -> GameObject& {
    GameObject& go = scene.CreateGameObject(name, &parent);
    auto& rt = go.AddComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself and does not stretch with the
    // parent. Anchor {0.5, 1} is the middle of the parent's top edge, {0.5, 0} of its bottom edge.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return go;
  };
  // Centres its text by default; the returned component lets the caller override that, as the
  // pointer readout does.
  auto text = [&](const char* name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size,
                  const std::string& value, int fontSize, const std::shared_ptr<Font>& f, Color color) -> Text& {
    auto& t = rect(name, parent, anchor, position, size).AddComponent<Text>();
    t.setFont(f);
    t.setFontSize(fontSize);
    t.setAlignment(TextAnchor::MiddleCenter);
    t.setColor(color);
    t.setText(value);
    return t;
  };

  GameObject& header = rect("Header", canvasObject.transform(), {0.5f, 1}, {0, -70}, {480, 100});
  header.AddComponent<Image>().setColor({0.08f, 0.1f, 0.18f, 0.78f});
  text("Title", header.transform(), {0.5f, 0.5f}, {0, 14}, {460, 50}, "Stretchy Punch", 38, bold, Color::white());
  text("Subtitle", header.transform(), {0.5f, 0.5f}, {0, -28}, {460, 30}, "Level 12   Kills 345", 20, font,
       {1, 0.85f, 0.3f, 1});

  // One row per button. Centres 240 apart and a width of 200 leave a gap of 40 between the two.
  const struct {
    const char* name;
    const char* label;
    float x;
    Color color;
  } buttons[] = {{"PlayButton", "PLAY", -120, {0.2f, 0.75f, 0.35f, 1}}, {"HandsButton", "HANDS", 120, {0.25f, 0.5f, 0.95f, 1}}};
  for (const auto& b : buttons) {
    GameObject& go = rect(b.name, canvasObject.transform(), {0.5f, 0}, {b.x, 90}, {200, 80});
    Image& image = go.AddComponent<Image>();
    image.setColor(b.color);
    go.AddComponent<Button>().targetGraphic = Ref<Graphic>(image);
    text("Label", go.transform(), {0.5f, 0.5f}, {0, 0}, {200, 80}, b.label, 30, bold, Color::white());
  }

  // Every pointer's record, from a full-screen handler under the UI: script touches with --input.
  GameObject& panel = rect("PointerPanel", canvasObject.transform(), {0.5f, 0}, {0, 210}, {500, 110});
  panel.AddComponent<Image>().setColor({0.08f, 0.1f, 0.18f, 0.6f});
  Text& lines = text("PointerReadout", panel.transform(), {0.5f, 0.5f}, {0, 0}, {480, 100}, "", 15, font,
                     Color::white());
  lines.setAlignment(TextAnchor::UpperLeft);
  // Neither the readout nor its panel takes UI raycasts, so a press over them is not caught by the
  // canvas.
  lines.setRaycastTarget(false);
  panel.GetComponent<Image>()->setRaycastTarget(false);
  GameObject& pointers = scene.CreateGameObject("PointerInput");
  auto& handler = pointers.AddComponent<Orvane::FullScreenInputHandler>();
  handler.attachedCamera = Camera::main(scene);
  // The receiver is the handler's own object, which also carries the readout added below.
  handler.receiver = pointers;
  handler.distanceFromCamera = 10;
  auto& readout = pointers.AddComponent<Orvane::PointerReadout>();
  readout.handler = handler;
  readout.text = lines;
}

}  // namespace

void BuildShowcase(Scene& scene, Resources& resources) {
  RegisterRenderTypes();
  RegisterUiTypes();

  GameObject& cam = scene.CreateGameObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 3.4f, -8.5f});
  // The aim depends on the position, so that is set first. The view drops 2.2 over 9.5 forward,
  // about 13 degrees down.
  cam.transform().LookAt({0, 1.2f, 1});
  Camera& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 55;
  camera.clearFlags = CameraClearFlags::Skybox;

  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(45, -30, 0));
  Light& light = sun.AddComponent<Light>();
  light.color = {1, 0.96f, 0.88f, 1};
  light.intensity = 1.1f;

  RenderSettings& settings = scene.CreateGameObject("RenderSettings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = {0.42f, 0.46f, 0.55f, 1};
  settings.reflectionIntensity = 1;
  settings.skybox = CreateSkyMaterial({0.22f, 0.45f, 0.85f, 1}, {0.85f, 0.9f, 0.95f, 1}, {0.35f, 0.32f, 0.3f, 1});

  PostProcessVolume& post = scene.CreateGameObject("PostProcess").AddComponent<PostProcessVolume>();
  post.vignetteIntensity = 0.45f;
  post.saturation = 1.1f;

  Primitive(scene, PrimitiveType::Plane, {0.55f, 0.75f, 0.45f, 1}, {0, 0, 2}, {1.4f, 1, 1.6f});
  // Keeps the motion's defaults, so it spins and swings nothing. Its y is half its height, which
  // rests a unit box on the ground at 0.
  Primitive(scene, PrimitiveType::Box, {0.95f, 0.55f, 0.2f, 1}, {-2.3f, 0.5f, 0.5f}, {1, 1, 1})
      .AddComponent<ShowcaseMotion>();
  Primitive(scene, PrimitiveType::Sphere, {0.3f, 0.6f, 1, 1}, {2.3f, 0.6f, 0.5f}, {1.2f, 1.2f, 1.2f});
  Primitive(scene, PrimitiveType::Cylinder, {0.85f, 0.85f, 0.9f, 1}, {-2.6f, 0.6f, 3}, {0.7f, 0.6f, 0.7f});
  Primitive(scene, PrimitiveType::Cone, {0.9f, 0.25f, 0.5f, 1}, {2.6f, 0.5f, 3}, {1, 1, 1});
  // The quarter turn about z lays the capsule on its side, along x.
  Primitive(scene, PrimitiveType::Capsule, {0.95f, 0.85f, 0.2f, 1}, {0, 0.5f, 4}, {0.6f, 0.5f, 0.6f})
      .transform()
      .setRotation(Quat::Euler(0, 0, 90));
  BuildFigure(scene);

  GameObject& fountain = scene.CreateGameObject("Sparks");
  // Just above the blue sphere, whose top is at 1.2 (0.6 plus half of 1.2).
  fountain.transform().setPosition({2.3f, 1.3f, 0.5f});
  ParticleSystem& sparks = fountain.AddComponent<ParticleSystem>();
  sparks.setSharedMaterial(CreateParticleMaterial({1, 0.7f, 0.25f, 1}, true));
  // With lifetimes up to 1.1 seconds, about 88 sparks at most are alive at once.
  sparks.rateOverTime = 80;
  sparks.startSpeed = {2, 3.5f};
  sparks.startLifetime = {0.6f, 1.1f};
  sparks.startSize = {0.25f, 0.45f};
  sparks.startColor2 = {1, 0.35f, 0.1f, 1};
  // Zero alpha lets a spark fade out instead of vanishing at full strength.
  sparks.endColor = {1, 1, 1, 0};
  sparks.endSize = 0.3f;
  sparks.gravityModifier = 0.6f;
  sparks.shapeRadius = 0.2f;
  sparks.Play();

  LineRenderer& line = scene.CreateGameObject("Line").AddComponent<LineRenderer>();
  auto lineMaterial = std::make_shared<Material>(Shader::Find("Stretchy/Unlit"));
  line.setSharedMaterial(lineMaterial);
  // The inclusive bound gives 17 points, so t reaches exactly 1 and x runs from -3 to 3. The sine
  // makes two full waves: at i = 2, t is 0.125, x is -2.25 and y peaks at 2.85.
  for (int i = 0; i <= 16; ++i) {
    const float t = i / 16.0f;
    line.positions.push_back({-3 + 6 * t, 2.6f + 0.25f * std::sin(t * 4 * Mathf::PI), 3.5f});
  }
  line.startWidth = 0.06f;
  line.endWidth = 0.16f;
  line.startColor = {0.2f, 1, 0.9f, 1};
  line.endColor = {1, 0.2f, 0.8f, 1};

  BuildUi(scene, resources);
}

}  // namespace app
