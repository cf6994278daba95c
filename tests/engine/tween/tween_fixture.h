// A scene on an exact binary clock (frames of 1/8 s, fixed steps of 1/16 s) with a tween manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"

namespace tween_testing {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.125f;
  static constexpr float kFixed = 0.0625f;

  TweenTest() : tweens(scene.AddSystem<engine::TweenManager>(scene)) {
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(kFrame));
    scene.time().setFixedDeltaTime(kFixed);
  }

  engine::GameObject& Make(const std::string& name = "Target") { return scene.CreateGameObject(name); }
  void Frames(int n) { scene.RunFrames(n); }

  // Callbacks of a tween recorded by name, in the order they ran.
  template <class Handle>
  Handle Record(Handle h, const std::string& label = "") {
    return h.OnStart([this, label] { calls.push_back(label + "start"); })
        .OnStepComplete([this, label] { calls.push_back(label + "step"); })
        .OnComplete([this, label] { calls.push_back(label + "complete"); })
        .OnKill([this, label] { calls.push_back(label + "kill"); });
  }

  std::vector<std::string> calls;
  engine::Scene scene;
  engine::TweenManager& tweens;
};

}  // namespace tween_testing
