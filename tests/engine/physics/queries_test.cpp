// Ray, sweep and overlap queries against a small fixture scene.
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Along +z from (0, 1, 0): a trigger zone at z 3, a wall (layer 8) at z 5, an enemy ball (layer 10)
// at z 8, and a ball on "Ignore Raycast" at z 10; a floor below everything.
struct Queries : PhysicsFixture {
  // These initialisers run after the base class is built, so scene and world are ready for them. A
  // mass of 0 leaves all five objects without a Rigidbody.
  GameObject& floor = Floor();
  GameObject& zone = Box("Zone", {0, 1, 3}, {2, 2, 1}, 0);
  GameObject& wall = Box("Wall", {0, 1, 5}, {4, 4, 1}, 0);
  GameObject& enemy = Ball("Enemy", {0, 1, 8}, 0.5f, 0);
  GameObject& hidden = Ball("Hidden", {0, 1, 10}, 0.5f, 0);
  Queries() {
    zone.GetComponent<Collider>()->setIsTrigger(true);
    wall.setLayer(8);
    enemy.setLayer(10);
    hidden.setLayer(2);
    // Queries see the colliders as they were at the last sync, and these tests take no step that
    // could do it for them.
    world.SyncTransforms();
  }
  // Layer 8 gives a mask with every bit set but bit 8. The layer must be from 0 to 31 for the
  // shift to be valid.
  static constexpr std::uint32_t kAllBut(int layer) { return ~(1u << layer); }
};

