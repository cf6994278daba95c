// The face kit on the null renderer: what each eye, hand and mouth symbol is drawn with, frame by
// frame, as an enemy lives, dies and finishes dying.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_check.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/null_backend.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/hand/hand.h"
#include "game/register.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/log_recorder.h"
#include "vfx/face/eyes.h"
#include "vfx/face/hand_material_replacer.h"
#include "vfx/face/register_face.h"
#include "vfx/face/symbol_on_mouth_controller.h"

namespace {

using engine::Color;

// Builds small scenes by hand, steps them and reads the draw items kept by the null backend, so
// colour checks rest on what was drawn and not on component fields. Three distinct colours tell an
// untouched part from one given the live or the dead material. FaceScene makes the parts and wakes
// an eye replacer only once its fields are set, and SetState then puts the enemy in a state. Draw
// results belong to the last frame, so a change must be followed by another Frame before it is
// read. The mouth symbol is checked through its transform instead.
const Color kTemplate{0.5f, 0.5f, 0.5f, 1};
const Color kAlive{1, 1, 1, 1};
const Color kDead{1, 0, 0, 1};

// A kit scene drawn by the null renderer through a camera looking at the origin along +z.
struct FaceScene : kit_test::KitScene {
  // This initialiser runs after the KitScene base is built, so the scene exists, and before the
  // constructor body registers the types.
  engine::RenderSystem& render =
      scene.AddSystem<engine::RenderSystem>(scene, std::make_unique<engine::NullRenderBackend>());
  // These two stand for shared assets. Tests compare pointers with them to see whether a renderer
  // holds the asset itself or a copy.
  std::shared_ptr<engine::Material> alive = engine::CreateLitMaterial(kAlive);
  std::shared_ptr<engine::Material> dead = engine::CreateLitMaterial(kDead);

  FaceScene() {
    engine::RegisterRenderTypes();
    RegisterGameTypes();
    RegisterFaceTypes();
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().setPosition({0, 0, -5});
  }

  // An enemy root that never runs its own life (no level): tests set its state by hand.
  Enemy& MakeEnemy(const std::string& name) {
    engine::GameObject& go = scene.CreateGameObject(name);
    Enemy& e = go.AddComponent<Enemy>();
    e.look = false;
    e.isFreePose = true;
    return e;
  }
  engine::MeshRenderer& Part(const std::string& name, engine::Transform* parent, int slots = 1) {
    engine::GameObject& go = engine::CreatePrimitive(scene, engine::PrimitiveType::Sphere, nullptr, parent);
    go.setName(name);
    auto& r = *go.GetComponent<engine::MeshRenderer>();
    // All slots of one part point at the same new material, while another call to Part makes
    // another one. With three slots, the vector holds one pointer three times.
    r.setSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(slots, engine::CreateLitMaterial(kTemplate)));
    return r;
  }
  // A replacer made inactive, set up, then woken, as a placed component would be.
  EyeMaterialReplacer& Replacer(engine::MeshRenderer& eye, const std::function<void(EyeMaterialReplacer&)>& setUp) {
    engine::GameObject& go = eye.gameObject();
    // Adding the component to an active object could wake it with empty fields. Switching the
    // object off first delays that until the fields are complete.
    go.SetActive(false);
    auto& r = go.AddComponent<EyeMaterialReplacer>();
    r.defaultMaterial = alive;
    r.deadMaterial = dead;
    // Runs after the default materials are assigned, so a test can clear or replace them here.
    setUp(r);
    go.SetActive(true);
    return r;
  }

  // The colour of the first draw of `r` in the last frame; clear when it was not drawn.
  Color Drawn(const engine::Renderer& r) const {
    // The cast is needed because this method is const while the backend is reached through a
    // non-const call. Nothing in the scene is changed by it.
    const engine::NullRenderBackend* null = const_cast<engine::RenderSystem&>(render).nullBackend();
    for (const engine::RenderView& v : null->lastViews())
      for (const engine::DrawItem& item : v.items)
        if (item.renderer == &r && item.material) return item.material->color();
    return Color::clear();
  }
  // Unlike Drawn, this gives one entry for each draw item, null materials included: a part with
  // three slots seen in one view gives three. The list is empty when the renderer was not drawn.
  std::vector<std::shared_ptr<engine::Material>> DrawnMaterials(const engine::Renderer& r) const {
    std::vector<std::shared_ptr<engine::Material>> out;
    for (const engine::RenderView& v : const_cast<engine::RenderSystem&>(render).nullBackend()->lastViews())
      for (const engine::DrawItem& item : v.items)
        if (item.renderer == &r) out.push_back(item.material);
    return out;
  }
};

