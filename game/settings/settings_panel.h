// SettingsPanel: the small settings control beside the hands button. Its button opens and closes a
// panel with the sound and vibration switches (PlayerSwitches); a switch's label shows its state
// and a tap flips it and saves it at once. The panel starts closed.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class Text;
}
class UiButton;

class SettingsPanel : public engine::Component {
 public:
  engine::Ref<UiButton> openButton;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<UiButton> soundButton;
  engine::Ref<engine::Text> soundLabel;
  engine::Ref<UiButton> vibrationButton;
  engine::Ref<engine::Text> vibrationLabel;

  bool isOpen() const;
  void ToggleOpen();
  void ToggleSound();
  void ToggleVibration();

  static void Reflect(engine::TypeBuilder<SettingsPanel>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowStates();
};
