/*
 * Reads input scripts from JSON and plays them into the scene's Input. Loading a file, parsing its
 * text and checking its entries are chained, and each stage reports failure through the errors of
 * the same result type. ScriptedInput then queues the events of every entry that has come due,
 * once each, and must run before Input in the frame for them to count in that frame. A tap spans
 * two frames: the press is queued at once and the release waits in pendingUps_.
 */
#include "engine/input/scripted_input.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/json_read.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"

namespace engine {

namespace {

std::string EntryName(const std::string& file, std::size_t index) {
  return file + ": entry " + std::to_string(index);
}

// Checks the converted floats, since a double can be finite and still not fit a float. `out` may
// already be overwritten when this returns false.
bool ReadPoint(const Json& j, Vector2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

}  // namespace

// Goes on after a bad entry, so one run reports the problems of the whole script. Entry numbers in
// messages count from 0.
InputScriptResult ParseInputScript(const Json& json, const std::string& file) {
  InputScriptResult result;
  if (!json.is_array()) {
    result.errors.push_back(file + ": expected a list of entries, got " + std::string(json.type_name()));
    return result;
  }
  for (std::size_t i = 0; i < json.size(); ++i) {
    const Json& e = json[i];
    const std::string where = EntryName(file, i);
    auto error = [&](const std::string& key, const std::string& problem) {
      result.errors.push_back(where + ": \"" + key + "\": " + problem);
    };
    if (!e.is_object()) {
      result.errors.push_back(where + ": expected an object, got " + std::string(e.type_name()));
      continue;
    }
    // Remembered so that the end of the loop can tell whether this entry added errors of its own.
    const std::size_t before = result.errors.size();
    InputScriptEntry entry;
    // Counts action keys, because a later one overwrites the action of an earlier one: an entry
    // with both down and up reaches 2 and is refused below.
    int actions = 0;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      if (key == "frame") {
        // The integer test comes first, so the conversions after it run on whole numbers only. The
        // upper limit keeps the value within int.
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1'000'000'000)
          error(key, "expected a whole frame number from 1, got " + v.dump());
        else
          entry.frame = static_cast<int>(v.get<long long>());
      } else if (key == "time") {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
          error(key, "expected seconds (a number >= 0), got " + v.dump());
        else
          entry.time = v.get<double>();
      } else if (key == "down" || key == "move" || key == "up") {
        ++actions;
        entry.action = key == "down" ? InputScriptEntry::Action::Down
                       : key == "move" ? InputScriptEntry::Action::Move
                                       : InputScriptEntry::Action::Up;
        if (!ReadPoint(v, entry.position)) error(key, "expected a screen point [x, y] in pixels, got " + v.dump());
      } else if (key == "tap") {
        ++actions;
        entry.action = InputScriptEntry::Action::Tap;
        if (!v.is_string() || v.get<std::string>().empty())
          error(key, "expected the name of a UI object, got " + v.dump());
        else
          entry.target = v.get<std::string>();
      } else if (key == "pointer") {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
          error(key, "expected a pointer id from 0 to 31, got " + v.dump());
        else
          entry.pointerId = static_cast<int>(v.get<long long>());
      } else {
        error(key, "unknown key (expected frame or time, one of down, move, up, tap, and optionally pointer)");
      }
    }
    // Equal means both or neither is present, and either case is an error.
    if (e.contains("frame") == e.contains("time"))
      result.errors.push_back(where + ": needs exactly one of \"frame\" and \"time\"");
    if (actions != 1)
      result.errors.push_back(where + ": needs exactly one of \"down\", \"move\", \"up\" and \"tap\"");
    if (result.errors.size() == before) result.script.entries.push_back(std::move(entry));
  }
  // All or nothing: one bad entry empties the script, so a partial one is not played.
  if (!result.ok()) result.script.entries.clear();
  return result;
}

InputScriptResult ParseInputScript(std::string_view text, const std::string& file) {
  std::string error;
  const std::optional<Json> json = ReadJson<Json>(text, &error);
  if (!json) {
    InputScriptResult result;
    result.errors.push_back(file + ": " + error);
    return result;
  }
  return ParseInputScript(*json, file);
}

// The path becomes the prefix of every message, whether the reading or the parsing failed.
InputScriptResult LoadInputScript(const std::filesystem::path& path) {
  std::string error;
  auto bytes = ReadFile(path, &error);
  if (!bytes) {
    InputScriptResult result;
    result.errors.push_back(path.string() + ": " + error);
    return result;
  }
  return ParseInputScript(std::string_view(*bytes), path.string());
}

// done_ is sized from script_, as the parameter has been moved from by then. This needs script_
// declared before done_ in the class, since members are initialized in declaration order.
ScriptedInput::ScriptedInput(Scene& scene, InputScript script, Locator locator)
    : locate(std::move(locator)), scene_(scene), script_(std::move(script)), done_(script_.entries.size(), false) {}

// A tap counts as finished only once its release has been queued. An empty script is finished from
// the start.
bool ScriptedInput::finished() const {
  for (bool d : done_)
    if (!d) return false;
  return pendingUps_.empty();
}

void ScriptedInput::OnFrameBegin() {
  Input* input = scene_.GetSystem<Input>();
  // Without an Input nothing is marked done, so due entries wait until there is one.
  if (!input) return;
  // Last frame's taps are released before new events are queued, so a second tap with the same
  // pointer arrives as up, then down. Queued along with its press, the release would leave the
  // pointer never seen as held.
  for (const PendingUp& up : pendingUps_) input->QueuePointer({PointerEvent::Type::Up, up.pointerId, up.position});
  pendingUps_.clear();

  const Time& t = scene_.time();
  // Entries due in the same frame are queued in script order, whatever their times.
  for (std::size_t i = 0; i < script_.entries.size(); ++i) {
    if (done_[i]) continue;
    const InputScriptEntry& e = script_.entries[i];
    // Using >= lets an entry whose exact frame or time was passed over still play. The 1e-9
    // absorbs rounding in the clock: at 0.7999999999 an entry for 0.8 is due. Without a frame the
    // time is dereferenced, so a script built by hand must set one of them, as the parser ensures.
    const bool due = e.frame ? t.frameCount() >= *e.frame : t.unscaledTimeAsDouble() + 1e-9 >= *e.time;
    if (!due) continue;
    // Set before the action runs, so a tap whose target is not found is logged once and not tried
    // again.
    done_[i] = true;
    switch (e.action) {
      case InputScriptEntry::Action::Down:
        input->QueuePointer({PointerEvent::Type::Down, e.pointerId, e.position});
        break;
      case InputScriptEntry::Action::Move:
        input->QueuePointer({PointerEvent::Type::Move, e.pointerId, e.position});
        break;
      case InputScriptEntry::Action::Up:
        input->QueuePointer({PointerEvent::Type::Up, e.pointerId, e.position});
        break;
      case InputScriptEntry::Action::Tap: {
        // The target is looked up when the tap comes due, so it is found where it is now. With no
        // locator set, every tap ends in the error below.
        std::optional<Vector2> at = locate ? locate(e.target) : std::nullopt;
        if (!at) {
          Debug::LogError("Scripted input: entry " + std::to_string(i) + ": tap: no active UI object named '" +
                          e.target + "' on screen");
          break;
        }
        input->QueuePointer({PointerEvent::Type::Down, e.pointerId, *at});
        // The release reuses the point of the press, even if the object moves in between.
        pendingUps_.push_back({e.pointerId, *at});
        break;
      }
    }
  }
}

}  // namespace engine
