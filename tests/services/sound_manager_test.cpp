/*
 * Drives a SoundManager through an engine scene frame by frame and checks channel choice, decibel
 * sums, clip caching and music switching. Most tests write short tone recipes, set the manager's
 * public fields, call ManualStart and only then make requests. A request claims its channel at
 * once, but loading, fades and the release of ended sounds need frames, so many checks come in
 * pairs: right after the call and again after Step. SE channels and BGM channels draw on one clip
 * cache, whose reference counts show whether a finished or replaced sound has let go of its clip.
 */
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using Orvane::SoundManager;
constexpr float kFrame = 1.0f / 60.0f;

// A scene on the fixed 1/60 s clock with the null audio backend, clips under "Sounds/", and a
// manager stepped after each frame as its owner does.
struct SoundScene {
  // Declared before the scene so that it is destroyed after it: the asset directory outlives the
  // Resources system that reads from it.
  testing_support::AssetDir assets;
  engine::Scene scene;
  // Both pointers refer to objects owned by the scene. This one stays null when the scene is built
  // without resources.
  engine::Resources* resources = nullptr;
  SoundManager* sound = nullptr;

  // Leaves ManualStart to the test, because fields such as the channel count, cache size and
  // startup music have to be set before it runs.
  explicit SoundScene(bool withResources = true) {
    engine::RegisterAudioTypes();
    if (withResources) resources = &scene.AddSystem<engine::Resources>(assets.root());
    scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::NullAudioBackend>());
    sound = &scene.CreateGameObject("Sound").AddComponent<SoundManager>();
    sound->assetRootPath = "Sounds";
  }
  // A quiet tone of `seconds` (8 kHz keeps the files and mixing cheap).
  void AddClip(const std::string& name, float seconds) {
    // std::to_string writes six decimals, so even the shortest tone used here, 0.004 s, reaches
    // the recipe as 0.004000.
    assets.Write("Sounds/" + name + ".sfx", "{\"duration\": " + std::to_string(seconds) +
                                                ", \"sampleRate\": 8000, \"layers\": [{\"wave\": \"sine\", "
                                                "\"frequency\": 440, \"volume\": 0.1}]}");
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The order matters: the manager's update looks at what the scene's frame has just done,
      // such as a load that completed or a source that reached its end. Tests that count frames
      // depend on it.
      scene.Frame();
      sound->ManualUpdate(kFrame);
    }
  }
  const SoundManager::Channel& Se(int i) const { return sound->SeChannel(i); }
  const SoundManager::Channel& Bgm(int i) const { return sound->BgmChannel(i); }
  // The linear gain on the engine's source, unlike Channel::Volume(), which is in decibels.
  float SourceVolume(const SoundManager::Channel& c) const { return c.source()->volume; }
};

// Turns an idle channel into a plain string, so channel contents can be compared without handling
// the empty optional.
std::string NameOf(const SoundManager::Channel& c) { return c.ClipName().value_or("<none>"); }

TEST(SoundManagerDecibels, ConvertBothWays) {
  struct Case {
    float linear, decibel;
  };
  // The relation is dB = 20 * log10(linear): 0.1 gives -20, 0.0001 gives -80, and doubling or
  // halving moves the level by about 6.02.
  const Case cases[] = {{1, 0}, {0.1f, -20}, {0.5f, -6.0206f}, {2, 6.0206f}, {0.0001f, -80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linear);
    EXPECT_NEAR(SoundManager::ToDecibel(c.linear), c.decibel, 1e-3);
    // The tolerance scales with the value. A fixed 1e-4 would accept 0 as the answer for 0.0001.
    EXPECT_NEAR(SoundManager::FromDecibel(c.decibel), c.linear, 1e-4 * c.linear);
  }
  // Zero and negative gains have no logarithm. They map to the lowest finite float instead of
  // minus infinity or NaN.
  EXPECT_EQ(SoundManager::ToDecibel(0), std::numeric_limits<float>::lowest());
  EXPECT_EQ(SoundManager::ToDecibel(0), -3.4028235e38f);
  EXPECT_EQ(SoundManager::ToDecibel(-1), std::numeric_limits<float>::lowest());
}

