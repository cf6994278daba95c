/*
 * Start prepares everything a run needs and then hands over to CoGameLoop, which repeats CoLevel
 * until fatalError_ is set. Each CoLevel pass removes the previous level, brings up either the
 * level that user.level points to or the reward showroom, steps that level's own routine, and then
 * books the outcome. The statics user, master and game carry progress, catalogue and pending
 * reward from one pass to the next. Buttons and debug methods do not switch levels themselves:
 * they call Complete or Death on the running one and leave the rest to CoLevel.
 */
#include "game/main/main.h"

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fracture/fracture.h"
#include "game/data/reward_hand.h"
#include "game/effects/effect_manager.h"
#include "game/hud/main_ui.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "game/player/scene_setting.h"
#include "game/routines/manual_coroutine.h"
#include "game/windows/hand_windows.h"
#include "game/windows/ui_button.h"
#include "services/build_config.h"
#include "services/cpi_test_kit.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "services/system_service.h"

using Orvane::HyperCasual::CpiTestKit;
using Orvane::HyperCasual::SystemService;

void Main::Reflect(engine::TypeBuilder<Main>& t) {
  t.Field("mainUi", &Main::mainUi)
      .Field("effect", &Main::effect)
      .Field("input", &Main::input)
      .Field("cpiTestKit", &Main::cpiTestKit)
      .Field("audioSource", &Main::audioSource)
      .Field("systemService", &Main::systemService)
      .Field("sceneSetting", &Main::sceneSetting)
      .Field("selectHandButton", &Main::selectHandButton)
      .Field("selectHandWindow", &Main::selectHandWindow)
      .Field("levelTables", &Main::levelTables)
      .Method("LevelComplete", &Main::LevelComplete)
      .Method("LevelReset", &Main::LevelReset)
      .Method("DeleteSaveData", &Main::DeleteSaveData)
      .Method("DebugPrevLevel", &Main::DebugPrevLevel)
      .Method("DebugNextLevel", &Main::DebugNextLevel)
      .Method("DebugGetAllSkin", &Main::DebugGetAllSkin);
}

// With a duration of 600, a play time of 599 passes and 600 does not. The 29.5 s limit plus
// CoLevel's 0.5 s wait adds up to interstitialInterval, the 30 s passed on when the interstitial
// is tried.
bool ShouldShowLevelComplete(bool interstitialReady, float interstitialTimer, double hideDuration, double totalPlayTime) {
  return interstitialReady && interstitialTimer > 29.5f && (hideDuration < 0 || totalPlayTime < hideDuration);
}

