// What the UI event system knows about a pointer, and what a raycaster reports as a hit.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace engine {

class BaseRaycaster;

struct RaycastResult {
  Ref<GameObject> gameObject;  // the object hit
  Ref<BaseRaycaster> module;   // the raycaster that reported it
  float distance = 0;
  float index = 0;             // place in the result list when it was appended
  int depth = 0;               // draw order within the module (larger is on top)
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector3 worldPosition{0, 0, 0};
  Vector3 worldNormal{0, 0, 0};
  Vector2 screenPosition{0, 0};
  int displayIndex = 0;

  bool isValid() const;  // both the object and the module still exist
};

class PointerEventData {
 public:
  int pointerId = 0;
  Vector2 position{0, 0};       // screen pixels
  Vector2 delta{0, 0};          // since the previous event of this pointer
  Vector2 pressPosition{0, 0};
  float clickTime = 0;          // unscaled time of the last click
  int clickCount = 0;           // clicks in quick succession
  // True while the pointer is pressed and may still click: from its down event (raycasts of the
  // down already see it) until its up event (raycasts of the up see false).
  bool eligibleForClick = false;

  RaycastResult pointerCurrentRaycast;  // topmost hit of the current event
  RaycastResult pointerPressRaycast;    // topmost hit at the press
  Ref<GameObject> pointerEnter;         // the object the pointer is over
  Ref<GameObject> pointerPress;         // the object that took the press
  Ref<GameObject> rawPointerPress;      // the object hit at the press, handler or not
  Ref<GameObject> lastPress;
  std::vector<Ref<GameObject>> hovered; // pointerEnter and the parents that took the enter

  bool used = false;
  void Use() { used = true; }
};

}  // namespace engine
