/*
 * Drives coroutines as stacks: the top routine runs until it yields a wait, a yielded routine is
 * pushed on top, and a finished one is popped so its parent goes on. Start, and Resume for entries
 * whose wait Due accepts, both step through Advance. Stopping only marks an entry dead;
 * CollectStopped frees it once depth_ is back to 0, because a coroutine frame must not be
 * destroyed while its body is running. tick_ counts resume passes and keeps a wait from ending in
 * the pass that began it.
 */
#include "engine/core/routine_runner.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

RoutineRunner::~RoutineRunner() = default;

std::uint64_t RoutineRunner::Start(Component* owner, Routine routine) {
  if (!routine) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = Ref<Component>(owner);
  entry->hasOwner = owner != nullptr;
  if (owner) owner->hasRoutines_ = true;
  entry->stack.push_back(std::move(routine));
  // Entries live on the heap, so e stays valid when the first step starts further routines and
  // entries_ reallocates.
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  Advance(e);
  const std::uint64_t id = e.id;  // stays valid for Stop even when the routine already ended
  CollectStopped();
  return id;
}

void RoutineRunner::Stop(std::uint64_t id) {
  for (auto& e : entries_)
    if (e->id == id) {
      e->dead = true;
      holes_ = true;
    }
  CollectStopped();
}

void RoutineRunner::StopAll(const Component& owner) {
  if (!owner.hasRoutines_) return;
  for (auto& e : entries_)
    if (e->hasOwner && e->owner.handle() == owner.handle()) {
      e->dead = true;
      holes_ = true;
    }
  CollectStopped();
}

bool RoutineRunner::IsRunning(std::uint64_t id) const {
  for (auto& e : entries_)
    if (e->id == id) return !e->dead;
  return false;
}

std::size_t RoutineRunner::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

void RoutineRunner::Advance(Entry& e) {
  Time& time = scene_.time();
  ++depth_;
  while (!e.dead && !e.stack.empty()) {
    bool more = false;
    try {
      more = e.stack.back().MoveNext();
    } catch (const std::exception& ex) {
      Debug::LogException(ex, "in a routine" + (e.owner ? " of '" + e.owner->gameObject().transform().GetPath() + "'" : std::string()));
      // An exception ends the whole stack: a parent waiting on a nested routine is not resumed.
      e.dead = true;
      break;
    } catch (...) {
      Debug::LogException("unknown exception", "in a routine");
      e.dead = true;
      break;
    }
    if (e.dead) break;  // stopped from inside its own step
    if (!more) {
      e.stack.pop_back();  // the parent continues in this same step
      continue;
    }
    Routine::Value& v = e.stack.back().Current();
    if (auto* nested = std::get_if<Routine>(&v)) {
      Routine child = std::move(*nested);
      // The child has been moved out, so the parent's stored value is reset. An empty child is not
      // pushed, and the parent resumes at once in this loop.
      v = nullptr;
      if (child) e.stack.push_back(std::move(child));
      continue;
    }
    // Both marks are needed: waitTick holds back waits begun in the running pass, waitFrame holds
    // back a next-frame wait begun earlier in the same frame.
    e.waitFrame = time.frameCount();
    e.waitTick = tick_;
    e.predicate = nullptr;
    if (auto* s = std::get_if<WaitForSeconds>(&v)) {
      e.wait = Wait::Seconds;
      e.until = time.timeAsDouble() + s->seconds;
    } else if (auto* r = std::get_if<WaitForSecondsRealtime>(&v)) {
      e.wait = Wait::Realtime;
      e.until = time.unscaledTimeAsDouble() + r->seconds;
    } else if (std::holds_alternative<WaitForFixedUpdate>(v)) {
      e.wait = Wait::FixedUpdate;
    } else if (std::holds_alternative<WaitForEndOfFrame>(v)) {
      e.wait = Wait::EndOfFrame;
    } else if (auto* u = std::get_if<WaitUntil>(&v)) {
      e.wait = Wait::Until;
      e.predicate = std::move(u->predicate);
    } else if (auto* w = std::get_if<WaitWhile>(&v)) {
      e.wait = Wait::While;
      e.predicate = std::move(w->predicate);
    } else {
      e.wait = Wait::NextFrame;  // nullptr and values the engine does not know
    }
    break;
  }
  --depth_;
  if (e.stack.empty()) e.dead = true;
  if (e.dead) holes_ = true;
}

// Frame times are sums of many steps; without a little slack a wait of exactly 30 frames' worth
// of seconds can miss its frame by rounding.
constexpr double kTimeSlack = 1e-6;

bool RoutineRunner::Due(const Entry& e, Wait phase) const {
  if (e.waitTick >= tick_) return false;  // began waiting during this very pass
  const Time& time = scene_.time();
  switch (e.wait) {
    case Wait::FixedUpdate:
      return phase == Wait::FixedUpdate;
    case Wait::EndOfFrame:
      return phase == Wait::EndOfFrame;
    default:
      break;
  }
  if (phase != Wait::NextFrame) return false;  // everything else resumes in the update pass
  switch (e.wait) {
    case Wait::NextFrame:
      // A routine started during Update of frame 10 still meets the update pass of frame 10; 10 >
      // 10 fails, so it resumes in frame 11.
      return time.frameCount() > e.waitFrame;
    case Wait::Seconds:
      return time.timeAsDouble() + kTimeSlack >= e.until;
    case Wait::Realtime:
      return time.unscaledTimeAsDouble() + kTimeSlack >= e.until;
    case Wait::Until:
      // An empty predicate never comes true here, while for While it counts as already false;
      // calling an empty std::function would throw.
      return e.predicate && e.predicate();
    case Wait::While:
      return !e.predicate || !e.predicate();
    default:
      return false;
  }
}

void RoutineRunner::Resume(Wait phase) {
  ++tick_;
  // Indexed, with the size read again each time, as a step may append entries; waitTick makes
  // those wait for a later pass.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    // hasOwner tells a routine started without an owner, which runs on, from one whose owner is
    // gone.
    if (e.hasOwner && !e.owner) {  // owner destroyed without a stop
      e.dead = true;
      holes_ = true;
      continue;
    }
    bool due = false;
    try {
      due = Due(e, phase);
    } catch (const std::exception& ex) {
      Debug::LogException(ex, "in a routine's wait condition");
      e.dead = true;
      holes_ = true;
      continue;
    }
    if (due) Advance(e);
  }
  CollectStopped();
}

void RoutineRunner::ResumeFixed() { Resume(Wait::FixedUpdate); }
void RoutineRunner::ResumeUpdate() { Resume(Wait::NextFrame); }
void RoutineRunner::ResumeEndOfFrame() { Resume(Wait::EndOfFrame); }

void RoutineRunner::CollectStopped() {
  if (depth_ > 0 || !holes_) return;
  holes_ = false;
  // Frames are destroyed outside the loop over entries: a routine's locals may stop others.
  std::vector<std::unique_ptr<Entry>> stopped;
  for (auto& e : entries_)
    if (e->dead) stopped.push_back(std::move(e));
  std::erase_if(entries_, [](auto& e) { return !e; });
  // Raised so that a Stop from a destructor only marks its target, which a later CollectStopped
  // then frees.
  ++depth_;
  stopped.clear();
  --depth_;
}

}  // namespace engine
