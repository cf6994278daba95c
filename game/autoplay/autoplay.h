// Autoplay: a bot that plays as a person would, for the headless demo and soak runs. It presses on
// a living enemy's body, holds a few frames, releases, and waits for the fist to come back. Moving
// enemies (walkers, swinging chains) are led: the press follows the point where the enemy will be
// when the fist arrives, judged from its movement over the last few frames.
// The hand windows it uses by taps, as a person would (WindowPlayer).
#pragma once

#include <array>
#include <unordered_map>

#include "engine/core/scene_system.h"
#include "engine/math/math.h"
#include "game/autoplay/window_player.h"

namespace engine {
class Scene;
}
class Enemy;

class Autoplay : public engine::SceneSystem {
 public:
  explicit Autoplay(engine::Scene& scene) : scene_(scene), windows_(scene) {}

  int punches() const { return punches_; }

  void OnUpdate() override;

 private:
  enum class State { Idle, Holding, Waiting };
  // Chest positions of an enemy over the last kTrackFrames + 1 frames, newest last.
  static constexpr int kTrackFrames = 3;
  struct Track {
    std::array<engine::Vector3, kTrackFrames + 1> chest{};
    int count = 0;
  };
  // Where the enemy's chest will be `frames` frames from now at its recent average speed (physics
  // steps do not fall on every frame, so one frame's movement alone is jumpy).
  engine::Vector3 Lead(const Enemy& enemy, int frames) const;
  void TrackEnemies();

  engine::Scene& scene_;
  WindowPlayer windows_;
  State state_ = State::Idle;
  int frames_ = 0;
  int punches_ = 0;
  float x_ = 0, y_ = 0;
  const Enemy* target_ = nullptr;  // the pressed-on enemy; only compared, never followed
  std::unordered_map<const Enemy*, Track> tracks_;  // the living enemies of this frame
};
