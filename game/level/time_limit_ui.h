// TimeLimitUi: the countdown of a time-limited level, shown in `countdownText`.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class Text;
}

class TimeLimitUi : public engine::Component {
 public:
  engine::Ref<engine::Text> countdownText;

  // Whole seconds left; below zero shows "0".
  void UpdateTime(int time);
  const std::string& shownText() const { return shown_; }

  static void Reflect(engine::TypeBuilder<TimeLimitUi>& t);

 private:
  std::string shown_;
};
