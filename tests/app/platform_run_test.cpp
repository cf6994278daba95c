// What the real program hands to the platform: vibration and sound behind the player's switches,
// the low-memory notice, failed save loads reported to crash reporting, frame pacing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_stretchy.h"

namespace {

// Gives each test its own folder with a device description and a data folder. Runs started within
// one test share that data folder, so what one run saves is what the next one loads; several tests
// depend on this.
class PlatformRunTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("stretchy-test-platform-" + std::to_string(getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built from `dir`, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path data = dir / "data";

  PlatformRunTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(data);
    // A phone with a vibrator, so a headless run records what it would have felt.
    Write("device.json", R"({"vibrator": true})");
  }
  ~PlatformRunTest() override { std::filesystem::remove_all(dir); }

  // The temporary stream closes at the end of the statement, so the file is complete before a run
  // starts.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }

  app_test::CommandResult Stretchy(const std::string& args, const std::string& env = "") const {
    return app_test::RunStretchy("--data-dir " + data.string() + " --device " + (dir / "device.json").string() + " " +
                                     args,
                                 env);
  }

  // A file that doesn't exist gives an empty list, while a malformed line throws and fails the
  // test.
  std::vector<nlohmann::json> Lines(const std::filesystem::path& file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Counts zero when no haptics file was written, which is what the last run of the vibration test
  // relies on.
  int Emphases() const {
    int n = 0;
    for (const auto& r : Lines(data / "sdk" / "haptics.jsonl")) n += r["kind"] == "emphasis";
    return n;
  }

  std::string Log() const {
    std::ifstream in(data / "logs" / "player.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Opens the settings control, flips both switches, closes it.
  void WriteSwitchesOffTaps() const {
    // The last tap comes at 0.9 seconds, so a run that uses this script has to last longer than
    // that.
    Write("switches.json", R"([
      {"time": 0.3, "tap": "SettingsButton"},
      {"time": 0.5, "tap": "SoundSwitch"},
      {"time": 0.7, "tap": "VibrationSwitch"},
      {"time": 0.9, "tap": "SettingsButton"}
    ])");
  }
};

TEST_F(PlatformRunTest, HitsVibrateUntilThePlayerSwitchesVibrationOffAndTheChoiceIsKept) {
  ASSERT_EQ(Stretchy("--headless --autoplay --levels 2").exitCode, 0);
  const int before = Emphases();
  EXPECT_GE(before, 2) << "each killing punch taps the vibrator";

  WriteSwitchesOffTaps();
  const auto off = Stretchy("--headless --autoplay --levels 2 --input " + (dir / "switches.json").string());
  ASSERT_EQ(off.exitCode, 0) << off.output;
  const auto prefs = nlohmann::json::parse(std::ifstream(data / "prefs.json"));
  EXPECT_EQ(prefs["Game.VibrationEnabled"], 0) << prefs.dump();
  // This preference is a string that itself holds JSON, hence the second parse.
  const auto service = nlohmann::json::parse(prefs["Orvane.HyperCasual.SystemService.SaveData"].get<std::string>());
  EXPECT_EQ(service["soundEnabled"], false);
  EXPECT_EQ(service["vibrationEnabled"], true) << "the service's own switch is turned on at every start, as before";

  // Clears what the earlier runs recorded, so the count below belongs to the last run alone.
  std::filesystem::remove(data / "sdk" / "haptics.jsonl");
  ASSERT_EQ(Stretchy("--headless --autoplay --levels 2").exitCode, 0);
  EXPECT_EQ(Emphases(), 0) << "a later run keeps the choice";
}

// The captured output of a window run (SDL's disk driver writes what the device would play).
TEST_F(PlatformRunTest, WithSoundSwitchedOffTheOutputIsSilent) {
  const std::filesystem::path capture = dir / "mix.raw";
  const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
                          capture.string() + " ASAN_OPTIONS=detect_leaks=0";
  // Counts non-zero bytes, not whole samples, which is enough to tell silence from sound. The size
  // check keeps an empty or missing capture from passing as silence.
  auto loudSamples = [&] {
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 1000u) << "nothing was captured";
    int nonZero = 0;
    for (char b : bytes) nonZero += b != 0;
    return nonZero;
  };
  const auto on = Stretchy("--fps 60 --seconds 2 --autoplay", env);
  ASSERT_EQ(on.exitCode, 0) << on.output;
  EXPECT_GT(loudSamples(), 0) << "the music plays";

  WriteSwitchesOffTaps();
  // 90 frames at the default headless rate of 60 last 1.5 seconds, long enough for the taps. This
  // run only saves the choice; the window run after it is the one captured.
  ASSERT_EQ(Stretchy("--headless --frames 90 --input " + (dir / "switches.json").string()).exitCode, 0);
  // Without this, a run that captured nothing would be judged by the first run's file.
  std::filesystem::remove(capture);
  const auto off = Stretchy("--fps 60 --seconds 2 --autoplay", env);
  ASSERT_EQ(off.exitCode, 0) << off.output;
  EXPECT_EQ(loudSamples(), 0);
}

TEST_F(PlatformRunTest, AnUnreadableSaveIsReportedToCrashReporting) {
  // Written before the first start, so the game meets the damaged save while loading.
  std::ofstream(data / "user_data.txt") << "xy";
  ASSERT_EQ(Stretchy("--headless --frames 30").exitCode, 0);
  const auto reports = Lines(data / "sdk" / "crash_reports.jsonl");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0]["message"].get<std::string>().find("user_data.txt"), std::string::npos) << reports[0].dump();
  EXPECT_EQ(reports[0]["fatal"], false);
  EXPECT_TRUE(std::filesystem::exists(data / "user_data.txt.corrupt")) << "the player's bytes are kept";
}

TEST_F(PlatformRunTest, TheDevelopmentCommandRaisesTheLowMemoryNotice) {
  // A control run: it shows that the notice doesn't appear unless the flag asks for it.
  ASSERT_EQ(Stretchy("--headless --frames 30").exitCode, 0);
  EXPECT_EQ(Log().find("SystemService.OnLowMemory"), std::string::npos);
  ASSERT_EQ(Stretchy("--headless --frames 30 --low-memory-at 10").exitCode, 0);
  EXPECT_NE(Log().find("SystemService.OnLowMemory"), std::string::npos);
}

TEST_F(PlatformRunTest, AWindowRunIsPacedAtTheDisplaysRate) {
  // Replaces the fixture's device file, so this run describes a 30 Hz display and no vibrator.
  Write("device.json", R"({"refresh_rate": [30, 1]})");
  // No --fps here, because an explicit rate fixes the frame clock, and this test is about the rate
  // taken from the display.
  const auto r = Stretchy("--frames 5", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(Log().find("frame pacing: 30 frames a second"), std::string::npos);
}

}  // namespace
