// Autoplay: a bot that plays as a person would, for the headless demo and soak runs. It presses on
// a living enemy's body, holds a few frames, releases, and waits for the fist to come back. Moving
// enemies (walkers, swinging chains) are led: the press follows the point where the enemy will be
// when the fist arrives, judged from its movement over the last few frames. Objects the level
// marks with an AutoplayTarget (buttons, bombs, targets on paths) are struck first, as marked.
// The hand windows it uses by taps, as a person would (WindowPlayer).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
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

// Aim like a player's, for difficulty runs (config/human_aim.json): without it the bot is exact.
struct HumanAim {
  float spread = 0.02f;          // standard deviation of the press around the aimed point, in screen heights
  int reactionMinFrames = 12;    // frames from a target being chosen to the press, drawn evenly
  int reactionMaxFrames = 24;
  float missRate = 0.1f;         // chance that a press goes wide
  float missDistance = 0.15f;    // how far a wide press lands from the aimed point, in screen heights
};
// Reads the settings file; nullopt and `error` naming the file and key when it is not valid.
std::optional<HumanAim> LoadHumanAim(const std::filesystem::path& file, std::string* error);

class Autoplay : public engine::SceneSystem {
 public:
  explicit Autoplay(engine::Scene& scene) : scene_(scene), windows_(scene) {}
  // Aims as `aim` says, its draws seeded by `seed`, so a headless run repeats.
  Autoplay(engine::Scene& scene, const HumanAim& aim, std::uint32_t seed)
      : scene_(scene), windows_(scene), aim_(aim), random_(seed) {}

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
  // The aim's error of the next press, in pixels: a spread, and now and then a miss.
  engine::Vector2 DrawError(float screenHeight);

  engine::Scene& scene_;
  WindowPlayer windows_;
  State state_ = State::Idle;
  int frames_ = 0;
  int punches_ = 0;
  float x_ = 0, y_ = 0;
  std::optional<HumanAim> aim_;
  std::mt19937 random_;
  int reaction_ = -1;  // frames left before a human press; -1 when no target is being reacted to
  engine::Vector2 error_{0, 0};
  Target target_;  // the pressed-on target; only compared, never followed
  std::unordered_map<const engine::Transform*, Track> tracks_;  // this frame's targets
  const Level* level_ = nullptr;  // the level whose start levelStart_ holds; only compared
  double levelStart_ = 0;
  double resumeAt_ = 0;  // no press before this time (a marker's pause)
  std::unordered_map<const AutoplayTarget*, int> struck_;  // strikes made on markers of this level
};
