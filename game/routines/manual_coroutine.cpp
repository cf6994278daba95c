/*
 * Drives nested routines with an explicit stack: the back entry is the one being stepped and the
 * entries below it are parents waiting for it. The static helpers are routines too, giving up a
 * step by yielding nullptr.
 */
#include "game/routines/manual_coroutine.h"

#include <algorithm>

using engine::Routine;

ManualCoroutine::ManualCoroutine(Routine coroutine) { _coroutines.push_back(std::move(coroutine)); }

bool ManualCoroutine::MoveNext() {
  while (!_coroutines.empty()) {
    Routine& top = _coroutines.back();
    if (!top) return false;  // an empty routine: the stack stays as it is
    if (!top.MoveNext()) {
      _coroutines.pop_back();
      continue;
    }
    Routine::Value& value = top.Current();
    if (std::holds_alternative<std::nullptr_t>(value)) return true;
    if (auto* nested = std::get_if<Routine>(&value)) {
      // The child is moved out and the parent's value cleared before the push, which may
      // reallocate the stack and leave `top` dangling.
      Routine child = std::move(*nested);
      value = nullptr;
      _coroutines.push_back(std::move(child));
      continue;
    }
    // Any other value: step the same routine again at once.
  }
  return false;
}

Routine ManualCoroutine::CoWait(const engine::Time& time, float duration, bool unscaleTime) {
  float elapsed = 0;
  // With 0.5 s steps and a duration of 1, elapsed goes 0.5, 1.0, 1.5, so the wait yields three
  // times.
  while (elapsed <= duration) {
    elapsed += unscaleTime ? time.unscaledDeltaTime() : time.deltaTime();
    co_yield nullptr;
  }
}

Routine ManualCoroutine::CoLerp(const engine::Time& time, float duration,
                                std::function<void(float)> onUpdate, bool unscaleTime) {
  float elapsed = 0;
  if (duration <= 0) {
    if (onUpdate) onUpdate(1.0f);
    co_return;
  }
  while (elapsed < duration) {
    elapsed += unscaleTime ? time.unscaledDeltaTime() : time.deltaTime();
    // Steps of 0.4 s over 1 s pass 0.4, 0.8 and then 1, since 1.2 is capped.
    if (onUpdate) onUpdate(std::min(elapsed / duration, 1.0f));
    co_yield nullptr;
  }
}

Routine ManualCoroutine::CoWaitAll(std::vector<Routine> coroutines) {
  std::vector<ManualCoroutine> manual;
  manual.reserve(coroutines.size());
  for (auto& r : coroutines) manual.emplace_back(std::move(r));
  co_yield CoWaitAll(std::move(manual));
}

Routine ManualCoroutine::CoWaitAll(std::vector<ManualCoroutine> manualCoroutines) {
  while (true) {
    bool any = false;
    // MoveNext stands left of || so that it runs for each routine even once `any` is true.
    for (auto& m : manualCoroutines) any = m.MoveNext() || any;
    if (!any) co_return;
    co_yield nullptr;
  }
}
