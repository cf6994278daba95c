// A UI scene with the game's real window templates, a rewarded-ad flow driven by the test, the
// save folder in a temporary directory and Main's records reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/render/register.h"
#include "engine/ui/register.h"
#include "game/main/main.h"
#include "game/register.h"
#include "game/windows/rewarded_ads.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/asset_dir.h"

namespace windows_testing {

// An advertisement that stays on screen for `showFrames` frames and then pays or not.
class FakeAds : public RewardedAds {
 public:
  bool ready = false;
  bool reward = true;
  int showFrames = 3;
  int shows = 0;
  int loads = 0;
  bool playing = false;

  bool Ready() const override { return ready; }
  bool Playing() const override { return playing; }
  engine::Routine CoShow() override {
    ++shows;
    playing = true;
    for (int i = 0; i < showFrames; ++i) co_yield nullptr;
    playing = false;
    received_ = reward;
  }
  void Load() override { ++loads; }
  bool LastReceived() const override { return received_; }

 private:
  bool received_ = false;
};

// Runs a routine on a scene object, as the game flow does.
class Host : public engine::Component {};

struct WindowFixture : ::testing::Test, ui_testing::UiFixture {
  testing_support::AssetDir saveDir;
  engine::Resources& resources = scene.AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
  FakeAds ads;
  Host& host = scene.CreateGameObject("Host").AddComponent<Host>();
  ui_testing::Canvas& canvas = AddCanvas("Canvas");

  WindowFixture() {
    engine::RegisterRenderTypes();  // pictures load as sprites
    engine::RegisterUiTypes();
    RegisterGameTypes();
    RewardedAds::Install(&ads);
    Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory(saveDir.root());
    Main::user = UserData{};
    Main::user.handName = "HandPunch";
    Main::user.handNames = {"HandPunch"};
    Main::master = MasterData();
    Main::game = GameData{};
  }
  ~WindowFixture() override {
    RewardedAds::Install(nullptr);
    Orvane::HybridCasual::LocalSaveDataUtility::SetDirectory({});
    Main::user = UserData{};
    Main::master = MasterData();
    Main::game = GameData{};
    scene.time().setTimeScale(1);
  }

  // The record in the save folder; `saved` false when nothing was written.
  UserData Saved(bool* saved = nullptr) const {
    UserData data;
    const bool ok = Orvane::HybridCasual::LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, data);
    if (saved) *saved = ok;
    return data;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame();
  }
};

}  // namespace windows_testing
