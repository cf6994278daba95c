/*
 * Runs one reward offer as a coroutine: it checks the offer, hides the level text and kill count,
 * polls the buttons once a frame, then records the outcome in the user data and saves it. Each
 * early exit comes before any level UI is hidden, so only the path after the loop has something to
 * restore. Every exit goes through Close, which clears the offer and destroys the window's object.
 */
#include "game/windows/ui_reward_hand_window.h"

#include <algorithm>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/ui/text.h"
#include "game/hud/kill_count.h"
#include "game/hud/main_ui.h"
#include "game/main/main.h"
#include "game/windows/rewarded_ads.h"
#include "game/windows/ui_button.h"

namespace {

void Show(const engine::Ref<UiButton>& button, bool shown) {
  if (UiButton* b = button.get()) b->gameObject().SetActive(shown);
}

// A missing, disabled or inactive button reads as not clicked, so a button hidden by Show cannot
// answer the offer.
bool Clicked(const engine::Ref<UiButton>& button) {
  UiButton* b = button.get();
  return b && b->isActiveAndEnabled() && b->justClicked();
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// "HandSuperman" reads "Superman" on the panel.
std::string DisplayName(const std::string& name) { return name.rfind("Hand", 0) == 0 && name.size() > 4 ? name.substr(4) : name; }

}  // namespace

void UiRewardHandWindow::Close() {
  Main::game.rewardData.reset();
  scene().Destroy(gameObject());
}

engine::Routine UiRewardHandWindow::CoOpen() {
  // The shared pointer is copied so the offer's data stays alive in this coroutine even if
  // Main::game drops it.
  const std::shared_ptr<RewardHandData> offer = Main::game.rewardData;
  if (!offer || !offer->handMaster) {
    Close();
    co_return;
  }
  RewardedAds& ads = RewardedAds::Current();
  const bool ad = offer->ad;
  // Without a ready advertisement the window closes before touching the user data, so the hand is
  // not recorded as skipped.
  if (ad && !ads.Ready()) {
    Close();
    co_return;
  }
  const std::string name = offer->handMaster->name;
  // A window without the offer's button could never be answered: the level would hang.
  if (!(ad ? playAdButton : getFreeButton)) {
    engine::Debug::LogError("UiRewardHandWindow: no " + std::string(ad ? "playAdButton" : "getFreeButton") +
                            " in the window; the offer of " + name + " is dropped");
    Close();
    co_return;
  }
  engine::Debug::Log("[UiRewardHandWindow.CoOpen] " + name + " " + (ad ? "True" : "False"));

  MainUi* ui = Main::instance ? Main::instance->mainUi.get() : nullptr;
  engine::GameObject* levelText = ui && ui->levelText ? &ui->levelText->gameObject() : nullptr;
  engine::GameObject* killCount = ui && ui->killCountUi ? &ui->killCountUi->gameObject() : nullptr;
  // The states are remembered so that an element already hidden before the offer stays hidden
  // after it.
  const bool levelTextWasActive = levelText && levelText->activeSelf();
  const bool killCountWasActive = killCount && killCount->activeSelf();
  if (levelText) levelText->SetActive(false);
  if (killCount) killCount->SetActive(false);
  if (ui) ui->HideFingerUi();

  Show(playAdButton, ad);
  Show(getFreeButton, !ad);
  Show(skipAdButton, false);
  if (engine::Text* text = handNameText.get()) text->setText(DisplayName(name));
  if (engine::Transform* panel = root.get()) panel->gameObject().SetActive(true);
  bool unlockHand = false;
  float elapsed = 0;

  // The first step runs in the frame the panel was shown.
  for (;;) {
    elapsed += time().deltaTime();
    // With frames of 0.5 s, elapsed is exactly 2.0 on the fourth step, which is not yet enough;
    // the decline shows on the fifth, at 2.5. A free offer leaves it hidden.
    if (elapsed > skipDelay && ad) Show(skipAdButton, true);
    if (ad && Clicked(playAdButton)) {
      if (engine::Debug::isDevelopment()) engine::Debug::Log("[UiRewardWindow] OnClick PlayAdButton");
      co_yield ads.CoShow();
      // The result is read before Load requests the next advertisement. If no reward was received,
      // unlockHand stays false and the hand is recorded as skipped, just as for a decline.
      unlockHand = ads.LastReceived();
      ads.Load();
      break;
    }
    if (ad && Clicked(skipAdButton)) {
      if (engine::Debug::isDevelopment()) engine::Debug::Log("[UiRewardWindow] OnClick SkipAdButton");
      break;
    }
    if (!ad && Clicked(getFreeButton)) {
      if (engine::Debug::isDevelopment()) engine::Debug::Log("[UiRewardWindow] OnClick GetFreeButton");
      unlockHand = true;
      break;
    }
    co_yield nullptr;
  }

  UserData& user = Main::user;
  if (unlockHand) {
    // An unlocked hand is also worn at once. AddOnce keeps the list free of duplicates if the same
    // hand is offered again.
    user.handName = name;
    AddOnce(user.handNames, name);
  } else {
    AddOnce(user.skippedHandNames, name);
  }
  user.Save();
  if (levelText) levelText->SetActive(levelTextWasActive);
  if (killCount) killCount->SetActive(killCountWasActive);
  Close();
}

void UiRewardHandWindow::Reflect(engine::TypeBuilder<UiRewardHandWindow>& t) {
  t.Field("root", &UiRewardHandWindow::root)
      .Field("playAdButton", &UiRewardHandWindow::playAdButton)
      .Field("skipAdButton", &UiRewardHandWindow::skipAdButton)
      .Field("getFreeButton", &UiRewardHandWindow::getFreeButton)
      .Field("handNameText", &UiRewardHandWindow::handNameText);
}
