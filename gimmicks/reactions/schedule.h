// ReactionSchedule: the completion and cascade steps of a scene's reactions, due at a game time.
//
// A step runs in the first frame whose game time has reached it (after the components' Update),
// even on an inactive object, and is dropped when its component is destroyed first. A step
// scheduled by a running step counts from that step's own due time, not from the frame's time, so
// a chain of reactions keeps its spacing exactly whatever the frame length; one that is already due
// runs in the same frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_system.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace ruvemoto {

class ReactionSchedule final : public engine::SceneSystem {
 public:
  explicit ReactionSchedule(engine::Scene& scene) : scene_(scene) {}

  // The scene's schedule; one is added when the scene has none yet.
  static ReactionSchedule& Of(engine::Scene& scene);

  void After(engine::Component& owner, float seconds, std::function<void()> step);
  std::size_t pending() const { return entries_.size(); }

  void OnUpdate() override;

 private:
  struct Entry {
    double due;
    std::uint64_t order;  // steps due together run in the order they were scheduled
    engine::Ref<engine::Component> owner;
    std::function<void()> step;
  };

  engine::Scene& scene_;
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
  bool running_ = false;
  double runningDue_ = 0;
};

}  // namespace ruvemoto
