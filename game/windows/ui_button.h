// UiButton: a button whose click the game loop can poll in the frame it happened.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class UiButton : public engine::Component {
 public:
  // True from a click until late in the same frame.
  bool justClicked = false;

  void Click() { justClicked = true; }

  static void Reflect(engine::TypeBuilder<UiButton>& t) { t.Method("Click", &UiButton::Click); }

 protected:
  void LateUpdate() override { justClicked = false; }
};
