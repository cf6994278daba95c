// The level designer's loop: `--level PATH --watch` reads the level's file and every prefab it uses
// again when one of them changes on disk, and plays the new version from its start, keeping the game
// scene (its camera) and the worn hand. A file saved half-written or broken shows its
// "path: place: problem" lines on screen and in the log, and the last good version plays on.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_system.h"

namespace engine {
class GameObject;
class Resources;
class Scene;
class Text;
}  // namespace engine

namespace app {

class LevelWatch final : public engine::SceneSystem {
 public:
  LevelWatch(engine::Scene& scene, engine::Resources& resources, std::string levelPath);

  // Looks at the files four times a second of wall time.
  void OnUpdate() override;
  // Looks now: reloads what changed. Returns true when a new version went into play.
  bool Poll();
  // The problems on screen now; empty while the last reload was good.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  // The level and the prefabs it uses, nested ones before those that nest them.
  std::vector<std::string> Watched() const;
  void ShowProblems();

  engine::Scene& scene_;
  engine::Resources& resources_;
  std::string levelPath_;
  std::map<std::string, std::string> seen_;  // resource path -> the bytes last read
  std::vector<std::string> problems_;
  engine::Ref<engine::GameObject> overlay_;
  engine::Ref<engine::Text> overlayText_;
  std::chrono::steady_clock::time_point nextPoll_;
};

}  // namespace app
