/*
 * Checks audio from synthesis and WAV decoding to mixing and playback. Playback tests use a scene
 * whose null backend lets time pass with the frames, so a clip of known length ends on a known
 * frame. Mixer tests skip the scene: they start voices and pull sample blocks directly, and the
 * limiter's gain carries over from one block to the next. Decoding and synthesis tests build their
 * input in memory, apart from one that loads the game's own recipes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/audio/synth.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "tests/support/log_recorder.h"

namespace engine {
namespace {

// A clip of `seconds` at 1000 frames a second.
std::shared_ptr<AudioClip> Tone(float seconds) {
  const int frames = static_cast<int>(std::lround(seconds * 1000));
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = 0.5f * std::sin(i * 0.1f);
  return std::make_shared<AudioClip>("tone", 1, 1000, std::move(s));
}

// A scene on the fixed 1/60 s clock with the null backend.
struct AudioScene {
  Scene scene;
  // Members are initialised in this order: the system is in place before the source exists, and
  // both live in scene.
  AudioSystem& audio = scene.AddSystem<AudioSystem>(scene, std::make_unique<NullAudioBackend>());
  AudioSource& source = scene.CreateGameObject("Speaker").AddComponent<AudioSource>();
};

TEST(NullAudio, APlayedClipEndsOnTimeAndResetsItsTime) {
  AudioScene a;
  a.source.clip = Tone(0.5f);  // 30 frames
  a.source.Play();
  EXPECT_TRUE(a.source.isPlaying());
  a.scene.RunFrames(29);
  EXPECT_TRUE(a.source.isPlaying());
  EXPECT_NEAR(a.source.time(), 29 / 60.0, 1e-4);
  a.scene.Frame();
  EXPECT_FALSE(a.source.isPlaying());
  EXPECT_EQ(a.source.time(), 0);
  EXPECT_EQ(a.audio.mixer().voiceCount(), 0) << "the ended voice was collected";
}

TEST(NullAudio, AOneShotEndsOnTimeWithoutTouchingTheMainClip) {
  AudioScene a;
  a.source.PlayOneShot(Tone(0.25f));  // 15 frames
  EXPECT_TRUE(a.source.isPlaying());
  a.scene.RunFrames(14);
  EXPECT_TRUE(a.source.isPlaying());
  // time() follows the main clip, so it stays 0 although isPlaying() also counts a one-shot.
  EXPECT_EQ(a.source.time(), 0);
  a.scene.Frame();
  EXPECT_FALSE(a.source.isPlaying());
}

TEST(NullAudio, ALoopingSourceKeepsGoingAndWraps) {
  AudioScene a;
  a.source.clip = Tone(0.5f);
  a.source.loop = true;
  a.source.Play();
  a.scene.RunFrames(45);  // 0.75 s
  EXPECT_TRUE(a.source.isPlaying());
  EXPECT_NEAR(a.source.time(), 0.25, 1e-3);
  // 600 frames are 10 s, twenty more rounds of the clip. Stop then drops the voice without waiting
  // for a frame.
  a.scene.RunFrames(600);
  EXPECT_TRUE(a.source.isPlaying());
  a.source.Stop();
  EXPECT_FALSE(a.source.isPlaying());
  EXPECT_EQ(a.audio.mixer().voiceCount(), 0);
}

TEST(NullAudio, PitchTimeScaleAndPauseDecideHowFastTimePasses) {
  struct Case {
    const char* name;
    float pitch;
    float timeScale;
    bool pause;
    float after30Frames;  // seconds of the clip played
  };
  const Case cases[] = {
      {"normal", 1, 1, false, 0.5f},
      {"double pitch", 2, 1, false, 1.0f},
      {"game time frozen: audio runs on unscaled time", 1, 0, false, 0.5f},
      {"paused", 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioScene a;
    a.scene.time().setTimeScale(c.timeScale);
    // 2 s outlast even the double-pitch row, which plays 30 / 60 * 2 = 1 s, so no row reaches the
    // end and has its time reset.
    a.source.clip = Tone(2);
    a.source.pitch = c.pitch;
    a.source.Play();
    if (c.pause) a.source.Pause();
    a.scene.RunFrames(30);
    EXPECT_NEAR(a.source.time(), c.after30Frames, 1e-3);
  }
}

TEST(NullAudio, DisablingStopsAndResetStopsEverything) {
  AudioScene a;
  a.source.clip = Tone(2);
  a.source.Play();
  a.source.setEnabled(false);
  EXPECT_FALSE(a.source.isPlaying());
  a.source.setEnabled(true);
  a.source.Play();
  int changes = 0;
  a.audio.configurationChanged.Add([&](bool) { ++changes; });
  EXPECT_TRUE(a.audio.Reset({44100, 512, 2}));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(a.source.isPlaying());
  EXPECT_EQ(a.audio.configuration().sampleRate, 44100);
}

TEST(Mixer, MixesMonoIntoStereoAtTheOutputRateAndLimits) {
  Mixer m;
  // A constant signal makes the sum easy to work out: the voices add 0.75 * 0.5 and 0.75 * 1 to
  // both channels. The first block uses 500 of the clip's 1000 frames, so both voices must still
  // be there after it.
  auto clip = std::make_shared<AudioClip>("dc", 1, 1000, std::vector<float>(1000, 0.75f));
  m.Start(clip, {0.5f, 1, false, false});
  m.Start(clip, {1.0f, 1, false, false});
  std::vector<float> out(2 * 500);
  m.Mix(out.data(), 500, 2, 1000);
  // Even the first sample is at the ceiling, so the limiter has to act at once rather than fade
  // in.
  EXPECT_FLOAT_EQ(out[0], Mixer::kLimiterCeiling) << "0.375 + 0.75 is held at the ceiling, not clipped";
  EXPECT_FLOAT_EQ(out[1], Mixer::kLimiterCeiling);
  EXPECT_EQ(m.voiceCount(), 2);
  m.Mix(out.data(), 500, 2, 1000);  // the second half: both end
  m.CollectEnded();
  EXPECT_EQ(m.voiceCount(), 0);
}

// The limiter turns a pile of loud voices down below full scale and gives a quiet mix back
// unchanged once the pile has passed.
TEST(Mixer, LimiterKeepsHeadroomAndLeavesQuietMixesAlone) {
  // static lets the lambda below pass kRate by reference without capturing it.
  static constexpr int kRate = 1000;
  auto dc = [](float level, int frames) {
    return std::make_shared<AudioClip>("dc", 1, kRate, std::vector<float>(static_cast<std::size_t>(frames), level));
  };
  auto peakOf = [](const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
  };
  Mixer m;
  std::vector<float> out(2 * 200);
  m.Start(dc(0.5f, 200), {});
  m.Mix(out.data(), 200, 2, kRate);
  EXPECT_FLOAT_EQ(peakOf(out), 0.5f) << "under the ceiling nothing changes";
  EXPECT_FLOAT_EQ(out.back(), 0.5f);

  for (int i = 0; i < 3; ++i) m.Start(dc(0.6f, 200), {});  // three hits at once: 1.8
  m.Mix(out.data(), 200, 2, kRate);
  EXPECT_LE(peakOf(out), Mixer::kLimiterCeiling);
  EXPECT_GT(peakOf(out), 0.8f) << "limited, not crushed";
  EXPECT_LT(m.limiterGain(), 0.5f);
  m.CollectEnded();

  // The clip lasts 2000 frames and the two blocks below read 1200, so the last sample checked
  // still comes from a playing voice.
  m.Start(dc(0.5f, 2 * kRate), {});
  m.Mix(out.data(), 200, 2, kRate);
  // The gain left over from the loud block is below 0.5, so this 0.5 signal starts at about 0.25
  // or less.
  EXPECT_LT(out[0], 0.3f) << "the gain comes back gradually, without a jump";
  std::vector<float> later(2 * kRate);
  m.Mix(later.data(), kRate, 2, kRate);
  EXPECT_NEAR(later.back(), 0.5f, 0.005f) << "recovered within a second";
}

// Builds a 16-bit PCM WAV in memory, with its numbers in little-endian order. Four dashes stand
// where the RIFF size belongs, so the decoder has to do without it. The fmt chunk ends at byte 36
// (12 + 8 + 16) and the data chunk follows.
std::string Wav16(int channels, int rate, const std::vector<std::int16_t>& samples) {
  std::string b = "RIFF----WAVEfmt ";
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](std::uint16_t v) { b.push_back(char(v & 0xFF)), b.push_back(char(v >> 8)); };
  u32(16), u16(1), u16(channels), u32(rate), u32(rate * channels * 2), u16(channels * 2), u16(16);
  b += "data";
  u32(static_cast<std::uint32_t>(samples.size() * 2));
  for (auto s : samples) u16(static_cast<std::uint16_t>(s));
  return b;
}

TEST(Wav, DecodesPcmAndRefusesWhatItCannotRead) {
  std::string error;
  auto clip = DecodeWav(Wav16(2, 8000, {0, 16384, -32768, 32767}), "w", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->frameCount(), 2);
  // Samples are scaled by 1 / 32768 and stay interleaved: index 1 is the second channel of frame 0
  // (16384 / 32768 = 0.5), index 2 the first channel of frame 1.
  EXPECT_FLOAT_EQ(clip->samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples()[2], -1.0f);

  struct Case {
    std::string bytes;
    const char* error;
  };
  // Cuts right before the data chunk's tag and keeps the whole fmt chunk, so the missing data is
  // what gets reported.
  std::string noData = Wav16(1, 8000, {}).substr(0, 36);
  const Case cases[] = {
      {"hello", "not a RIFF WAVE file"},
      {noData, "no data chunk"},
      {Wav16(3, 8000, {0, 0, 0}), "unsupported channel count 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_FALSE(DecodeWav(c.bytes, "w", &error));
    EXPECT_EQ(error, c.error);
  }
}

// Recipe problems are added to the caller's errors list, and a refused recipe gives a null clip.
std::shared_ptr<AudioClip> Synth(const char* recipe, std::vector<std::string>& errors) {
  ReadContext ctx;
  ctx.file = "test.sfx";
  ctx.errors = &errors;
  return SynthesizeClip(Json::parse(recipe), "test", ctx);
}

TEST(Synth, ARecipeYieldsItsLengthWithoutClipping) {
  std::vector<std::string> errors;
  // Three loud layers on top of each other would pass 1 without the limiter.
  auto clip = Synth(R"({"duration": 0.25, "sampleRate": 22050, "layers": [
      {"wave": "square", "frequency": 200, "volume": 1},
      {"wave": "saw", "frequency": 300, "frequencyEnd": 100, "volume": 1},
      {"wave": "noise", "volume": 1, "start": 0.1, "duration": 0.05, "lowpass": 3000}]})",
                    errors);
  ASSERT_TRUE(clip) << errors.front();
  EXPECT_EQ(clip->frameCount(), 5513);  // round(0.25 * 22050)
  EXPECT_EQ(clip->frequency(), 22050);
  float peak = 0;
  for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
  // The small margin allows for float rounding at the 0.98 limit; the lower bound catches a result
  // that is nearly silent.
  EXPECT_LE(peak, 0.98f + 1e-6f);
  EXPECT_GT(peak, 0.5f);
}

TEST(Synth, BrokenRecipesNameTheKey) {
  struct Case {
    const char* recipe;
    const char* error;
  };
  // Just the first error is compared, by substring. An empty layers list is reported ahead of the
  // unknown key beside it; the last row repeats that key with a valid layer, so that the key
  // itself comes first.
  const Case cases[] = {
      {R"({"layers": [{"wave": "sine"}]})", "missing \"duration\""},
      {R"({"duration": 1, "layers": [{"wave": "buzz"}]})", "layers[0].wave"},
      {R"({"duration": 1, "layers": [{"wave": "sine", "volume": -1}]})", "layers[0].volume"},
      {R"({"duration": 1, "layers": [], "loud": true})", "layers"},
      {R"({"duration": 1, "layers": [{"wave": "sine"}], "loud": true})", "loud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    std::vector<std::string> errors;
    EXPECT_FALSE(Synth(c.recipe, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

TEST(Synth, TheGamesSoundsLoadFromTheirRecipes) {
  RegisterAudioTypes();
  engine::testing::LogRecorder log;
  // The macro has to expand to a string literal, or it could not be joined to the path like this.
  Resources resources(STRETCHY_SOURCE_DIR "/assets");
  struct Case {
    const char* path;
    float seconds;
  };
  const Case cases[] = {{"Sounds/punch", 0.22f}, {"Sounds/hit", 0.3f}, {"Sounds/break", 0.6f}, {"Sounds/clear", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto clip = resources.Load<AudioClip>(c.path);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), c.seconds, 1e-4);
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
  }
  EXPECT_EQ(log.problems(), 0);
}

}  // namespace
}  // namespace engine
