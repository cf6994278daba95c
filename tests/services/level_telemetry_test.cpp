/*
 * Checks how the service times a level and reports it, by stepping a scene at a fixed frame time
 * and reading back the analytics queue, the log and the saved preferences. A start call zeroes the
 * period's counters, while end and fail calls read them and let the period run on. The shared
 * fixture uses 0.25 s a frame, so 4 frames make a second and the sums are exact in binary.
 */
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

class LevelTelemetryTest : public ::testing::Test {
 protected:
  LevelTelemetryTest() : s(dir.path(), 0.25) { s.Start(); }
  Analytics& analytics() { return *s.service->analytics(); }
  // Needs at least one queued event. The result refers into the queue, so copy a value out before
  // the next event is sent.
  const Analytics::Event& last() { return analytics().queue().back(); }
  // EXPECT_NE lets the test run on after a missing parameter, so -1 is returned instead of reading
  // through a null pointer.
  double Value(const Analytics::Event& e, const char* name) {
    const Analytics::Param* p = FindParam(e, name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->FloatValue : -1;
  }

  // Declared before s, whose constructor takes its path.
  TempDir dir;
  ServiceScene s;
};

TEST_F(LevelTelemetryTest, OnlyPeriodsOfAtLeastEightSecondsAreEvaluatedAndLogged) {
  struct Case {
    // 31 frames give 7.75 s and 32 give exactly 8 s, so the limit itself is long enough.
    int frames;  // of 0.25 s
    bool logged;
  } cases[] = {{31, false}, {32, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // Clears what the row before left, so the second start closes a period of exactly c.frames
    // frames.
    s.service->OnLevelStart(false);
    s.scene->RunFrames(c.frames);
    engine::testing::LogRecorder log;
    s.service->OnLevelStart(false);
    EXPECT_EQ(log.contains(engine::LogType::Log, "LevelStart: t="), c.logged);
    if (c.logged) {
      EXPECT_TRUE(log.contains(engine::LogType::Log, "LevelStart: t=8.000 avgFrameTime=250.00"));
    }
  }
}

TEST_F(LevelTelemetryTest, LevelStartWithoutEventStillResetsAndSaves) {
  s.scene->RunFrames(8);
  const std::size_t queued = analytics().queuedCount();
  s.service->OnLevelStart(false);
  EXPECT_EQ(analytics().queuedCount(), queued);
  EXPECT_EQ(s.service->levelTime(), 0);
  EXPECT_EQ(s.service->levelFrames(), 0);
  // A second PlayerPrefs on the same file sees only what reached the disk: 8 frames of 0.25 s make
  // 2.0 s.
  engine::PlayerPrefs reread(dir.path() / "prefs.json");
  EXPECT_NE(reread.GetString(SystemService::kSaveKey).find("\"totalPlayTime\":2.0"), std::string::npos)
      << reread.GetString(SystemService::kSaveKey);

  s.service->OnLevelStart(true);
  EXPECT_EQ(last().Type, Analytics::EventType::LevelStart);
  EXPECT_EQ(last().CustomName, std::nullopt);
  ASSERT_EQ(last().Parameters.size(), 1u);
  EXPECT_DOUBLE_EQ(Value(last(), "total_play_time"), 2.0);
}

TEST_F(LevelTelemetryTest, EndAndFailReportTheRunningPeriodWithoutClosingIt) {
  s.service->OnLevelStart(false);
  s.scene->RunFrames(4);
  s.service->OnLevelEnd(true);
  const double first = Value(last(), "level_time");
  s.scene->RunFrames(4);
  s.service->OnLevelEnd(true);
  EXPECT_DOUBLE_EQ(first, 1.0);
  EXPECT_DOUBLE_EQ(Value(last(), "level_time"), 2.0);
  EXPECT_EQ(last().Type, Analytics::EventType::LevelEnd);

  struct Case {
    std::function<void(SystemService&, bool)> op;
    const char* name;
    const char* logHead;
  } cases[] = {
      {[](SystemService& svc, bool send) { svc.OnPastLevelEnd(send); }, "ov_past_level_end", "LevelEnd: t=2.000"},
      {[](SystemService& svc, bool send) { svc.OnLevelFail(send); }, "ov_level_fail", "LevelFail: t=2.000"},
      {[](SystemService& svc, bool send) { svc.OnPastLevelFail(send); }, "ov_past_level_fail", "LevelFail: t=2.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::LogRecorder log;
    const std::size_t queued = analytics().queuedCount();
    c.op(*s.service, false);
    EXPECT_EQ(analytics().queuedCount(), queued);
    c.op(*s.service, true);
    EXPECT_EQ(last().CustomName, c.name);
    ASSERT_EQ(last().Parameters.size(), 3u);
    EXPECT_DOUBLE_EQ(Value(last(), "level_time"), 2.0);
    EXPECT_DOUBLE_EQ(Value(last(), "avg_frame_time"), 0.25);
    EXPECT_DOUBLE_EQ(Value(last(), "total_play_time"), 2.0);
    EXPECT_TRUE(log.contains(engine::LogType::Log, std::string(c.logHead) + " avgFrameTime=250.00"));
  }
  // The calls above, sent or not, leave the counters alone: 4 + 4 frames are still there.
  EXPECT_EQ(s.service->levelFrames(), 8);
}

// Of the 124 frames only the 4 before the ad count, so both times stay at 1.0 s.
TEST_F(LevelTelemetryTest, AdTimeIsNeitherLevelNorPlayTime) {
  s.service->OnLevelStart(false);
  s.scene->RunFrames(4);
  s.ads->SetPlayingForTesting(true);
  s.scene->RunFrames(120);  // a 30 s interstitial
  s.ads->SetPlayingForTesting(false);
  s.service->OnLevelEnd(true);
  EXPECT_DOUBLE_EQ(Value(last(), "level_time"), 1.0);
  EXPECT_DOUBLE_EQ(Value(last(), "total_play_time"), 1.0);
}

TEST_F(LevelTelemetryTest, PeriodWithoutFramesIsReportedAsItIs) {
  s.service->OnLevelStart(false);
  engine::testing::LogRecorder log;
  s.service->OnLevelFail(true);
  // Zero time over zero frames is 0/0, a NaN, which reaches both the event and the log unchanged.
  EXPECT_TRUE(std::isnan(Value(last(), "avg_frame_time")));
  EXPECT_TRUE(log.contains(engine::LogType::Log, "LevelFail: t=0.000 avgFrameTime=NaN"));
}

TEST(LevelTelemetryUnitsTest, SixHundredFramesInTenSeconds) {
  TempDir dir;
  ServiceScene s(dir.path(), 1.0 / 60.0);
  s.Start();
  s.service->OnLevelStart(false);
  s.scene->RunFrames(600);
  engine::testing::LogRecorder log;
  s.service->OnLevelEnd(true);
  const Analytics::Event& e = s.service->analytics()->queue().back();
  EXPECT_NEAR(FindParam(e, "avg_frame_time")->FloatValue, 10.0 / 600.0, 1e-7);
  // Exact on purpose: the quotient must be formed in float. The tolerance above would also accept
  // a division done in double.
  EXPECT_EQ(FindParam(e, "avg_frame_time")->FloatValue,
            static_cast<double>(s.service->levelTime() / 600.0f)) << "single precision, then widened";
  EXPECT_TRUE(log.contains(engine::LogType::Log, "avgFrameTime=16.67"));
}

}  // namespace
}  // namespace services_test
