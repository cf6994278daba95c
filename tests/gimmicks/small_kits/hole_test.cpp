// The Hole kit: the flat ground polygon cut by its hole, and a ground whose collision mesh follows
// a moving hole, so a body over the hole falls through while one beside it stays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "gimmicks/small_kits/hole.h"
#include "gimmicks/small_kits/polygon_mesh.h"
#include "small_kits_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector2;
using small_kits_test::SmallKitsScene;

// The corners run counter-clockwise from the lower left unless clockwise is set. half is half a
// side, so Square(0, 0, 2) has area 16.
std::vector<Vector2> Square(float cx, float cy, float half, bool clockwise = false) {
  std::vector<Vector2> s{{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
  if (clockwise) std::reverse(s.begin(), s.end());
  return s;
}

// The points run counter-clockwise from angle 0, so the first is {cx + r, cy}; the moving-hole
// test relies on that. The area is that of the n-gon, a little less than the circle's.
std::vector<Vector2> Circle(float cx, float cy, float r, int n) {
  std::vector<Vector2> c;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// Sums the signed areas of the triangles. An overlap and a gap of equal size would cancel out in
// this sum, which is why the test also counts triangles point by point with Covering.
float CoveredArea(const Hole::PolygonMesh& m) {
  float area = 0;
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const Vector2 &a = m.points[static_cast<std::size_t>(m.triangles[i])], &b = m.points[static_cast<std::size_t>(m.triangles[i + 1])],
                  &c = m.points[static_cast<std::size_t>(m.triangles[i + 2])];
    // The cross product of two edges is twice the triangle's area, and positive when its corners
    // run counter-clockwise.
    const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(twice, 0) << "every triangle runs counter-clockwise";
    area += twice / 2;
  }
  return area;
}

// Counts the triangles that strictly contain p. A point on a shared edge counts for neither side,
// so samples must keep off the edges.
int Covering(const Hole::PolygonMesh& m, const Vector2& p) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const Vector2 &a = m.points[static_cast<std::size_t>(m.triangles[i])], &b = m.points[static_cast<std::size_t>(m.triangles[i + 1])],
                  &c = m.points[static_cast<std::size_t>(m.triangles[i + 2])];
    // Positive when p lies left of the line from u to v. Three positive sides mean inside only for
    // a counter-clockwise triangle, the winding CoveredArea checks.
    auto side = [&p](const Vector2& u, const Vector2& v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    if (side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0) ++n;
  }
  return n;
}

}  // namespace

