/*
 * Tests blasts and the objects that set them off, on a real physics world. Explosive::Explosion
 * starts a blast under the level, either one placed beforehand or a copy of a template; the
 * blast's trigger sphere then pushes the bodies inside on each physics step and sets off the
 * explosives it touches. After 0.1 s the trigger goes off and the camera shakes, and after five
 * seconds the blast object is gone. The fixture ties frames to physics steps, so that tests can
 * count steps and tell what happens within a frame from what waits for its end.
 */
#include "game/effects/explosion.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/register.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/player/player.h"
#include "tests/support/log_recorder.h"

namespace {

// A level on a clock of one physics step (0.02 s) per frame, or `stepsPerFrame` of them.
struct ExplosionTest : ::testing::Test {
  engine::testing::LogRecorder log;
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::Scene templates;  // where prefab templates live: nothing in it ever wakes
  engine::GameObject& levelObject = scene.CreateGameObject("Level");
  Level& level = levelObject.AddComponent<Level>();

  // With stepsPerFrame = 2 the clock moves 0.04 s a frame, which holds two physics steps of 0.02
  // s.
  explicit ExplosionTest(int stepsPerFrame = 1) {
    engine::RegisterPhysicsTypes();
    RegisterGameTypes();
    // Marks the second scene as a store before any template is created in it.
    templates.setTemplateStore(true);
    scene.time().setFixedDeltaTime(0.02f);
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02 * stepsPerFrame));
    // Without gravity, a velocity seen in a test comes from blasts alone.
    world.setGravity({0, 0, 0});
  }
  // Some tests point the static instance at a Main in this scene, which is about to be destroyed.
  ~ExplosionTest() override { Main::instance = nullptr; }

  // A blast: a trigger sphere with an Explosion, inactive until set off.
  engine::GameObject& Blast(const std::string& name, engine::Transform* parent, float radius, float force) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    // Deactivated before the components are added, so that the blast can't start before the test
    // sets it active.
    go.SetActive(false);
    AddBlast(go, radius, force);
    return go;
  }
  // Unlike Blast(), this leaves the object active: the template store keeps it asleep, and no test
  // has to activate the copies.
  engine::GameObject& BlastTemplate(float radius, float force) {
    engine::GameObject& go = templates.CreateGameObject("BlastTemplate");
    AddBlast(go, radius, force);
    return go;
  }
  static void AddBlast(engine::GameObject& go, float radius, float force) {
    auto& trigger = go.AddComponent<engine::SphereCollider>();
    trigger.setIsTrigger(true);
    trigger.setRadius(radius);
    Explosion& e = go.AddComponent<Explosion>();
    e.force = force;
    // The blast has to know its own trigger, as it switches it off itself.
    e.collider = engine::Ref<engine::Collider>(trigger);
  }
  // A null parent puts the body outside the level. The box has sides of 1, so it reaches 0.5 from
  // `pos` in each axis direction.
  engine::Rigidbody& Body(const std::string& name, const engine::Vector3& pos, float mass, engine::Transform* parent) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    go.transform().setPosition(pos);
    go.AddComponent<engine::BoxCollider>().setSize({1, 1, 1});
    engine::Rigidbody& rb = go.AddComponent<engine::Rigidbody>();
    rb.setMass(mass);
    return rb;
  }
  // An explosive box whose blast is instantiated from `templ` each time it goes off.
  Explosive& MakeExplosive(const std::string& name, const engine::Vector3& pos, engine::GameObject& templ,
                           engine::Transform* parent) {
    engine::Rigidbody& rb = Body(name, pos, 1, parent);
    // Frozen so that the pushes of neighbouring blasts don't move the explosive out of reach.
    rb.setConstraints(engine::RigidbodyConstraints::FreezeAll);
    Explosive& e = rb.gameObject().AddComponent<Explosive>();
    e.rb = engine::Ref<engine::Rigidbody>(rb);
    e.explosionTemplate = engine::Ref<engine::GameObject>(templ);
    return e;
  }
  // Looks below the level object only, so a blast that ended up elsewhere in the scene would be
  // missed.
  int Blasts() const { return static_cast<int>(levelObject.GetComponentsInChildren<Explosion>().size()); }
};

struct ExplosionTwoStepsTest : ExplosionTest {
  ExplosionTwoStepsTest() : ExplosionTest(2) {}
};

// Counts the camera shakes Main asks of it.
class ShakeCounter : public Player {
 public:
  int shakes = 0;
  void ShakeCamera(float, float) override { ++shakes; }
};

// Steps physics while watching whether the blast's trigger takes part in each step.
class StepProbe : public engine::Component {
 public:
  engine::Ref<engine::Collider> watched;
  int stepsWithTrigger = 0;