// The order of the steps matters: table names go in before the entries are created, the groups are
// fetched before Skin picks the catalogue, the save key is set before the progress is loaded, and
// the catalogue exists before the progress is validated against it.
void Main::Start() {
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>();
  // The services' objects are made by the app; find them when the scene did not wire them.
  if (!systemService) systemService = engine::Ref<SystemService>(scene().FindObjectOfType<SystemService>());
  if (!cpiTestKit) cpiTestKit = engine::Ref<CpiTestKit>(scene().FindObjectOfType<CpiTestKit>());

  // 1-2. Tests, then the services.
  abTests = std::make_unique<AbTests>();
  for (auto& table : levelTables)
    if (table) {
      const std::string& path = table->resourcePath();
      // "LevelTables/TableA" gives "TableA". Without a slash, npos + 1 wraps to 0 and the whole
      // path is kept.
      abTests->levelTableNames.push_back(path.substr(path.find_last_of('/') + 1));
    }
  Orvane::HyperCasual::AbTestEntries entries = abTests->CreateEntries();
  if (systemService && cpiTestKit) {
    systemService->ManualStart(*cpiTestKit, entries);
    systemService->SetEnableVibration(true);
    // 3-5.
    abTests->FetchAssigned(*systemService);
    // A reset refreshes the AbTests statics; master and levelPaths, built further down, keep what
    // this Start gave them.
    systemService->OnResetAbTests = [this] {
      if (systemService) abTests->FetchAssigned(*systemService);
    };
    systemService->OnPrevLevelButton = [this] { DebugPrevLevel(); };
    systemService->OnNextLevelButton = [this] { DebugNextLevel(); };
    systemService->LoadRewarded();
  } else {
    // The statics then keep their earlier values, at first an empty table name and Skin 0, so the
    // level table comes from an override or from levelTables[0].
    engine::Debug::LogError("Main: no system service in the scene; playing without the app services");
  }

  // 6. The catalogue.
  HandUnlockOrderData table;
  if (resources && HandUnlockOrderData::Load(*resources, AbTests::Skin, table))
    master = MasterData(table);
  else
    master = MasterData();

  // 7-8. Progress, scrambled with the build's key.
  if (engine::Paths* paths = scene().GetService<engine::Paths>()) {
    // Directory and key have to be in place before UserData::Load below reads the progress.
    Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory(paths->persistentDataPath);
    Orvane::HyperCasual::BuildConfig config;
    std::string error;
    if (Orvane::HyperCasual::BuildConfig::Load(Orvane::HyperCasual::DefaultBuildConfigPath(paths->dataPath), config).empty()) {
      if (auto key = config.GetString("save_key", &error)) UserData::SetKey(*key);
      else engine::Debug::LogError(error);
    }
  }
  if (prefs) {
    user = UserData::Load(*prefs);
  } else {
    engine::PlayerPrefs none(std::filesystem::path{});
    user = UserData::Load(none);
  }
  user.Validate(master);
  // The record is static, so a reward still pending from an earlier run of the scene would
  // otherwise survive into this one.
  game = GameData{};

  // 9. The level table.
  levelTableName = overrides.levelTable ? *overrides.levelTable : AbTests::LevelTableName;
  std::shared_ptr<engine::TextAsset> text =
      resources && !levelTableName.empty() ? resources->Load<engine::TextAsset>("LevelTables/" + levelTableName) : nullptr;
  // The scene's first table stands in when the named one does not load or no name was assigned.
  if (!text && !levelTables.empty()) text = levelTables[0];
  if (overrides.levelPath)
    levelPaths = {*overrides.levelPath};
  else if (text)
    levelPaths = ParseLevelTable(text->text);
  // ParseLevelTable returns at least one path, so this is the case of no override and no table
  // text. Returning here leaves the game loop unstarted.
  if (levelPaths.empty()) {
    engine::Debug::LogError("Main: no level table '" + levelTableName + "' and no fallback table");
    fatalError_ = true;
    return;
  }

  // 10. Developers hear about table entries that do not load.
  if (engine::Debug::isDevelopment() && resources) {
    std::string lines;
    // Numbers are printed from 1, so they match the lines of the trimmed table.
    for (std::size_t i = 0; i < levelPaths.size(); ++i)
      if (!resources->LoadPrefab(levelPaths[i])) lines += std::to_string(i + 1) + " " + levelPaths[i] + "\n";
    if (!lines.empty()) engine::Debug::LogError("存在しないレベルがあります\n" + lines);
  }

  // 11-13.
  if (UiButton* button = selectHandButton.get()) button->gameObject().SetActive(AbTests::Skin > 0);
  if (EffectManager* e = effect.get()) {
    e->Init();
    e->Reserve(kHitEffect, 15);
  }
  StartCoroutine(CoGameLoop());
}

// Yielding CoLevel waits for the whole pass, so the flag is looked at between levels. A failed
// LoadLevel sets it and thereby ends the loop.
engine::Routine Main::CoGameLoop() {
  while (!fatalError_) co_yield CoLevel();
}

