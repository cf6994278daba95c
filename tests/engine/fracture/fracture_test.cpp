/*
 * Shatters boxes through the scene's FracturePool and checks the pieces that come back: their
 * shape, their starting velocity and their reuse. Shatter hides the target and hands out active
 * fragments, which stay in use until DeactivateAllFragments returns them to the pool. The pool
 * lives as long as the fixture's scene, so cases within one test share it and must return their
 * fragments between rounds. Targets that can't be cut must come back unchanged and cost the pool
 * nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"

namespace {

using namespace engine;

class FractureTest : public ::testing::Test {
 protected:
  FractureTest() : world(scene.AddSystem<PhysicsWorld>(scene)), pool(FracturePool::Of(scene)) {
    // Without gravity a fragment keeps the velocity it was given, so later distances depend on the
    // shatter alone.
    world.setGravity({0, 0, 0});
    material = CreateLitMaterial(Color::red());
  }

  // A 2 x 1 x 1 box turned 30 degrees about y, at (0, 1, 0).
  GameObject& MakeTarget(const std::string& name = "Crate") {
    GameObject& go = CreatePrimitive(scene, PrimitiveType::Box, material);
    go.setName(name);
    go.transform().setPosition({0, 1, 0});
    go.transform().setRotation(Quat::Euler(0, 30, 0));
    go.transform().setLocalScale({2, 1, 1});
    return go;
  }

  // Members are initialised in this order, whatever the constructor's list says. The scene must
  // come first, because world and pool are references to things reached through it.
  Scene scene;
  PhysicsWorld& world;
  FracturePool& pool;
  std::shared_ptr<Material> material;
};

TEST_F(FractureTest, ShatterCutsTheObjectIntoTaggedFragmentsAndHidesIt) {
  const int counts[] = {1, 2, 5, 8, 13};
  for (int count : counts) {
    SCOPED_TRACE(count);
    GameObject& target = MakeTarget();
    const Transform& t = target.transform();
    FractureSettings settings;
    settings.fragmentCount = count;
    const std::vector<GameObject*> fragments = pool.Shatter(target, settings);

    EXPECT_FALSE(target.activeSelf());
    ASSERT_EQ(fragments.size(), static_cast<std::size_t>(count));
    float volume = 0;
    for (GameObject* f : fragments) {
      EXPECT_TRUE(f->activeInHierarchy());
      EXPECT_TRUE(f->CompareTag(kFractureTag));
      // The ASSERT forms leave the test on failure, so the renderer is known to exist before it is
      // dereferenced below.
      ASSERT_NE(f->GetComponent<Rigidbody>(), nullptr);
      ASSERT_NE(f->GetComponent<BoxCollider>(), nullptr);
      ASSERT_NE(f->GetComponent<MeshRenderer>(), nullptr);
      EXPECT_EQ(f->GetComponent<MeshRenderer>()->sharedMaterial(), material);
      // Pieces keep the object's rotation and lie inside its box.
      EXPECT_NEAR(Quat::Angle(f->transform().rotation(), t.rotation()), 0, 0.05f);
      // The target is hidden but not destroyed, so its transform can still be used. Its local
      // space divides out the scale, so the limit is 0.5 on each axis, even on x where the box is
      // 2 long.
      const Vector3 local = t.InverseTransformPoint(f->transform().position());
      for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(local[axis]), 0.5f + 1e-4f);
      const Vector3 size = f->transform().localScale();
      volume += size.x * size.y * size.z;
    }
    EXPECT_NEAR(volume, 2.0f, 1e-3f);  // the pieces tile the box
    // Fragments go back before the next count, so later rounds check reused pieces as well as new
    // ones.
    pool.DeactivateAllFragments();
    scene.DestroyImmediate(target);
  }
}

TEST_F(FractureTest, FragmentsFlyAwayFromTheCentrePlusThePush) {
  struct Case {
    const char* name;
    float outwardSpeed;
    Vector3 impulse;
    Vector3 bodyVelocity;  // of the object before it shatters; zero: no body
  };
  const Case cases[] = {
      {"outward only", 3, {0, 0, 0}, {0, 0, 0}},
      {"push only", 0, {0, 0, 5}, {0, 0, 0}},
      {"outward and push", 2, {0, 4, 0}, {0, 0, 0}},
      {"inherits the body's velocity", 0, {0, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& target = MakeTarget();
    // The other cases leave the target without a body, so Shatter must also cope with having no
    // velocity to pass on.
    if (c.bodyVelocity != kVectorZero) target.AddComponent<Rigidbody>().setVelocity(c.bodyVelocity);
    const Vector3 centre = target.transform().position();
    FractureSettings settings;
    settings.fragmentCount = 8;
    settings.outwardSpeed = c.outwardSpeed;
    settings.impulse = c.impulse;
    const std::vector<GameObject*> fragments = pool.Shatter(target, settings);
    ASSERT_EQ(fragments.size(), 8u);

    std::vector<float> startDistance;
    for (GameObject* f : fragments) {
      const Vector3 out = Vec3::Normalized(f->transform().position() - centre);
      // The impulse is added as a plain velocity, not divided by a mass. A fragment straight along
      // +x in the third case should get (1,0,0) * 2 + (0,4,0) = (2,4,0).
      const Vector3 expected = out * c.outwardSpeed + c.impulse + c.bodyVelocity;
      const Vector3 v = f->GetComponent<Rigidbody>()->velocity();
      EXPECT_NEAR(Vec3::Distance(v, expected), 0, 1e-3f);
      startDistance.push_back(Vec3::Distance(f->transform().position(), centre));
    }
    // Only the first case gets here. A push can carry pieces on the far side back towards the
    // centre, so their distance need not grow. At speed 3, six frames of 1/60 s cover about 0.3,
    // well over the 0.1 asked for.
    if (c.outwardSpeed > 0 && c.impulse == kVectorZero) {
      scene.RunFrames(6);
      for (std::size_t i = 0; i < fragments.size(); ++i)
        EXPECT_GT(Vec3::Distance(fragments[i]->transform().position(), centre), startDistance[i] + 0.1f);
    }
    pool.DeactivateAllFragments();
    scene.DestroyImmediate(target);
  }
}

TEST_F(FractureTest, ReturnedFragmentsAreReusedBeforeNewOnesAreMade) {
  FractureSettings six;
  six.fragmentCount = 6;
  const std::vector<GameObject*> first = pool.Shatter(MakeTarget("First"), six);
  ASSERT_EQ(pool.fragmentCount(), 6u);
  EXPECT_EQ(pool.activeFragmentCount(), 6u);

  pool.DeactivateAllFragments();
  EXPECT_EQ(pool.activeFragmentCount(), 0u);
  for (GameObject* f : first) EXPECT_FALSE(f->activeSelf());

  GameObject& second = MakeTarget("Second");
  second.transform().setPosition({5, 0, 0});
  // Counted after the second target is made, so that only objects made by Shatter itself could
  // change the number.
  const std::size_t objectsBefore = scene.objectCount();
  const std::vector<GameObject*> again = pool.Shatter(second, six);
  EXPECT_EQ(scene.objectCount(), objectsBefore);  // nothing new made
  // Compared as sets, because the pool may hand the same fragments out in another order.
  EXPECT_EQ(std::set<GameObject*>(again.begin(), again.end()), std::set<GameObject*>(first.begin(), first.end()));
  for (GameObject* f : again) {
    EXPECT_TRUE(f->activeSelf());
    // The box's corners are about 1.22 from its centre and a piece's centre lies further in. A
    // fragment left at the first target would be about 5.1 away.
    EXPECT_LT(Vec3::Distance(f->transform().position(), {5, 0, 0}), 1.2f);  // placed at the new object
  }

  // Only the shortfall is made when the pool runs out.
  FractureSettings ten;
  ten.fragmentCount = 10;
  // The six fragments of the second target are still active, so none is free and all ten must be
  // made: 6 + 10 = 16. After the return below, the fourth target takes ten of the sixteen and six
  // stay idle.
  pool.Shatter(MakeTarget("Third"), ten);
  EXPECT_EQ(pool.fragmentCount(), 16u);
  pool.DeactivateAllFragments();
  pool.Shatter(MakeTarget("Fourth"), ten);
  EXPECT_EQ(pool.fragmentCount(), 16u);
  EXPECT_EQ(pool.activeFragmentCount(), 10u);
}

TEST_F(FractureTest, ObjectsWithNothingToCutAreLeftAlone) {
  std::vector<std::string> warnings;
  // The listener writes to a local vector by reference, so it must be removed before that vector
  // goes away. The checks in the loop are EXPECTs, which don't return early, so the removal at the
  // end is reached.
  const int id = Debug::AddListener([&](const LogEntry& e) {
    if (e.type == LogType::Warning) warnings.push_back(e.message);
  });
  struct Case {
    const char* name;
    bool inactive;
    bool renderer;
    bool expectActive;
    std::size_t expectWarnings;
  };
  const Case cases[] = {
      {"inactive object", true, true, false, 0},
      {"no renderer", false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    GameObject& go = c.renderer ? MakeTarget() : scene.CreateGameObject("Empty");
    if (c.inactive) go.SetActive(false);
    EXPECT_TRUE(pool.Shatter(go).empty());
    EXPECT_EQ(go.activeSelf(), c.expectActive);
    EXPECT_EQ(warnings.size(), c.expectWarnings);
    EXPECT_EQ(pool.fragmentCount(), 0u);
  }
  Debug::RemoveListener(id);
}

}  // namespace
