#include "game/windows/ui_button.h"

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
