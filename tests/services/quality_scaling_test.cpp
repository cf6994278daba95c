// Dynamic resolution and quality scaling: the render size and preset applied for a density, and
// the evaluation of level periods that moves the quality up and down.
#include <cmath>
#include <limits>

#include "engine/core/json_record.h"
#include "engine/render/null_backend.h"
#include "engine/render/render_system.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

std::shared_ptr<engine::QualityPreset> Preset(int shadowMapResolution) {
  return std::make_shared<engine::QualityPreset>(shadowMapResolution);
}

struct Screen {
  int width, height;
  float dpi;
};
constexpr Screen kPhone{1080, 2400, 420};

class QualityTest : public ::testing::Test {
 protected:
  QualityTest() : s(dir.path()) {}

  // Starts the service on `screen` with the three presets and, when given, a saved density.
  void Launch(Screen screen = kPhone, float savedDpi = 0, int savedMsaa = 1) {
    // Screen, presets and saved record must be in place before Start() below, because starting the
    // service already picks a render size and a preset from them.
    s.platform.screenWidth = screen.width;
    s.platform.screenHeight = screen.height;
    s.platform.screenDpi = screen.dpi;
    // The scene owns the render system, so this pointer dangles after Reopen() until the next
    // Launch() sets it again.
    render = &s.scene->AddSystem<engine::RenderSystem>(
        *s.scene, std::make_unique<engine::NullRenderBackend>(engine::Vector2Int{screen.width, screen.height}));
    s.service->resolutionSettings.urpAssets = presets;
    if (savedDpi > 0) {
      SystemService::SaveData record;
      record.urpDpi = savedDpi;
      record.msaa = savedMsaa;
      record.testGroupAssigned = true;
      s.prefs->SetString(SystemService::kSaveKey, engine::ToJson(record));
    }
    s.Start();
  }
  SystemService::SaveData& saved() { return *s.service->mutableSaveData(); }
  // Opens a second store on the same file, so it sees what has reached the disk and not what the
  // running service holds in memory.
  SystemService::SaveData Reread() {
    engine::PlayerPrefs prefs(dir.path() / "prefs.json");
    SystemService::SaveData record;
    EXPECT_TRUE(engine::FromJson(prefs.GetString(SystemService::kSaveKey), record));
    return record;
  }

  // Declared before the service scene, so the folder exists before the scene opens its preference
  // store and is removed only after the scene is gone.
  TempDir dir;
  ServiceScene s;
  std::vector<std::shared_ptr<engine::QualityPreset>> presets{Preset(1024), Preset(2048), Preset(4096)};
  engine::RenderSystem* render = nullptr;
};

