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
      .Field("clearedMark", &MainUi::clearedMark)
      .Method("UpdateLevelCount", &MainUi::UpdateLevelCount)
      .Method("UpdateKillCount", &MainUi::UpdateKillCount)
      .Method("EnableHeader", &MainUi::EnableHeader)
      .Method("HideFingerUi", &MainUi::HideFingerUi)
      .Method("Init", &MainUi::Init)
      .Method("ShowLevelComplete", &MainUi::ShowLevelComplete)
      .Method("HideLevelComplete", &MainUi::HideLevelComplete)
      .Method("ShowCleared", &MainUi::ShowCleared)
      .Method("HideCleared", &MainUi::HideCleared);
}

void MainUi::UpdateLevelCount(int count) {
  if (engine::Text* t = levelText.get()) t->setText("Level " + std::to_string(count));
}

void MainUi::UpdateKillCount() {
  if (KillCount* k = killCountUi.get()) k->UpdateUI();
}

void MainUi::EnableHeader(bool isEnable) {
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
  if (::LevelComplete* l = levelComplete.get()) l->Show();
}

void MainUi::HideLevelComplete() {
  if (::LevelComplete* l = levelComplete.get()) l->Hide();
}

void MainUi::ShowCleared() {
  engine::Transform* mark = clearedMark.get();
  if (!mark) return;
  mark->gameObject().SetActive(true);
  mark->setLocalScale({0.2f, 0.2f, 1});
  clearedTween_.Kill();
  clearedTween_ = engine::Tween::Scale(*mark, engine::Vector3(1, 1, 1), 0.25f).SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void MainUi::HideCleared() {
  clearedTween_.Kill();
  if (engine::Transform* mark = clearedMark.get()) mark->gameObject().SetActive(false);
}