TEST(PolygonMeshTest, TheTrianglesCoverTheOutlineLessTheHoleExactly) {
  struct Case {
    const char* what;
    std::vector<Vector2> outline, hole;
    float area;
  };
  // 12 × sin 15° is about 3.106. Using π instead would be off by 0.036, over ten times the
  // tolerance of about 0.0033 for an area near 33.
  const float ring = 0.5f * 24 * std::sin(2 * engine::Mathf::PI / 24);  // a unit 24-gon's area
  // Areas are the outline's less the hole's. The long ground is 60 × 30 = 1800, less 10 × sin 18°,
  // about 3.09, for its 20-gon.
  const Case cases[] = {
      {"no hole", Square(0, 0, 1), {}, 4},
      {"clockwise outline", Square(0, 0, 1, true), {}, 4},
      {"square hole", Square(0, 0, 2), Square(0.5f, 0, 0.5f), 16 - 1},
      {"counter-clockwise hole", Square(0, 0, 2), Square(0, 0.5f, 0.5f, false), 16 - 1},
      {"round hole", Square(0, 0, 3), Circle(-1, 1, 1, 24), 36 - ring},
      {"round hole near the edge", Square(0, 0, 3), Circle(1.9f, 0, 1, 24), 36 - ring},
      {"long ground", {{-30, -10}, {30, -10}, {30, 20}, {-30, 20}}, Circle(-3.5f, 3.5f, 1, 20),
       1800 - 0.5f * 20 * std::sin(2 * engine::Mathf::PI / 20)},
      {"long ground, hole further on", {{-30, -10}, {30, -10}, {30, 20}, {-30, 20}}, Circle(-1.5f, 3.5f, 1, 20),
       1800 - 0.5f * 20 * std::sin(2 * engine::Mathf::PI / 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Hole::PolygonMesh m = Hole::Triangulate(c.outline, c.hole);
    ASSERT_EQ(m.error, "");
    EXPECT_NEAR(CoveredArea(m), c.area, c.area * 1e-4f);
    // Sample points: no triangle over the hole, exactly one everywhere else on the ground.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    // The samples are laid over the bounding box of the hole, or of the outline when there is no
    // hole.
    for (const Vector2& p : c.hole.empty() ? c.outline : c.hole) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    int wrong = 0;
    // 59 × 59 samples run from about -0.26 to 1.28 of the box on each axis. The uneven fractions
    // 0.37 and 0.61 help to keep them off the triangles' edges.
    for (int i = 1; i < 60; ++i)
      for (int j = 1; j < 60; ++j) {
        // Over the hole and a margin round it, where a wrong cut would show.
        const float u = (static_cast<float>(i) + 0.37f) / 60 * 1.6f - 0.3f, v = (static_cast<float>(j) + 0.61f) / 60 * 1.6f - 0.3f;
        const Vector2 p{x0 + (x1 - x0) * u, y0 + (y1 - y0) * v};
        // Samples beyond the ground expect 0 as well. With the round hole near the edge, x spans
        // 0.9 to 2.9 and the margin reaches about 3.47, past the outline at 3.
        const int expected = Hole::Inside(c.outline, p) && (c.hole.empty() || !Hole::Inside(c.hole, p)) ? 1 : 0;
        if (Covering(m, p) != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The first hole spans x 0.5 to 1.5 and crosses the edge at 1, the second lies wholly apart; both
// get the same reason. A refusal returns no triangles, so no half-cut mesh can be taken for a
// result.
TEST(PolygonMeshTest, AHoleNotWhollyInsideTheOutlineOrADegeneratePathIsRefusedWithItsReason) {
  struct Case {
    std::vector<Vector2> outline, hole;
    const char* error;
  };
  const Case cases[] = {
      {Square(0, 0, 1), Square(1, 0, 0.5f), "the hole reaches outside the outline"},
      {Square(0, 0, 1), Square(5, 5, 0.5f), "the hole reaches outside the outline"},
      {{{0, 0}, {1, 0}}, {}, "the outline has fewer than three points"},
      {Square(0, 0, 1), {{0, 0}, {0.1f, 0}}, "the hole has fewer than three points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Hole::PolygonMesh m = Hole::Triangulate(c.outline, c.hole);
    EXPECT_EQ(m.error, c.error);
    EXPECT_TRUE(m.triangles.empty());
  }
}

namespace {

// A ground 20 × 20 m at height 0 whose collision mesh is cut by a hole of radius 1 sliding along x.
struct HoleGround : SmallKitsScene {
  engine::GameObject& ground = Make("Ground");
  engine::MeshCollider& collider = ground.AddComponent<engine::MeshCollider>();
  engine::MeshFilter& filter = ground.AddComponent<engine::MeshFilter>();
  Hole::PolygonCollider2D& polygon = ground.AddComponent<Hole::PolygonCollider2D>();
  engine::GameObject& outline = Make("HoleOutline");
  engine::GameObject& hole = Make("Hole", {-4, 0, 0});
  Hole::OnChangePosition& cut = hole.AddComponent<Hole::OnChangePosition>();

  // The hole's shape is a circle of radius 1 on an object of its own, while the Hole object
  // supplies position and scale. The ground's outline is path 0; the cut adds the hole as path 1.
  HoleGround() {
    polygon.SetPath(0, Square(0, 0, 10));
    outline.AddComponent<Hole::PolygonCollider2D>().SetPath(0, Circle(0, 0, 1, 20));
    hole.transform().setLocalScale({2, 1, 2});  // × initialScale 0.5: radius 1
    cut.hole2DCollider = engine::Ref<engine::Object>(*outline.GetComponent<Hole::PolygonCollider2D>());
    cut.ground2DCollider = engine::Ref<engine::Object>(polygon);
    cut.generatedMeshCollider = engine::Ref<engine::Object>(collider);
    cut.min = -4;
    cut.max = 4;
  }
  // A cube of 0.5 m, so at rest on the ground its centre is at height 0.25, the value the test
  // expects.
  engine::Rigidbody& Crate(const char* name, engine::Vector3 at) {
    engine::GameObject& c = Make(name, at);
    c.AddComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    return c.AddComponent<engine::Rigidbody>();
  }
};

}  // namespace

TEST(MovingHoleTest, ABodyOverTheMovingHoleFallsThroughWhileOneBesideItsPathStays) {
  HoleGround s;
  // The crate covers z 0.25 to 0.75 and x 1.75 to 2.25. With the hole centred at x 2 its farthest
  // corner is √(0.25² + 0.75²), about 0.79, from the middle, so it fits through.
  engine::Rigidbody& over = s.Crate("OverThePath", {2, 0.3f, 0.5f});  // within the hole of radius 1
  engine::Rigidbody& beside = s.Crate("BesideThePath", {2, 0.3f, 3});
  s.Seconds(1);  // both settle on the ground, the hole away at x −4
  EXPECT_NEAR(over.position().y, 0.25f, 0.05f);
  // Meshes built while settling are left out of the count taken after the slide.
  const int built = s.cut.rebuilds;
  for (int i = 0; i < 200; ++i) {  // the hole slides to x 4 over 4 s
    // 200 steps of 0.04 m cover the 8 m from -4 to 4, at 2 m/s. The crate is wholly over the
    // opening for about 0.4 s, time enough to drop below the surface.
    s.hole.transform().setPosition({-4 + 0.04f * static_cast<float>(i + 1), 0, 0});
    s.scene.Frame();
  }
  EXPECT_LT(over.position().y, -2) << "fell through the hole";
  EXPECT_NEAR(beside.position().y, 0.25f, 0.05f) << "the ground still holds it";
  EXPECT_GE(s.cut.rebuilds - built, 150) << "the mesh followed the hole";
  // Without this, two null meshes would pass the comparison below.
  ASSERT_TRUE(s.cut.generatedMesh);
  EXPECT_EQ(s.filter.mesh, s.cut.generatedMesh) << "the drawn ground shows the hole";
  EXPECT_EQ(s.polygon.paths.size(), 2u);
  EXPECT_NEAR(s.polygon.paths[1].points[0].x, 4 + 1, 1e-3f) << "the hole's outline is the ground's path 1";
}

TEST(MovingHoleTest, TheHoleIsHeldBetweenItsLimitsAndItsBodyStopsThere) {
  HoleGround s;
  auto& body = s.hole.AddComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  s.cut.rigidbody = engine::Ref<engine::Object>(body);
  s.scene.Frame();
  body.setVelocity({12, 0, 0});
  s.Seconds(1);
  // Unchecked, 12 m/s for one second would carry the hole from -4 to 8. The tolerance is about one
  // frame's travel, 12 × 0.02 = 0.24, since the body may overshoot before it is held; at 40 m/s
  // below that is 0.8.
  EXPECT_NEAR(s.hole.transform().position().x, 4, 0.25f);
  EXPECT_LT(body.velocity().x, 12) << "zeroed at the limit";
  body.setVelocity({-40, 0, 0});
  s.Seconds(1);
  EXPECT_NEAR(s.hole.transform().position().x, -4, 0.8f);
}

TEST(MovingHoleTest, AHoleLeavingTheGroundKeepsTheLastMeshAndSaysSoOnce) {
  HoleGround s;
  engine::testing::LogRecorder log;
  // The limits are widened past the ground's edge at x 10, or the hole would be held back at 4 and
  // could not leave.
  s.cut.min = -20;
  s.cut.max = 20;
  s.scene.Frame();
  // A copy of the vertices cut with the hole still at x -4, to compare with after the hole has
  // left.
  const std::vector<engine::Vector3> inside = s.collider.vertices();
  ASSERT_FALSE(inside.empty());
  // At 9.5 the hole of radius 1 reaches 10.5 and crosses the edge; at 12 and 15 it is wholly
  // outside. All three are refused over several frames, yet one warning is expected.
  for (float x : {9.5f, 12.0f, 15.0f}) {
    s.hole.transform().setPosition({x, 0, 0});
    s.Seconds(0.1f);
  }
  EXPECT_EQ(s.collider.vertices(), inside);
  EXPECT_EQ(log.count(engine::LogType::Warning), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Warning, "Hole.OnChangePosition: the hole"));
}