TEST_F(QualityTest, StartUpRendersTheSavedDensityAndStoresTheEffectiveOne) {
  // First row traced: 250 / 420 = 0.5952 gives 642.86 x 1428.57, and each side goes up to a
  // multiple of 4, 644 x 1432. The preset is the smallest one above the height, so 1428.57 takes
  // 2048. In the second row 480 / 720 = 0.6667 replaces 150 / 320, so the height is 853.33,
  // rounded up to 856, and the density 320 * 0.6667 = 213.33.
  struct Case {
    Screen screen;
    float savedDpi;
    engine::Vector2Int size;
    float effective;
    int preset;  // index into presets
    const char* log;
  } cases[] = {
      {kPhone, 250, {644, 1432}, 250, 1,
       "SetReso: 644x1432 physicalDpi=420 settingDpi=250 1080x2400 scale=0.5952381 shadow=2048 msaa=1 index=1 "
       "cascadeS=False"},
      // The width 337.5 is below the minimum 480: the density is raised to fit it.
      {{720, 1280, 320}, 150, {480, 856}, 213.33333f, 0,
       "SetReso: 480x856 physicalDpi=320 settingDpi=150 720x1280 scale=0.6666667 shadow=1024"},
      // Finer than the screen: native size, the screen's density.
      {kPhone, 500, {1080, 2400}, 420, 2, "scale=1 shadow=4096 msaa=1 index=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedDpi);
    s.Reopen();
    // Recording starts before Launch() because the size is logged during start-up.
    engine::testing::LogRecorder log;
    Launch(c.screen, c.savedDpi);
    EXPECT_EQ(render->renderResolution(), c.size);
    EXPECT_EQ(s.service->renderSize(), c.size);
    EXPECT_EQ(render->activeQuality(), presets[static_cast<std::size_t>(c.preset)]);
    EXPECT_EQ(render->activeQuality()->renderScale, 1);
    EXPECT_NEAR(saved().urpDpi, c.effective, 1e-3);
    EXPECT_NEAR(Reread().urpDpi, c.effective, 1e-3) << "a changed density is saved at once";
    EXPECT_TRUE(log.contains(engine::LogType::Log, c.log));
  }
}

TEST_F(QualityTest, ThePresetAndItsSettingsFollowTheAskedQuality) {
  presets = {Preset(1024), Preset(1024)};
  Launch(kPhone, 250);
  // No preset is larger than the render size: the largest one (the first of equals), index -1.
  EXPECT_EQ(render->activeQuality(), presets[0]);
  engine::testing::LogRecorder log;

  // Sample counts 1, 2 and 4 are taken as asked, while 3 and 0 fall back to 1. The cascade switch
  // changes two values together: 2 cascades reach 256, a single one 64.
  struct Case {
    int msaa;
    bool cascade;
    int samples, cascades;
    float distance;
  } cases[] = {{1, false, 1, 1, 64}, {2, true, 2, 2, 256}, {4, false, 4, 1, 64}, {3, false, 1, 1, 64}, {0, true, 1, 2, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msaa);
    s.service->UpdateResolution(250, c.msaa, c.cascade);
    const engine::QualityPreset& q = *render->activeQuality();
    EXPECT_EQ(q.msaaSampleCount, c.samples);
    EXPECT_EQ(q.shadowCascadeCount, c.cascades);
    EXPECT_EQ(q.shadowDistance, c.distance);
  }
  // Only the last case, 0 samples with cascades, can log this pair, so the message carries the
  // corrected count and not the asked one.
  EXPECT_TRUE(log.contains(engine::LogType::Log, "msaa=1 index=-1 cascadeS=True"));

  s.service->SetShadowDistanceOverride(100);
  EXPECT_EQ(render->activeQuality()->shadowDistance, 100);
  s.service->UpdateResolution(250, 1, true);
  EXPECT_EQ(render->activeQuality()->shadowDistance, 100) << "the override wins over the cascades' distance";
  // The UpdateResolution() call above was passed true but did not store it, so clearing the
  // override falls back to the switch in the saved record, which is still off.
  s.service->ClearShadowDistanceOverride();
  EXPECT_EQ(render->activeQuality()->shadowDistance, 64) << "back to the saved switch's distance (off)";
}

TEST_F(QualityTest, WithoutPresetsApplyingThrowsAndTheServiceStillStarts) {
  presets.clear();
  engine::testing::LogRecorder log;
  Launch(kPhone, 250);
  EXPECT_TRUE(s.service->started());
  // The number is the unrounded height, 2400 * 250 / 420 = 1428.5714. During start-up the
  // exception is caught and logged; the direct call below lets it reach the caller.
  EXPECT_TRUE(log.contains(engine::LogType::Exception, "解像度がありえない: 1428.5714"));
  EXPECT_THROW(s.service->UpdateResolution(250, 1, false), std::runtime_error);

  // A level period that would change the quality leaves the saved one and goes on.
  saved().msaa = 4;
  s.service->TryChangeResolution(1000.0 / 20);
  EXPECT_EQ(saved().msaa, 4);
  EXPECT_EQ(saved().prevFps, 20);
}

// One evaluation: the saved state before it, the frame rate of the period just ended and the state
// expected after it. A prevDpi and prevFps of 0 stand for no earlier period.
struct Period {
  const char* name;
  float dpi, prevDpi;
  int msaa;
  bool cascade;
  float prevFps, fps;
  bool cascadesAllowed;
  // Density moves in steps of 10%: 300 becomes 330, two steps compound as 250 * 1.1 * 1.1 = 302.5,
  // and a step down gives 250 * 0.9 = 225. After a drop from 250 to 225, going from 40 to 42 fps
  // gains only the premium of 2, so the density goes back up to 247.5; 43 fps gains 3, and it
  // drops on to 202.5.
  float newDpi;
  // Going up, density is raised first, then msaa, then cascades; going down gives them back in the
  // reverse order.
  int newMsaa;
  bool newCascade;
};

// Refresh 60: fast from 54 fps, very slow below 24; premium 2 fps; physical 420 dpi.
const Period kPeriods[] = {
    {"fast: one step up", 300, 300, 1, false, 50, 55, false, 330, 1, false},
    {"fast far below the screen: two steps", 250, 250, 1, false, 50, 55, false, 302.5f, 1, false},
    {"fast at the screen's density: msaa", 420, 420, 1, false, 50, 60, false, 420, 2, false},
    {"fast at the top: cascades when allowed", 420, 420, 4, false, 50, 60, true, 420, 4, true},
    {"fast at the top: nothing left", 420, 420, 4, false, 50, 60, false, 420, 4, false},
    {"very slow, same density: msaa twice", 250, 250, 4, false, 30, 20, false, 250, 1, false},
    {"faster at the same density: up", 250, 250, 1, false, 45, 50, false, 275, 1, false},
    {"not faster at the same density: reduce", 250, 250, 1, false, 45, 40, false, 225, 1, false},
    {"not faster with cascades: cascades off", 250, 250, 2, true, 45, 40, false, 250, 2, false},
    {"very slow with cascades: off and reduce", 250, 250, 2, true, 45, 20, false, 250, 1, false},
    {"lowered, gained no more than the premium: up", 225, 250, 1, false, 40, 42, false, 247.5f, 1, false},
    {"lowered, gained more: lower further", 225, 250, 1, false, 40, 43, false, 202.5f, 1, false},
    {"lowered, gained more, cascades: off", 225, 250, 2, true, 40, 43, false, 225, 2, false},
    {"raised, lost less than the premium: up", 275, 250, 1, false, 45, 44, false, 302.5f, 1, false},
    {"raised, lost the premium: fall back", 275, 250, 1, false, 45, 43, false, 247.5f, 1, false},
    {"first period: compared with the refresh", 250, 0, 1, false, 0, 50, false, 225, 1, false},
};

class QualityEvaluationTest : public QualityTest, public ::testing::WithParamInterface<Period> {};

TEST_P(QualityEvaluationTest, MovesTheQualityAndRecordsThePeriod) {
  const Period& p = GetParam();
  Launch(kPhone, 250);
  s.service->resolutionSettings.shadowCascadeEnabled = p.cascadesAllowed;
  // Drops what start-up left in the live record, so a row starts from defaults plus its own
  // values. The file still holds the 250 dpi record from Launch().
  saved() = {};
  saved().urpDpi = p.dpi;
  saved().prevUrpDpi = p.prevDpi;
  saved().msaa = p.msaa;
  saved().shadowCascadeEnabled = p.cascade;
  saved().prevFps = p.prevFps;

  s.service->TryChangeResolution(1000.0 / p.fps);
  EXPECT_NEAR(saved().urpDpi, p.newDpi, 1e-3);
  EXPECT_EQ(saved().msaa, p.newMsaa);
  EXPECT_EQ(saved().shadowCascadeEnabled, p.newCascade);
  EXPECT_NEAR(saved().prevFps, p.fps, 1e-3);
  EXPECT_EQ(saved().prevUrpDpi, p.dpi) << "the density the period ran at";

  const bool changed = p.newDpi != p.dpi || p.newMsaa != p.msaa || p.newCascade != p.cascade;
  const SystemService::SaveData disk = Reread();
  // In the row with nothing left to raise, the live record says 420 dpi and msaa 4, but the file
  // must still hold 250 and 1 from the launch.
  EXPECT_EQ(disk.msaa == p.newMsaa && disk.shadowCascadeEnabled == p.newCascade && std::abs(disk.urpDpi - p.newDpi) < 1e-3,
            changed)
      << "only a change is saved by the evaluation itself";
}

INSTANTIATE_TEST_SUITE_P(Periods, QualityEvaluationTest, ::testing::ValuesIn(kPeriods),
                         [](const ::testing::TestParamInfo<Period>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so "fast: one step up" becomes "fastonestepup". Names
                           // must stay distinct after this stripping.
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(QualityTest, ChangesAreLoggedAndIgnoredPeriodsChangeNothing) {
  Launch(kPhone, 250, 4);
  saved().prevFps = 30;
  saved().prevUrpDpi = 250;
  engine::testing::LogRecorder log;
  // 50 ms per frame is 20 fps, below the very slow limit, so msaa takes two steps at once, 4 to 2
  // to 1, and the density is left alone.
  s.service->TryChangeResolution(50);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "TryChangeResolution fps=20 <- 30 dpi=250 <- 250"));
  EXPECT_TRUE(log.contains(engine::LogType::Log, "TryChangeReso: fps=20.00 dpi: 250 -> 250 aa: 4 -> 1 shadow: False -> False"))
      << (log.entries().empty() ? "" : log.entries().back().message);

  log.clear();
  // A copy, since saved() returns the live record and a reference would compare it with itself.
  const SystemService::SaveData before = saved();
  // NaN is tried besides zero and a negative value because a plain test for <= 0 does not catch
  // it.
  for (double ignored : {0.0, -16.0, std::numeric_limits<double>::quiet_NaN()}) s.service->TryChangeResolution(ignored);
  EXPECT_EQ(log.count(engine::LogType::Log), 0);
  EXPECT_EQ(engine::ToJson(saved()), engine::ToJson(before));
}

TEST_F(QualityTest, ThreeFastPeriodsAtTheScreensDensityRaiseMsaaThenCascadesWhenAllowed) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    s.Reopen();
    Launch(kPhone, 420);
    s.service->resolutionSettings.shadowCascadeEnabled = allowed;
    std::vector<std::pair<int, bool>> steps;
    // 60 fps is fast and the density is already the screen's, so the steps are msaa 1 to 2, 2 to
    // 4, then cascades.
    for (int period = 0; period < 3; ++period) {
      s.service->TryChangeResolution(1000.0 / 60);
      steps.emplace_back(saved().msaa, saved().shadowCascadeEnabled);
    }
    const std::vector<std::pair<int, bool>> expected{{2, false}, {4, false}, {4, allowed}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(render->activeQuality()->shadowCascadeCount, allowed ? 2 : 1);
  }
}

TEST_F(QualityTest, LevelStartsEvaluateOnlyPeriodsOfEightSeconds) {
  s.Reopen(1.0 / 30);  // 30 fps: slow on a 60 Hz screen
  Launch(kPhone, 250);
  s.service->OnLevelStart(false);
  s.scene->RunFrames(239);  // 7.97 s
  s.service->OnLevelStart(false);
  EXPECT_EQ(saved().urpDpi, 250);
  EXPECT_EQ(saved().prevFps, 0);

  // 250 frames at 30 fps are 8.33 s, long enough counted from the second level start alone.
  s.scene->RunFrames(250);
  s.service->OnLevelStart(false);
  // First period: compared with the refresh rate, 30 < 60, so the density drops.
  EXPECT_NEAR(saved().urpDpi, 225, 1e-3);
  EXPECT_NEAR(saved().prevFps, 30, 1e-3);
  EXPECT_EQ(saved().prevUrpDpi, 250);
  EXPECT_NEAR(Reread().prevFps, 30, 1e-3) << "the level start saves the recorded period";
}

}  // namespace
}  // namespace services_test
