// UiButton: turns the event system's pointer events on its area into flags the game polls once a
// frame. A click is visible to every reader in the frame the event system delivered it, from the
// event until late update, and to no later frame. No click callback is subscribed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"

class UiButton : public engine::Component,
                 public engine::IPointerClickHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler {
 public:
  bool justClicked() const { return justClicked_; }
  bool justPointerDown() const { return justPointerDown_; }
  bool justPointerUp() const { return justPointerUp_; }
  bool pointerDown() const { return pointerDown_; }

  // Enables or disables the component (not its object); either way all flags are cleared.
  void SetActive(bool active);
  // What a click on the button does, for code-driven clicks and tests.
  void Click() { justClicked_ = true; }

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  static void Reflect(engine::TypeBuilder<UiButton>& t);

 protected:
  void OnEnable() override { ClearAll(); }
  void OnDisable() override { ClearAll(); }
  // Late update runs after every per-frame reader, so all of them saw this frame's events.
  void LateUpdate() override;

 private:
  void ClearAll();
  bool justClicked_ = false;
  bool justPointerDown_ = false;
  bool justPointerUp_ = false;
  bool pointerDown_ = false;
};
