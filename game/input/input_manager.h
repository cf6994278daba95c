// InputManager: the full-screen touch surface the player reads. A graphic that draws nothing and
// catches every pointer event over the screen; the player turns its state into grab, aim and
// release on the worn hand.
#pragma once

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

class InputManager : public engine::RaycastCatcher,
                     public engine::IPointerDownHandler,
                     public engine::IPointerMoveHandler,
                     public engine::IPointerUpHandler {
 public:
  bool pointerDown = false;      // a press is held
  bool justPointerDown = false;  // a press began this frame
  bool justPointerUp = false;    // a press ended this frame
  engine::Vector3 pointerDownPos{0, 0, 0};  // screen pixels of the pointer; z is not read
  // When false, pointer events are ignored (a release then is lost: pointerDown stays set).
  bool inputEnabled = true;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerMove(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  static void Reflect(engine::TypeBuilder<InputManager>& t);

 protected:
  // The one-frame flags end with the frame, whether or not input is enabled.
  void LateUpdate() override {
    justPointerDown = false;
    justPointerUp = false;
  }

 private:
  // The engine's current pointer (mouse or primary touch), else the event's own position.
  engine::Vector3 CurrentPointer(const engine::PointerEventData& eventData) const;
};