// Picks the path at user.level modulo the table size: level 4 of 3 paths is index 1. A path that
// fails moves user.level on for good, here to 5 and index 2, and after 3 failures the method gives
// up and returns false. On true, `level` is set and has had its Init.
bool Main::LoadLevel() {
  // Undoes whatever time scale the previous level left behind.
  time().setTimeScale(1.0f);
  if (SceneSetting* s = sceneSetting.get(); s && s->enabled()) s->ChangeColor(user.level);
  // A level placed under Main in the scene wins over the table. CoLevel destroys it at the start
  // of the next pass, after which the table takes over.
  if (Level* placed = GetComponentInChildren<Level>()) {
    engine::Debug::LogWarning("Mainの子に置いてあるレベルを使います。");
    level = engine::Ref<Level>(placed);
  } else {
    engine::Resources* resources = scene().GetSystem<engine::Resources>();
    engine::GameObject* templ = nullptr;
    // Every path of the table failing once in a row means none ever will: stop instead of spinning.
    for (std::size_t tries = 0; !templ; ++tries) {
      if (tries >= levelPaths.size()) {
        engine::Debug::LogError("no level of the table '" + levelTableName + "' loads (" +
                                std::to_string(levelPaths.size()) + " paths tried)");
        fatalError_ = true;
        return false;
      }
      const std::string& path = levelPaths[static_cast<std::size_t>(user.level) % levelPaths.size()];
      templ = resources ? resources->LoadPrefab(path) : nullptr;
      // A template without a Level on its root counts as a failed path, because the code below
      // uses that component unchecked.
      if (templ && !templ->GetComponent<Level>()) templ = nullptr;
      if (!templ) {
        engine::Debug::LogError("Path: " + path + " が存在しません");
        ++user.level;
      }
    }
    engine::GameObject& copy = scene().Instantiate(*templ, &transform(), false);
    level = engine::Ref<Level>(copy.GetComponent<Level>());
    // `resources` cannot be null here, since templ was loaded through it.
    level->resourcePath = resources->PrefabPathOf(*templ);
  }
  level->Init(*this);
  return true;
}

// One pass of the loop: clear, load, play, book the result. Only the completed branch raises
// user.level, so failing, retrying or changing the hand leads back to the same level.
engine::Routine Main::CoLevel() {
  if (engine::Debug::isDevelopment()) engine::Debug::Log("[Main.CoLevel] " + std::to_string(user.level));
  if (MainUi* ui = mainUi.get()) ui->HideLevelComplete();
  if (Level* old = level.get()) {
    old->gameObject().SetActive(false);
    // Levels are created under Main, and LoadLevel searches Main's children for a placed one, so
    // the old level must be gone before that search instead of at some later point.
    scene().DestroyImmediate(old->gameObject());
    if (auto* pool = scene().GetSystem<engine::FracturePool>()) pool->DeactivateAllFragments();
    level.reset();
  }

  // A pending reward takes the whole pass; the numbered level waits until rewardData is empty.
  if (game.rewardData) {
    co_yield CoRewardLevel();
  } else {
    if (MainUi* ui = mainUi.get()) {
      ui->UpdateLevelCount(user.level);
      ui->EnableHeader(user.level != 0);
    }
    if (!LoadLevel()) co_return;
    if (MainUi* ui = mainUi.get()) {
      ui->InitKillCount();
      ui->UpdateKillCount();
      // The handler hangs on this level instance, so it is added anew for every level loaded here.
      // It looks mainUi up at each call in case the object has gone.
      level->OnIncrementKillCount.Add([this] {
        if (MainUi* u = mainUi.get()) u->UpdateKillCount();
      });
    }
    if (systemService) systemService->OnLevelStart(true);
    // Must follow LoadLevel, which may have moved user.level past paths that do not load.
    BeginReport();
  }

  // Stepped by hand instead of being yielded, so that the select-hand button can be checked
  // between steps and the level's routine stands still while the window is open.
  ManualCoroutine routine(level->CoLevel());
  while (routine.MoveNext()) {
    UiButton* button = selectHandButton.get();
    if (button && button->justClicked() && selectHandWindow) {
      // A copy, because the window may change user.handName while it is open.
      const std::string worn = user.handName;
      if (InputManager* in = input.get()) in->inputEnabled = false;
      co_yield selectHandWindow->Open();
      if (InputManager* in = input.get()) in->inputEnabled = true;
      if (user.handName != worn) {
        // Leaves before the outcome branches and the interstitial, so nothing is saved or sent to
        // the services here.
        EndReport("hand_change");
        co_return;  // the loop plays the same level again with the new hand
      }
    }
    co_yield nullptr;
  }

  Level& finished = *level;
  // Completed is asked first, so a level that is both completed and dead counts as won.
  if (finished.Completed()) {
    if (systemService &&
        ShouldShowLevelComplete(systemService->InterstitialReady(), systemService->InterstitialTimer(),
                                AbTests::LevelCompleteHideDuration, systemService->TotalPlayTime()))
      if (MainUi* ui = mainUi.get()) ui->ShowLevelComplete();
    if (engine::AudioSource* clear = audioSource.get()) clear->Play();
    co_yield engine::WaitForSeconds{0.5f};
    EndReport("completed");
    // Raised before the save, so a restart continues with the next level.
    user.level += 1;
    user.Save();
    if (systemService) systemService->OnLevelEnd(true);
    // Chosen from the updated progress and picked up by the next pass. Without a system service
    // the last argument is false.
    if (AbTests::Skin > 0)
      game.rewardData = ChooseRewardHand(master, user, systemService && systemService->RewardedReady());
  } else if (finished.Dead()) {
    EndReport("failed");
    user.Save();
    if (systemService) systemService->OnLevelFail(true);
  } else {
    // Neither completed nor dead. The reward showroom ends up here too, through SetRetry.
    EndReport("retry");
  }

  if (!engine::Debug::isDevelopment() && systemService) co_yield systemService->CoTryShowInterstitial(interstitialInterval);
  if (systemService && systemService->LastInterstitialShown())
    if (auto* resources = scene().GetSystem<engine::Resources>()) resources->UnloadUnusedAssets();
}