void ExpectColor(const Color& got, const Color& want, const std::string& what) {
  // Compared exactly, with no tolerance, since the colours are expected to pass from the material
  // to the draw unchanged.
  EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
      << what << ": drawn (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ")";
}

// Dying and Dead both have the killed flag set and differ only in whether the Enemy component is
// still enabled.
enum class State { Alive, Dying, Dead };

void SetState(Enemy& e, State s) {
  // Both flags are written on each call, so a test can go from any state to any other.
  e.killed = s != State::Alive;
  e.setEnabled(s != State::Dead);
}

}  // namespace

TEST(EyeMaterialReplacerTest, TheEyeShowsTheMaterialOfItsEnemysState) {
  struct Case {
    const char* name;
    bool reference;    // `enemy` names the enemy (else left empty)
    bool autoFind;     // find the enemy among the eye's ancestors
    bool autoReplace;  // refresh by itself
    State state;
    Color expected;
  } cases[] = {
      {"alive", true, false, true, State::Alive, kAlive},
      {"dying: killed, component still enabled", true, false, true, State::Dying, kDead},
      {"dead: the death sequence disabled the component", true, false, true, State::Dead, kAlive},
      {"found among the ancestors", false, true, true, State::Dying, kDead},
      {"no enemy: the template's material stays", false, false, true, State::Dying, kTemplate},
      {"refreshing off and no caller", true, false, false, State::Dying, kTemplate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceScene s;
    Enemy& enemy = s.MakeEnemy("Enemy");
    // The eye is a child of the enemy, which is what lets the ancestor search find it in the rows
    // that use autoFind.
    engine::MeshRenderer& eye = s.Part("Eye", &enemy.transform());
    s.Replacer(eye, [&](EyeMaterialReplacer& r) {
      // With neither a reference nor the search, the replacer has no enemy and must leave the
      // template material in place.
      if (c.reference) r.enemy = engine::Ref<engine::Object>(&enemy);
      r.autoFindEnemy = c.autoFind;
      r.autoReplaceMaterialEnabled = c.autoReplace;
    });
    // The first frame runs while the enemy is alive, so the replacer has started before the state
    // changes. The second must then show a switch, not just a starting choice.
    s.scene.Frame();
    SetState(enemy, c.state);
    s.scene.Frame();
    ExpectColor(s.Drawn(eye), c.expected, c.name);
  }
}

TEST(EyeMaterialReplacerTest, AnEyeLooksDeadWhileItsEnemyDiesAndLiveAgainAfterAndKeepsItsTints) {
  FaceScene s;
  Enemy& enemy = s.MakeEnemy("Enemy");
  engine::MeshRenderer& eye = s.Part("Eye", &enemy.transform());
  EyeMaterialReplacer& replacer =
      s.Replacer(eye, [&](EyeMaterialReplacer& r) { r.enemy = engine::Ref<engine::Object>(&enemy); });
  // A level-wide effect refreshes the eye and then writes its tint through the eye's own material.
  auto refreshAndTint = [&](float v) {
    // The swap has to come before the tint. In the other order, the first tint after the kill
    // would go to the live material still on the eye, and the dead one would be drawn without it.
    replacer.ReplaceMaterial();
    eye.material()->SetColor("_ScreenColor", Color(v, v, v, 1));
  };

  s.scene.Frame();
  // Kept so that the last check can tell whether the same live copy comes back or a new one was
  // made.
  const std::shared_ptr<engine::Material> aliveDrawn = s.DrawnMaterials(eye).at(0);
  ExpectColor(aliveDrawn->color(), kAlive, "alive");
  EXPECT_NE(aliveDrawn, s.alive) << "drawn through the replacer's own copy: a tint never reaches the shared asset";

  SetState(enemy, State::Dying);
  refreshAndTint(0.25f);
  s.scene.Frame();
  std::shared_ptr<engine::Material> drawn = s.DrawnMaterials(eye).at(0);
  ExpectColor(drawn->color(), kDead, "on the first refresh after the kill");
  // The value 0.25 is exact in binary floating point, so plain equality is enough.
  EXPECT_EQ(drawn->GetColor("_ScreenColor").r, 0.25f) << "the tint written after the swap reached the dead eye";
  // No manual refresh precedes this frame. The replacer's own refresh runs with the enemy still
  // dying, and it must not put a new copy in place of the tinted one.
  s.scene.Frame();
  EXPECT_EQ(s.DrawnMaterials(eye).at(0), drawn) << "a refresh that changes nothing keeps the tinted material";
  EXPECT_EQ(drawn->GetColor("_ScreenColor").r, 0.25f);
  // The property was created by the tint on the eye's own copy, so finding it here would mean the
  // shared material had been written to.
  EXPECT_FALSE(s.dead->HasProperty("_ScreenColor")) << "the shared dead material is untouched";

  SetState(enemy, State::Dead);
  // The return to the live look is left to the automatic refresh, as nothing calls ReplaceMaterial
  // here.
  s.scene.Frame();
  EXPECT_EQ(s.DrawnMaterials(eye).at(0), aliveDrawn) << "back to the same live copy once the sequence ended";
}

TEST(EyeMaterialReplacerTest, FieldProblemsAreNamedAndTheEyeIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(EyeMaterialReplacer&, engine::GameObject& stranger)> setUp;
    std::vector<std::string> problems;
  } cases[] = {
      {"complete", [](EyeMaterialReplacer&, engine::GameObject&) {}, {}},
      {"no materials",
       [](EyeMaterialReplacer& r, engine::GameObject&) { r.defaultMaterial = r.deadMaterial = nullptr; },
       {"defaultMaterial: is not set", "deadMaterial: is not set"}},
      {"enemy names an object without one",
       [](EyeMaterialReplacer& r, engine::GameObject& stranger) { r.enemy = engine::Ref<engine::Object>(&stranger); },
       {"enemy: points at 'Stranger' which has no Enemy"}},
      {"meshRenderer names an object without one",
       [](EyeMaterialReplacer& r, engine::GameObject& stranger) {
         r.meshRenderer = engine::Ref<engine::Object>(&stranger);
       },
       {"meshRenderer: points at 'Stranger' which has no Renderer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceScene s;
    // The recorder must exist before the replacer is woken, or errors logged at its start would be
    // missed.
    engine::testing::LogRecorder log;
    Enemy& enemy = s.MakeEnemy("Enemy");
    engine::GameObject& stranger = s.scene.CreateGameObject("Stranger");
    engine::MeshRenderer& eye = s.Part("Eye", &enemy.transform());
    // With the enemy already dying, a working replacer shows the dead colour and one with a
    // problem leaves the template colour, so one frame tells them apart.
    SetState(enemy, State::Dying);
    EyeMaterialReplacer& r = s.Replacer(eye, [&](EyeMaterialReplacer& r) {
      // Set before the row's own changes, so the complete row needs no reference. In the row that
      // names Stranger, the search does not make up for the wrong reference.
      r.autoFindEnemy = true;
      c.setUp(r, stranger);
    });
    std::vector<std::string> got;
    // Asks the field check directly for the exact texts. The error count below then shows that the
    // running component reports the same number by itself, for example two when both materials are
    // missing.
    for (const engine::FieldProblem& p : engine::CheckFields(r)) got.push_back(p.field + ": " + p.problem);
    EXPECT_EQ(got, c.problems);
    s.scene.Frame();
    EXPECT_EQ(log.count(engine::LogType::Error), static_cast<int>(c.problems.size())) << "each problem once, at start";
    ExpectColor(s.Drawn(eye), c.problems.empty() ? kDead : kTemplate, c.name);
  }
}

TEST(EnemyEyeRenderersCacheTest, TheCacheRefreshesTheReplacersItHoldsAndHandsOutItsRenderers) {
  FaceScene s;
  Enemy& enemy = s.MakeEnemy("Enemy");
  const char* names[] = {"LeftWhite", "LeftBlack", "RightWhite", "RightBlack"};
  std::vector<engine::MeshRenderer*> eyes;
  for (const char* n : names) {
    engine::MeshRenderer& eye = s.Part(n, &enemy.transform());
    s.Replacer(eye, [&](EyeMaterialReplacer& r) {
      r.enemy = engine::Ref<engine::Object>(&enemy);
      r.autoReplaceMaterialEnabled = false;  // only the cache refreshes them
    });
    eyes.push_back(&eye);
  }
  // Two kinds of reference are mixed on purpose, some to the object and some to the component
  // itself, and the accessors must resolve both.
  auto& cache = enemy.gameObject().AddComponent<EnemyEyeRenderersCache>();
  // Objects carrying the component stand for it; the right pupil's replacer is left out.
  cache.leftEyeWhiteMaterialReplacer = engine::Ref<engine::Object>(&eyes[0]->gameObject());
  cache.leftEyeBlackMaterialReplacer = engine::Ref<engine::Object>(eyes[1]->gameObject().GetComponent<EyeMaterialReplacer>());
  cache.rightEyeWhiteMaterialReplacer = engine::Ref<engine::Object>(&eyes[2]->gameObject());
  cache.leftEyeWhiteRenderer = engine::Ref<engine::Object>(&eyes[0]->gameObject());
  cache.rightEyeBlackRenderer = engine::Ref<engine::Object>(eyes[3]);

  EXPECT_EQ(cache.LeftEyeWhiteRenderer(), eyes[0]);
  EXPECT_EQ(cache.RightEyeBlackRenderer(), eyes[3]);
  // This renderer was never assigned. The cache hands out null and does not derive it from the
  // replacer it holds for the same eye part.
  EXPECT_EQ(cache.LeftEyeBlackRenderer(), nullptr);
  EXPECT_EQ(cache.RightEyeBlackMaterialReplacer(), nullptr);
  EXPECT_EQ(cache.LeftEyeBlackMaterialReplacer(), eyes[1]->gameObject().GetComponent<EyeMaterialReplacer>());

  SetState(enemy, State::Dying);
  s.scene.Frame();
  // A frame has passed with the enemy dying, yet the template colour remains, so replacers with
  // automatic refresh off do nothing on their own.
  for (engine::MeshRenderer* eye : eyes) ExpectColor(s.Drawn(*eye), kTemplate, eye->name() + " before any refresh");
  // Reaches the three replacers the cache holds. The fourth eye part has a replacer too, but the
  // cache was not given it, so it keeps the template colour.
  cache.ManualUpdateReplacer();
  s.scene.Frame();
  const Color expected[] = {kDead, kDead, kDead, kTemplate};
  for (std::size_t i = 0; i < eyes.size(); ++i) ExpectColor(s.Drawn(*eyes[i]), expected[i], names[i]);
}

TEST(HandMaterialReplacerTest, TheFirstHandFoundIsRestyledOnceInEverySlot) {
  FaceScene s;
  engine::GameObject& replacerObject = s.scene.CreateGameObject("Replacer");
  auto& replacer = replacerObject.AddComponent<HandMaterialReplacer>();
  replacer.replaceHandMaterial = s.alive;
  replacer.replaceArmMaterial = s.dead;
  // Several frames without a hand show that a failed search neither stops the component nor makes
  // it give up.
  s.scene.RunFrames(3);
  EXPECT_EQ(replacer.Hand(), nullptr) << "no hand yet: it looks again next frame";

  // The player makes its hand after the level started: two hand renderers and an arm, three slots each.
  auto makeHand = [&](const std::string& name) -> Hand& {
    // The renderers are attached after the Hand component is added but before the next frame, so
    // the replacer finds a hand whose lists are already filled.
    engine::GameObject& root = s.scene.CreateGameObject(name);
    Hand& h = root.AddComponent<Hand>();
    for (const char* part : {"Fist", "Thumb"})
      h.handRenderers.emplace_back(s.Part(part, &root.transform(), 3));
    h.armRenderers.emplace_back(s.Part("Arm", &root.transform(), 3));
    return h;
  };
  Hand& hand = makeHand("Hand");
  s.scene.Frame();
  // One frame after the hand appears is enough. It is an assertion because the rest of the test
  // depends on this hand having been found.
  ASSERT_EQ(replacer.Hand(), &hand);
  int handSlots = 0;
  for (const auto& r : hand.HandRenderers())
    for (const auto& m : r->sharedMaterials()) handSlots += m == s.alive;
  // Two renderers with three slots each give six. A replacer that set only the first slot would
  // give two.
  EXPECT_EQ(handSlots, 6) << "every slot of both hand renderers";
  for (const auto& m : hand.ArmRenderers()[0]->sharedMaterials()) EXPECT_EQ(m, s.dead);
  EXPECT_EQ(s.DrawnMaterials(*hand.HandRenderers()[1]).size(), 3u);

  // Once found, it idles: a later hand and a slot set back are left as they are.
  Hand& second = makeHand("Second");
  // Emptied by hand as a marker: if the replacer were still working, it would fill this slot
  // again.
  hand.HandRenderers()[0]->setSharedMaterial(nullptr);
  s.scene.RunFrames(2);
  EXPECT_EQ(replacer.Hand(), &hand);
  EXPECT_EQ(hand.HandRenderers()[0]->sharedMaterial(), nullptr);
  // The second hand's parts have a template material of their own, and must not have been given
  // the live one.
  EXPECT_NE(second.HandRenderers()[0]->sharedMaterial(), s.alive);
}

TEST(HandMaterialReplacerTest, SwitchedOffItFindsTheHandButLeavesItsMaterials) {
  FaceScene s;
  auto& replacer = s.scene.CreateGameObject("Replacer").AddComponent<HandMaterialReplacer>();
  replacer.replaceHandMaterialsEnabled = false;
  // The two material fields are left empty here, which the field check accepts only because
  // replacing is off.
  EXPECT_TRUE(engine::CheckFields(replacer).empty()) << "no materials are needed when switched off";
  Hand& hand = s.scene.CreateGameObject("Hand").AddComponent<Hand>();
  engine::MeshRenderer& fist = s.Part("Fist", &hand.transform());
  hand.handRenderers.emplace_back(fist);
  s.scene.Frame();
  // Finding the hand does not depend on the switch, which governs only the material change.
  EXPECT_EQ(replacer.Hand(), &hand);
  ExpectColor(s.Drawn(fist), kTemplate, "the fist");
}

TEST(SymbolOnMouthControllerTest, TheSymbolPulsesToItsTargetScaleAndSwingsToAlternateSides) {
  FaceScene s;
  engine::GameObject& symbol = s.scene.CreateGameObject("Symbol");
  // Kept inactive until the curves and durations are set, so the controller does not start with
  // its default values.
  symbol.SetActive(false);
  symbol.transform().setLocalScale({1, 1, 1});
  auto& c = symbol.AddComponent<SymbolOnMouthController>();
  // The slopes at the three keys are zero, so the curve never rises above 1 and is nearly level
  // around its peak. A tiny rounding of the clock therefore hardly moves the peak values.
  const engine::AnimationCurve hump({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});  // peaks at 1 halfway
  // The x scale goes from 1 towards 2 by the curve's value, so the peak value of 1 gives exactly
  // 2. The z scale starts at its target and stays there.
  c.scaleAnimationTargetScale = {2, 2, 1};
  c.scaleAnimationCurve = hump;
  c.scaleAnimationDuration = 1;
  c.rotationAnimationAngle = 30;
  c.rotationAnimationCurve = hump;
  c.rotationAnimationDuration = 0.4f;  // 20 steps: the curve's peak falls on a step
  symbol.SetActive(true);

  std::vector<float> peaks;  // signed peak angle of each swing
  float peakScale = 0;
  float swingPeak = 0;
  for (int step = 1; step <= 60; ++step) {  // 1.2 s: three swings, more than a pulse
    s.scene.Frame();
    const engine::Vector3 scale = symbol.transform().localScale();
    // Step 25 at 0.02 s a step is 0.5 s, halfway through the one-second pulse.
    if (step == 25) kit_test::ExpectVectorNear(scale, {2, 2, 1}, 1e-4f);  // the pulse's peak at 0.5 s
    peakScale = std::max(peakScale, scale.x);
    const engine::Vector3 euler = engine::Quat::ToEuler(symbol.transform().localRotation());
    // The symbol keeps its half turn about y through the whole swing; only z is animated.
    EXPECT_NEAR(euler.y, 180, 1e-3f);
    // Angles are brought from the 0 to 360 range to signed ones, so 330 becomes -30 and the side
    // of the swing can be read from the sign.
    const float z = euler.z > 180 ? euler.z - 360 : euler.z;
    // Compares sizes but stores the signed value, so the peak keeps its side.
    if (std::abs(z) > std::abs(swingPeak)) swingPeak = z;
    // A swing lasts 0.4 s, or 20 steps, so steps 20, 40 and 60 close one each. The curve is zero
    // at both ends, so it does not matter to which swing the boundary step belongs.
    if (step % 20 == 0) {
      peaks.push_back(swingPeak);
      swingPeak = 0;
    }
  }
  EXPECT_NEAR(peakScale, 2, 1e-4f) << "never beyond the target";
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_NEAR(peaks[0], 30, 1e-2f);
  // The sign must flip between swings, and the third returning to 30 shows that the sides
  // alternate.
  EXPECT_NEAR(peaks[1], -30, 1e-2f) << "the second swing goes to the other side";
  EXPECT_NEAR(peaks[2], 30, 1e-2f);
}
