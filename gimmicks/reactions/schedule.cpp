/*
 * Holds waiting steps in an unsorted list and, at each update, runs the due ones one at a time,
 * earliest first; a running step may add further entries.
 */
#include "gimmicks/reactions/schedule.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace ruvemoto {

ReactionSchedule& ReactionSchedule::Of(engine::Scene& scene) {
  if (auto* s = scene.GetSystem<ReactionSchedule>()) return *s;
  return scene.AddSystem<ReactionSchedule>(scene);
}

void ReactionSchedule::After(engine::Component& owner, float seconds, std::function<void()> step) {
  // A step due at 1.0 s that runs in a frame at 1.05 s puts its 0.3 s follower at 1.3 s, not 1.35
  // s.
  const double now = running_ ? runningDue_ : scene_.time().timeAsDouble();
  entries_.push_back({now + std::max(0.0f, seconds), nextOrder_++, engine::Ref<engine::Component>(owner), std::move(step)});
}

void ReactionSchedule::OnUpdate() {
  // A little slack so that a step due at 0.6 s is not put off a frame by rounding of the clock.
  constexpr double kSlack = 1e-6;
  const double now = scene_.time().timeAsDouble() + kSlack;
  for (;;) {
    auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == entries_.end() || next->due > now) break;
    // Moved out and erased before it runs: a step that calls After can reallocate entries_ and
    // invalidate the iterator.
    Entry entry = std::move(*next);
    entries_.erase(next);
    if (!entry.owner) continue;
    runningDue_ = entry.due;
    running_ = true;
    // A destructor clears running_, so the flag is reset even if the step throws.
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    entry.step();
  }
}

}  // namespace ruvemoto
