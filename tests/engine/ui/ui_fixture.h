// A scene with input, the UI event system and the canvas pass, on a 1000 x 2000 screen, and
// helpers to build canvases and rectangles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/overlay.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_system.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"

namespace ui_testing {

using namespace engine;

// Records every pointer event it receives as "<object>.<Event>".
class EventLog : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
 public:
  // Keeps a reference, not a copy, so several objects can write to one list and their entries stay
  // in the order of the calls.
  explicit EventLog(std::vector<std::string>& log) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }
  void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(PointerEventData&) override { Note("Exit"); }

 private:
  void Note(const char* what) { log_.push_back(name() + "." + what); }
  std::vector<std::string>& log_;
};

// The scene must stay the first member: the references below are initialised from it, in order of
// declaration. Input, events and canvases are added in that order so that a queued event can be
// dispatched and its effects drawn within one frame.
struct UiFixture {
  Scene scene;
  Input& input = scene.AddSystem<Input>();
  EventSystem& events = scene.AddSystem<EventSystem>(scene);
  CanvasSystem& canvases = scene.AddSystem<CanvasSystem>(scene);
  OverlayQueue& queue = scene.AddSystem<OverlayQueue>();
  std::vector<std::string> log;

  UiFixture() { input.SetScreenSize({1000, 2000}); }

  Canvas& AddCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject& go = scene.CreateGameObject(name);
    Canvas& c = go.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    // Gives the canvas's graphics a raycaster, so that pointers can find them.
    go.AddComponent<GraphicRaycaster>();
    return c;
  }
  // A rectangle of `size` whose centre sits `position` from the parent's centre.
  GameObject& AddRect(const std::string& name, Transform& parent, Vector2 position, Vector2 size) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    RectTransform& rt = go.AddComponent<RectTransform>();
    // Anchors and pivot keep their defaults, which is what makes the position count from centre to
    // centre; a test that changes them changes the meaning of these two values.
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return go;
  }
  Image& AddImage(const std::string& name, Transform& parent, Vector2 position, Vector2 size, bool logEvents = true) {
    GameObject& go = AddRect(name, parent, position, size);
    Image& image = go.AddComponent<Image>();
    // Without the log the image can still be hit, but it handles no events itself, so they pass to
    // a handler above it.
    if (logEvents) go.AddComponent<EventLog>(log);
    return image;
  }

  // Only queues the event; nothing is delivered until a frame runs.
  void Pointer(PointerEvent::Type type, Vector2 at, int id = 0) { input.QueuePointer({type, id, at}); }
  // One frame with these events queued before it.
  void Frame(std::initializer_list<PointerEvent> events = {}) {
    // Events are queued in list order, so a Down and its Up can share a frame. With an empty list
    // the frame just lets time pass.
    for (const PointerEvent& e : events) input.QueuePointer(e);
    scene.Frame();
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    // Swapping with an empty list hands over the entries and clears the log in one step, so the
    // next call returns only newer events.
    out.swap(log);
    return out;
  }
};

// Screen centre is (500, 1000).
inline Vector2 Screen(float x, float y) { return {500 + x, 1000 + y}; }

}  // namespace ui_testing
