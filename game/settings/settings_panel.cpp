/*
 * Polls the three buttons each frame and passes switch taps on to PlayerSwitches. The panel
 * object's own active flag is the open state, and each toggle ends in ShowStates, which rewrites
 * both labels from the stored values.
 */
#include "game/settings/settings_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/ui/text.h"
#include "game/settings/player_switches.h"
#include "game/windows/ui_button.h"

void SettingsPanel::Reflect(engine::TypeBuilder<SettingsPanel>& t) {
  t.Field("openButton", &SettingsPanel::openButton)
      .Field("panel", &SettingsPanel::panel)
      .Field("soundButton", &SettingsPanel::soundButton)
      .Field("soundLabel", &SettingsPanel::soundLabel)
      .Field("vibrationButton", &SettingsPanel::vibrationButton)
      .Field("vibrationLabel", &SettingsPanel::vibrationLabel)
      .Method("ToggleOpen", &SettingsPanel::ToggleOpen)
      .Method("ToggleSound", &SettingsPanel::ToggleSound)
      .Method("ToggleVibration", &SettingsPanel::ToggleVibration);
}

void SettingsPanel::Start() {
  if (engine::GameObject* p = panel.get()) p->SetActive(false);
  ShowStates();
}

void SettingsPanel::Update() {
  // The open button is polled first, so a tap that closes the panel keeps the switches from being
  // read in that frame.
  if (UiButton* b = openButton.get(); b && b->justClicked()) ToggleOpen();
  if (!isOpen()) return;
  if (UiButton* b = soundButton.get(); b && b->justClicked()) ToggleSound();
  if (UiButton* b = vibrationButton.get(); b && b->justClicked()) ToggleVibration();
}

// A missing panel counts as closed, so the switch buttons are then not polled.
bool SettingsPanel::isOpen() const {
  const engine::GameObject* p = panel.get();
  return p && p->activeSelf();
}

void SettingsPanel::ToggleOpen() {
  if (engine::GameObject* p = panel.get()) p->SetActive(!p->activeSelf());
  ShowStates();
}

void SettingsPanel::ToggleSound() {
  PlayerSwitches::SetSound(!PlayerSwitches::SoundOn());
  ShowStates();
}

void SettingsPanel::ToggleVibration() {
  PlayerSwitches::SetVibration(scene(), !PlayerSwitches::VibrationOn(scene()));
  ShowStates();
}

// Reads the switches back instead of assuming the flip worked: with no system service, a sound tap
// still shows SOUND: ON.
void SettingsPanel::ShowStates() {
  if (engine::Text* t = soundLabel.get()) t->setText(PlayerSwitches::SoundOn() ? "SOUND: ON" : "SOUND: OFF");
  if (engine::Text* t = vibrationLabel.get())
    t->setText(PlayerSwitches::VibrationOn(scene()) ? "VIBRATION: ON" : "VIBRATION: OFF");
}
