// Autoplay: a bot that plays as a person would, for the headless demo and soak runs. It presses on
// a living enemy's body, holds a few frames, releases, and waits for the fist to come back. Moving
// enemies (walkers, swinging chains) are led: the press follows the point where the enemy will be
// when the fist arrives, judged from its movement over the last few frames. Objects the level
// marks with an AutoplayTarget (buttons, bombs, targets on paths) are struck first, as marked.
// The hand windows it uses by taps, as a person would (WindowPlayer).
#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/math/math.h"
#include "game/autoplay/window_player.h"

namespace engine {
class Scene;
}
class AutoplayTarget;
class Level;
namespace engine {
class Transform;
}

class Autoplay : public engine::SceneSystem {
 public:
  explicit Autoplay(engine::Scene& scene) : scene_(scene), windows_(scene) {}

  int punches() const { return punches_; }

  void OnUpdate() override;

 private:
  enum class State { Idle, Holding, Waiting };
  // Aim points of a target (an enemy's chest, a marked object) over the last kTrackFrames + 1
  // frames, newest last.
  static constexpr int kTrackFrames = 3;
  struct Track {
    std::array<engine::Vector3, kTrackFrames + 1> aim{};
    int count = 0;
  };
  // Something to press on: the object and its aim point's offset from its position.
  struct Target {
    const engine::Transform* transform = nullptr;
    engine::Vector3 offset{0, 0, 0};
    const AutoplayTarget* marker = nullptr;  // null for an enemy; only compared
    float pause = 0;                         // the marker's extra wait after the strike
  };
  // Where the target's aim point will be `frames` frames from now at its recent average speed
  // (physics steps do not fall on every frame, so one frame's movement alone is jumpy).
  engine::Vector3 Lead(const Target& target, int frames) const;
  // The marked objects due now, in strike order, then the living enemies.
  std::vector<Target> Targets(Level& level);
  void TrackTargets(Level* level);

  engine::Scene& scene_;
  WindowPlayer windows_;
  State state_ = State::Idle;
  int frames_ = 0;
  int punches_ = 0;
  float x_ = 0, y_ = 0;
  Target target_;  // the pressed-on target; only compared, never followed
  std::unordered_map<const engine::Transform*, Track> tracks_;  // this frame's targets
  const Level* level_ = nullptr;  // the level whose start levelStart_ holds; only compared
  double levelStart_ = 0;
  double resumeAt_ = 0;  // no press before this time (a marker's pause)
  std::unordered_map<const AutoplayTarget*, int> struck_;  // strikes made on markers of this level
};