 protected:
  // Runs once per physics step, so the count follows steps and not frames; the reference is
  // checked first because the collider may be gone.
  void FixedUpdate() override {
    if (watched && watched->isActiveAndEnabled()) ++stepsWithTrigger;
  }
};

}  // namespace

TEST_F(ExplosionTest, EveryBodyInsideIsPushedAwayOnEveryStepOfTheBlast) {
  engine::GameObject& blast = Blast("Blast", &levelObject.transform(), 5, 2);
  blast.transform().setPosition({0, 0, 0});
  // `direction` is the unit vector from the blast's centre to the body. It is zero for the body
  // right at the centre, which has no way out and has to stay at rest.
  struct Case {
    const char* name;
    engine::Vector3 pos;
    float mass;
    engine::Vector3 direction;
  } cases[] = {{"Right", {2, 0, 0}, 1, {1, 0, 0}},
               {"Behind", {0, 0, -3}, 4, {0, 0, -1}},
               {"Centre", {0, 0, 0}, 1, {0, 0, 0}}};
  std::vector<engine::Rigidbody*> bodies;
  for (const Case& c : cases) bodies.push_back(&Body(c.name, c.pos, c.mass, nullptr));
  StepProbe& probe = scene.CreateGameObject("Probe").AddComponent<StepProbe>();
  probe.watched = engine::Ref<engine::Collider>(blast.GetComponent<engine::Collider>());
  engine::GameObject& holder = scene.CreateGameObject("Main");
  holder.SetActive(false);  // Main's own start-up stays out of this test
  Main& main = holder.AddComponent<Main>();
  Main::instance = &main;
  // The shake is asked for through Main, then its level, then the level's player, so all three
  // have to be linked before the blast starts.
  main.level = engine::Ref<Level>(level);
  ShakeCounter& camera = scene.CreateGameObject("Player").AddComponent<ShakeCounter>();
  level.player = engine::Ref<Player>(camera);

  blast.SetActive(true);
  scene.Frame();
  EXPECT_EQ(camera.shakes, 0);
  scene.RunFrames(30);
  EXPECT_FALSE(blast.GetComponent<engine::Collider>()->enabled()) << "the trigger is off after 0.1 s";
  EXPECT_EQ(camera.shakes, 1) << "when the trigger went off";
  // 0.1 s holds five steps of 0.02 s; a sixth is accepted because the switch-off may fall on
  // either side of a step.
  EXPECT_GE(probe.stepsWithTrigger, 5);
  EXPECT_LE(probe.stepsWithTrigger, 6);
  // With five steps counted, Right gets 2 * 5 / 1 = 10 along x and Behind 2 * 5 / 4 = 2.5 along
  // -z. Right moves only 0.6 in that time, so it stays inside the radius of 5 and is pushed on
  // every step.
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each step inside gives an impulse of `force`: dv = force / mass, along the way out.
    const engine::Vector3 expected = cases[i].direction * (2.0f * float(probe.stepsWithTrigger) / cases[i].mass);
    const engine::Vector3 v = bodies[i]->velocity();
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
  }
  EXPECT_EQ(log.problems(), 0);
}

TEST_F(ExplosionTest, TheBlastObjectIsGoneFiveSecondsAfterItStarted) {
  // The reference turns false once the object is destroyed, where a plain pointer would dangle.
  engine::Ref<engine::GameObject> blast(Blast("Blast", &levelObject.transform(), 1, 1));
  blast->SetActive(true);
  scene.RunFrames(245);  // 4.9 s
  EXPECT_TRUE(blast);
  // 255 frames in all, or 5.1 s, just past the limit.
  scene.RunFrames(10);
  EXPECT_FALSE(blast);
}

TEST_F(ExplosionTest, TouchingExplosivesChainOnTheNextStepAndEachGoesOffOnce) {
  // Second's box spans x from 1 to 2, so a blast of radius 1.2 at the origin reaches its near
  // face; a radius below 1 would break the chain. The boxes themselves lie 0.5 apart and don't
  // touch.
  engine::GameObject& templ = BlastTemplate(1.2f, 0.1f);
  Explosive& first = MakeExplosive("First", {0, 0, 0}, templ, &levelObject.transform());
  Explosive& second = MakeExplosive("Second", {1.5f, 0, 0}, templ, &levelObject.transform());
  // Taken before anything goes off, as the plain references are no longer valid once the
  // components are removed.
  engine::Ref<Explosive> firstRef(first), secondRef(second);

  first.Explosion();
  EXPECT_EQ(Blasts(), 1);
  // Starting a blast doesn't reach its neighbours by itself; that takes the contact found by a
  // physics step.
  EXPECT_FALSE(second.exploded());
  world.Simulate(0.02f);  // the next physics step alone: the first blast reaches the second explosive
  EXPECT_TRUE(second.exploded());
  EXPECT_EQ(Blasts(), 2);
  scene.RunFrames(20);  // the second blast reaches the first, whose component is gone
  EXPECT_EQ(Blasts(), 2) << "no explosive went off twice";
  EXPECT_FALSE(firstRef);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(log.problems(), 0);
}

