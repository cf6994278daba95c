// RoutineRunner: the scene's runner of engine routines, started through
// Component::StartCoroutine. A routine runs at once up to its first wait; a yielded routine is
// started at once the same way and its parent continues, in the same step, when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
class Time;
class Scene;

class RoutineRunner {
 public:
  explicit RoutineRunner(Scene& scene) : scene_(scene) {}
  ~RoutineRunner();

  // owner may be null for routines that belong to no component.
  std::uint64_t Start(Component* owner, Routine routine);
  void Stop(std::uint64_t id);
  void StopAll(const Component& owner);
  bool IsRunning(std::uint64_t id) const;
  std::size_t runningCount() const;

  // Frees the frames of stopped routines; a no-op while a routine body runs.
  void CollectStopped();

  // Resume points, called by the scene at their place in the frame.
  void ResumeFixed();
  void ResumeUpdate();
  void ResumeEndOfFrame();

 private:
  enum class Wait : std::uint8_t { NextFrame, Seconds, Realtime, FixedUpdate, EndOfFrame, Until, While };
  struct Entry {
    std::uint64_t id;
    Ref<Component> owner;
    bool hasOwner;
    bool dead = false;
    std::vector<Routine> stack;
    Wait wait = Wait::NextFrame;
    int waitFrame = 0;         // frame in which the wait began
    std::uint64_t waitTick = 0;  // resume point count when the wait began
    double until = 0;
    std::function<bool()> predicate;
  };
  void Advance(Entry& e);
  bool Due(const Entry& e, Wait phase) const;
  void Resume(Wait phase);

  Scene& scene_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
  std::uint64_t tick_ = 0;
  int depth_ = 0;  // > 0 while a routine body runs
  bool holes_ = false;
};

}  // namespace engine
