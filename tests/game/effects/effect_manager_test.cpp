/*
 * Tests a pool that plays effects from copies of a template, and the surface component that picks
 * the rotation for them. The fixture loads one real template, hands it to the manager and calls
 * Init; tests then reserve copies and play them by name through SetWorld. A copy is free while its
 * object is inactive: playing activates it, and it deactivates itself when done. A shortage makes
 * the pool grow, and the added copy stays for later hits.
 */
#include "game/effects/effect_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/render/register.h"
#include "game/effects/object_hit_effect.h"
#include "game/main/main.h"
#include "tests/support/log_recorder.h"

namespace {

// The game's pool over the real "HitEffect_A" template.
struct EffectManagerTest : ::testing::Test {
  engine::testing::LogRecorder log;
  engine::Scene scene;
  engine::Resources& resources = scene.AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
  EffectManager* manager = nullptr;

  EffectManagerTest() {
    engine::RegisterRenderTypes();
    manager = &scene.CreateGameObject("Effects").AddComponent<EffectManager>();
    // The template goes into the list before Init is called; the surface test likewise calls Init
    // again after adding a second one.
    manager->effectTemplates.emplace_back(resources.LoadPrefab("Effects/HitEffect_A"));
    manager->Init();
  }
  // The instance pointer is static while Main belongs to this fixture's scene, so leaving it set
  // would hand the next test a dangling pointer.
  ~EffectManagerTest() override { Main::instance = nullptr; }

  // Pool() gives null for a name without a template, so this helper suits only the template loaded
  // above.
  const std::vector<engine::Ref<engine::GameObject>>& Pool() const { return *manager->Pool("HitEffect_A"); }
  int Playing() const {
    int n = 0;
    // An empty reference counts as not playing; the check also keeps activeSelf() from being
    // called through it.
    for (auto& go : Pool()) n += go && go->activeSelf();
    return n;
  }
};

}  // namespace

TEST_F(EffectManagerTest, ReservedInstancesWaitInactiveUnderTheManager) {
  ASSERT_TRUE(manager->effectTemplates[0]) << "the template loads";
  manager->Reserve("HitEffect_A", 15);
  ASSERT_EQ(Pool().size(), 15u);
  for (auto& go : Pool()) {
    ASSERT_TRUE(go);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->name(), "HitEffect_A");
    EXPECT_EQ(go->transform().parent(), &manager->transform());
  }
  // With all 15 copies free, the one at the back is taken, so the free ones are searched from the
  // end.
  engine::GameObject* played = manager->SetWorld("HitEffect_A", {1, 2, 3});
  EXPECT_EQ(played, Pool().back().get()) << "the last free instance in pool order";
  EXPECT_TRUE(played->activeSelf());
  EXPECT_EQ(played->transform().position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(log.problems(), 0);
}

TEST_F(EffectManagerTest, MoreHitsThanThePoolGrowItOnceAndTheNewInstanceIsReused) {
  manager->Reserve("HitEffect_A", 15);
  // A set of addresses: 16 hits give 16 entries only if no copy was handed out again while still
  // playing.
  std::set<engine::GameObject*> seen;
  for (int hit = 0; hit < 16; ++hit) seen.insert(manager->SetWorld("HitEffect_A", {0, 0, float(hit)}));
  EXPECT_EQ(seen.size(), 16u) << "every hit plays its own instance";
  EXPECT_EQ(Pool().size(), 16u) << "the sixteenth hit made one new instance";
  EXPECT_EQ(Playing(), 16);

  scene.RunFrames(60);  // one second: far past the effect's lifetime
  EXPECT_EQ(Playing(), 0) << "every effect deactivated itself when done";
  ASSERT_EQ(Pool().size(), 16u) << "the pool keeps the new instance";

  // These hits come without a frame in between, so all 16 copies are needed at the same time.
  for (int hit = 0; hit < 16; ++hit) manager->SetWorld("HitEffect_A", {0, 0, 0});
  EXPECT_EQ(Pool().size(), 16u) << "sixteen at once now fit without growing";
  EXPECT_EQ(Playing(), 16);
}

TEST_F(EffectManagerTest, AnUnknownNamePlaysAndReservesNothing) {
  manager->Reserve("HitEffect_A", 2);
  // Counted after the valid reservation, so that a stray object created for the unknown name would
  // show.
  const std::size_t objects = scene.objectCount();
  EXPECT_EQ(manager->SetWorld("HitEffect_B", {0, 0, 0}), nullptr);
  manager->Reserve("HitEffect_B", 3);
  EXPECT_EQ(manager->Pool("HitEffect_B"), nullptr);
  EXPECT_EQ(scene.objectCount(), objects);
  EXPECT_EQ(Pool().size(), 2u);
}

TEST_F(EffectManagerTest, ASurfaceEffectTurnsTheTemplatesUpToTheHitNormal) {
  engine::GameObject& holder = scene.CreateGameObject("Main");
  holder.SetActive(false);  // Main's own start-up stays out of this test
  Main& main = holder.AddComponent<Main>();
  // The surface component below is given no manager itself; the manager is made reachable through
  // the Main instance.
  main.effect = engine::Ref<EffectManager>(manager);
  Main::instance = &main;
  // A template of the scene, inactive so that it never plays itself, turned a quarter about y.
  engine::GameObject& spark = scene.CreateGameObject("Spark");
  spark.SetActive(false);
  spark.transform().setRotation(engine::Quat::Euler(0, 90, 0));
  manager->effectTemplates.emplace_back(spark);
  manager->Init();
  ObjectHitEffect& surface = scene.CreateGameObject("Wall").AddComponent<ObjectHitEffect>();

  // The normals include straight down, opposite to up, where the turn from up to normal has no
  // unique axis, and sideways ones. With Spark's quarter turn about y, a normal along y stays as
  // it is while one along x ends up on the z axis, so a product taken in the wrong order would
  // show.
  struct Case {
    engine::GameObject* templ;
    engine::Vector3 normal;
  } cases[] = {{manager->effectTemplates[0].get(), {0, 1, 0}}, {manager->effectTemplates[0].get(), {1, 0, 0}},
               {manager->effectTemplates[0].get(), {0, -1, 0}}, {&spark, {0, 1, 0}},
               {&spark, {1, 0, 0}},  {&spark, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ->name() + " " + testing::PrintToString(std::vector<float>{c.normal.x, c.normal.y, c.normal.z}));
    // One component serves all the cases, its template being replaced before each Play.
    surface._particleTemplate = engine::Ref<engine::GameObject>(c.templ);
    engine::GameObject* played = surface.Play({4, 0, 0}, c.normal);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->name(), c.templ->name());
    EXPECT_EQ(played->transform().position(), engine::Vector3(4, 0, 0));
    // The template's rotation on the left: its own up is what turns into the normal.
    const engine::Vector3 up = played->transform().up();
    const engine::Vector3 expected = c.templ->transform().rotation() * c.normal;
    EXPECT_NEAR(up.x, expected.x, 1e-5f);
    EXPECT_NEAR(up.y, expected.y, 1e-5f);
    EXPECT_NEAR(up.z, expected.z, 1e-5f);
  }
}
