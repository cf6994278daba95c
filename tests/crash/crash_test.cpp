// stretchy_crash_test: kills headless autoplay runs of the game with SIGKILL and checks after each
// kill that the player's progress survived.
//
//   stretchy_crash_test --binary PATH [--kills N] [--seed S] [--work DIR]
//
// Every run plays on in one data folder. Even runs are killed at a random moment of wall time;
// odd runs kill themselves through --crash-at-write just before or just after a random step of a
// random crash-safe write. After each kill the save and the preferences must decode with the
// game's own readers, nothing may have been moved aside as corrupt, level and kill count may not
// go back, and the save must hold every level the run's log reports as won.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "game/data/user_data.h"
#include "services/build_config.h"
#include "services/hybrid_casual/local_save_data_utility.h"

namespace fs = std::filesystem;
using Orvane::HybridCasual::LocalSaveDataUtility;

namespace {

struct Settings {
  fs::path binary;
  int kills = 100;
  unsigned seed = 1;
  fs::path work;
};

struct Progress {
  bool saved = false;  // a save file exists
  int level = 0;
  int killCount = 0;
};

// The log line the game writes once a won level has been saved.
constexpr const char* kLevelWonLine = "LevelEnd: t=";
// The longest wall time of a randomly killed run.
constexpr int kMaxKillDelayMs = 3000;

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "stretchy_crash_test: " << problem << "\n"
            << "usage: stretchy_crash_test --binary PATH [--kills N] [--seed S] [--work DIR]\n";
  std::exit(2);
}

Settings ParseArgs(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(arg + " expects a value");
    const std::string value = argv[++i];
    try {
      if (arg == "--binary") s.binary = value;
      else if (arg == "--kills") s.kills = std::stoi(value);
      else if (arg == "--seed") s.seed = static_cast<unsigned>(std::stoul(value));
      else if (arg == "--work") s.work = value;
      else Usage("unknown option '" + arg + "'");
    } catch (const std::logic_error&) {
      Usage(arg + " expects a number, got '" + value + "'");
    }
  }
  if (s.binary.empty()) Usage("--binary is required");
  if (s.kills < 1) Usage("--kills expects a number >= 1");
  if (s.work.empty()) s.work = fs::temp_directory_path() / ("stretchy-crash-" + std::to_string(getpid()));
  return s;
}

std::string ReadOr(const fs::path& file, std::string fallback = {}) {
  auto text = engine::ReadFile(file);
  return text ? *text : fallback;
}

std::uintmax_t SizeOr0(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// Starts the game with `args`, its output going to `outputFile`.
pid_t Spawn(const Settings& s, const std::vector<std::string>& args, const fs::path& outputFile) {
  std::vector<char*> argv;
  std::string binary = s.binary.string();
  argv.push_back(binary.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(outputFile.c_str(), "w", stdout) && std::freopen(outputFile.c_str(), "a", stderr)) {
      execv(binary.c_str(), argv.data());
    }
    _exit(127);
  }
  return pid;
}

struct RunEnd {
  int status = 0;         // as waitpid gives it
  bool killedBy = false;  // we sent the SIGKILL (else the game ended or killed itself)
};

// Waits for the process; kills it once `killAfterMs` have passed.
RunEnd WaitOrKill(pid_t pid, int killAfterMs) {
  const auto start = std::chrono::steady_clock::now();
  RunEnd end;
  for (;;) {
    if (waitpid(pid, &end.status, WNOHANG) == pid) return end;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!end.killedBy && ms >= killAfterMs) {
      kill(pid, SIGKILL);
      end.killedBy = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class Checker {
 public:
  explicit Checker(const Settings& s) : s_(s), data_(s.work / "data") {
    RegisterUserDataTypes();
    const engine::Paths paths = engine::Paths::Resolve(data_, s.binary.c_str());
    Orvane::HyperCasual::BuildConfig config;
    if (const std::string e = Orvane::HyperCasual::BuildConfig::Load(
            Orvane::HyperCasual::DefaultBuildConfigPath(paths.dataPath), config);
        !e.empty())
      Fail("cannot read the build settings: " + e);
    std::string error;
    const auto key = config.GetString("save_key", &error);
    if (!key || !UserData::SetKey(*key)) Fail("no usable save_key in the build settings: " + error);
    LocalSaveDataUtility::SetDirectory(data_);
  }

  const fs::path& data() const { return data_; }

  // The progress on disk; fails the test when anything saved does not decode (`when` says after
  // which run).
  Progress Read(const std::string& when) const {
    for (const auto& entry : fs::recursive_directory_iterator(data_))
      if (entry.path().filename().string().find(".corrupt") != std::string::npos)
        Fail(when + "a saved file was found unreadable and kept aside: " + entry.path().string());
    if (fs::exists(data_ / "prefs.json")) {
      engine::PlayerPrefs prefs(data_ / "prefs.json");  // moves an unreadable file aside
      if (fs::exists(data_ / "prefs.json.corrupt")) Fail(when + "prefs.json does not decode");
    }
    Progress p;
    if (!LocalSaveDataUtility::Exists(UserData::_fileName)) return p;
    UserData user;
    if (!LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, user))
      Fail(when + UserData::_fileName + " does not decode");
    p.saved = true;
    p.level = user.level;
    p.killCount = user.killCount;
    return p;
  }

  [[noreturn]] void Fail(const std::string& problem) const {
    std::cerr << "stretchy_crash_test: FAILED: " << problem << "\n"
              << "  data folder kept: " << data_ << "\n  last run's output: " << (s_.work / "run.out")
              << "\n  the same choices again: --seed " << s_.seed << "\n";
    std::exit(1);
  }

 private:
  const Settings& s_;
  fs::path data_;
};

}  // namespace

