/*
 * Turns queued raw events into input state that holds still for a frame. The Queue methods only
 * append; OnFrameBegin resets the one-frame flags and deltas, then replays both queues in order,
 * and the queries read the result. Held state and positions carry over from frame to frame, and
 * pointers and keys stay known once seen.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/scene.h"

namespace engine {

// Bad positions are stopped here because later deltas are computed from the stored position, so
// one NaN would spread.
void Input::QueuePointer(const PointerEvent& event) {
  if (!std::isfinite(event.position.x) || !std::isfinite(event.position.y) || event.pointerId < 0) {
    Debug::LogWarning("Input: ignored a pointer event with pointer id " + std::to_string(event.pointerId) +
                      " at a non-finite position or with a negative id");
    return;
  }
  queue_.push_back(event);
}

void Input::QueueKey(int key, bool down) { keyQueue_.push_back({key, down}); }

void Input::SetScreenSize(Vector2 size) {
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(size.x > 0 && size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
    Debug::LogError("Input.SetScreenSize: refused a screen of " + std::to_string(size.x) + " x " +
                    std::to_string(size.y) + " pixels");
    return;
  }
  screenSize_ = size;
}

// Adding a pointer may move the others in memory, so use the reference before the next call.
InputPointer& Input::PointerFor(int id) {
  for (InputPointer& p : pointers_)
    if (p.id == id) return p;
  InputPointer p;
  p.id = id;
  pointers_.push_back(p);
  return pointers_.back();
}

void Input::OnFrameBegin() {
  for (InputPointer& p : pointers_) {
    p.down = p.up = false;
    p.delta = {0, 0};
  }
  for (auto& [key, state] : keys_) state.down = state.up = false;

  frameEvents_.clear();
  // The swap also hands the old buffer back to queue_ for reuse; it was cleared first so that last
  // frame's events do not return.
  frameEvents_.swap(queue_);
  for (PointerEvent& e : frameEvents_) {
    InputPointer& p = PointerFor(e.pointerId);
    switch (e.type) {
      case PointerEvent::Type::Down:
        // A press without a release first (a lost up) is taken as a new press.
        p.down = true;
        p.held = true;
        p.pressPosition = e.position;
        // A press sets the position without adding to delta. A pointer last seen at (10, 10),
        // pressed at (200, 300) and moved to (205, 300) reports a delta of (5, 0).
        p.position = e.position;
        break;
      case PointerEvent::Type::Move:
        p.delta += e.position - p.position;
        p.position = e.position;
        break;
      case PointerEvent::Type::Up:
        p.delta += e.position - p.position;
        p.position = e.position;
        // A release without a press is not reported. Press and release within one frame leave both
        // down and up set, with held false.
        if (p.held) p.up = true;
        p.held = false;
        break;
    }
  }

  std::vector<KeyEvent> keys;
  keys.swap(keyQueue_);
  for (const KeyEvent& k : keys) {
    KeyState& s = keys_[k.key];
    if (k.down) {
      if (!s.held) s.down = true;  // key repeat is not a new press
      s.held = true;
    } else {
      if (s.held) s.up = true;
      s.held = false;
    }
  }
}

// The result points into pointers_, so do not keep it past the next OnFrameBegin, which may add
// pointers.
const InputPointer* Input::FindPointer(int id) const {
  for (const InputPointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Input::GetPointerDown(int id) const {
  const InputPointer* p = FindPointer(id);
  return p && p->down;
}
bool Input::GetPointer(int id) const {
  const InputPointer* p = FindPointer(id);
  return p && p->held;
}
bool Input::GetPointerUp(int id) const {
  const InputPointer* p = FindPointer(id);
  return p && p->up;
}
Vector2 Input::pointerPosition(int id) const {
  const InputPointer* p = FindPointer(id);
  return p ? p->position : Vector2{0, 0};
}
Vector2 Input::pointerDelta(int id) const {
  const InputPointer* p = FindPointer(id);
  return p ? p->delta : Vector2{0, 0};
}
int Input::heldCount() const {
  return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(), [](const InputPointer& p) { return p.held; }));
}

bool Input::GetKeyDown(int key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.down;
}
bool Input::GetKey(int key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.held;
}
bool Input::GetKeyUp(int key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.up;
}
bool Input::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const auto& k) { return k.second.held; });
}

// The fallback equals the initial screenSize_ of Input; change the two together.
Vector2 ScreenSizeOf(const Scene& scene) {
  if (const Input* input = scene.GetSystem<Input>()) return input->screenSize();
  return {1080, 1920};
}

}  // namespace engine
