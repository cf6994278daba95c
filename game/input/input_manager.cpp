/*
 * Turns pointer events into state that is polled: a held flag, two one-frame flags and a position.
 * The handlers set the flags and LateUpdate clears the one-frame pair, so a reader has to run
 * between the two.
 */
#include "game/input/input_manager.h"

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"

void InputManager::OnPointerDown(engine::PointerEventData& eventData) {
  if (!inputEnabled) return;
  pointerDown = true;
  justPointerDown = true;
  pointerDownPos = CurrentPointer(eventData);
}

void InputManager::OnPointerMove(engine::PointerEventData& eventData) {
  if (!inputEnabled) return;
  pointerDownPos = CurrentPointer(eventData);
}

void InputManager::OnPointerUp(engine::PointerEventData&) {
  if (!inputEnabled) return;
  justPointerUp = true;
  pointerDown = false;
}

engine::Vector3 InputManager::CurrentPointer(const engine::PointerEventData& eventData) const {
  // Pointer 0 is preferred whichever pointer raised the event, so a second finger's move stores
  // pointer 0's position.
  if (const engine::Input* input = scene().GetSystem<engine::Input>())
    if (input->FindPointer(0)) return engine::Vector3(input->pointerPosition(0), 0);
  return engine::Vector3(eventData.position, 0);
}

void InputManager::Reflect(engine::TypeBuilder<InputManager>& t) {
  ReflectGraphic(t);
  t.Field("inputEnabled", &InputManager::inputEnabled);
}
