// Scripted input: timed pointer events read from a JSON file, so headless runs can be driven.
//
// The file is a list of entries; each has exactly one of "frame" (the frame count at which it
// applies, the first frame is 1) or "time" (seconds of unscaled time; applies in the first frame
// whose unscaled time has reached it), and exactly one action:
//   "down": [x, y]   press at a screen point (pixels, origin bottom-left)
//   "move": [x, y]   move there
//   "up":   [x, y]   release there
//   "tap":  "Name"   press at the centre of the active object Name's rect on screen, release
//                    there in the next frame
// and optionally "pointer": n (0 = mouse or first finger, the default). docs/input.md has examples.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_fwd.h"
#include "engine/core/scene_system.h"
#include "engine/input/input.h"

namespace engine {

class Scene;

struct InputScriptEntry {
  enum class Action { Down, Move, Up, Tap };
  std::optional<int> frame;      // exactly one of frame and time is set
  std::optional<double> time;
  Action action = Action::Down;
  Vector2 position{0, 0};  // down, move, up
  std::string target;      // tap
  int pointerId = 0;
};

struct InputScript {
  std::vector<InputScriptEntry> entries;  // in file order
};

struct InputScriptResult {
  InputScript script;
  // One line per problem, naming the file, the entry and the key; empty when the script is good.
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// `file` names the source in messages.
InputScriptResult ParseInputScript(const Json& json, const std::string& file);
InputScriptResult ParseInputScript(std::string_view text, const std::string& file);
InputScriptResult LoadInputScript(const std::filesystem::path& path);

// Feeds a script into the scene's Input. Add it before Input, so its events apply in the frame
// they are due.
class ScriptedInput : public SceneSystem {
 public:
  // Screen position of the centre of the active object with that name, or none.
  using Locator = std::function<std::optional<Vector2>(std::string_view name)>;

  ScriptedInput(Scene& scene, InputScript script, Locator locate = {});

  void OnFrameBegin() override;

  // Every entry has been applied (or reported as impossible).
  bool finished() const;
  Locator locate;

 private:
  Scene& scene_;
  InputScript script_;
  std::vector<bool> done_;
  struct PendingUp {
    int pointerId;
    Vector2 position;
  };
  std::vector<PendingUp> pendingUps_;
};

}  // namespace engine
