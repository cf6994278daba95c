// The final-state hash on a scene of two bodies (one under an enemy) built in code: what a run
// ends with enters it, and nothing else does.
#include "game/main/state_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace {

using engine::Vector3;

struct Fixture {
  // Members are initialised in declaration order, so the scene has to come first: the members
  // below it are references to objects it creates.
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::GameObject& crate = scene.CreateGameObject("Crate");
  engine::GameObject& enemyObject = scene.CreateGameObject("Enemy");
  engine::GameObject& part = scene.CreateGameObject("Spine", &enemyObject.transform());
  Enemy& enemy = enemyObject.AddComponent<Enemy>();

  Fixture() {
    crate.AddComponent<engine::BoxCollider>();
    crate.AddComponent<engine::Rigidbody>();
    crate.transform().setPosition({1, 2, 3});
    part.AddComponent<engine::SphereCollider>();
    part.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    enemyObject.transform().setPosition({0, 0, 4});
  }
  // Looks the component up on each call and dereferences it unchecked, which holds because the
  // constructor has added the Rigidbody.
  engine::Rigidbody& body() { return *crate.GetComponent<engine::Rigidbody>(); }
};

TEST(StateHashTest, TwoScenesBuiltAlikeHashAlike) {
  Fixture a, b;
  EXPECT_EQ(StateHash(a.scene), StateHash(b.scene));
  // The text is 16 hexadecimal digits, four bits each, so 0x00ab comes out padded with leading
  // zeros and in lower case.
  EXPECT_EQ(StateHashText(StateHash(a.scene)).size(), 16u);
  EXPECT_EQ(StateHashText(0x00ab), "00000000000000ab");
}

TEST(StateHashTest, EveryPartOfTheFinalStateChangesTheHash) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
  };
  const Case cases[] = {
      {"a body moved by the least float step",
       [](Fixture& f) {
         const Vector3 p = f.body().position();
         // The crate starts at x = 1, so the next float towards 2 is 1 + 2^-23, about 1.00000012.
         // A hash of positions rounded to a few decimals would miss this step.
         f.body().setPosition({std::nextafter(p.x, 2.0f), p.y, p.z});
       }},
      {"a body turned", [](Fixture& f) { f.body().setRotation(engine::Quat::Euler(0, 1, 0)); }},
      {"a body set moving", [](Fixture& f) { f.body().setVelocity({0, 0.5f, 0}); }},
      {"a body set spinning", [](Fixture& f) { f.body().setAngularVelocity({0, 0, 0.5f}); }},
      {"a body's object deactivated", [](Fixture& f) { f.crate.SetActive(false); }},
      {"a body renamed", [](Fixture& f) { f.crate.setName("Barrel"); }},
      {"a body under the enemy moved", [](Fixture& f) { f.part.transform().setLocalPosition({0, 0.1f, 0}); }},
      {"the enemy killed", [](Fixture& f) { f.enemy.killed = true; }},
      {"the enemy struck by another punch", [](Fixture& f) { f.enemy.punchId = 3; }},
      {"the enemy moved", [](Fixture& f) { f.enemyObject.transform().setPosition({0, 0, 4.5f}); }},
      {"the enemy gone",
       [](Fixture& f) {
         // The spine is a child of the enemy, so it is detached first; otherwise its body would be
         // destroyed together with its parent.
         f.part.transform().SetParent(nullptr);
         f.scene.DestroyImmediate(f.enemyObject);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both fixtures are new for each case, so a change is compared with the untouched scene and
    // not with the changes of earlier cases.
    Fixture same, changed;
    c.change(changed);
    // No frame runs between the change and the hash, so StateHash has to see what the setters
    // wrote directly.
    EXPECT_NE(StateHash(same.scene), StateHash(changed.scene));
  }
}

TEST(StateHashTest, NegativeZeroIsTheSamePose) {
  Fixture a, b;
  a.body().setVelocity({0, 0, 0});
  // -0.0f compares equal to 0.0f but has the sign bit set, so a hash over the raw bytes would tell
  // these two velocities apart.
  b.body().setVelocity({-0.0f, 0, -0.0f});
  EXPECT_EQ(StateHash(a.scene), StateHash(b.scene));
}

}  // namespace
