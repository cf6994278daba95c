// Input: pointer (mouse, touch) and keyboard state per frame.
//
// The platform's event pump (and scripted input) queue raw events at any time during a frame;
// OnFrameBegin applies the queue in order, so the state read during a frame is stable for the
// whole frame. Add the systems that queue events before Input, so this frame's events apply this
// frame, and the UI event system after it.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/math/math.h"

namespace engine {

class Scene;

struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Move;
  int pointerId = 0;  // 0 = mouse or first finger, 1.. other fingers
  Vector2 position{0, 0};  // screen pixels, origin bottom-left, +y up
};

// One pointer as of this frame.
struct InputPointer {
  int id = 0;
  Vector2 position{0, 0};       // last known screen position
  Vector2 delta{0, 0};          // movement by this frame's move events
  Vector2 pressPosition{0, 0};  // where the current (or last) press began
  bool held = false;            // pressed at the end of this frame
  bool down = false;            // a press began this frame
  bool up = false;              // a press ended this frame
};

// SDL keycode values of the keys the engine and tools name.
namespace KeyCode {
inline constexpr int Return = '\r';
inline constexpr int Escape = 27;
inline constexpr int Space = ' ';
inline constexpr int C = 'c';
// The keypad's digits 1..9 follow on from this one.
inline constexpr int Keypad1 = (1 << 30) | 89;
}  // namespace KeyCode

class Input : public SceneSystem {
 public:
  // Called by the platform pump and scripted input; applied at the next OnFrameBegin.
  void QueuePointer(const PointerEvent& event);
  void QueueKey(int key /* SDL keycode value */, bool down);

  // Size of the screen the pointer positions are on, in pixels; the platform sets it when the
  // window or device profile is known. Canvases lay out against it.
  Vector2 screenSize() const { return screenSize_; }
  void SetScreenSize(Vector2 size);

  void OnFrameBegin() override;

  // Pointer queries; an id never seen reads as not pressed at (0, 0).
  bool GetPointerDown(int id = 0) const;
  bool GetPointer(int id = 0) const;  // held
  bool GetPointerUp(int id = 0) const;
  Vector2 pointerPosition(int id = 0) const;
  Vector2 pointerDelta(int id = 0) const;
  // Null for an id never seen.
  const InputPointer* FindPointer(int id) const;
  // Every pointer seen so far, in order of first appearance.
  const std::vector<InputPointer>& pointers() const { return pointers_; }
  // Number of pointers held at the end of this frame.
  int heldCount() const;
  // The pointer events applied this frame, in order (the UI event system replays them).
  const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }

  bool GetKeyDown(int key) const;
  bool GetKey(int key) const;  // held
  bool GetKeyUp(int key) const;
  bool anyKey() const;  // any key held

 private:
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  struct KeyEvent {
    int key;
    bool down;
  };
  InputPointer& PointerFor(int id);

  std::vector<PointerEvent> queue_;
  std::vector<KeyEvent> keyQueue_;
  std::vector<PointerEvent> frameEvents_;
  std::vector<InputPointer> pointers_;
  std::unordered_map<int, KeyState> keys_;
  Vector2 screenSize_{1080, 1920};
};

// The scene's input screen size, or the default phone portrait size when there is no Input.
Vector2 ScreenSizeOf(const Scene& scene);

}  // namespace engine
