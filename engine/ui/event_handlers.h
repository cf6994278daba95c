// Pointer event interfaces. A component implements the ones it wants; the event system calls
// every active, enabled implementing component of the object that takes the event.
//
// Down goes to the first object from the hit upward with a down handler (or, lacking one, a click
// handler); up and click go to that object; a click needs the release over the same click handler.
// Enter and exit go to each object between the old and new hovered object and their common parent;
// move goes to the hovered objects.
#pragma once

#include "engine/ui/event_data.h"

namespace engine {

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IPointerMoveHandler {
 public:
  virtual ~IPointerMoveHandler() = default;
  virtual void OnPointerMove(PointerEventData& eventData) = 0;
};

}  // namespace engine
