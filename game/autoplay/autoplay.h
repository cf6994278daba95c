// Autoplay: a bot that plays as a person would, for the headless demo and soak runs. It presses on
// a living enemy's body, holds a few frames, releases, and waits for the fist to come back.
#pragma once

#include "engine/core/scene_system.h"

namespace engine {
class Scene;
}

class Autoplay : public engine::SceneSystem {
 public:
  explicit Autoplay(engine::Scene& scene) : scene_(scene) {}

  int punches() const { return punches_; }

  void OnUpdate() override;

 private:
  enum class State { Idle, Holding, Waiting };
  engine::Scene& scene_;
  State state_ = State::Idle;
  int frames_ = 0;
  int punches_ = 0;
  float x_ = 0, y_ = 0;
};
