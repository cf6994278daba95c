/*
 * Checks that JiggleBones lets a bone chain trail behind a move or sag under gravity, and brings
 * it back to its pose. The fixture builds the chain under a base and points the component at the
 * first bone; the tests then disturb it, run frames and measure the last bone.
 */
#include "engine/anim/jiggle_bones.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

using namespace engine;

namespace {

// A stem of three bones standing up from a base, stepped at 60 frames a second.
class JiggleTest : public ::testing::Test {
 protected:
  JiggleTest() {
    scene.AddSystem<AnimationSystem>(scene);
    base = &scene.CreateGameObject("Base").transform();
    Transform* parent = base;
    for (int i = 0; i < 3; ++i) {
      Transform& bone = scene.CreateGameObject("Bone" + std::to_string(i), parent).transform();
      // The first bone sits on the base and the others 1 above their parent, so the tip rests at y
      // = 2.
      bone.setLocalPosition({0, i == 0 ? 0.0f : 1.0f, 0});
      bones.push_back(&bone);
      parent = &bone;
    }
    jiggle = &base->gameObject().AddComponent<JiggleBones>();
    jiggle->root = bones[0];
  }
  Vector3 Tip() const { return bones.back()->position(); }

  Scene scene;
  Transform* base = nullptr;
  std::vector<Transform*> bones;
  JiggleBones* jiggle = nullptr;
};

}  // namespace

TEST_F(JiggleTest, TipLagsBehindAMoveThenSettlesBackIntoThePose) {
  scene.RunFrames(5);
  EXPECT_EQ(jiggle->boneCount(), 3);
  EXPECT_NEAR(Vec3::Distance(Tip(), {0, 2, 0}), 0, 1e-4f);
  base->setPosition({1, 0, 0});
  scene.RunFrames(1);
  EXPECT_LT(Tip().x, 0.9f);  // left behind
  EXPECT_NEAR(Vec3::Distance(Tip(), bones[1]->position()), 1.0f, 1e-3f);  // lengths kept
  scene.RunFrames(240);
  EXPECT_NEAR(Vec3::Distance(Tip(), {1, 2, 0}), 0, 1e-2f);
}

TEST_F(JiggleTest, GravitySagsTheChainAndDisablingRestoresThePose) {
  jiggle->gravity = {0, 0, -60};
  scene.RunFrames(120);
  EXPECT_LT(Tip().z, -0.2f);
  jiggle->setEnabled(false);
  // No frame runs between disabling and this check, so the pose must be restored at once; the
  // frames after it show that it stays.
  EXPECT_NEAR(Vec3::Distance(Tip(), {0, 2, 0}), 0, 1e-4f);
  scene.RunFrames(10);
  EXPECT_NEAR(Vec3::Distance(Tip(), {0, 2, 0}), 0, 1e-4f);
}
