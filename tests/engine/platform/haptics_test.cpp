/*
 * Sends haptic calls through a recording device and compares what arrived, checks how one emphasis
 * divides between two motors, and calls the SDL device where nothing can rumble. The recorder is
 * driven through the Haptics interface, so the expected lists show calls after limits and defaults
 * have been applied.
 */
#include "engine/platform/haptics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/haptics_sdl.h"

using namespace engine;
using Request = RecordingHaptics::Request;

TEST(HapticsTest, RequestsAreClampedAsADeviceReceivesThem) {
  struct Case {
    const char* what;
    std::function<void(Haptics&)> act;
    std::vector<Request> expected;
  };
  // Values past an end stop at that end: an emphasis of (3, -1) arrives as (1, 0), a pulse of
  // 60000 as 10000.
  const Case cases[] = {
      {"hit emphasis", [](Haptics& h) { h.PlayEmphasis(0.5f, 0); },
       {{Request::Kind::Emphasis, 0.5f, 0, Haptics::kEmphasisMilliseconds}}},
      {"out of range", [](Haptics& h) { h.PlayEmphasis(3, -1); },
       {{Request::Kind::Emphasis, 1, 0, Haptics::kEmphasisMilliseconds}}},
      {"NaN reads as nothing", [](Haptics& h) { h.PlayEmphasis(NAN, NAN); },
       {{Request::Kind::Emphasis, 0, 0, Haptics::kEmphasisMilliseconds}}},
      {"pulse", [](Haptics& h) { h.Vibrate(25); }, {{Request::Kind::Pulse, 1, 0, 25}}},
      {"default vibration", [](Haptics& h) { h.Vibrate(); },
       {{Request::Kind::Pulse, 1, 0, Haptics::kDefaultVibrationMilliseconds}}},
      {"empty pulse does nothing", [](Haptics& h) { h.Vibrate(0); }, {}},
      {"long pulse capped", [](Haptics& h) { h.Vibrate(60000); }, {{Request::Kind::Pulse, 1, 0, 10000}}},
      {"cancel", [](Haptics& h) { h.Cancel(); }, {{Request::Kind::Cancel, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHaptics h;
    c.act(h);
    // Whole lists are compared, so an extra request fails just as a missing one does.
    EXPECT_EQ(h.requests(), c.expected);
  }
}

TEST(HapticsTest, EmphasisSplitsBetweenTheMotorsByFrequency) {
  const auto low = haptics_detail::EmphasisMotors(0.2f, 0);
  EXPECT_FLOAT_EQ(low.low, 0.2f);
  EXPECT_FLOAT_EQ(low.high, 0);
  // Frequency is the high motor's share: 1 * (1 - 0.25) = 0.75 goes low, 1 * 0.25 high.
  const auto mixed = haptics_detail::EmphasisMotors(1, 0.25f);
  EXPECT_FLOAT_EQ(mixed.low, 0.75f);
  EXPECT_FLOAT_EQ(mixed.high, 0.25f);
}

// On a machine without controllers (every test machine) the SDL device is a silent no-op.
TEST(HapticsTest, SdlWithoutARumbleDeviceDoesNothing) {
  SdlHaptics h;
  // With a device connected the calls below would reach it and the check after them would fail.
  if (h.HasVibrator()) GTEST_SKIP() << "a rumble device is connected";
  h.PlayEmphasis(1, 1);
  h.Vibrate();
  h.Cancel();
  EXPECT_FALSE(h.HasVibrator());
  EXPECT_FALSE(NullHaptics().HasVibrator());
}
