// The game with the ad-mediation and review stand-ins, headless under autoplay, read back from the
// run's <data>/sdk records and saved record.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/serialize.h"
#include "run_stretchy.h"

namespace {

void RunGame(const std::string& args) {
  const app_test::CommandResult r = app_test::RunStretchy(args);
  if (r.exitCode != 0) ADD_FAILURE() << "exit status " << r.exitCode << "\n" << r.output;
}

class AdsRunTest : public ::testing::Test {
 protected:
  AdsRunTest() : dir(std::filesystem::temp_directory_path() / ("stretchy-ads-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
  }
  ~AdsRunTest() override { std::filesystem::remove_all(dir); }

  // A headless autoplay run of `seconds` at 15 frames a second with these stand-in settings, on
  // the first level table (whose levels the ad timings were measured on).
  void Play(double seconds, const std::string& sdk, const std::string& extra = "") {
    std::ofstream(dir / "sdk.json") << sdk;
    RunGame("--headless --autoplay --ab LevelTable=LevelTable_A --fps 15 --seconds " + std::to_string(seconds) + " --data-dir " + (dir / "data").string() +
        " --sdk " + (dir / "sdk.json").string() + extra);
  }
  std::vector<nlohmann::json> Lines(const char* file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "data" / "sdk" / file);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> out;
    for (auto& l : Lines("firebase_events.jsonl")) out.push_back(l["name"]);
    return out;
  }
  nlohmann::json SavedRecord() const {
    std::ifstream in(dir / "data" / "prefs.json");
    return nlohmann::json::parse(nlohmann::json::parse(in)["Orvane.HyperCasual.SystemService.SaveData"].get<std::string>());
  }

  std::filesystem::path dir;
};

TEST_F(AdsRunTest, WithFullFillInterstitialsComeAtMostOncePerThirtySecondsOfPlayWhichStopsMeanwhile) {
  // Skin 1 offers free hands only, so no rewarded show stands between two interstitials; long ads
  // make counted ad time stand out.
  Play(110, R"({"mediation": {"fillRate": 1, "rewardedFillRate": 1, "displayFailRate": 0, "interstitialSeconds": 20}})",
       " --ab Skin=1");
  std::vector<double> shows, hides;
  for (auto& l : Lines("mediation.jsonl")) {
    if (l.value("call", "") == "show_interstitial") shows.push_back(l["time"]);
    if (l.value("callback", "") == "interstitial_hidden") hides.push_back(l["time"]);
  }
  ASSERT_GE(shows.size(), 2u) << "110 s of game clock hold at least two";
  EXPECT_GE(shows[0], 30.0);
  for (std::size_t i = 0; i + 1 < shows.size() && i < hides.size(); ++i)
    EXPECT_GE(shows[i + 1] - hides[i], 30.0) << "interstitial " << i + 1;

  // The interstitial comes between a level's end and the next start: the play time counted across
  // that gap must not hold the ad's 20 s.
  double lastEnd = -1;
  bool adInGap = false;
  int gapsWithAd = 0;
  for (auto& l : Lines("adjust_events.jsonl")) {
    const auto& p = l["callback_params"];
    const std::string name = p.value("event_name", "");
    if (name == "ov_revenue" && p.value("placement", "") == "interstitial") adInGap = true;
    if (!p.contains("total_play_time")) continue;
    const double played = std::stod(p["total_play_time"].get<std::string>());
    if (name == "level_end") lastEnd = played, adInGap = false;
    if (name == "level_start" && adInGap && lastEnd >= 0) {
      ++gapsWithAd;
      EXPECT_LT(played - lastEnd, 20.0) << "play time counted while the ad was up";
    }
  }
  EXPECT_GE(gapsWithAd, 1);
}

TEST_F(AdsRunTest, InAWindowTheBotWatchesARewardedAdToItsXWithoutTappingIt) {
  // Skin 2 offers hands for an advertisement only; in a window the ad waits for its close control.
  std::ofstream(dir / "sdk.json") << R"({"mediation": {"fillRate": 1, "rewardedFillRate": 1, "displayFailRate": 0,
                                         "clickRate": 0, "rewardedSeconds": 3}})";
  const app_test::CommandResult r = app_test::RunStretchy(
      // The fixed frame clock makes the run's course independent of how fast the machine draws.
      "--autoplay --fps 30 --seconds 16 --ab Skin=2 --ab LevelTable=LevelTable_A --data-dir " + (dir / "data").string() + " --sdk " + (dir / "sdk.json").string(),
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> callbacks;
  for (auto& l : Lines("mediation.jsonl"))
    if (l.contains("callback")) callbacks.push_back(l["callback"]);
  const auto shown = std::find(callbacks.begin(), callbacks.end(), "rewarded_revenue_paid");
  ASSERT_NE(shown, callbacks.end()) << "the bot chose the advertised hand";
  EXPECT_NE(std::find(shown, callbacks.end(), "rewarded_hidden"), callbacks.end()) << "closed with its X";
  EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "rewarded_clicked"), 0) << "no stray taps on the ad";
}

TEST_F(AdsRunTest, WithoutFillTheMissingAdIsReportedAndTheGameGoesOn) {
  Play(40, R"({"mediation": {"fillRate": 0, "rewardedFillRate": 0}})");
  const auto names = EventNames();
  const auto first = std::find(names.begin(), names.end(), "ov_interstitial_not_ready");
  ASSERT_NE(first, names.end()) << "an attempt after 30 s of play";
  EXPECT_NE(std::find(first, names.end(), "level_start"), names.end()) << "levels went on after it";
  for (auto& l : Lines("mediation.jsonl")) EXPECT_NE(l.value("call", ""), "show_interstitial");
}

TEST_F(AdsRunTest, ThePlayerPastTwentyMinutesIsAskedForAReviewOnce) {
  {
    std::ofstream prefs(dir / "data" / "prefs.json");
    prefs << nlohmann::json{{"Orvane.HyperCasual.SystemService.SaveData", R"({"totalPlayTime":1199.0})"}}.dump();
  }
  const char* sdk = R"({"mediation": {"fillRate": 0, "rewardedFillRate": 0}, "storeReview": {"requestErrorCode": 9}})";
  Play(10, sdk);
  const auto review = Lines("store_review.jsonl");
  ASSERT_EQ(review.size(), 2u) << "the failed request ends the flow";
  EXPECT_EQ(review[1]["error"], 9);
  const auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ov_store_review"), 1);
  EXPECT_EQ(SavedRecord()["reviewRequested"], true);
  EXPECT_GT(SavedRecord()["totalPlayTime"].get<double>(), 1205.0);

  Play(5, sdk);
  EXPECT_EQ(Lines("store_review.jsonl").size(), 2u) << "never asked again";
}

}  // namespace