// With two physics steps in a frame, the second blast touches the first explosive before its
// component's removal at the end of the frame.
TEST_F(ExplosionTwoStepsTest, AnExplosiveWaitingForRemovalDoesNotGoOffAgain) {
  engine::GameObject& templ = BlastTemplate(1.2f, 0.1f);
  Explosive& first = MakeExplosive("First", {0, 0, 0}, templ, &levelObject.transform());
  MakeExplosive("Second", {1.5f, 0, 0}, templ, &levelObject.transform());
  // Within a single frame, the first step lets this blast set off Second, and the next step lets
  // Second's blast touch First, which has exploded but is still there.
  first.Explosion();
  scene.RunFrames(10);
  EXPECT_EQ(Blasts(), 2);
}

TEST_F(ExplosionTest, TheBlastMovesUnderTheLevelAndTheObjectIsBurntOrDestroyed) {
  auto burnt = engine::CreateLitMaterial(engine::Color::black());
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyObject" : "burnt");
    engine::GameObject& barrel = scene.CreateGameObject("Barrel", &levelObject.transform());
    barrel.transform().setPosition({5, 1, 0});
    engine::Rigidbody& rb = barrel.AddComponent<engine::Rigidbody>();
    rb.setConstraints(engine::RigidbodyConstraints::FreezeAll);
    engine::MeshRenderer& renderer = barrel.AddComponent<engine::MeshRenderer>();
    // The placed blast starts as a child of the barrel. It has to move under the level, or it
    // would be destroyed along with the barrel when destroyObject is set.
    engine::GameObject& placed = Blast("PlacedBlast", &barrel.transform(), 1, 1);
    engine::GameObject& templ = BlastTemplate(1, 1);
    Explosive& e = barrel.AddComponent<Explosive>();
    e.explosion = engine::Ref<engine::GameObject>(placed);
    // Both sources are set, so one explosion has to activate the placed blast and also make a copy
    // of the template.
    e.explosionTemplate = engine::Ref<engine::GameObject>(templ);
    e.rb = engine::Ref<engine::Rigidbody>(rb);
    e.renderer = engine::Ref<engine::MeshRenderer>(renderer);
    e.explovedMat = burnt;
    e.destroyObject = destroy;
    engine::Ref<engine::GameObject> barrelRef(barrel);
    engine::Ref<Explosive> explosiveRef(e);

    e.Explosion();
    EXPECT_TRUE(placed.activeSelf());
    EXPECT_EQ(placed.transform().parent(), &levelObject.transform());
    engine::Transform* copy = levelObject.transform().Find("BlastTemplate(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position(), engine::Vector3(5, 1, 0)) << "placed at the explosive";
    // The component, and the barrel where asked for, are removed by the end of this frame and not
    // inside Explosion().
    scene.Frame();
    EXPECT_EQ(static_cast<bool>(barrelRef), !destroy);
    EXPECT_FALSE(explosiveRef);
    // When the barrel is destroyed, `renderer` and `rb` refer to components that are gone, so they
    // are read only in the burnt case.
    if (!destroy) {
      EXPECT_EQ(renderer.sharedMaterial(), burnt);
      EXPECT_EQ(rb.constraints(), engine::RigidbodyConstraints::None);
    }
    // Removes both blasts before the next pass, so that Find() can't return the earlier copy,
    // which has the same name.
    scene.DestroyImmediate(placed);
    scene.DestroyImmediate(copy->gameObject());
  }
}

TEST_F(ExplosionTest, AnExplosiveOutsideALevelIsStillBurntButSetsNothingOff) {
  engine::GameObject& templ = BlastTemplate(1, 1);
  // With a null parent there is no Level above the object, so no place for a blast to go.
  Explosive& e = MakeExplosive("Loose", {0, 0, 0}, templ, nullptr);
  engine::Ref<Explosive> ref(e);
  e.Explosion();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Level not found"));
  EXPECT_EQ(scene.FindObjectsOfType<Explosion>().size(), 0u);
  scene.Frame();
  // The component is used up all the same, so the failed blast can't be tried again later.
  EXPECT_FALSE(ref);
}
