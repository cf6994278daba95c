// A scene on an exact binary clock (frames of 1/8 s) with a main camera that carries a brain.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/follow_zoom.h"
#include "engine/camera/impulse.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace camera_test {

using namespace engine;

// Checks the axes one by one, so a failure shows which axis is off. A tolerance of 0 demands an
// exact match.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
 protected:
  // Eight frames add up to exactly 1 s in float, so a test can count frames up to the end of a
  // duration without rounding drift.
  static constexpr float kFrame = 0.125f;

  CameraTest() {
    scene.time().setClock(std::make_unique<FixedStepClock>(kFrame));
    GameObject& go = scene.CreateGameObject("Main Camera");
    go.setTag("MainCamera");
    camera = &go.AddComponent<Camera>();
    brain = &go.AddComponent<CameraBrain>();
  }

  // The scene owns the new object, so the returned reference holds for as long as that object
  // lives in it.
  VirtualCamera& MakeVirtualCamera(const std::string& name, const Vector3& position, int priority = 10,
                                   float fieldOfView = 60) {
    GameObject& go = scene.CreateGameObject(name);
    go.transform().setPosition(position);
    auto& vc = go.AddComponent<VirtualCamera>();
    vc.priority = priority;
    vc.fieldOfView = fieldOfView;
    return vc;
  }

  Vector3 cameraPosition() const { return camera->transform().position(); }
  void Frames(int n) { scene.RunFrames(n); }

  // Owns the objects behind the two pointers below, which the constructor fills in once the main
  // camera exists.
  Scene scene;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

}  // namespace camera_test
