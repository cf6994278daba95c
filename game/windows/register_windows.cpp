/*
 * Registers the window components under the string names given here, the settings panel from
 * game/settings among them. The hand item, grid and worn-hand icon come in through hand_windows.h,
 * which includes select_hand_window.h.
 */
#include "game/windows/register_windows.h"

#include "engine/core/type_builder.h"
#include "game/settings/settings_panel.h"
#include "game/windows/hand_showroom.h"
#include "game/windows/hand_windows.h"
#include "game/windows/text_outline.h"
#include "game/windows/ui_button.h"

void RegisterWindowTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<UiButton>("UiButton");
  r.RegisterComponent<TextOutline>("TextOutline");
  r.RegisterComponent<SelectHandWindow>("SelectHandWindow");
  r.RegisterComponent<SelectHandItem>("SelectHandItem");
  r.RegisterComponent<UiGridLayout>("UiGridLayout");
  r.RegisterComponent<WornHandIcon>("WornHandIcon");
  r.RegisterComponent<UiRewardHandWindow>("UiRewardHandWindow");
  r.RegisterComponent<HandShowroom>("HandShowroom");
  r.RegisterComponent<SettingsPanel>("SettingsPanel");
}
