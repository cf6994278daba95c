// The shipped toy hand's arm stays in one piece from the fist to the arm's end through a punch.
#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/core/resources.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/render/renderer.h"
#include "game/hand/hand.h"
#include "game/register.h"
#include "tests/game/hand/hand_scene.h"

namespace {

// Whether every point of the segment a-b lies in one of the boxes (grown by `slack`).
bool Covered(const engine::Vector3& a, const engine::Vector3& b, const std::vector<engine::Bounds>& boxes, float slack) {
  constexpr int kSamples = 40;
  for (int i = 0; i <= kSamples; ++i) {
    const engine::Vector3 p = a + (b - a) * (static_cast<float>(i) / kSamples);
    bool inside = false;
    for (const engine::Bounds& box : boxes) {
      const engine::Vector3 d = glm::abs(p - box.center) - box.extents;
      inside = inside || (d.x <= slack && d.y <= slack && d.z <= slack);
    }
    if (!inside) return false;
  }
  return true;
}

}  // namespace

TEST(ToyArm, NoGapOpensAlongTheArmWhileItStretchesAndReturns) {
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterAnimTypes();
  engine::RegisterAudioTypes();
  RegisterGameTypes();
  hand_testing::HandScene s;
  s.scene.AddSystem<engine::AnimationSystem>(s.scene);
  auto& resources = s.scene.AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
  engine::GameObject* toy = resources.InstantiatePrefab("Hands/HandToy", s.scene);
  ASSERT_NE(toy, nullptr);
  Hand& hand = *toy->GetComponent<Hand>();
  hand.Init(s.level);
  s.scene.Frame();
  hand.Grap();
  hand.JustPointerUp(hand.resetTransform->position() + engine::Vector3(0, 0.5f, 9));
  int frames = 0;
  for (bool returned = false; !returned && frames < 120; ++frames) {
    s.scene.Frame();
    returned = !hand.Punching();
    std::vector<engine::Bounds> boxes;
    for (const auto& r : hand.ArmRenderers())
      if (r && r->isActiveAndEnabled()) boxes.push_back(r->bounds());
    const engine::Vector3 fist = hand.Rigidbody()->position();
    const engine::Vector3 end = hand.armEndTransform->position();
    SCOPED_TRACE("frame " + std::to_string(frames) + ", extension " +
                 std::to_string(engine::Vec3::Distance(fist, hand.resetTransform->position())));
    // From just behind the fist (its own pieces hide the first few centimetres) to the arm's end.
    EXPECT_TRUE(Covered(fist + (end - fist) * 0.05f, end, boxes, 0.01f));
  }
  EXPECT_LT(frames, 120) << "the punch came back";
  EXPECT_GT(frames, 10);
}
