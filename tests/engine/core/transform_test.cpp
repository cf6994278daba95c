/*
 * Builds small hierarchies and checks how local and world values turn into each other through the
 * parent. World setters must store local values that undo the parent's pose, and a change to a
 * parent must reach the children's cached values and change marks. The rest covers the tree
 * itself: sibling order, lookup by path, and refusal of cycles.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/support/log_recorder.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct TransformTest : ::testing::Test {
  Scene scene;
  Transform& Make(const char* name, Transform* parent, Vector3 pos, Vector3 euler, Vector3 scale) {
    // The tests hold these references while they create more objects, so a Transform must keep its
    // address as the scene grows.
    Transform& t = scene.CreateGameObject(name, parent).transform();
    t.setLocalPosition(pos);
    t.setLocalEulerAngles(euler);
    t.setLocalScale(scale);
    return t;
  }
};

}  // namespace

TEST_F(TransformTest, PointsAndDirectionsThroughAChain) {
  // Parent at (1,2,3) turned 90 degrees about y and scaled 2: its +z points along world +x.
  Transform& parent = Make("P", nullptr, {1, 2, 3}, {0, 90, 0}, {2, 2, 2});
  Transform& child = Make("C", &parent, {0, 0, 1}, {0, 0, 0}, {1, 1, 1});
  struct Case {
    Vector3 local;
    Vector3 worldPoint;
    Vector3 worldDirection;
  };
  // Points take scale, then rotation, then position: (0,0,1) becomes (0,0,2), turns to (2,0,0) and
  // lands at (3,2,3). Directions take only the rotation, so they keep their length, and a zero
  // direction stays zero.
  const Case cases[] = {
      {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}},
      {{0, 0, 1}, {3, 2, 3}, {1, 0, 0}},
      {{1, 0, 0}, {1, 2, 1}, {0, 0, -1}},
      {{0, 1, 0}, {1, 4, 3}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    ExpectNear(parent.TransformPoint(c.local), c.worldPoint);
    ExpectNear(parent.InverseTransformPoint(c.worldPoint), c.local);
    ExpectNear(parent.TransformDirection(c.local), c.worldDirection);
  }
  ExpectNear(child.position(), {3, 2, 3});
  ExpectNear(child.forward(), {1, 0, 0});
  ExpectNear(child.right(), {0, 0, -1});
  ExpectNear(child.up(), {0, 1, 0});
  ExpectNear(child.lossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, WorldSettersGoThroughTheParent) {
  Transform& parent = Make("P", nullptr, {5, 0, 0}, {0, 0, 90}, {1, 1, 1});
  Transform& child = Make("C", &parent, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
  child.setPosition({5, 1, 0});
  ExpectNear(child.localPosition(), {1, 0, 0});  // the parent's +x is world +y
  // To face the world's way under a parent turned by 90 degrees, the child needs -90 about z,
  // which is read back as 270.
  child.setRotation(Quat::Euler(0, 0, 0));
  ExpectNear(child.localEulerAngles(), {0, 0, 270});
  parent.setLocalPosition({0, 0, 0});
  ExpectNear(child.position(), {0, 1, 0});  // moving the parent moves the cached child
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
  Transform& a = Make("A", nullptr, {10, 0, 0}, {0, 90, 0}, {2, 2, 2});
  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays ? "world position stays" : "local values stay");
    // A fresh object for each pass, because the one from the first pass is already a child of A.
    Transform& t = Make("T", nullptr, {1, 2, 3}, {0, 45, 0}, {1, 1, 1});
    const Vector3 worldBefore = t.position();
    const Vector3 forwardBefore = t.forward();
    t.SetParent(&a, stays);
    if (stays) {
      ExpectNear(t.position(), worldBefore);
      ExpectNear(t.forward(), forwardBefore);
      // World scale 1 under a parent scaled by 2 means that the local scale had to become 0.5.
      ExpectNear(t.lossyScale(), {1, 1, 1});
    } else {
      ExpectNear(t.localPosition(), {1, 2, 3});
      // With local values kept, the object jumps: (1,2,3) scales to (2,4,6), turns to (6,4,-2) and
      // ends at (16,4,-2).
      ExpectNear(t.position(), a.TransformPoint({1, 2, 3}));
    }
  }
}

TEST_F(TransformTest, SiblingOrderAndPaths) {
  Transform& root = Make("Root", nullptr, {}, {}, {1, 1, 1});
  Transform& a = Make("A", &root, {}, {}, {1, 1, 1});
  Transform& b = Make("B", &root, {}, {}, {1, 1, 1});
  Transform& c = Make("C", &root, {}, {}, {1, 1, 1});
  Transform& leaf = Make("Leaf", &b, {}, {}, {1, 1, 1});
  EXPECT_EQ(b.GetSiblingIndex(), 1);
  // Each move shifts the others along without changing their relative order: A B C becomes C A B,
  // then C B A, then B C A.
  c.SetAsFirstSibling();
  EXPECT_EQ(root.GetChild(0), &c);
  EXPECT_EQ(root.GetChild(1), &a);
  a.SetAsLastSibling();
  EXPECT_EQ(root.GetChild(2), &a);
  b.SetSiblingIndex(0);
  EXPECT_EQ(root.GetChild(0), &b);
  EXPECT_EQ(root.Find("B/Leaf"), &leaf);
  EXPECT_EQ(root.Find("B/Nope"), nullptr);
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(leaf.GetPath(), "Root/B/Leaf");
  EXPECT_EQ(&leaf.root(), &root);
  EXPECT_TRUE(leaf.IsChildOf(root));
  EXPECT_FALSE(root.IsChildOf(leaf));
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
  Transform& root = Make("Root", nullptr, {}, {}, {1, 1, 1});
  Transform& child = Make("Child", &root, {}, {}, {1, 1, 1});
  engine::testing::LogRecorder logs;
  // Both a descendant and the object itself would close a loop in the tree. Each attempt must log
  // its own error and leave both parent links as they were.
  root.SetParent(&child);
  root.SetParent(&root);
  EXPECT_EQ(logs.count(LogType::Error), 2);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(child.parent(), &root);
}

TEST_F(TransformTest, ChangesAreVisibleToWatchers) {
  Transform& root = Make("Root", nullptr, {}, {}, {1, 1, 1});
  Transform& child = Make("Child", &root, {}, {}, {1, 1, 1});
  child.hasChanged = false;
  // Read after the setup, since building the objects may raise the version too. The child itself
  // is not touched below; only its parent turns.
  const auto version = child.version();
  root.Rotate({0, 10, 0});
  EXPECT_TRUE(child.hasChanged);
  EXPECT_GT(child.version(), version);
}