// Runs in place of LoadLevel: it puts up the showroom level, waits for the reward window to close
// and then marks the level as a retry. Input and the select-hand button are off for all of that
// time.
engine::Routine Main::CoRewardLevel() {
  if (InputManager* in = input.get()) in->inputEnabled = false;
  if (UiButton* b = selectHandButton.get()) b->gameObject().SetActive(false);
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::GameObject* templ = resources ? resources->LoadPrefab("RewardLevels/RewardLevel") : nullptr;
  if (templ && templ->GetComponent<Level>()) {
    engine::GameObject& copy = scene().Instantiate(*templ, &transform(), false);
    level = engine::Ref<Level>(copy.GetComponent<Level>());
  } else {
    // No showroom in the content: an empty level stands in so the window still runs.
    engine::GameObject& empty = scene().CreateGameObject("RewardLevel", &transform());
    level = engine::Ref<Level>(&empty.AddComponent<Level>());
  }
  level->Init(*this);
  if (Player* p = level->player.get()) {
    // Put on before BeginReport, which reads the hand's name from the player, so the report shows
    // the reward hand and not the saved one.
    p->SetHand(game.rewardData->handMaster->name, *level);
    p->TargetEnabled = true;
  }
  // The showroom's entry covers the time its window is up: the level itself ends at once.
  BeginReport();
  engine::GameObject* windowTempl = resources ? resources->LoadPrefab("Windows/UiRewardHandWindow") : nullptr;
  // Without a window root, the window is placed under Main itself.
  engine::Transform* root = mainUi ? mainUi->windowRoot.get() : nullptr;
  if (windowTempl) {
    engine::GameObject& window = scene().Instantiate(*windowTempl, root ? root : &transform(), false);
    if (auto* w = window.GetComponent<UiRewardHandWindow>()) co_yield w->CoOpen();
  } else {
    engine::GameObject& window = scene().CreateGameObject("UiRewardHandWindow", root ? root : &transform());
    co_yield window.AddComponent<UiRewardHandWindow>().CoOpen();
  }
  // Lets CoLevel's stepping finish without a win or a loss, so the showroom changes neither
  // user.level nor the save.
  level->SetRetry(true);
  // Needs no test of Skin: CoLevel chooses rewards only when Skin is above 0, the condition under
  // which Start shows the button.
  if (UiButton* b = selectHandButton.get()) b->gameObject().SetActive(true);
  if (InputManager* in = input.get()) in->inputEnabled = true;
}

