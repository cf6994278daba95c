// Button: a selectable that raises onClick (editor-wired calls) and then `clicked` (code
// listeners) on a click while interactable.
#pragma once

#include "engine/core/event.h"
#include "engine/core/persistent_event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  PersistentEvent onClick;
  Event<> clicked;

  void OnPointerClick(PointerEventData& eventData) override;
  // What a click does, for code and tests.
  void Press();

  static void Reflect(TypeBuilder<Button>& t);
};

// Toggle: a selectable with an on/off state flipped by a click; `graphic` (the check mark) is
// enabled exactly while on. Changes raise onValueChanged (editor-wired calls, with their own
// constant arguments) and then valueChanged(isOn).
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;
  PersistentEvent onValueChanged;
  Event<bool> valueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }

  void OnPointerClick(PointerEventData& eventData) override;

  static void Reflect(TypeBuilder<Toggle>& t);

 protected:
  void OnEnable() override;

 private:
  void Set(bool value, bool notify);
  void ShowGraphic();
  bool isOn_ = true;
};

}  // namespace engine