TEST_F(Queries, RaycastFindsTheNearestAllowedCollider) {
  // Distances run to the near face: the zone at 3 - 0.5 = 2.5, the wall at 5 - 0.5 = 4.5, the
  // enemy at 8 - 0.5 = 7.5 and the hidden ball at 10 - 0.5 = 9.5. Each mask takes away the nearest
  // hit to uncover the one behind it, and the last row stops at 4, short of the wall.
  struct Case {
    const char* name;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
    float maxDistance = kInfinity;
  } cases[] = {
      {"triggers by the world's default", kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Zone", 2.5f},
      {"triggers ignored", kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Wall", 4.5f},
      {"wall's layer masked", kAllBut(8), QueryTriggerInteraction::Ignore, "Enemy", 7.5f},
      {"enemy's layer masked too", kDefaultRaycastLayers & kAllBut(8) & kAllBut(10), QueryTriggerInteraction::Ignore, nullptr, 0},
      {"ignore-raycast hit when asked", kAllLayers & kAllBut(8) & kAllBut(10), QueryTriggerInteraction::Ignore,
       "Hidden", 9.5f},
      {"too short", kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, nullptr, 0, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 3 on purpose: the distances must still come out in world units, not
    // in multiples of the direction.
    const bool any = world.Raycast({0, 1, 0}, {0, 0, 3}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(any, c.expected != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(Vec3::Distance(hit.point, {0, 1, c.distance}), 0, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // The colliders on this ray have no Rigidbody, so the hit must not name one.
    EXPECT_FALSE(hit.rigidbody);
  }
  // Only the world's setting changes here. The ray then passes the zone, which the first row hit,
  // and reaches the wall.
  world.setQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Wall") << "the world's default changed";
}

TEST_F(Queries, RaycastAllAndIntoABuffer) {
  // Asking for all layers brings in the hidden ball, and asking for triggers brings in the zone.
  auto all = world.RaycastAll({0, 1, 0}, {0, 0, 1}, kInfinity, kAllLayers, QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (auto& h : all) names.push_back(h.collider->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Wall", "Enemy", "Hidden"})) << "one hit each, nearest first";

  RaycastHit buffer[2];
  // Three solid colliders lie on the ray but the buffer holds two, so the count stops at 2 and the
  // farthest, the hidden ball, is dropped.
  const int n = world.RaycastNonAlloc({0, 1, 0}, {0, 0, 1}, buffer, kInfinity, kAllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(buffer[0].collider->name(), "Wall");
  EXPECT_EQ(buffer[1].collider->name(), "Enemy");
}

TEST_F(Queries, SphereCastSweepsTheAim) {
  RaycastHit hit;
  // The sphere's lowest point is at y 0.5, so it clears the floor on its way. Its front touches
  // the wall's face at z 4.5 when its centre has gone 4.5 - 0.5 = 4.
  ASSERT_TRUE(world.SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, hit, kInfinity, Queries::kAllBut(10),
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->name(), "Wall");
  EXPECT_NEAR(hit.distance, 4.0f, 0.02f) << "how far the sphere travelled";
  EXPECT_NEAR(hit.point.z, 4.5f, 0.02f) << "where it touched";
  // At x 6 the sweep is well clear of the wall, which ends at x 2. From y 3 the centre travels 3 -
  // 0.25 = 2.75 before the sphere meets the floor.
  ASSERT_TRUE(world.SphereCast({6, 3, 0}, 0.25f, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "Floor");
  EXPECT_NEAR(hit.distance, 2.75f, 0.02f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
}

TEST_F(Queries, OverlapSphere) {
  // At z 4 the zone's back and the wall's front are both 0.5 away, so a radius of 0.6 reaches
  // both. At z 6.5 the wall and the enemy are both 1.0 away, so 0.9 reaches neither.
  struct Case {
    Vector3 at;
    float radius;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;
  } cases[] = {
      {{0, 1, 3}, 0.2f, QueryTriggerInteraction::Collide, {"Zone"}},
      {{0, 1, 3}, 0.2f, QueryTriggerInteraction::Ignore, {}},
      {{0, 1, 4}, 0.6f, QueryTriggerInteraction::Collide, {"Zone", "Wall"}},
      {{0, 0.1f, 8}, 0.2f, QueryTriggerInteraction::Ignore, {"Floor"}},
      {{0, 1, 6.5f}, 0.9f, QueryTriggerInteraction::Ignore, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.at.z) + " r" + ::testing::PrintToString(c.radius));
    std::vector<std::string> names;
    for (Collider* col : world.OverlapSphere(c.at, c.radius, kAllLayers, c.triggers)) names.push_back(col->name());
    // The order is compared too, so the zone has to come before the wall although both are equally
    // near.
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(Queries, HitsOnACompoundBodyNameTheChildCollider) {
  GameObject& body = scene.CreateGameObject("Body");
  body.transform().setPosition({5, 1, 0});
  Box("Near", {5, 1, 2}, {1, 1, 1}, 0, &body.transform());
  Box("Far", {5, 1, 4}, {1, 1, 1}, 0, &body.transform());
  // The two child boxes have no Rigidbody of their own, so their colliders count as parts of this
  // one.
  Rigidbody& rb = body.AddComponent<Rigidbody>();
  auto hits = world.RaycastAll({5, 1, 0}, {0, 0, 1});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider->name(), "Near");
  EXPECT_EQ(hits[1].collider->name(), "Far");
  EXPECT_EQ(hits[0].rigidbody.get(), &rb);
  // The hit's transform is the body's, while its collider is the child's. Code that needs the part
  // that was struck has to go through the collider.
  EXPECT_EQ(hits[0].transform(), &body.transform());
}

TEST_F(Queries, TransformChangesReachQueriesOnSync) {
  wall.transform().setPosition({0, 1, 20});
  RaycastHit hit;
  // The trigger and the enemy are both left out, so the first hit depends only on where the wall
  // and the hidden ball are.
  ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, hit, kInfinity, Queries::kAllBut(10), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->name(), "Wall") << "not synced yet";
  world.SyncTransforms();
  ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, hit, kInfinity, Queries::kAllBut(10), QueryTriggerInteraction::Ignore));
  // After the sync the wall stands at z 20, which leaves the hidden ball at z 10 in front.
  EXPECT_EQ(hit.collider->name(), "Hidden");
  world.setAutoSyncTransforms(true);
  // No sync is called after this move. The query has to pick it up by itself, and with the ball at
  // z 30 the wall at z 20 is nearest again.
  hidden.transform().setPosition({0, 1, 30});
  ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, hit, kInfinity, Queries::kAllBut(10), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->name(), "Wall");
}

TEST_F(Queries, ColliderBoundsAndClosestPoint) {
  // The corners are the centre (0, 1, 5) minus and plus half the size, (2, 2, 0.5).
  const Aabb b = wall.GetComponent<Collider>()->bounds();
  EXPECT_NEAR(Vec3::Distance(b.min, {-2, -1, 4.5f}), 0, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(b.max, {2, 3, 5.5f}), 0, 1e-4f);
  struct Case {
    Collider* collider;
    Vector3 point, expected;
  } cases[] = {
      {wall.GetComponent<Collider>(), {0, 1, 0}, {0, 1, 4.5f}},
      {wall.GetComponent<Collider>(), {0, 1, 5}, {0, 1, 5}},  // inside
      {enemy.GetComponent<Collider>(), {0, 1, 0}, {0, 1, 7.5f}},
  };
  for (const Case& c : cases) EXPECT_NEAR(Vec3::Distance(c.collider->ClosestPoint(c.point), c.expected), 0, 1e-4f);
  GameObject& pill = scene.CreateGameObject("Pill");
  pill.transform().setPosition({0, 0, 0});
  auto& cap = pill.AddComponent<CapsuleCollider>();
  cap.setRadius(0.5f);
  cap.setHeight(3);
  // The height includes both round ends, so the tip lies at 3 / 2 = 1.5 along x. The point at x
  // 0.5 is beside the straight part, so its nearest point is directly below it, one radius from
  // the axis.
  cap.setDirection(CapsuleDirection::X);
  EXPECT_NEAR(Vec3::Distance(cap.ClosestPoint({5, 0, 0}), {1.5f, 0, 0}), 0, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(cap.ClosestPoint({0.5f, 4, 0}), {0.5f, 0.5f, 0}), 0, 1e-4f);
}

}  // namespace
}  // namespace physics_test
