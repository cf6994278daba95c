// TimeLimitUi: the countdown of a time-limited level.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class TimeLimitUi : public engine::Component {
 public:
  // Whole seconds left; below zero shows "0".
  void UpdateTime(int time) { shown_ = time < 0 ? "0" : std::to_string(time); }
  const std::string& shownText() const { return shown_; }

  static void Reflect(engine::TypeBuilder<TimeLimitUi>&) {}

 private:
  std::string shown_;
};
