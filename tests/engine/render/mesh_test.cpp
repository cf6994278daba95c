/*
 * Checks the built-in shapes and the rules a Mesh keeps while it is edited. The shape tests
 * compare counts, bounds and winding with known values for each primitive. The Mesh tests then
 * change a copy or an empty mesh and look at what follows: the convex flag, the refusal of bad
 * indices, and per-vertex channels that stay as long as the vertex list.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

namespace engine {
namespace {

TEST(PrimitiveMesh, CountsAndBounds) {
  struct Case {
    PrimitiveType type;
    const char* name;
    int vertices, triangles;
    Vector3 size;
  };
  // Round shapes have 24 segments and 25 vertices to a ring, the last repeating the first at the
  // seam. A sphere of 17 rings has 16 bands of 48 triangles, less 24 at each pole: 2 * 24 * 15 =
  // 720.
  const Case cases[] = {
      {PrimitiveType::Box, "box", 24, 12, {1, 1, 1}},
      {PrimitiveType::Sphere, "sphere", 17 * 25, 2 * 24 * 15, {1, 1, 1}},
      {PrimitiveType::Capsule, "capsule", 18 * 25, 2 * 24 * 16, {1, 2, 1}},
      {PrimitiveType::Cylinder, "cylinder", 2 * 25 + 2 * 26, 2 * 24 + 2 * 24, {1, 2, 1}},
      {PrimitiveType::Cone, "cone", 2 * 25 + 26, 24 + 24, {1, 1, 1}},
      {PrimitiveType::Plane, "plane", 121, 200, {10, 0, 10}},
      {PrimitiveType::Quad, "quad", 4, 2, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = CreatePrimitiveMesh(c.type);
    EXPECT_EQ(m->vertexCount(), c.vertices);
    EXPECT_EQ(m->triangleCount(), c.triangles);
    EXPECT_EQ(m->normals().size(), m->vertices().size());
    EXPECT_EQ(m->uv().size(), m->vertices().size());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->bounds().size()[i], c.size[i], 1e-3f) << "axis " << i;
    EXPECT_NEAR(glm::length(m->bounds().center), 0, 1e-3f);
  }
}

// Front faces wind clockwise seen from outside: each triangle's face normal (b - a) x (c - a)
// agrees with its vertex normals, and vertex normals point away from the centre.
TEST(PrimitiveMesh, TrianglesFaceOutwards) {
  for (PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                             PrimitiveType::Cylinder, PrimitiveType::Cone, PrimitiveType::Plane, PrimitiveType::Quad}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto m = CreatePrimitiveMesh(type);
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& t = m->triangles();
    int wrong = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
      const Vector3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      // A triangle without area has a zero cross product, so the test for <= 0 counts it as wrong
      // too.
      if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Plane and quad lie flat through the origin, so position and normal are perpendicular there
    // and their dot product says nothing about facing.
    if (type != PrimitiveType::Plane && type != PrimitiveType::Quad) {
      for (std::size_t i = 0; i < v.size(); ++i) ASSERT_GE(glm::dot(v[i], n[i]), -1e-4f) << "vertex " << i;
    }
  }
}

// Primitives are convex (they never shadow themselves) until their shape is changed; a copy stays
// convex, as does a change of anything but the shape.
TEST(Mesh, ConvexUntilItsShapeChanges) {
  struct Case {
    const char* change;
    void (*apply)(Mesh&);
    bool convex;
  };
  // Vertices and triangles are set to what they already were, and the blend shape moves nothing:
  // the call itself ends convexity, with no look at the resulting shape.
  const Case cases[] = {
      {"none", [](Mesh&) {}, true},
      {"colours", [](Mesh& m) { m.SetColors(std::vector<Color>(m.vertices().size(), Color::white())); }, true},
      {"vertices", [](Mesh& m) { m.SetVertices(m.vertices()); }, false},
      {"triangles", [](Mesh& m) { m.SetTriangles(m.triangles()); }, false},
      {"appended", [](Mesh& m) { m.Append(*CreatePrimitiveMesh(PrimitiveType::Box), Matrix4x4(1.0f)); }, false},
      {"blend shape", [](Mesh& m) { m.AddBlendShape({"bulge", std::vector<Vector3>(m.vertices().size()), {}}); },
       false},
      {"cleared", [](Mesh& m) { m.Clear(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each case edits its own copy, so the "none" case also shows that copying keeps the flag.
    Mesh m(*CreatePrimitiveMesh(PrimitiveType::Cylinder));
    c.apply(m);
    EXPECT_EQ(m.convex(), c.convex);
  }
  EXPECT_FALSE(Mesh().convex());
}

TEST(Mesh, SetTrianglesRefusesIndicesOutOfRange) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.SetTriangles({0, 1, 2});
  // Taken after the accepted list, so an unchanged version shows that the refused call left the
  // mesh untouched.
  const auto before = m.version();
  // Three vertices allow indices 0 to 2; the 3 makes the whole list be refused, and the earlier
  // triangle stays.
  m.SetTriangles({0, 1, 3});
  EXPECT_EQ(m.triangleCount(), 1);
  EXPECT_EQ(m.triangles()[2], 2u);
  EXPECT_EQ(m.version(), before);
}

TEST(Mesh, AppendMovesGeometryAndKeepsChannelsAligned) {
  Mesh m;
  const Color red = Color::red();
  m.Append(*SharedPrimitiveMesh(PrimitiveType::Quad), TRS({0, 0, 0}, kQuaternionIdentity, {1, 1, 1}));
  m.Append(*SharedPrimitiveMesh(PrimitiveType::Box), TRS({5, 0, 0}, kQuaternionIdentity, {2, 2, 2}), &red, 3);
  EXPECT_EQ(m.vertexCount(), 28);
  EXPECT_EQ(m.triangleCount(), 14);
  // The quad came without a colour or bone, yet its 4 vertices need entries too, or the box's
  // values would start at index 0 instead of 4.
  ASSERT_EQ(m.colors().size(), 28u);
  ASSERT_EQ(m.boneIndices().size(), 28u);
  EXPECT_EQ(m.colors()[4], red);
  EXPECT_EQ(m.boneIndices()[0], 0);
  EXPECT_EQ(m.boneIndices()[27], 3);
  // The box reaches 5 + 0.5 * 2 = 6 on the right; the quad's own edge at -0.5 is the left end.
  EXPECT_NEAR(m.bounds().max().x, 6, 1e-5f);
  EXPECT_NEAR(m.bounds().min().x, -0.5f, 1e-5f);
}

}  // namespace
}  // namespace engine
