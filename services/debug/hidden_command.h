// HiddenCommand: the hidden code that opens the developer menu. The screen is a 3 x 3 keypad
// ("1" bottom left, "3" bottom right, "7" top left, "9" top right); each new press enters the
// digit of its zone, and `onMatch` runs as soon as the last digits equal `password`. The
// keyboard's digit keys (main row and keypad) enter digits too.
//
// It is a raycaster module that only observes: the event system shows it every pointer event and
// it never reports a hit, so it costs the game's input nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/ui/raycaster.h"

namespace Orvane::HyperCasual {

class HiddenCommand : public engine::BaseRaycaster {
 public:
  // Stands in for an empty password: nine characters and no digit, so nothing can match.
  static constexpr const char* kDisabledPassword = "---------";

  // The camera whose screen the keypad covers; the main camera when not set.
  engine::Ref<engine::Camera> camera;
  // The digits to enter; a scene setting.
  std::string password;
  // Runs on a match; the system service sets it to ShowDebugMenu.
  std::function<void()> onMatch;

  // The last digits entered, as long as the password (spaces before the first taps).
  const std::string& word() const { return word_; }
  // The previous pointer event was a press.
  bool down() const { return down_; }

  // The keypad digit under a screen point ('1'..'9'), or 0 off the keypad: a point on the right or
  // top edge, or beyond any edge.
  static char KeyAt(engine::Vector2 position, engine::Vector2 screen);

  // One pointer event at `position` on a screen of `screen` pixels; `pressed` is whether the
  // pointer is pressed (and may still click) at this event.
  void Observe(engine::Vector2 position, bool pressed, engine::Vector2 screen);
  // Enters one digit, as a tap on its zone does.
  void EnterDigit(char digit);

  void Raycast(const engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& resultAppendList) override;

  static void Reflect(engine::TypeBuilder<HiddenCommand>& t);

 protected:
  void Awake() override { Prepare(); }
  void Update() override;

 private:
  // Applies the password's current value: the filler for an empty one, and a word of its length.
  void Prepare();
  engine::Vector2 ScreenSize() const;

  std::string word_;
  bool down_ = false;
};

}  // namespace Orvane::HyperCasual
