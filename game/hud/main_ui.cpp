/*
 * Passes HUD changes on to the widgets this component references. A call first resolves its
 * reference to a raw pointer and does nothing when that is null, so a HUD built without one of the
 * widgets still accepts the call. Reflect publishes references and calls by name.
 */
#include "game/hud/main_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/ui/text.h"
#include "game/hud/kill_count.h"
#include "game/hud/level_complete.h"

void MainUi::Reflect(engine::TypeBuilder<MainUi>& t) {
  t.Field("levelComplete", &MainUi::levelComplete)
      .Field("levelText", &MainUi::levelText)
      .Field("killCountUi", &MainUi::killCountUi)
      .Field("fingerUi", &MainUi::fingerUi)
      .Field("windowRoot", &MainUi::windowRoot)
      .Method("UpdateLevelCount", &MainUi::UpdateLevelCount)
      .Method("UpdateKillCount", &MainUi::UpdateKillCount)
      .Method("EnableHeader", &MainUi::EnableHeader)
      .Method("HideFingerUi", &MainUi::HideFingerUi)
      .Method("Init", &MainUi::Init)
      .Method("ShowLevelComplete", &MainUi::ShowLevelComplete)
      .Method("HideLevelComplete", &MainUi::HideLevelComplete);
}

void MainUi::UpdateLevelCount(int count) {
  if (engine::Text* t = levelText.get()) t->setText("Level " + std::to_string(count));
}

void MainUi::UpdateKillCount() {
  if (KillCount* k = killCountUi.get()) k->UpdateUI();
}

void MainUi::EnableHeader(bool isEnable) {
  // The two references are tested apart, so a HUD with only one of these widgets still has it
  // switched.
  if (engine::Text* t = levelText.get()) t->gameObject().SetActive(isEnable);
  if (KillCount* k = killCountUi.get()) k->gameObject().SetActive(isEnable);
}

void MainUi::HideFingerUi() {
  if (engine::Transform* f = fingerUi.get(); f && f->gameObject().activeSelf()) f->gameObject().SetActive(false);
}

void MainUi::Init() {
  if (KillCount* k = killCountUi.get()) k->Init();
}

::LevelComplete* MainUi::LevelComplete() const { return levelComplete.get(); }

void MainUi::ShowLevelComplete() {
  // The leading :: is needed because inside MainUi the plain name LevelComplete finds the member
  // function, not the class.
  if (::LevelComplete* l = levelComplete.get()) l->Show();
}

void MainUi::HideLevelComplete() {
  if (::LevelComplete* l = levelComplete.get()) l->Hide();
}
