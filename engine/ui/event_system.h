// EventSystem: turns this frame's pointer events into UI pointer events.
//
// In OnFrameBegin (add it after Input) it replays Input's events of the frame in order; for each
// it asks the raycasters what is under the pointer (topmost first) and delivers enter and exit,
// down, move, up and click to the handler components (event_handlers.h). A click is a down and an
// up over the same click handler; pressing, moving off and releasing elsewhere is no click. A
// released pointer leaves what it was over (touch semantics), so the next event enters afresh.
#pragma once

#include <map>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/input/input.h"
#include "engine/ui/event_data.h"

namespace engine {

class Scene;

class EventSystem : public SceneSystem {
 public:
  explicit EventSystem(Scene& scene) : scene_(scene) {}

  void OnFrameBegin() override;
  // Delivers one pointer event at once (what OnFrameBegin does for each of Input's events).
  void ProcessPointerEvent(const PointerEvent& event);

  // Every hit of every active raycaster for the event, topmost first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);

  // The pointer's data as of its last event; null for a pointer never seen.
  const PointerEventData* GetPointerData(int pointerId) const;
  // The pointer is over an object some raycaster hit at its last event.
  bool IsPointerOverGameObject(int pointerId = 0) const;

  // Two clicks within this many unscaled seconds count as a double click.
  float multiClickTime = 0.3f;

 private:
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);

  Scene& scene_;
  std::map<int, PointerEventData> pointers_;
  std::vector<RaycastResult> results_;
};

// The first object from `start` upward with an active, enabled component implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* start) {
  for (GameObject* go = start; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
    for (auto& c : go->components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return go;
  return nullptr;
}

}  // namespace engine
