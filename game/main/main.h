// Main: the one component at the root of the game scene. It starts the app services, reads the
// game's tests, the hand catalogue, the saved progress and the level table, then plays levels one
// after another for ever.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "game/data/hand_master.h"
#include "game/data/user_data.h"
#include "game/main/ab_tests.h"

namespace engine {
class AudioSource;
}
namespace Orvane::HyperCasual {
class CpiTestKit;
class SystemService;
}  // namespace Orvane::HyperCasual

class Level;
class EffectManager;
class MainUi;
class InputManager;
class SceneSetting;
class UiButton;
class SelectHandWindow;

// How one level ended, for the run report.
struct LevelReportEntry {
  int index = 0;
  std::string path;
  std::string result;  // "completed", "failed", "retry", "hand_change" or "unfinished"
  std::string hand;    // the hand worn when the level started
  int kills = 0;
  int frames = 0;
  double seconds = 0;
};

class Main : public engine::Component {
 public:
  // The three process-wide records every part of the game reaches.
  static inline UserData user;
  static inline MasterData master;
  static inline GameData game;
  static inline Main* instance = nullptr;

  static constexpr float interstitialInterval = 30.0f;

  engine::Ref<MainUi> mainUi;
  engine::Ref<EffectManager> effect;
  engine::Ref<InputManager> input;
  engine::Ref<Orvane::HyperCasual::CpiTestKit> cpiTestKit;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<Orvane::HyperCasual::SystemService> systemService;
  engine::Ref<SceneSetting> sceneSetting;
  engine::Ref<UiButton> selectHandButton;
  engine::Ref<SelectHandWindow> selectHandWindow;
  std::vector<std::shared_ptr<engine::TextAsset>> levelTables;

  std::vector<std::string> levelPaths;
  std::unique_ptr<AbTests> abTests;
  std::string levelTableName;
  engine::Ref<Level> level;

  // For designers and runs from the command line, set before the scene starts.
  struct Overrides {
    std::optional<std::string> levelTable;  // play this table instead of the tested one
    std::optional<std::string> levelPath;   // play only this level template, for ever
    // A development window run that records the level's demo into this level file (--record-demo).
    std::optional<std::filesystem::path> demoRecordFile;
    // The build settings holding the save key (default: <Paths::dataPath>/config/build.json). The
    // key belongs to the build, so a run on another asset root still reads its own build's.
    std::optional<std::filesystem::path> buildConfigFile;
  };
  static inline Overrides overrides;

  void LevelComplete();
  void LevelReset();
  void ShakeCamera();
  void DeleteSaveData();
  void DebugPrevLevel();
  void DebugNextLevel();
  void DebugGetAllSkin();

  // Set when the game cannot go on (no usable save key, no level of the table loads): the run
  // should stop with an error.
  bool fatalError() const { return fatalError_; }
  // Why the start itself stopped (no usable save key); empty when it did not.
  const std::string& startProblem() const { return startProblem_; }
  const std::vector<LevelReportEntry>& report() const { return report_; }
  // The report with the running level as "unfinished".
  std::vector<LevelReportEntry> FinalReport() const;

  static void Reflect(engine::TypeBuilder<Main>& t);

 protected:
  void OnEnable() override {
    if (!instance) instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void Start() override;

 private:
  engine::Routine CoGameLoop();
  engine::Routine CoLevel();
  engine::Routine CoRewardLevel();
  bool LoadLevel();
  bool ShowLevelComplete() const;
  void BeginReport();
  void EndReport(const char* result);
  // The payoff of a won level, shown during the wait before the next: a burst where the last
  // enemy fell and, unless the level-complete overlay shows, the cleared mark.
  void PlayClearPayoff(Level& finished, bool overlayShown);

  bool fatalError_ = false;
  std::string startProblem_;
  std::vector<LevelReportEntry> report_;
  std::optional<LevelReportEntry> running_;
  int runningStartFrame_ = 0;
  double runningStartTime_ = 0;
  int runningStartKills_ = 0;
};

// The resource paths of a level table's text: trimmed, split at line feeds (blank pieces stay),
// each piece trimmed and prefixed with "Levels/".
std::vector<std::string> ParseLevelTable(const std::string& text);

// Whether the level-complete overlay goes up before an interstitial: one must be ready, more than
// 29.5 s must have passed since the last, and the player's play time must be under the tested
// duration (a negative duration always shows it).
bool ShouldShowLevelComplete(bool interstitialReady, float interstitialTimer, double hideDuration, double totalPlayTime);
