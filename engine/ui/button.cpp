/*
 * Clicks on either widget count only while it is interactable, but setting a toggle from code has
 * no such check. Set stores the new state and updates the graphic before it notifies.
 */
#include "engine/ui/button.h"

#include "engine/core/type_builder.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
  clicked.Invoke();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // The reflected field is isOn_ itself, so a value can arrive without Set; the graphic catches up
  // here.
  ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) setIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::Set(bool value, bool notify) {
  // A listener that sets the same value again ends here instead of recursing.
  if (value == isOn_) return;
  isOn_ = value;
  ShowGraphic();
  if (!notify) return;
  onValueChanged.Invoke();
  valueChanged.Invoke(isOn_);
}

void Button::Reflect(TypeBuilder<Button>& t) {
  ReflectSelectable(t);
  t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  ReflectSelectable(t);
  t.Field("isOn", &Toggle::isOn_)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Method("SetIsOn", &Toggle::setIsOn);
}

}  // namespace engine
