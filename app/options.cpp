/*
 * Turns the command line into an Options value and prints the help text, both from one table of
 * flags. ParseOptions finds each argument in the table, settles where its value comes from and
 * hands it to the flag's apply function, which checks it and stores it. The first error ends the
 * parse, and the caller sees it as a non-empty error text. UsageText walks the same table, so an
 * entry added there is parsed and documented at once. Checks that need other options or the assets
 * are left to the run.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace app {

namespace {

// The whole text has to be the number: from_chars stops at the first character it can't use, so
// "12x" leaves ptr short of last and is refused. An empty text, a leading space or a leading plus
// sign fails too, and a value too large for T comes back as an error instead of wrapping. On such
// an overflow out keeps its old value.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

// One row of the option table. The error from apply leaves out the flag's name, because
// ParseOptions puts it in front: "--fps" and "expects a frame rate ..." become one sentence.
struct Flag {
  const char* name;
  const char* value;  // null for switches
  const char* help;
  std::function<std::string(Options&, const std::string&)> apply;  // returns an error or ""
};

// The table is built on the first call and shared after that. Its order is the order of the help
// text, and names must be unique, since the lookup in ParseOptions doesn't stop at the first
// match.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--help", nullptr, "print this help and exit",
       [](Options& o, const std::string&) { o.help = true; return std::string(); }},
      {"--headless", nullptr, "no window and no audio device; a fixed frame clock",
       [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
      {"--development", nullptr, "development run: developer logging and checks, log echo on stderr",
       [](Options& o, const std::string&) { o.development = true; return std::string(); }},
      {"--data-dir", "DIR", "folder for saved progress, preferences and logs",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.dataDir = v;
         return std::string();
       }},
      {"--frames", "N", "stop after N frames",
       [](Options& o, const std::string& v) {
         long long n = 0;
         // Zero is allowed: the run tests its limit before the first frame, so --frames 0 sets
         // everything up and plays nothing.
         if (!ParseNumber(v, n) || n < 0) return "expects a whole number >= 0, got '" + v + "'";
         o.frames = n;
         return std::string();
       }},
      {"--seconds", "S", "stop after S seconds of game clock",
       [](Options& o, const std::string& v) {
         double s = 0;
         // from_chars also reads "inf" and "nan" for a double. A NaN would slip past s < 0, since
         // each ordered comparison with it is false, so isfinite has to refuse it.
         if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0)
           return "expects a number of seconds >= 0, got '" + v + "'";
         o.seconds = s;
         return std::string();
       }},
      {"--fps", "F", "frame rate of the fixed frame clock (headless default 60; in a window it replaces the real clock)",
       [](Options& o, const std::string& v) {
         double f = 0;
         // Below 1 a frame would span more game time than the clock lets one frame have.
         if (!ParseNumber(v, f) || !std::isfinite(f) || f < 1 || f > 10000)
           return "expects a frame rate in [1, 10000], got '" + v + "'";
         o.fps = f;
         // Kept apart from fps because fps has a default: the value 60 alone can't tell whether
         // the user asked for a fixed clock in a window.
         o.fixedClock = true;
         return std::string();
       }},
      {"--seed", "N", "seed of the shared random generator",
       [](Options& o, const std::string& v) {
         // The unsigned 32-bit type does the range check: from_chars takes no minus sign for it,
         // and 4294967296 is reported as out of range.
         std::uint32_t n = 0;
         if (!ParseNumber(v, n)) return "expects a whole number in [0, 4294967295], got '" + v + "'";
         o.seed = n;
         return std::string();
       }},
      {"--assets", "DIR", "asset root (default: the installed or source tree's assets/)",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.assetsDir = v;
         return std::string();
       }},
      {"--hand-pictures", "DIR", "render each hand template to DIR/<name>.png for the select-hand window, then exit",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.handPictures = v;
         return std::string();
       }},
      {"--validate-assets", nullptr, "load every asset, print each problem as 'path: place: problem', exit 1 if any",
       [](Options& o, const std::string&) { o.validateAssets = true; return std::string(); }},
      {"--device", "FILE", "device profile JSON (screen, dpi, refresh_rate, language, reachable, vibrator)",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.deviceFile = v;
         return std::string();
       }},
      {"--input", "FILE", "scripted input: timed pointer downs, moves, ups and taps on UI objects (docs/input.md)",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.inputFile = v;
         return std::string();
       }},
      {"--sdk", "FILE", "settings of the simulated SDKs (docs/sdk.md)",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.sdkFile = v;
         return std::string();
       }},
      {"--screenshot", "FRAME:FILE", "write that frame as PNG (repeatable)",
       [](Options& o, const std::string& v) {
         // Stored unparsed, and a repeated flag adds an entry where a single-value option would
         // replace the earlier one.
         o.screenshots.push_back(v);
         return std::string();
       }},
      {"--ab", "PREFIX=VALUE", "QA: store VALUE as the draw of the test PREFIX (repeatable)",
       [](Options& o, const std::string& v) {
         o.abOverrides.push_back(v);
         return std::string();
       }},
      {"--level-table", "NAME", "play the level table LevelTables/NAME",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.levelTable = v;
         return std::string();
       }},
      {"--level", "PATH", "play only this level template (Levels/level_003, or its .prefab file), for ever",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.levelPath = v;
         return std::string();
       }},
      {"--report", "FILE", "write a JSON report of the levels played when the run ends",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.reportFile = v;
         return std::string();
       }},
      {"--level-report", "DIR", "measure every level, write the four rankings and a generated level order (level.txt) into DIR, then exit",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.levelReport = v;
         return std::string();
       }},
      {"--watch", nullptr, "with --level: when the level's file or a prefab it uses is saved, play the new version (a broken one is shown and the last good one plays on)",
       [](Options& o, const std::string&) { o.watch = true; return std::string(); }},
      {"--cursor", nullptr, "draw a hand cursor over the screen that follows the pointer (or a self-playing level's touches)",
       [](Options& o, const std::string&) { o.cursor = true; return std::string(); }},
      {"--frame-sequence", "DIR", "write every frame as DIR/frame_00001.png, ... (needs the GL renderer and --frames or --seconds)",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.frameSequence = v;
         return std::string();
       }},
      {"--record-demo", nullptr,
       "development window run: record the --level's demo from the first press and write it into the level file",
       [](Options& o, const std::string&) { o.recordDemo = true; return std::string(); }},
      {"--state-hash", nullptr, "print a hash of every body's pose and every enemy's state when the run ends",
       [](Options& o, const std::string&) { o.stateHash = true; return std::string(); }},
      {"--autoplay", nullptr, "a bot plays the game (punches living enemies); prints a summary at exit",
       [](Options& o, const std::string&) { o.autoplay = true; return std::string(); }},
      {"--human-aim", "FILE", "with --autoplay: the bot aims like a player (spread, reaction delay, misses; config/human_aim.json) and prints its punches",
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("must not be empty");
         o.humanAim = v;
         return std::string();
       }},
      {"--levels", "N", "stop once N levels have ended (won, lost or restarted)",
       [](Options& o, const std::string& v) {
         long long n = 0;
         // Zero is refused here, unlike for --frames: the level count is tested after a frame, so
         // a limit of 0 would still play one.
         if (!ParseNumber(v, n) || n < 1) return "expects a whole number >= 1, got '" + v + "'";
         o.levels = n;
         return std::string();
       }},
      {"--crash-at-write", "POINT[:N]",
       "crash test: kill the process with SIGKILL at POINT of the Nth crash-safe write (N default 1); "
       "POINT is before- or after- and a step: create-folder, open, write, flush, close, rename, sync-folder",
       [](Options& o, const std::string& v) {
         // One text serves each way the value can be malformed, so all the returns below give the
         // same hint.
         const std::string usage = "expects before-STEP or after-STEP and an optional :N >= 1, got '" + v + "'";
         WriteCrashPoint point;
         const std::size_t colon = v.find(':');
         // Without a colon, find returns npos and substr yields the whole text. For
         // "after-rename:3" the colon is at index 12, the name is "after-rename" and the count is
         // 3. "after-rename:" is refused, because an empty count is no number.
         const std::string name = v.substr(0, colon);
         if (colon != std::string::npos &&
             (!ParseNumber(v.substr(colon + 1), point.write) || point.write < 1))
           return usage;
         std::string stepName;
         // The prefix picks the side of the step and is cut off by its length, 7 characters for
         // "before-" and 6 for "after-". A bare step name such as "rename" has neither and is
         // refused.
         if (name.rfind("before-", 0) == 0) {
           stepName = name.substr(7);
         } else if (name.rfind("after-", 0) == 0) {
           point.after = true;
           stepName = name.substr(6);
         } else {
           return usage;
         }
         // The names are compared with the engine's own, so no second list is kept here. The cast
         // relies on the steps being numbered from 0 without gaps up to kAtomicWriteStepCount.
         for (int i = 0; i < engine::kAtomicWriteStepCount; ++i) {
           const auto step = static_cast<engine::AtomicWriteStep>(i);
           if (stepName == engine::AtomicWriteStepName(step)) {
             point.step = step;
             // Stored only after the count, the side and the step have all been accepted, so a
             // malformed value leaves no half-filled crash point in the options.
             o.crashAtWrite = point;
             return std::string();
           }
         }
         return usage;
       }},
      {"--low-memory-at", "FRAME", "development: raise the system's low-memory notice at that frame",
       [](Options& o, const std::string& v) {
         long long n = 0;
         // Frames are counted from 1 here: the run compares this number with its frame count plus
         // one, just before it plays the frame.
         if (!ParseNumber(v, n) || n < 1) return "expects a frame number >= 1, got '" + v + "'";
         o.lowMemoryAtFrame = n;
         return std::string();
       }},
      {"--showcase", nullptr, "show the renderer and UI showcase scene instead of the game",
       [](Options& o, const std::string&) { o.showcase = true; return std::string(); }},
      {"--selftest", "NAME", "run a library self-test and print its tables (statistics)",
       [](Options& o, const std::string& v) {
         if (v != "statistics") return "knows only 'statistics', got '" + v + "'";
         o.selftest = v;
         return std::string();
       }},
  };
  return flags;
}

}  // namespace

// Reads the arguments from left to right and accepts "--fps 30" as well as "--fps=30". When an
// option with a single value is repeated, the last one wins. On an error the options hold what was
// read so far, so callers must look at error before they use them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    // Only the first '=' splits, so "--ab=PREFIX=VALUE" keeps "PREFIX=VALUE" as its value. An
    // argument that doesn't start with "--" is left whole.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    // Names must match exactly, which keeps --level, --levels and --level-table apart.
    // Abbreviations are not accepted.
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (arg == f.name) flag = &f;
    if (!flag) {
      // Quotes args[i], not arg, so the user sees the argument as typed, with any "=value" still
      // on it.
      result.error = "unknown option '" + args[i] + "' (see --help)";
      return result;
    }
    if (flag->value) {
      if (!hasInlineValue) {
        if (i + 1 >= args.size()) {
          result.error = std::string(flag->name) + " expects a value " + flag->value;
          return result;
        }
        // The increment consumes the value, so the loop doesn't read it as an option. The next
        // argument is taken as it stands, even when it begins with "--".
        value = args[++i];
      }
    } else if (hasInlineValue) {
      // A switch refuses even an empty inline value: "--headless=" fails just like "--headless=1".
      // Otherwise "--headless=0" would turn the switch on.
      result.error = std::string(flag->name) + " takes no value";
      return result;
    }
    // For a switch, value is empty here and its apply function ignores it.
    if (std::string err = flag->apply(result.options, value); !err.empty()) {
      result.error = std::string(flag->name) + " " + err;
      return result;
    }
  }
  return result;
}

std::string UsageText() {
  std::string text =
      "usage: stretchy [options]\n"
      "Stretchy Punch: press, aim and release to punch.\n\noptions:\n";
  // One column for the help texts: as wide as the longest flag with its value.
  const auto left = [](const Flag& f) { return std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : ""); };
  // The first pass finds the widest left column and the second pads to it, so a longer flag shifts
  // the whole help column without a width to keep up to date.
  std::size_t width = 0;
  for (const Flag& f : Flags()) width = std::max(width, left(f).size());
  for (const Flag& f : Flags()) {
    std::string column = left(f);
    column.resize(width, ' ');
    text += column + "  " + f.help + "\n";
  }
  return text;
}

}  // namespace app
