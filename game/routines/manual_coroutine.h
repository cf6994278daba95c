// ManualCoroutine: a routine advanced by hand, one step per MoveNext, by a caller that owns the
// frame (the game loop stepping a level, an enemy stepping its look-at, the demo recorder).
//
// Stepping rules, which callers rely on:
// - MoveNext steps the innermost routine until one yields nullptr (true: still running) or the
//   stack empties (false: finished, and every later call returns false).
// - A yielded routine is pushed and takes its first step in the same call; a routine that ends is
//   popped and its parent is stepped in the same call.
// - Any other yielded value (an engine wait object, say) is ignored and the same routine is
//   stepped again at once, so engine waits do not wait here: wait with CoWait or count frames.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/time.h"

class ManualCoroutine {
 public:
  explicit ManualCoroutine(engine::Routine coroutine);
  ManualCoroutine(ManualCoroutine&&) = default;
  ManualCoroutine& operator=(ManualCoroutine&&) = default;

  bool MoveNext();

  // Yields until more than `duration` seconds of the frame's time step have passed; a duration of
  // 0 still yields once. unscaleTime chooses the unscaled step, so hit stops do not slow it.
  static engine::Routine CoWait(const engine::Time& time, float duration, bool unscaleTime = false);
  // Calls onUpdate(t) with t in (0, 1] once per step for `duration` seconds; the last call passes
  // 1. A duration <= 0 calls onUpdate(1) once and yields nothing. onUpdate may be empty.
  static engine::Routine CoLerp(const engine::Time& time, float duration,
                                std::function<void(float)> onUpdate, bool unscaleTime = false);
  // Runs all routines side by side until every one has finished.
  static engine::Routine CoWaitAll(std::vector<engine::Routine> coroutines);
  // Steps every manual routine once per step, finished ones too, until none is running.
  static engine::Routine CoWaitAll(std::vector<ManualCoroutine> manualCoroutines);

 private:
  std::vector<engine::Routine> _coroutines;
};