TEST(SoundManagerLifeCycle, StartMakesNamedChildChannelsAndDestructionClearsTheInstance) {
  SoundScene s;
  s.sound->seChannelCount = 3;
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  s.sound->ManualStart();
  EXPECT_EQ(SoundManager::Instance(), s.sound);
  std::vector<std::string> children;
  for (engine::Transform* child : s.sound->transform().children()) children.push_back(child->gameObject().name());
  // The two music channels come first, then as many effect channels as seChannelCount asked for.
  EXPECT_EQ(children, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2"}));
  EXPECT_EQ(s.sound->SeChannelCount(), 3);
  EXPECT_EQ(s.sound->clipManager()->cacheSize(), 32);
  // The root was set as "Sounds"; the clip manager holds it with a trailing slash, ready to be put
  // before a clip name.
  EXPECT_EQ(s.sound->clipManager()->rootPath(), "Sounds/");

  s.scene.Destroy(*s.sound);
  // Calls the scene directly instead of Step, which would go on to update the manager that this
  // frame destroys. From here on `sound` must not be used.
  s.scene.Frame();  // destroyed at its end
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  int left = 0;
  for (auto* root : s.scene.roots()) left += static_cast<int>(root->children().size());
  EXPECT_EQ(left, 0) << "the channels' objects go with the manager";
}

TEST(SoundManagerVolumes, TooQuietOrMutedRequestsAreRefusedAndLevelsAddUp) {
  struct Case {
    const char* name;
    float master, category, volume;
    bool muted, plays;
  };
  // The limit applies to master + category + own volume, and -80 itself is already too quiet: -50
  // - 20 - 10 = -80 is refused, while 0 + 10 - 85 = -75 plays. A NaN total compares false with
  // every number, so it has to be refused rather than slip past a "too quiet" test.
  const Case cases[] = {
      {"-80 dB is silent", 0, 0, -80, false, false},
      {"-79.9 dB plays", 0, 0, -79.9f, false, true},
      {"the total counts", -50, -20, -10, false, false},
      {"a loud category lifts a quiet sound", 0, 10, -85, false, true},
      {"muted", 0, 0, 0, true, false},
      {"not a number", 0, 0, std::numeric_limits<float>::quiet_NaN(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundScene s;
    s.AddClip("tone", 1);
    s.sound->masterVolume = c.master;
    s.sound->seVolume = c.category;
    // Effects and music get the same category level, so one expected result serves both requests.
    s.sound->bgmVolume = c.category;
    s.sound->muted = c.muted;
    s.sound->ManualStart();
    const int channel = s.sound->PlaySe("tone", c.volume);
    s.sound->PlayBgm("tone", c.volume);
    s.Step();
    // The refusal is reported by the return value at once; an accepted sound takes channel 0, the
    // first idle one.
    EXPECT_EQ(channel, c.plays ? 0 : SoundManager::kNotPlayed);
    EXPECT_EQ(s.Se(0).Playing(), c.plays);
    EXPECT_EQ(s.sound->BgmPlaying(), c.plays);
    if (c.plays) {
      const float total = c.master + c.category + c.volume;
      // The source gets the summed decibels as a gain: for the -75 dB case that is 10^(-3.75),
      // about 0.00018.
      EXPECT_NEAR(s.SourceVolume(s.Se(0)), std::pow(10.0f, total / 20), 1e-5);
      EXPECT_FLOAT_EQ(s.Se(0).Volume(), total);
    }
  }
}

TEST(SoundManagerVolumes, CategoryChangesReachPlayingSourcesAndMutingLetsThemPlayOn) {
  SoundScene s;
  s.AddClip("tone", 2);
  s.sound->ManualStart();
  s.sound->PlaySe("tone", -6, true);
  s.Step();
  EXPECT_NEAR(s.SourceVolume(s.Se(0)), 0.5012f, 1e-3);
  // The new levels must reach a sound that is already playing: -6 - 14 + 0 = -20 dB, a gain of
  // 0.1.
  s.sound->SetSeVolume(-14);
  s.sound->SetMasterVolume(0);
  s.sound->SetMuted(true);
  s.Step();
  // Muting leaves the source's volume at the level the sums give and the loop running; only the
  // new request below is turned away.
  EXPECT_NEAR(s.SourceVolume(s.Se(0)), 0.1f, 1e-4);
  EXPECT_TRUE(s.Se(0).Playing());
  EXPECT_EQ(s.sound->PlaySe("tone"), SoundManager::kNotPlayed);
}

TEST(SoundManagerSe, ChannelChoice) {
  struct Play {
    const char* clip;
    bool loop;
  };
  struct Case {
    const char* name;
    std::vector<Play> before;  // played in order, one channel each
    Play next;
    bool stopSame;
    // The channel index PlaySe should return, or kNotPlayed.
    int expected;
  };
  // The order of preference these cases fix, on four channels: with stopSame the channel already
  // playing that clip, then the first idle one, then the one-shot that ends soonest, and never a
  // loop. With lengths 3, 1, 0.5 and 3 s started together, channel 2 ends first and is taken.
  const Case cases[] = {
      {"first idle channel", {{"long", false}, {"long", false}}, {"short", false}, false, 2},
      {"every channel loops: nothing is played",
       {{"loop", true}, {"loop", true}, {"loop", true}, {"loop", true}}, {"short", false}, false,
       SoundManager::kNotPlayed},
      {"the one one-shot among loops is taken",
       {{"loop", true}, {"loop", true}, {"long", false}, {"loop", true}}, {"short", false}, false, 2},
      {"the busy channel that ends first is taken",
       {{"long", false}, {"mid", false}, {"short", false}, {"long", false}}, {"loop", false}, false, 2},
      {"stopSame restarts the same clip even with idle channels", {{"long", false}, {"short", false}},
       {"short", false}, true, 1},
      {"stopSame without the clip playing takes an idle channel", {{"long", false}}, {"short", false}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundScene s;
    s.AddClip("short", 0.5f);
    s.AddClip("mid", 1);
    s.AddClip("long", 3);
    s.AddClip("loop", 1);
    s.sound->ManualStart();
    s.sound->Preload(std::vector<std::string>{"short", "mid", "long", "loop"});
    s.Step();  // loaded, so the end times are known
    for (std::size_t i = 0; i < c.before.size(); ++i)
      ASSERT_EQ(s.sound->PlaySe(c.before[i].clip, 0, c.before[i].loop), static_cast<int>(i));
    // Lets a frame pass so the running sources can leave time 0. Otherwise the time() check below
    // could not tell a restarted source from one left alone.
    s.Step();
    std::vector<std::string> clipsBefore;
    for (int i = 0; i < 4; ++i) clipsBefore.push_back(NameOf(s.Se(i)));

    const int got = s.sound->PlaySe(c.next.clip, 0, c.next.loop, c.stopSame);
    EXPECT_EQ(got, c.expected);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // When the request is refused no index matches, so all four channels are checked to have
      // kept their clips.
      if (i == got) {
        EXPECT_EQ(NameOf(s.Se(i)), c.next.clip);
        EXPECT_TRUE(s.Se(i).Playing()) << "a loaded clip starts at once";
        EXPECT_EQ(s.Se(i).source()->time(), 0) << "from the start";
      } else {
        EXPECT_EQ(NameOf(s.Se(i)), clipsBefore[static_cast<std::size_t>(i)]);
      }
    }
  }
}

TEST(SoundManagerSe, OneShotsEndAndReleaseTheirClipEvenWhenShorterThanAFrame) {
  struct Case {
    float seconds;
    int framesUntilIdle;  // at most
  };
  // 0.5 s is 30 frames, so 30 to 32 are accepted. 0.004 s is about a quarter of a frame: such a
  // sound can end before the manager has seen it play, and its channel must still go idle within
  // two.
  for (const Case& c : {Case{0.5f, 32}, Case{0.004f, 2}}) {
    SCOPED_TRACE(c.seconds);
    SoundScene s;
    s.AddClip("blip", c.seconds);
    s.sound->ManualStart();
    s.sound->Preload("blip");
    s.Step();
    ASSERT_EQ(s.sound->PlaySe("blip"), 0);
    int frames = 0;
    while (s.Se(0).Busy() && frames < 100) s.Step(), ++frames;
    EXPECT_LE(frames, c.framesUntilIdle);
    EXPECT_GE(frames, c.framesUntilIdle - 2);
    // The clip stays cached after its last holder lets go, so Find still returns it, now with no
    // references.
    EXPECT_EQ(s.sound->clipManager()->Find("blip")->referenceCount(), 0);
  }
}

TEST(SoundManagerSe, DelayedStartsFadesAndStops) {
  SoundScene s;
  s.AddClip("loop", 1);
  s.AddClip("hit", 2);
  s.sound->ManualStart();
  s.sound->Preload(std::vector<std::string>{"loop", "hit"});
  s.Step();
  // The last two arguments are the pitch and a delay in seconds: 0.5 s is 30 frames, so the sound
  // is still silent after 29 and must be heard after 32.
  ASSERT_EQ(s.sound->PlaySe("hit", -10, false, false, 1.5f, 0.5f), 0);
  ASSERT_EQ(s.sound->PlaySe("loop", 0, true), 1);
  ASSERT_EQ(s.sound->PlaySe("loop", 0, true), 2);
  EXPECT_TRUE(s.Se(0).Busy());
  EXPECT_FALSE(s.Se(0).Playing()) << "waiting for its delay";
  s.Step(29);
  EXPECT_FALSE(s.Se(0).Playing());
  s.Step(3);
  EXPECT_TRUE(s.Se(0).Playing());
  EXPECT_FLOAT_EQ(s.Se(0).source()->pitch, 1.5f);

  // A fade-out from the sound's own volume over 1 s: 70 dB/s, idle once at -80 dB.
  s.sound->StopSe(0, 1);
  EXPECT_FLOAT_EQ(s.Se(0).fadeSpeed(), -70);
  // Half a second at 70 dB/s takes -10 down to -45. The 2 s clip at pitch 1.5 lasts about 80
  // frames, longer than the 61 stepped here, so it is the fade that frees the channel and not the
  // clip's end.
  s.Step(30);
  EXPECT_NEAR(s.Se(0).fadedVolume(), -45, 0.5);
  s.Step(31);
  EXPECT_FALSE(s.Se(0).Busy());

  // With an index first, the call changes one channel instead of the whole category.
  s.sound->SetSeVolume(1, -20);
  s.sound->SetSePitch(2, 0.5f);
  s.sound->SetSeVolume(7, -20);  // no such channel: ignored
  s.sound->StopSe(-1, 0);
  s.Step();
  EXPECT_NEAR(s.SourceVolume(s.Se(1)), 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(s.Se(2).source()->pitch, 0.5f);

  // Channel 0 is idle again and takes a one-shot next to the two loops, which shows that
  // StopAllLoopSe picks by looping and needs no update to free the channels.
  ASSERT_EQ(s.sound->PlaySe("hit"), 0);
  s.sound->StopAllLoopSe();
  EXPECT_TRUE(s.Se(0).Playing());
  EXPECT_FALSE(s.Se(1).Busy());
  EXPECT_FALSE(s.Se(2).Busy());
  s.sound->StopSe("hit", 0);
  s.Step();
  EXPECT_FALSE(s.Se(0).Busy());
}

TEST(SoundManagerClips, LoadsCompleteAfterTheRequestAndThePlayWaitsForThem) {
  SoundScene s;
  s.AddClip("a", 0.5f);
  s.sound->ManualStart();
  // False means either "not requested" or "finished", so on its own it does not prove that a clip
  // is ready.
  EXPECT_FALSE(s.sound->IsClipLoading("a")) << "not cached yet";
  // Playing an uncached clip requests the load itself. The channel is claimed straight away and is
  // busy but not playing until the clip arrives.
  EXPECT_EQ(s.sound->PlaySe("a"), 0);
  EXPECT_TRUE(s.sound->IsClipLoading("a"));
  EXPECT_TRUE(s.sound->IsAnyClipLoading({"x", "a"}));
  EXPECT_FALSE(s.sound->IsAnyClipLoading({"x", "y"}));
  EXPECT_EQ(s.sound->clipManager()->GetClipLength("a"), 0);
  EXPECT_TRUE(s.Se(0).Busy());
  EXPECT_FALSE(s.Se(0).Playing());
  // A length of 0 puts the estimated end at the present moment. This is why the channel choice
  // test loads its clips first.
  EXPECT_NEAR(s.Se(0).EstimatedEndTime(), s.scene.time().realtimeSinceStartup(), 1e-6) << "length unknown while loading";
  s.Step();
  EXPECT_FALSE(s.sound->IsClipLoading("a"));
  EXPECT_FLOAT_EQ(s.sound->clipManager()->GetClipLength("a"), 0.5f);
  EXPECT_TRUE(s.Se(0).Playing());
  EXPECT_TRUE(s.Se(0).source()->isPlaying());
}

TEST(SoundManagerClips, TheWalkEvictsTheLeastRecentlyRequestedUnheldLoadedClip) {
  SoundScene s;
  std::vector<std::string> names;
  for (int i = 0; i < 33; ++i) {
    names.push_back("c" + std::to_string(i));
    s.AddClip(names.back(), 0.1f);
  }
  s.sound->ManualStart();
  // c0 is the oldest request and would be the first to go, were it not held by its looping
  // channel.
  ASSERT_EQ(s.sound->PlaySe("c0", 0, true), 0);  // held by a channel
  for (int i = 1; i < 33; ++i) s.sound->Preload(names[static_cast<std::size_t>(i)]);
  s.sound->Preload("c1");  // requested again: most recent
  EXPECT_EQ(s.sound->clipManager()->Count(), 33);
  // No scene frame runs here, so the loads cannot complete and the walk finds nothing it may
  // evict, although 33 clips exceed the cache size of 32.
  s.sound->ManualUpdate(0);
  EXPECT_EQ(s.sound->clipManager()->Count(), 33) << "loading clips are passed over";
  // Now the clips are loaded and one has to go. From the oldest end the ranking reads c0, c2, c3
  // and so on, because c1 was moved to the front; c0 is held, so c2 is evicted.
  s.Step();
  EXPECT_EQ(s.sound->clipManager()->Count(), 32);
  EXPECT_EQ(s.sound->clipManager()->Find("c2"), nullptr);
  EXPECT_NE(s.sound->clipManager()->Find("c0"), nullptr);
  EXPECT_NE(s.sound->clipManager()->Find("c1"), nullptr);
  EXPECT_EQ(s.sound->clipManager()->RankedNames().front(), "c1");
  // Being passed over does not move a clip: c0 keeps its place at the old end.
  EXPECT_EQ(s.sound->clipManager()->RankedNames().back(), "c0");
}

TEST(SoundManagerClips, HeldClipsStayAboveTheCacheSizeUntilReleased) {
  SoundScene s;
  s.sound->clipCacheSize = 2;
  for (const char* n : {"a", "b", "c", "d", "e"}) s.AddClip(n, 1);
  s.sound->ManualStart();
  // Four loops fill the four effect channels, so twice the cache size is held.
  for (const char* n : {"a", "b", "c", "d"}) s.sound->PlaySe(n, 0, true);
  s.Step();
  EXPECT_EQ(s.sound->clipManager()->Count(), 4) << "every clip is held";
  s.sound->StopSe("b");
  s.sound->StopSe("a");
  s.Step(2);  // released by the channels' update, evicted by the next walk
  // The ranking lists the most recent request first.
  EXPECT_EQ(s.sound->clipManager()->RankedNames(), (std::vector<std::string>{"d", "c"}));

  // UnloadUnused and TryUnload act at once, never on a clip still loading.
  s.sound->Preload("e");
  // The loops let go of their clips within this call, since UnloadUnused removes c and d without
  // an update in between.
  s.sound->StopAllSe();
  s.sound->UnloadUnused();
  EXPECT_EQ(s.sound->clipManager()->RankedNames(), (std::vector<std::string>{"e"}));
  s.Step();
  s.sound->PlaySe("e");
  s.sound->PlaySe("e");
  s.sound->clipManager()->TryUnload("e");
  EXPECT_EQ(s.sound->clipManager()->Count(), 1) << "one channel still holds it";
  // No frame passes between the two calls, so the second one succeeds because of the first and not
  // because a channel has finished.
  s.sound->clipManager()->TryUnload("e");
  EXPECT_EQ(s.sound->clipManager()->Count(), 0);
}

TEST(SoundManagerClips, AMissingOrBrokenClipIsLoggedOnceAndNeverPlays) {
  struct Case {
    const char* name;
    bool withResources;
    const char* file;  // written as Sounds/bad.sfx when set
  };
  const Case cases[] = {{"missing", true, nullptr}, {"broken recipe", true, "{\"duration\": -1}"},
                        {"no resources in the scene", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundScene s(c.withResources);
    if (c.file) s.assets.Write("Sounds/bad.sfx", c.file);
    s.sound->ManualStart();
    engine::testing::LogRecorder log;
    EXPECT_EQ(s.sound->PlaySe("bad"), 0) << "still loading: the channel waits";
    // The music waits for the same clip as the effect, yet the failure must be logged once and not
    // once per waiting channel.
    s.sound->PlayBgm("bad");
    s.Step();
    EXPECT_EQ(log.count(engine::LogType::Exception), 1);
    EXPECT_TRUE(log.contains(engine::LogType::Exception, "can't load asset name=bad"));
    EXPECT_FALSE(s.Se(0).Busy()) << "the waiting channel went idle";
    EXPECT_FALSE(s.sound->BgmPlaying());
    // The failed clip stays in the cache, so later requests are refused immediately instead of
    // trying the load again.
    EXPECT_EQ(s.sound->PlaySe("bad"), SoundManager::kNotPlayed);
    // The final false switches off the "same name is ignored" rule, so the request cannot be
    // dropped for that reason before it reaches the failed clip.
    s.sound->PlayBgm("bad", 0, true, 0, 0, 0, false);
    s.Step(3);
    EXPECT_FALSE(s.sound->BgmPlaying());
    EXPECT_EQ(log.count(engine::LogType::Exception), 1) << "logged once";
    s.sound->UnloadUnused();
    EXPECT_EQ(s.sound->clipManager()->Count(), 0) << "a failed clip can be evicted";
  }
}

TEST(SoundManagerClips, WithoutAnAudioSystemRequestsEndAtOnce) {
  // Built by hand because SoundScene always adds an audio system.
  engine::RegisterAudioTypes();
  testing_support::AssetDir assets;
  assets.Write("Sounds/a.sfx", R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 440}]})");
  engine::Scene scene;
  scene.AddSystem<engine::Resources>(assets.root());
  SoundManager& sound = scene.CreateGameObject("Sound").AddComponent<SoundManager>();
  sound.assetRootPath = "Sounds";
  sound.ManualStart();
  sound.Preload("a");
  scene.Frame();
  sound.ManualUpdate(kFrame);
  // The index only says that the request was accepted. With nothing to play it on, the channel is
  // idle again before the call returns and holds no reference.
  EXPECT_EQ(sound.PlaySe("a"), 0);
  sound.PlayBgm("a");
  EXPECT_FALSE(sound.SeChannel(0).Busy());
  EXPECT_FALSE(sound.BgmPlaying());
  EXPECT_EQ(sound.clipManager()->Find("a")->referenceCount(), 0);
}

// Cross-fade A -> B: A fades out over 1 s, B starts 0.5 s before that ends and fades in over 1 s.
TEST(SoundManagerBgm, CrossFadeVolumesOverTime) {
  SoundScene s;
  s.AddClip("a", 4);
  s.AddClip("b", 4);
  s.sound->bgmVolume = -6;
  s.sound->ManualStart();
  s.sound->PlayBgm("a");
  s.Step(2);
  ASSERT_TRUE(s.Bgm(0).Playing());
  EXPECT_EQ(s.sound->BgmName(), "a");
  EXPECT_TRUE(s.sound->BgmLooping());
  s.sound->Preload("b");
  s.Step();

  s.sound->PlayBgm("b", 0, true, 1, 1, 0.5f);
  EXPECT_EQ(s.sound->BgmName(), "b");
  // The index names the channel the next switch will use: b has taken channel 1, so it is 0 again,
  // even though a is still to fade out there.
  EXPECT_EQ(s.sound->nextBgmChannelIndex(), 0);
  struct Sample {
    int frame;
    bool aPlaying;
    float aDb;  // a's faded level
    bool bPlaying;
    float bDb;
  };
  // Each fade covers 80 dB in 1 s. At 0.75 s a is at 0 - 60 = -60, and b, which started at 0.5 s,
  // is at -80 + 20 = -60. b reaches 0 at 1.5 s and stays there. The levels given for a silent
  // channel are not checked.
  const Sample samples[] = {
      {15, true, -20, false, -80},  // 0.25 s
      {45, true, -60, true, -60},   // 0.75 s: both heard
      {61, false, 0, true, -40},    // 1.02 s: a is gone
      {95, false, 0, true, 0},      // 1.58 s: b at full level
  };
  int frame = 0;
  for (const Sample& x : samples) {
    SCOPED_TRACE(x.frame);
    // Sample frames count from the switch, so only the difference is stepped.
    s.Step(x.frame - frame);
    frame = x.frame;
    EXPECT_EQ(s.Bgm(0).Playing(), x.aPlaying);
    if (x.aPlaying) {
      EXPECT_NEAR(s.Bgm(0).fadedVolume(), x.aDb, 1.5);
      // The faded level leaves out the category volume of -6 dB, which is added on the way to the
      // source.
      EXPECT_NEAR(s.SourceVolume(s.Bgm(0)), std::pow(10.0f, (s.Bgm(0).fadedVolume() - 6) / 20), 1e-5);
    }
    EXPECT_EQ(s.Bgm(1).Playing(), x.bPlaying);
    if (x.bPlaying) {
      // A frame moves a fade by 80 / 60 = 1.33 dB. b is allowed about two frames of error and a
      // about one, since b's start also has to fall on a frame.
      EXPECT_NEAR(s.Bgm(1).fadedVolume(), x.bDb, 2.7);
    }
  }
  EXPECT_NEAR(s.SourceVolume(s.Bgm(1)), 0.5012f, 1e-3);
  EXPECT_EQ(s.sound->clipManager()->Find("a")->referenceCount(), 0);
}

TEST(SoundManagerBgm, SwitchCases) {
  SoundScene s;
  s.AddClip("a", 4);
  s.AddClip("b", 4);
  s.sound->ManualStart();
  s.sound->Preload(std::vector<std::string>{"a", "b"});
  s.Step();

  // The same name is ignored unless asked for.
  s.sound->PlayBgm("a", 0, true, 0);
  s.sound->PlayBgm("a", 0, true, 0);
  // The first call took channel 0 and moved the index to 1; the repeated name left it there.
  EXPECT_EQ(s.sound->nextBgmChannelIndex(), 1);
  s.sound->PlayBgm("a", 0, true, 0, 0, 0, false);
  EXPECT_EQ(s.sound->nextBgmChannelIndex(), 0);
  s.Step();
  EXPECT_FALSE(s.Bgm(0).Playing()) << "a fade of 0 s ends by the next update";
  EXPECT_TRUE(s.Bgm(1).Playing());

  // StopBgm(1), then a new name: it plays on the channel that was fading out, stopped at once.
  s.sound->StopBgm(1);
  s.Step(10);
  EXPECT_TRUE(s.Bgm(1).Playing());
  // Ten frames at 80 dB/s come to about -13 dB. The name is cleared as soon as the stop is asked
  // for, while the channel can still be heard.
  EXPECT_LT(s.Bgm(1).fadedVolume(), -10);
  EXPECT_EQ(s.sound->BgmName(), std::nullopt);
  s.sound->PlayBgm("b");
  EXPECT_EQ(NameOf(s.Bgm(1)), "b");
  EXPECT_TRUE(s.Bgm(1).Playing());
  // The new music must not inherit the level or the fade-out of the one it replaces.
  EXPECT_FLOAT_EQ(s.Bgm(1).fadedVolume(), 0);
  EXPECT_FALSE(s.Bgm(0).Busy());
  EXPECT_EQ(s.sound->clipManager()->Find("a")->referenceCount(), 0);
}

TEST(SoundManagerBgm, AFadeInKeepsRisingPastItsBaseVolumeToFullLevel) {
  SoundScene s;
  s.AddClip("a", 4);
  s.sound->ManualStart();
  s.sound->Preload("a");
  s.Step();
  s.sound->PlayBgm("a", -10, true, 0, 1);
  EXPECT_FLOAT_EQ(s.Bgm(0).fadedVolume(), -80);
  // The speed is set by the base volume: from -80 to -10 in 1 s is 70 dB/s. The rise does not stop
  // there, and 15 more frames add up to 17.5 dB, enough to reach the ceiling of 0.
  s.Step(60);
  EXPECT_NEAR(s.Bgm(0).fadedVolume(), -10, 1.5);
  s.Step(15);
  EXPECT_FLOAT_EQ(s.Bgm(0).fadedVolume(), 0);
}

TEST(SoundManagerBgm, AReservedBgmStartsAfterTheCurrentOneEnds) {
  for (bool somethingPlays : {true, false}) {
    SCOPED_TRACE(somethingPlays ? "after a one-shot BGM" : "nothing playing");
    SoundScene s;
    s.AddClip("a", 0.5f);
    s.AddClip("b", 2);
    s.sound->ManualStart();
    s.sound->Preload(std::vector<std::string>{"a", "b"});
    s.Step();
    if (somethingPlays) s.sound->PlayBgm("a", 0, false);
    s.sound->ReserveBgm("b");
    EXPECT_TRUE(s.sound->bgmReserved());
    // The reservation takes the channel the next switch would use: 1 while a occupies 0, otherwise
    // 0.
    const SoundManager::Channel& reserved = s.Bgm(somethingPlays ? 1 : 0);
    EXPECT_TRUE(reserved.paused());
    // The frame at which each event is first seen, with -1 for not yet. The loop gives up after 60
    // frames if b never starts.
    int aEnded = -1, unpaused = -1, bStarted = -1;
    for (int frame = 1; frame <= 60 && bStarted < 0; ++frame) {
      s.Step();
      if (somethingPlays && aEnded < 0 && !s.Bgm(0).Busy()) aEnded = frame;
      if (unpaused < 0 && !reserved.paused()) unpaused = frame;
      if (reserved.Playing()) bStarted = frame;
    }
    EXPECT_FALSE(s.sound->bgmReserved());
    if (somethingPlays) {
      EXPECT_GE(aEnded, 30);
      EXPECT_LE(aEnded, 31);
      EXPECT_EQ(unpaused, aEnded) << "the update that finds the old BGM ended lets the reserved one go";
    } else {
      EXPECT_EQ(unpaused, 1);
    }
    // The update that lifts the pause comes after the scene's frame, so the source first plays in
    // the following one.
    EXPECT_EQ(bStarted, unpaused + 1);
  }
}

TEST(SoundManagerBgm, AWaitingReservationIsWithdrawnByTheNextSwitch) {
  SoundScene s;
  s.AddClip("a", 1);
  s.AddClip("b", 1);
  s.AddClip("c", 1);
  s.sound->ManualStart();
  s.sound->Preload(std::vector<std::string>{"a", "b", "c"});
  s.Step();
  s.sound->PlayBgm("a");  // loops: never ends by itself
  s.sound->ReserveBgm("b");
  // A second reservation replaces the first on the same channel, and b's reference is given back.
  s.sound->ReserveBgm("c");
  s.Step(5);
  EXPECT_TRUE(s.Bgm(0).Playing()) << "a plays on";
  EXPECT_EQ(NameOf(s.Bgm(1)), "c");
  EXPECT_TRUE(s.Bgm(1).paused());
  EXPECT_EQ(s.sound->clipManager()->Find("b")->referenceCount(), 0);

  s.sound->StopAll(false);
  // The slow stop fades for about half a second, which 32 frames outlast. The paused c must be
  // dropped as well instead of starting once a has ended.
  s.Step(32);
  EXPECT_FALSE(s.Bgm(0).Busy()) << "the music that was playing fades out";
  EXPECT_FALSE(s.Bgm(1).Busy());
}

TEST(SoundManagerStopAll, FastAndSlow) {
  struct Case {
    bool immediately;
    int framesStillPlaying, framesSilent;  // updates after the call
  };
  // Even an immediate stop leaves BgmPlaying true until the next update, hence 0 and 1. The slow
  // one still plays after 28 frames and is silent by 31. Effects go idle within the call in both
  // cases.
  for (const Case& c : {Case{true, 0, 1}, Case{false, 28, 31}}) {
    SCOPED_TRACE(c.immediately);
    SoundScene s;
    s.AddClip("music", 4);
    s.AddClip("se", 4);
    s.sound->ManualStart();
    s.sound->PlayBgm("music");
    s.sound->PlaySe("se", 0, true);
    s.sound->PlaySe("se");
    s.Step(2);
    ASSERT_TRUE(s.sound->BgmPlaying());
    s.sound->StopAll(c.immediately);
    EXPECT_FALSE(s.Se(0).Busy());
    EXPECT_FALSE(s.Se(1).Busy());
    EXPECT_EQ(s.sound->BgmName(), std::nullopt);
    s.Step(c.framesStillPlaying);
    EXPECT_TRUE(s.sound->BgmPlaying());
    s.Step(c.framesSilent - c.framesStillPlaying);
    EXPECT_FALSE(s.sound->BgmPlaying());
    EXPECT_FALSE(s.Bgm(0).source()->isPlaying());
  }
}

TEST(SoundManagerBgm, TheStartupBgmLoopsAndComesBackAfterStopAll) {
  SoundScene s;
  s.AddClip("theme", 1);
  s.sound->startupBgm = "theme";
  s.sound->startupBgmVolume = -6;
  s.sound->ManualStart();
  // 90 frames are 1.5 s, longer than the 1 s clip, so music that is still current has looped.
  s.Step(90);
  EXPECT_EQ(s.sound->BgmName(), "theme");
  EXPECT_TRUE(s.sound->BgmLooping());
  EXPECT_FLOAT_EQ(s.Bgm(0).BaseVolume(), -6);
  s.sound->PlayStartupBgm();
  EXPECT_EQ(s.sound->nextBgmChannelIndex(), 1) << "already playing: not restarted";
  s.sound->StopAll(false);
  s.Step(40);
  EXPECT_FALSE(s.sound->BgmPlaying());
  // StopAll has cleared the current name, so this call is not ignored as a repeat.
  s.sound->PlayStartupBgm();
  s.Step();
  EXPECT_TRUE(s.sound->BgmPlaying());
}

TEST(SoundManagerGameSettings, TheMusicStartsOnlyWhenItsClipIsInTheAssets) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    SoundScene s;
    if (present) s.AddClip("bgm_main", 1);
    // Keeps the Sounds folder in place when the music is absent, so the case is a missing clip and
    // not a missing folder.
    s.AddClip("other", 1);
    // Has to come before ManualStart, which starts the music these settings choose.
    Orvane::HyperCasual::ApplyGameSoundSettings(*s.sound, s.resources);
    EXPECT_EQ(s.sound->assetRootPath, "Sounds");
    s.sound->ManualStart();
    s.Step(2);
    EXPECT_EQ(s.sound->BgmName(), present ? std::optional<std::string>("bgm_main") : std::nullopt);
    EXPECT_EQ(s.sound->BgmLooping(), present);
    if (present) {
      s.Step(100);  // faded in
      // -8 dB is 10^(-0.4), about 0.398.
      EXPECT_NEAR(s.SourceVolume(s.Bgm(0)), 0.398f, 1e-3) << "under the effects, at -8 dB";
    }
  }
}

TEST(SoundManagerGameSettings, TheMusicIsMadeWithTheSceneNotInTheFrameThatStartsIt) {
  SoundScene s;
  s.AddClip("bgm_main", 1);
  Orvane::HyperCasual::ApplyGameSoundSettings(*s.sound, s.resources);
  // The recipe is gone before the first frame: the music can only come from what the settings made.
  std::filesystem::remove(s.assets.root() / "Sounds" / "bgm_main.sfx");
  s.sound->ManualStart();
  s.Step(2);
  EXPECT_EQ(s.sound->BgmName(), std::optional<std::string>("bgm_main"));
  EXPECT_TRUE(s.sound->BgmPlaying());
}

}  // namespace