int main(int argc, char** argv) {
  const Settings s = ParseArgs(argc, argv);
  fs::remove_all(s.work);
  fs::create_directories(s.work / "data");
  Checker checker(s);
  std::mt19937 random(s.seed);
  const fs::path log = checker.data() / "logs" / "player.jsonl";
  const fs::path output = s.work / "run.out";

  int kills = 0, pointKills = 0, runs = 0, wonLevels = 0;
  Progress before = checker.Read("before the first run: ");
  while (kills < s.kills) {
    if (++runs > 3 * s.kills + 10) checker.Fail("too few runs died by SIGKILL (" + std::to_string(kills) + " of " +
                                                 std::to_string(runs) + ")");
    std::vector<std::string> args = {"--headless", "--autoplay", "--data-dir", checker.data().string(),
                                     "--seed", std::to_string(random() % 100000), "--seconds", "600"};
    int killAfterMs = 0;
    std::string point;
    if (runs % 2 == 0) {
      killAfterMs = static_cast<int>(random() % kMaxKillDelayMs);
    } else {
      const auto step = static_cast<engine::AtomicWriteStep>(random() % engine::kAtomicWriteStepCount);
      point = std::string(random() % 2 ? "after-" : "before-") + engine::AtomicWriteStepName(step) + ":" +
              std::to_string(1 + random() % 12);
      args.insert(args.end(), {"--crash-at-write", point});
      killAfterMs = 2 * kMaxKillDelayMs;  // the point may lie beyond the writes of a short run
    }
    const std::uintmax_t logStart = SizeOr0(log);
    const RunEnd end = WaitOrKill(Spawn(s, args, output), killAfterMs);
    const int status = end.status;
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      checker.Fail("the game failed on its own (wait status " + std::to_string(status) + "):\n" + ReadOr(output));

    const std::string newLog = ReadOr(log).substr(std::min<std::uintmax_t>(logStart, SizeOr0(log)));
    const int won = CountOf(newLog, kLevelWonLine);
    const std::string where = "after run " + std::to_string(runs) + (point.empty() ? "" : " (" + point + ")") +
                              " from level " + std::to_string(before.level) + " with " + std::to_string(won) +
                              " levels won: ";
    const Progress after = checker.Read(where);
    if (before.saved && !after.saved) checker.Fail(where + "the save is gone");
    if (after.level < before.level + won)
      checker.Fail(where + "the save holds level " + std::to_string(after.level));
    if (after.level > before.level + won + 1)
      checker.Fail(where + "the save skips ahead to level " + std::to_string(after.level));
    if (after.killCount < before.killCount)
      checker.Fail(where + "the kill count went back from " + std::to_string(before.killCount) + " to " +
                   std::to_string(after.killCount));
    if (killed) {
      ++kills;
      pointKills += !end.killedBy;
    }
    wonLevels += won;
    before = after;
  }
  std::cout << "stretchy_crash_test: " << kills << " kills (" << kills - pointKills << " at random moments, "
            << pointKills << " inside crash-safe writes) in " << runs << " runs, " << wonLevels
            << " levels won, nothing lost; the save ends at level " << before.level << " (seed " << s.seed << ")\n";
  fs::remove_all(s.work);
  return 0;
}
