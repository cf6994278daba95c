/*
 * Turns the frame's pointer events into handler calls on scene objects. Each event updates the
 * stored data of its pointer, raycasts the scene and takes the first sorted hit as the current
 * object. Enter, exit, press, click and move calls then follow from that object and from what the
 * same pointer did before. pointers_ keeps that memory between events, while results_ is refilled
 * by each raycast.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/raycaster.h"

namespace engine {

namespace {

// Calls `fn` on every active, enabled component of `go` that implements H; true if any did.
// A handler that throws is logged and the others still run.
template <class H>
bool Execute(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&), const char* what) {
  if (!go) return false;
  // Targets are collected first because a handler may change the component list while it runs.
  // Each is checked again before its call, so one that an earlier handler destroyed or disabled is
  // skipped.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      (dynamic_cast<H*>(c)->*fn)(data);
    } catch (const std::exception& e) {
      Debug::LogException(e, std::string("EventSystem: ") + what + " on '" + go->name() + "'");
    }
  }
  // True means that an implementing component was found, even if it was then skipped or threw.
  return !targets.empty();
}

template <class H>
GameObject* ExecuteHierarchy(GameObject* start, PointerEventData& data, void (H::*fn)(PointerEventData&), const char* what) {
  GameObject* handler = GetEventHandler<H>(start);
  if (handler) Execute<H>(handler, data, fn, what);
  return handler;
}

GameObject* ParentOf(GameObject* go) {
  Transform* p = go->transform().parent();
  return p ? &p->gameObject() : nullptr;
}

// Finds the nearest shared ancestor, where an object counts as its own: for a parent and its child
// the answer is the parent. Null if either is null or they sit in separate trees.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  for (GameObject* x = a; x; x = ParentOf(x))
    for (GameObject* y = b; y; y = ParentOf(y))
      if (x == y) return x;
  return nullptr;
}

}  // namespace

void EventSystem::OnFrameBegin() {
  const Input* input = scene_.GetSystem<Input>();
  if (!input) return;
  for (const PointerEvent& e : input->frameEvents()) ProcessPointerEvent(e);
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  for (BaseRaycaster* r : BaseRaycaster::ActiveIn(scene_)) {
    // If one raycaster throws, the others still run and the hits already appended still count.
    try {
      r->Raycast(data, results);
    } catch (const std::exception& e) {
      Debug::LogException(e, "EventSystem: Raycast of '" + r->name() + "'");
    }
  }
  SortRaycastResults(results);
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* d = GetPointerData(pointerId);
  return d && d->pointerCurrentRaycast.gameObject;
}

void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
  GameObject* oldEnter = data.pointerEnter.get();
  // With nothing on one side there is no shared parent to keep, so all hovered objects are exited.
  // An old object that was destroyed also lands here; its surviving parents are exited and, if
  // still under the pointer, entered again below. The swap empties data.hovered before any handler
  // runs.
  if (!newEnter || !oldEnter) {
    std::vector<Ref<GameObject>> hovered;
    hovered.swap(data.hovered);
    for (auto& h : hovered) Execute<IPointerExitHandler>(h.get(), data, &IPointerExitHandler::OnPointerExit, "OnPointerExit");
    data.pointerEnter = nullptr;
    if (!newEnter) return;
  }
  if (oldEnter == newEnter && newEnter) return;
  // Moving from Panel/A/Icon to Panel/B exits Icon and A and enters B, while Panel, the common
  // parent, gets neither call. Moving from a parent to its child exits nothing.
  GameObject* common = CommonRoot(oldEnter, newEnter);
  if (oldEnter) {
    for (GameObject* go = oldEnter; go && go != common; go = ParentOf(go)) {
      Execute<IPointerExitHandler>(go, data, &IPointerExitHandler::OnPointerExit, "OnPointerExit");
      std::erase_if(data.hovered, [&](const Ref<GameObject>& h) { return h.get() == go || !h; });
    }
  }
  data.pointerEnter = newEnter;
  std::vector<GameObject*> entered;
  for (GameObject* go = newEnter; go && go != common; go = ParentOf(go)) entered.push_back(go);
  for (GameObject* go : entered) {
    Execute<IPointerEnterHandler>(go, data, &IPointerEnterHandler::OnPointerEnter, "OnPointerEnter");
    data.hovered.emplace_back(go);
  }
}

void EventSystem::ProcessPointerEvent(const PointerEvent& e) {
  // Must be read before operator[] creates the entry. A new pointer has no previous position, so
  // its delta is zero, not a jump from the origin.
  const bool isNew = !pointers_.count(e.pointerId);
  PointerEventData& data = pointers_[e.pointerId];
  data.pointerId = e.pointerId;
  data.delta = isNew ? Vector2{0, 0} : e.position - data.position;
  data.position = e.position;
  data.used = false;

  switch (e.type) {
    case PointerEvent::Type::Down: data.eligibleForClick = true; break;
    case PointerEvent::Type::Up: data.eligibleForClick = false; break;
    case PointerEvent::Type::Move: break;
  }
  const bool wasPressed = static_cast<bool>(data.pointerPress) || static_cast<bool>(data.rawPointerPress);

  RaycastAll(data, results_);
  data.pointerCurrentRaycast = results_.empty() ? RaycastResult{} : results_.front();
  GameObject* current = data.pointerCurrentRaycast.gameObject.get();

  switch (e.type) {
    case PointerEvent::Type::Down: {
      data.pressPosition = e.position;
      data.pointerPressRaycast = data.pointerCurrentRaycast;
      // Enter comes before down, so a touch that begins with a press, or a mouse pressed again
      // without moving, has entered the object first.
      HandleEnterExit(data, current);
      GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(current, data, &IPointerDownHandler::OnPointerDown, "OnPointerDown");
      // Without this an object with only a click handler would never be the pressed one, and the
      // release could not match it.
      if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(current);
      const float now = scene_.time().unscaledTime();
      // The interval runs from press to press: with a multiClickTime of 0.3, presses on one object
      // at 1.0 and 1.2 count 2. Another object or a longer gap starts again at 1.
      if (pressed && pressed == data.lastPress.get() && now - data.clickTime < multiClickTime)
        ++data.clickCount;
      else
        data.clickCount = 1;
      data.clickTime = now;
      data.pointerPress = pressed;
      data.rawPointerPress = current;
      break;
    }
    case PointerEvent::Type::Move: {
      HandleEnterExit(data, current);
      if (data.delta != Vector2{0, 0}) {
        // Copied because handlers receive data and could change the list during the loop.
        std::vector<Ref<GameObject>> hovered = data.hovered;
        for (auto& h : hovered) Execute<IPointerMoveHandler>(h.get(), data, &IPointerMoveHandler::OnPointerMove, "OnPointerMove");
      }
      break;
    }
    case PointerEvent::Type::Up: {
      GameObject* pressed = data.pointerPress.get();
      // The pressed object gets its up wherever the release happens, but a click only if the
      // release finds it as click handler. If a child took the down and only its parent handles
      // clicks, the two differ and no click follows.
      if (pressed) Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
      GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(current);
      if (wasPressed && pressed && pressed == clickHandler)
        Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
      // Kept for the click count of the next down. The press is cleared only now, so the up and
      // click handlers can still read it.
      data.lastPress = data.pointerPress;
      data.pointerPress = nullptr;
      data.rawPointerPress = nullptr;
      // A release ends the hover for every pointer, a mouse included; its next move or down enters
      // again.
      HandleEnterExit(data, nullptr);
      break;
    }
  }
}

}  // namespace engine
