/*
 * Builds small scenes on the null render backend, steps them frame by frame and checks what the
 * backend recorded. Objects, lights, settings and quality presets are set up first; a call to
 * Frame() then passes them through the render system, and the views, draw items, environment,
 * overlay count and shadow data are read back from the backend. Those records describe the latest
 * frame, so a change shows up after another Frame(). Skinned figures are also asked directly for
 * bounds and baked meshes, with no frame needed. The screenshot request parser is tested on its
 * own, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/screenshot.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "render_test_support.h"

namespace engine {
namespace {

using test::NullRenderScene;

// Both boxes stand at the origin and both cameras at z = -10, so position cannot explain a
// difference between the two views. What the capture camera leaves out is left out by its mask.
TEST_F(NullRenderScene, CamerasDrawInDepthOrderWithTheirCullingMask) {
  GameObject& near = CreatePrimitive(scene, PrimitiveType::Box);
  GameObject& onLayer5 = CreatePrimitive(scene, PrimitiveType::Box);
  onLayer5.setLayer(5);
  GameObject& capture = scene.CreateGameObject("Capture");
  capture.transform().setPosition({0, 0, -10});
  Camera& second = capture.AddComponent<Camera>();
  // Lower depth draws first: -1 puts this camera at view 0, ahead of the main camera, although it
  // was added later.
  second.depth = -1;
  // The mask holds one bit per layer, so 1 << 5 lets through layer 5 and nothing else; the box
  // left on its default layer is skipped.
  second.cullingMask = 1 << 5;
  second.targetTexture = std::make_shared<RenderTexture>(64, 64);
  scene.Frame();

  // The view count is asserted because the lines below index into the list; carrying on with fewer
  // views would read past its end.
  ASSERT_EQ(backend().lastViews().size(), 2u);
  EXPECT_EQ(backend().lastViews()[0].camera, &second);
  EXPECT_EQ(backend().lastViews()[0].target, second.targetTexture);
  ASSERT_EQ(Drawn(0).size(), 1u);
  EXPECT_EQ(Drawn(0)[0].renderer, onLayer5.GetComponent<Renderer>());
  EXPECT_EQ(backend().lastViews()[1].camera, camera);
  EXPECT_EQ(Drawn(1).size(), 2u);
  EXPECT_TRUE(DrawnFor(*near.GetComponent<Renderer>(), 1));
}

// Three boxes each fail for one reason: behind the camera, inactive object, disabled renderer. The
// last box stands at the origin like the two switched-off ones, which shows that spot is in view.
TEST_F(NullRenderScene, OutOfViewAndInactiveRenderersAreNotDrawn) {
  GameObject& behind = CreatePrimitive(scene, PrimitiveType::Box);
  // The camera is at z = -10 and looks along +z, so z = -20 is 10 units behind it.
  behind.transform().setPosition({0, 0, -20});
  GameObject& off = CreatePrimitive(scene, PrimitiveType::Box);
  off.SetActive(false);
  GameObject& disabled = CreatePrimitive(scene, PrimitiveType::Box);
  disabled.GetComponent<Renderer>()->setEnabled(false);
  GameObject& seen = CreatePrimitive(scene, PrimitiveType::Box);
  scene.Frame();
  ASSERT_EQ(Drawn().size(), 1u);
  EXPECT_EQ(Drawn()[0].renderer, seen.GetComponent<Renderer>());
}

// Solids go near to far, so that near surfaces can hide far ones early; transparent surfaces go
// far to near, because blending needs what lies behind to be drawn already.
TEST_F(NullRenderScene, OpaqueFrontToBackThenTransparentBackToFront) {
  auto glass = CreateLitMaterial(Color(1, 1, 1, 0.5f));
  glass->setRenderQueue(kRenderQueueTransparent);
  GameObject& farGlass = CreatePrimitive(scene, PrimitiveType::Box, glass);
  farGlass.transform().setPosition({0, 0, 10});
  GameObject& nearGlass = CreatePrimitive(scene, PrimitiveType::Box, glass);
  nearGlass.transform().setPosition({0, 0, 2});
  // The solids are created after the glass and far one first, so drawing in creation order would
  // not give the expected list. Seen from z = -10 the near objects are 12 units away and the far
  // ones 20.
  GameObject& farSolid = CreatePrimitive(scene, PrimitiveType::Box);
  farSolid.transform().setPosition({0, 0, 10});
  GameObject& nearSolid = CreatePrimitive(scene, PrimitiveType::Box);
  nearSolid.transform().setPosition({0, 0, 2});
  scene.Frame();
  const std::vector<const GameObject*> expected{&nearSolid, &farSolid, &farGlass, &nearGlass};
  ASSERT_EQ(Drawn().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(&Drawn()[i].renderer->gameObject(), expected[i]) << i;
}

// Submitted batches last for one frame. Frame() hands them to the backend, empties the queue and
// keeps them readable through lastFrame().
TEST_F(NullRenderScene, OverlayIsDrawnAndClearedEachFrame) {
  OverlayBatch batch;
  batch.vertices.resize(3);
  batch.indices = {0, 1, 2};
  overlay->Submit(batch);
  overlay->Submit(batch);
  scene.Frame();
  EXPECT_EQ(backend().lastOverlayBatchCount(), 2u);
  EXPECT_TRUE(overlay->batches().empty());
  EXPECT_EQ(overlay->lastFrame().size(), 2u);
  // Nothing was submitted since the last frame, so a batch drawn here would be one that outlived
  // its frame.
  scene.Frame();
  EXPECT_EQ(backend().lastOverlayBatchCount(), 0u);
}

TEST_F(NullRenderScene, LightingAndPostComeFromTheScene) {
  GameObject& sun = scene.CreateGameObject("Sun");
  // A light shines along its object's forward axis. Pitching +z by 90 degrees about x points it at
  // -y, which is the direction checked below.
  sun.transform().setRotation(Quat::Euler(90, 0, 0));
  Light& light = sun.AddComponent<Light>();
  light.color = {1, 0.5f, 0.25f, 1};
  light.intensity = 2;
  RenderSettings& settings = scene.CreateGameObject("Settings").AddComponent<RenderSettings>();
  settings.ambientSkyColor = Color::blue();
  settings.reflectionIntensity = 0.5f;
  settings.skybox = CreateSkyMaterial(Color::blue(), Color::white(), Color::gray());
  PostProcessVolume& post = scene.CreateGameObject("Post").AddComponent<PostProcessVolume>();
  post.vignetteIntensity = 0.6f;
  // The volume's weight scales its effect: 0.6 at weight 0.5 reaches the backend as a vignette of
  // 0.3.
  post.weight = 0.5f;
  scene.Frame();

  const RenderEnvironment& env = backend().lastEnvironment();
  EXPECT_TRUE(env.hasLight);
  EXPECT_NEAR(env.lightDirection.y, -1, 1e-5f);
  // Intensity is multiplied into the colour channels but not into alpha: (1, 0.5, 0.25) times 2
  // gives (2, 1, 0.5), with alpha still 1.
  EXPECT_EQ(env.lightColor, Color(2, 1, 0.5f, 1));
  EXPECT_EQ(env.ambientColor, Color::blue());
  EXPECT_FLOAT_EQ(env.reflectionIntensity, 0.5f);
  EXPECT_EQ(backend().lastViews()[0].sky, settings.skybox);
  EXPECT_TRUE(backend().lastPost().enabled);
  EXPECT_FLOAT_EQ(backend().lastPost().vignetteIntensity, 0.3f);

  // Disabling the component is enough to turn post processing off, but the backend learns of it
  // with the next frame.
  post.setEnabled(false);
  scene.Frame();
  EXPECT_FALSE(backend().lastPost().enabled);
}

TEST_F(NullRenderScene, QualityAndResolutionSetTheSceneBuffer) {
  EXPECT_EQ(renderer->renderBufferSize(), Vector2Int(540, 960));
  // The preset's scale applies on top of this resolution: 400 x 800 at 0.5 gives the 200 x 400
  // buffer expected below.
  renderer->SetRenderResolution(400, 800);
  auto preset = std::make_shared<QualityPreset>(1024);
  preset->msaaSampleCount = 4;
  preset->renderScale = 0.5f;
  renderer->setActiveQuality(preset);
  scene.Frame();
  EXPECT_EQ(renderer->activeQuality()->shadowMapResolution(), 1024);
  EXPECT_EQ(backend().lastSettings().renderSize, Vector2Int(200, 400));
  EXPECT_EQ(backend().lastSettings().msaaSamples, 4);
  // The preset is changed in place while active, without another setActiveQuality(), so the
  // renderer has to read its values anew when it draws.
  preset->msaaSampleCount = 3;  // not a sample count: drawn as 1
  scene.Frame();
  EXPECT_EQ(backend().lastSettings().msaaSamples, 1);
  // Screen points stay in screen pixels whatever the render size.
  EXPECT_EQ(camera->pixelWidth(), 540);
}

TEST_F(NullRenderScene, ParticlesPlayOutAndDeactivateTheirObject) {
  GameObject& go = scene.CreateGameObject("Burst");
  go.transform().setPosition({0, 0, 5});
  ParticleSystem& ps = go.AddComponent<ParticleSystem>();
  ps.setSharedMaterial(CreateParticleMaterial(Color::white(), true));
  ps.loop = false;
  ps.duration = 0.1f;
  // With no steady rate, all particles come from the burst of 12 at time 0, which makes the counts
  // below exact.
  ps.rateOverTime = 0;
  ps.bursts = {{0, 12}};
  // Equal ends of the range give every particle the same 0.5 s lifetime, so the moment they die
  // does not depend on chance.
  ps.startLifetime = {0.5f, 0.5f};
  ps.stopAction = ParticleStopAction::Disable;
  ps.Play();
  scene.Frame();
  EXPECT_EQ(ps.particleCount(), 12);
  ASSERT_TRUE(DrawnFor(ps));
  // A particle is drawn as a quad of 4 vertices, so 12 particles make 48.
  EXPECT_EQ(DrawnFor(ps)->mesh->vertexCount(), 12 * 4);
  EXPECT_TRUE(go.activeSelf());
  scene.RunFrames(20);  // 0.33 s: emitting is over, particles still alive
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(go.activeSelf());
  // 41 frames have now run, about 0.68 s, which is past the 0.5 s lifetime. The stop action waits
  // for the last particle, not for the end of emission; otherwise the object would already have
  // been inactive at the check above.
  scene.RunFrames(20);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(go.activeSelf());
}

// Three points give 3 x 2 = 6 vertices, and the two segments between them take two triangles each,
// 4 in all.
TEST_F(NullRenderScene, LineStripsHaveTwoVerticesPerPoint) {
  LineRenderer& line = scene.CreateGameObject("Line").AddComponent<LineRenderer>();
  line.setSharedMaterial(std::make_shared<Material>(Shader::Find("Stretchy/Unlit")));
  line.positions = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  line.startWidth = 0.2f;
  line.endWidth = 0.4f;
  scene.Frame();
  const DrawItem* d = DrawnFor(line);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mesh->vertexCount(), 6);
  EXPECT_EQ(d->mesh->triangleCount(), 4);
  // Vertices 4 and 5 are the pair at the last point, so the distance between them is the full
  // width there, endWidth.
  EXPECT_NEAR(glm::distance(d->mesh->vertices()[4], d->mesh->vertices()[5]), 0.4f, 1e-4f);
}

TEST_F(NullRenderScene, SegmentedFigurePartsFollowTheirBones) {
  GameObject& root = scene.CreateGameObject("Figure");
  GameObject& arm = scene.CreateGameObject("Arm", &root.transform());
  arm.transform().setLocalPosition({1, 0, 0});
  auto& skin = root.AddComponent<SkinnedMeshRenderer>();
  skin.setSharedMaterial(CreateLitMaterial(Color::white()));
  BuildSegmentedFigure(skin, {{&root.transform(), PrimitiveType::Box, {0, 0, 0}, kQuaternionIdentity, {1, 1, 1}},
                              {&arm.transform(), PrimitiveType::Box, {0.5f, 0, 0}, kQuaternionIdentity, {1, 0.2f, 0.2f}}});
  ASSERT_EQ(skin.bones.size(), 2u);
  // A box has 24 vertices, four for each of its six faces, so two parts make 48.
  EXPECT_EQ(skin.sharedMesh->vertexCount(), 48);
  // The arm bone sits at x = 1 and its box, 1 long and centred 0.5 further out, reaches from 1 to
  // 2.
  EXPECT_NEAR(skin.bounds().max().x, 2, 1e-4f);

  // Bounds follow the bones at once, without a frame. Upright, the arm is 0.2 wide around x = 1,
  // so it ends at 1.1, and it rises from y = 0 to 1, above the body's top at 0.5.
  arm.transform().setLocalRotation(Quat::Euler(0, 0, 90));  // the arm points up
  EXPECT_NEAR(skin.bounds().max().x, 1.1f, 1e-4f);
  EXPECT_NEAR(skin.bounds().max().y, 1, 1e-4f);
  root.transform().setPosition({0, 0, 3});
  EXPECT_NEAR(skin.bounds().center.z, 3, 1e-4f);

  // A blend shape moves vertices by its weight.
  auto mesh = std::make_shared<Mesh>(*skin.sharedMesh);
  // The shape is added to a copy because figures with the same layout share one mesh, and changing
  // that mesh would change them all.
  mesh->AddBlendShape({"Puff", std::vector<Vector3>(mesh->vertexCount(), Vector3(0, 0, 1)), {}});
  skin.sharedMesh = mesh;
  // Weights are percentages: 50 applies half of the one-unit shift along z, moving the centre from
  // 3 to 3.5.
  skin.SetBlendShapeWeight(0, 50);
  EXPECT_NEAR(skin.bounds().center.z, 3.5f, 1e-4f);
  scene.Frame();
  ASSERT_TRUE(DrawnFor(skin));
  EXPECT_EQ(DrawnFor(skin)->mesh->vertexCount(), 48);
}

// Culling reads the figure's box from its bones. Whatever the pose and blend weights, the box holds
// every deformed vertex; for figures of boxes it is the deformed mesh's own box.
TEST_F(NullRenderScene, SkinnedBoundsFromTheBonesHoldTheDeformedMesh) {
  GameObject& root = scene.CreateGameObject("Figure");
  GameObject& arm = scene.CreateGameObject("Arm", &root.transform());
  GameObject& head = scene.CreateGameObject("Head", &root.transform());
  arm.transform().setLocalPosition({1, 0, 0});
  head.transform().setLocalPosition({0, 1, 0});
  auto& skin = root.AddComponent<SkinnedMeshRenderer>();
  skin.setSharedMaterial(CreateLitMaterial(Color::white()));
  struct Case {
    const char* what;
    PrimitiveType headShape;
    Vector3 armEuler, rootPosition;
    float puff;  // blend weight of a shape that moves the arm's vertices
  };
  // The cases add one difficulty after another: a turned bone, a moved root with a blend shape, a
  // part that is not a box, and a negative weight, which pushes the vertices against their deltas.
  const Case cases[] = {
      {"bind pose", PrimitiveType::Box, {0, 0, 0}, {0, 0, 0}, 0},
      {"arm turned about two axes", PrimitiveType::Box, {30, 0, 45}, {0, 0, 0}, 0},
      {"figure moved, arm puffed", PrimitiveType::Box, {0, 60, 0}, {2, 0, 5}, 70},
      {"a round head", PrimitiveType::Sphere, {10, 20, 30}, {0, 1, 0}, 0},
      {"negative weight", PrimitiveType::Box, {0, 0, 90}, {0, 0, 0}, -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse one figure. Without this reset the next figure would be built with the arm
    // still turned and the root still moved by the case before, and the turn set below would not
    // start from the bind pose.
    root.transform().setPosition({0, 0, 0});
    arm.transform().setLocalRotation(kQuaternionIdentity);
    BuildSegmentedFigure(skin, {{&root.transform(), PrimitiveType::Box, {0, 0, 0}, kQuaternionIdentity, {1, 1, 1}},
                                {&arm.transform(), PrimitiveType::Box, {0.5f, 0, 0}, kQuaternionIdentity, {1, 0.2f, 0.2f}},
                                {&head.transform(), c.headShape, {0, 0.3f, 0}, kQuaternionIdentity, {0.5f, 0.5f, 0.5f}}});
    auto mesh = std::make_shared<Mesh>(*skin.sharedMesh);
    std::vector<Vector3> deltas(mesh->vertexCount(), Vector3(0));
    // Bone 1 is the arm, the second part in the list. Its vertices get y offsets of 0, 1 and 2 in
    // turn, so the shape stretches the arm instead of merely shifting it, and bounds that only
    // moved the box would miss vertices.
    for (int i = 0; i < mesh->vertexCount(); ++i)
      if (mesh->boneIndices()[i] == 1) deltas[i] = {0, static_cast<float>(i % 3), 0.5f};
    mesh->AddBlendShape({"Puff", deltas, {}});
    skin.sharedMesh = mesh;
    skin.SetBlendShapeWeight(0, c.puff);
    arm.transform().setLocalRotation(Quat::Euler(c.armEuler.x, c.armEuler.y, c.armEuler.z));
    root.transform().setPosition(c.rootPosition);

    const Bounds box = skin.bounds();
    const auto baked = skin.BakeMesh();
    ASSERT_GT(baked->vertexCount(), 0);
    // The box grows by 1e-4 on each side, so vertices lying exactly on its faces are not rejected
    // for rounding.
    const Bounds grown(box.center, box.size() + Vector3(2e-4f));
    for (const Vector3& v : baked->vertices()) ASSERT_TRUE(grown.Contains(v)) << v.x << " " << v.y << " " << v.z;
    // The first two cases reach this stricter check, which also catches a box that is too large.
    // The others must only hold the mesh, so their box may be looser.
    if (c.headShape == PrimitiveType::Box && c.puff == 0) {
      EXPECT_NEAR(glm::distance(box.min(), baked->bounds().min()), 0, 1e-4f);
      EXPECT_NEAR(glm::distance(box.max(), baked->bounds().max()), 0, 1e-4f);
    }
  }
}

// Copies of one figure standing anywhere share one mesh and still follow their own bones; another
// layout of parts gets a mesh of its own.
TEST_F(NullRenderScene, CopiesOfOneFigureShareItsMesh) {
  // Builds a figure whose renderer sits on a child of the placed root. Position and turn are set
  // on the root alone, so the parts lie the same relative to the model wherever the figure stands.
  auto figure = [&](const char* name, Vector3 at, float turn, float armLength) -> SkinnedMeshRenderer& {
    GameObject& root = scene.CreateGameObject(name);
    root.transform().setPosition(at);
    root.transform().setRotation(Quat::Euler(0, turn, 0));
    GameObject& model = scene.CreateGameObject("Model", &root.transform());
    GameObject& arm = scene.CreateGameObject("Arm", &model.transform());
    arm.transform().setLocalPosition({1, 0, 0});
    arm.transform().setLocalRotation(Quat::Euler(0, 0, 30));
    auto& skin = model.AddComponent<SkinnedMeshRenderer>();
    BuildSegmentedFigure(skin, {{&model.transform(), PrimitiveType::Sphere, {0, 0, 0}, kQuaternionIdentity, {1, 1, 1}},
                                {&arm.transform(), PrimitiveType::Box, {0.5f, 0, 0}, kQuaternionIdentity, {armLength, 0.2f, 0.2f}}});
    return skin;
  };
  // A and B differ in place and turn but not in layout; C stands where A does but has an arm twice
  // as long. Sharing must therefore depend on the layout of the parts and not on the transform.
  SkinnedMeshRenderer& a = figure("A", {0, 0, 0}, 0, 1);
  SkinnedMeshRenderer& b = figure("B", {7.3f, 0.1f, -2.9f}, 180, 1);
  SkinnedMeshRenderer& c = figure("C", {0, 0, 0}, 0, 2);
  EXPECT_EQ(a.sharedMesh, b.sharedMesh);
  EXPECT_NE(a.sharedMesh, c.sharedMesh);
  // B is A turned half round about y and moved: its arm is drawn on the other side of its place.
  const Vector3 ca = a.BakeMesh()->bounds().center;
  // A half turn about y maps (x, y, z) to (-x, y, -z); B's position is then added.
  const Vector3 want = Vector3(7.3f, 0.1f, -2.9f) + Vector3(-ca.x, ca.y, -ca.z);
  EXPECT_NEAR(glm::distance(b.BakeMesh()->bounds().center, want), 0, 1e-3f);
  // Guards the check above: with a centre on the y axis, the half turn would change nothing and a
  // figure that ignored its rotation would pass too.
  EXPECT_GT(ca.x, 0.1f) << "the arm reaches along +x";
}

// Nothing rasterises the null backend's draws, so a figure is handed over at its bind pose instead
// of being deformed every frame; a backend that draws pixels gets the deformed mesh.
TEST_F(NullRenderScene, TheNullBackendGetsTheBindPoseMeshOfAFigure) {
  GameObject& root = scene.CreateGameObject("Figure");
  GameObject& arm = scene.CreateGameObject("Arm", &root.transform());
  auto& skin = root.AddComponent<SkinnedMeshRenderer>();
  skin.setSharedMaterial(CreateLitMaterial(Color::white()));
  BuildSegmentedFigure(skin, {{&arm.transform(), PrimitiveType::Box, {0, 0, 0}, kQuaternionIdentity, {1, 1, 1}}});
  // The bone moves after the figure is built, so the bind pose mesh stays around z = 0 while the
  // deformed one is centred at z = 2. That gap tells the two meshes apart below.
  arm.transform().setLocalPosition({0, 0, 2});
  scene.Frame();
  const DrawItem* drawn = DrawnFor(skin);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->mesh, skin.sharedMesh);
  // The bind pose mesh is in the space of the renderer's object, so it is drawn with that object's
  // matrix.
  EXPECT_EQ(drawn->model, root.transform().localToWorldMatrix());

  std::vector<DrawItem> items;
  // A view context left at its defaults stands for a backend that draws pixels, so the same
  // renderer now has to hand over a deformed mesh of its own.
  ViewContext rasterised;
  skin.Collect(rasterised, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0].mesh, skin.sharedMesh);
  EXPECT_NEAR(items[0].mesh->bounds().center.z, 2, 1e-4f) << "deformed: the box follows its bone";
}

// A request is a frame number, a colon and a file name. The split is at the first colon, so
// "1:/tmp/a:b.png" keeps the second one in its file name. Frames count from 1, and the whole text
// before the colon must be a number: "6o" is an error, not frame 6.
TEST(ScreenshotRequest, Parses) {
  struct Case {
    const char* text;
    int frame;
    const char* file;  // null: an error
  };
  const Case cases[] = {
      {"60:shot.png", 60, "shot.png"},
      {"1:/tmp/a:b.png", 1, "/tmp/a:b.png"},
      {"0:shot.png", 0, nullptr},
      {"-3:shot.png", 0, nullptr},
      {"x:shot.png", 0, nullptr},
      {"60", 0, nullptr},
      {"60:", 0, nullptr},
      {"6o:shot.png", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScreenshotParse r = ParseScreenshotRequest(c.text);
    // A refused request must come with a message and no request at all; the frame number in these
    // rows is not compared.
    if (!c.file) {
      EXPECT_FALSE(r.request);
      EXPECT_FALSE(r.error.empty());
      continue;
    }
    ASSERT_TRUE(r.request) << r.error;
    EXPECT_EQ(r.request->frame, c.frame);
    EXPECT_EQ(r.request->file, c.file);
  }
}

// The shadow pass takes the active preset's map size, cascades, distance (cut at the camera's
// far plane) and redraw interval, cuts the cascades along the main camera's view and draws nothing
// without a sun.
TEST_F(NullRenderScene, ShadowPassFollowsTheActivePresetAndTheSun) {
  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(50, -30, 0));
  Light& light = sun.AddComponent<Light>();
  // The far plane is nearer than the 256 asked for by the second case, so that case ends up with a
  // distance of 100.
  camera->farClipPlane = 100;
  struct Case {
    int resolution, cascades;
    float distance, strength;
    int wantCascades;
    float wantDistance, wantFirstSplit;
    int interval = 1;  // frames one map serves
  };
  // The first split is the whole distance for one cascade, a quarter of it for two (25 of 100) and
  // 0.067 of it for four (about 4.29 of 64). The last three cases each set cascades, distance or
  // strength to zero, and any one of these leaves no shadow pass.
  for (const Case& c : {Case{1024, 1, 64, 0.85f, 1, 64, 64, 3}, Case{2048, 2, 256, 0.85f, 2, 100, 25},
                        Case{4096, 4, 64, 1, 4, 64, 64 * 0.067f, 2}, Case{1024, 0, 64, 1, 0, 0, 0},
                        Case{1024, 1, 0, 1, 0, 0, 0}, Case{1024, 1, 64, 0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.cascades) + " cascades, distance " + std::to_string(c.distance) + ", strength " +
                 std::to_string(c.strength));
    auto preset = std::make_shared<QualityPreset>(c.resolution);
    preset->shadowCascadeCount = c.cascades;
    preset->shadowDistance = c.distance;
    preset->shadowUpdateInterval = c.interval;
    renderer->setActiveQuality(preset);
    light.shadowStrength = c.strength;
    scene.Frame();
    const ShadowSettings& s = backend().lastShadows();
    ASSERT_EQ(s.cascadeCount, c.wantCascades);
    EXPECT_EQ(backend().lastEnvironment().shadows.cascadeCount, c.wantCascades);
    // With no cascades there is no last split to index and no matrix to test, so the rest is
    // skipped.
    if (c.wantCascades == 0) continue;
    EXPECT_EQ(s.mapResolution, c.resolution);
    EXPECT_EQ(s.updateInterval, c.interval);
    EXPECT_FLOAT_EQ(s.distance, c.wantDistance);
    EXPECT_NEAR(s.splitDistance[0], c.wantFirstSplit, 1e-3f);
    EXPECT_FLOAT_EQ(s.splitDistance[c.wantCascades - 1], c.wantDistance);
    for (int i = 1; i < c.wantCascades; ++i) EXPECT_GT(s.splitDistance[i], s.splitDistance[i - 1]);
    // Every point of the view inside the distance lands inside its cascade's map.
    const Vector3 point = camera->transform().position() + camera->transform().forward() * (c.wantDistance * 0.5f);
    // Picks the first cascade whose split is not nearer than the point. With two cascades over 100
    // units the point is 50 away, beyond the first split at 25, so the second map has to hold it.
    int cascade = 0;
    while (cascade < s.cascadeCount - 1 && c.wantDistance * 0.5f > s.splitDistance[cascade]) ++cascade;
    const Vector4 clip = s.lightViewProj[cascade] * Vector4(point, 1);
    EXPECT_LE(std::abs(clip.x / clip.w), 1.0f);
    EXPECT_LE(std::abs(clip.y / clip.w), 1.0f);
    EXPECT_LE(std::abs(clip.z / clip.w), 1.0f);
  }
  sun.SetActive(false);
  renderer->setActiveQuality(nullptr);
  scene.Frame();
  EXPECT_EQ(backend().lastShadows().cascadeCount, 0);
}

// Casters are the opaque renderers that can throw a shadow into the view: one above the view,
// outside the camera's own frustum, casts; a transparent one, one switched off and one far past
// the shadow distance do not.
TEST_F(NullRenderScene, ShadowCastersAreOpaqueRenderersBetweenTheSunAndTheView) {
  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(90, 0, 0));  // straight down
  sun.AddComponent<Light>();
  GameObject& ground = CreatePrimitive(scene, PrimitiveType::Box);
  // The ground spans -10 to 10 on x and z with its top at -2.5, so the box overhead drops its
  // shadow straight onto it.
  ground.transform().setLocalScale({20, 1, 20});
  ground.transform().setPosition({0, -3, 0});
  GameObject& overhead = CreatePrimitive(scene, PrimitiveType::Box);
  overhead.transform().setPosition({0, 30, 0});
  auto glassMaterial = CreateLitMaterial(Color(1, 1, 1, 0.5f));
  glassMaterial->setRenderQueue(kRenderQueueTransparent);
  GameObject& glass = CreatePrimitive(scene, PrimitiveType::Box, glassMaterial);
  // This box and the glass stand at the origin, in view and under the sun, so they are left out
  // for their flag and their render queue, not for their place.
  GameObject& optedOut = CreatePrimitive(scene, PrimitiveType::Box);
  optedOut.GetComponent<Renderer>()->castShadows = false;
  GameObject& faraway = CreatePrimitive(scene, PrimitiveType::Box);
  faraway.transform().setPosition({0, 0, 500});
  scene.Frame();

  // Looks through the casters the backend recorded, so it tells about the latest frame and must be
  // called after one.
  auto casts = [&](GameObject& go) {
    for (const DrawItem& d : backend().lastShadowCasters())
      if (d.renderer == go.GetComponent<Renderer>()) return true;
    return false;
  };
  EXPECT_TRUE(casts(ground));
  EXPECT_TRUE(casts(overhead));
  EXPECT_EQ(DrawnFor(*overhead.GetComponent<Renderer>()), nullptr);  // not in the camera's view
  EXPECT_FALSE(casts(glass));
  EXPECT_FALSE(casts(optedOut));
  EXPECT_FALSE(casts(faraway));
}

// A level's own render settings of higher priority win over the game scene's while they are on;
// among equals the first in the hierarchy counts.
TEST_F(NullRenderScene, RenderSettingsOfHighestPriorityCount) {
  // These settings are created first, so they win when both have priority 0, as in the first case.
  auto& scenes = scene.CreateGameObject("Game settings").AddComponent<RenderSettings>();
  scenes.ambientSkyColor = Color::white();
  GameObject& levelObject = scene.CreateGameObject("Level settings");
  auto& level = levelObject.AddComponent<RenderSettings>();
  level.ambientSkyColor = Color::blue();
  struct Case {
    float levelPriority;
    bool levelOn;
    Color want;
  };
  // The level wins at priority 1 but not when its object is off, and it loses at -1. Every case
  // sets both priority and active state, so nothing carries over from the one before.
  for (const Case& c : {Case{0, true, Color::white()}, Case{1, true, Color::blue()}, Case{1, false, Color::white()},
                        Case{-1, true, Color::white()}}) {
    SCOPED_TRACE("priority " + std::to_string(c.levelPriority) + (c.levelOn ? " on" : " off"));
    level.priority = c.levelPriority;
    levelObject.SetActive(c.levelOn);
    scene.Frame();
    EXPECT_EQ(backend().lastEnvironment().ambientColor, c.want);
  }
}

}  // namespace
}  // namespace engine
