/*
 * Pointer events raise flags as they arrive, and late update lowers the three momentary ones,
 * while the held flag lasts from pointer down until pointer up or until ClearAll runs on enable,
 * disable or SetActive.
 */
#include "game/windows/ui_button.h"

#include "engine/core/type_builder.h"

void UiButton::SetActive(bool active) {
  setEnabled(active);
  ClearAll();
}

void UiButton::OnPointerClick(engine::PointerEventData&) { justClicked_ = true; }

void UiButton::OnPointerDown(engine::PointerEventData&) {
  justPointerDown_ = true;
  pointerDown_ = true;
}

void UiButton::OnPointerUp(engine::PointerEventData&) {
  justPointerUp_ = true;
  pointerDown_ = false;
}

void UiButton::LateUpdate() {
  justClicked_ = false;
  justPointerDown_ = false;
  justPointerUp_ = false;
}

void UiButton::ClearAll() {
  LateUpdate();
  pointerDown_ = false;
}

void UiButton::Reflect(engine::TypeBuilder<UiButton>& t) {
  t.Method("Click", &UiButton::Click).Method("SetActive", &UiButton::SetActive);
}