void Main::LevelComplete() {
  if (Level* l = level.get()) l->Complete();
}

// Ends the level through Death, not SetRetry.
void Main::LevelReset() {
  if (Level* l = level.get()) l->Death();
}

void Main::ShakeCamera() {
  if (Level* l = level.get())
    if (Player* p = l->player.get()) p->ShakeCamera(AbTests::ShakeDuration, AbTests::ShakePower);
}

void Main::DeleteSaveData() {
  if (engine::PlayerPrefs* prefs = scene().GetService<engine::PlayerPrefs>()) {
    prefs->DeleteAll();
    prefs->Save();
    UserData::Load(*prefs).Delete();
  }
  engine::Debug::Log("セーブデータを削除しました");
}

// Walks back to the nearest level whose template loads, stopping at 0: from 5 with 4 broken it
// lands on 3. The search is needed because LoadLevel skips broken paths forwards and would undo a
// single step back.
void Main::DebugPrevLevel() {
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  bool found = false;
  while (user.level >= 1 && !found && !levelPaths.empty()) {
    user.level -= 1;
    found = resources && resources->LoadPrefab(levelPaths[static_cast<std::size_t>(user.level) % levelPaths.size()]);
  }
  user.Save();
  if (Level* l = level.get()) l->Death();
}

// No search here, since LoadLevel moves forward over broken paths by itself.
void Main::DebugNextLevel() {
  user.level += 1;
  user.Save();
  if (Level* l = level.get()) l->Death();
}

void Main::DebugGetAllSkin() {
  // Emptied first, so hands already owned do not appear twice.
  user.handNames.clear();
  for (auto& h : master.hands) user.handNames.push_back(h->name);
  user.skippedHandNames.clear();
  user.Save();
}

// ---- the run report ----

void Main::BeginReport() {
  LevelReportEntry e;
  e.index = user.level;
  e.path = levelPaths.empty() ? "" : levelPaths[static_cast<std::size_t>(user.level) % levelPaths.size()];
  // rfind with position 0 tests the start of the name, so "RewardLevel" matches with or without a
  // suffix.
  if (game.rewardData || (level && level->gameObject().name().rfind("RewardLevel", 0) == 0)) e.path = "RewardLevels/RewardLevel";
  Player* player = level ? level->player.get() : nullptr;
  e.hand = player ? player->handName() : user.handName;
  running_ = e;
  runningStartFrame_ = time().frameCount();
  runningStartTime_ = time().timeAsDouble();
  // Kills are counted over the whole save, so the starting value is kept and subtracted later: 12
  // at the start and 17 at the end make 5.
  runningStartKills_ = user.killCount;
}

void Main::EndReport(const char* result) {
  // With no entry running the call does nothing, so one BeginReport yields at most one finished
  // entry.
  if (!running_) return;
  running_->result = result;
  running_->kills = user.killCount - runningStartKills_;
  running_->frames = time().frameCount() - runningStartFrame_;
  running_->seconds = time().timeAsDouble() - runningStartTime_;
  report_.push_back(*running_);
  running_.reset();
}

// Works on copies, so the running entry stays open and can still be closed by EndReport with its
// real result.
std::vector<LevelReportEntry> Main::FinalReport() const {
  std::vector<LevelReportEntry> out = report_;
  if (running_) {
    LevelReportEntry e = *running_;
    e.result = "unfinished";
    e.kills = user.killCount - runningStartKills_;
    e.frames = scene().time().frameCount() - runningStartFrame_;
    e.seconds = scene().time().timeAsDouble() - runningStartTime_;
    out.push_back(e);
  }
  return out;
}
