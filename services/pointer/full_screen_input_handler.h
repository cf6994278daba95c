// FullScreenInputHandler: a raycaster module that turns the whole screen into one input surface.
//
// For every pointer event on the screen it reports one hit on `receiver`, so the receiver takes
// touches wherever they land that nothing above it took, and it keeps the latest position of every
// pointer id it has seen. Its hits sort below every canvas's (its module priority is the lowest),
// so the UI and the game's own touch surface keep their input; with a receiver that has no event
// handlers it only observes.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/ui/raycaster.h"

namespace engine {
class Camera;
}

namespace Orvane {

class FullScreenInputHandler : public engine::BaseRaycaster {
 public:
  // The latest position of one pointer id.
  struct Pointer {
    explicit Pointer(int id) : Id(id) {}
    void Set(engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition) {
      ScreenPosition = screenPosition;
      NormalizedScreenPosition = normalizedScreenPosition;
    }
    engine::Vector2 ScreenPosition{0, 0};
    engine::Vector2 NormalizedScreenPosition{0, 0};
    int Id = 0;
  };

  engine::Ref<engine::Camera> attachedCamera;  // the event camera; places the hit point
  engine::Ref<engine::GameObject> receiver;    // reported as hit for every event on the screen
  float distanceFromCamera = 0;                // the hit's distance in front of the camera

  engine::Camera* eventCamera() const;

  // Events at x < 0, y < 0, x >= width or y >= height of the screen are ignored.
  void Raycast(const engine::PointerEventData& eventData,
               std::vector<engine::RaycastResult>& resultAppendList) override;

  // Every pointer id seen, in order of first appearance; records are never removed.
  const std::deque<Pointer>& GetPointers() const { return pointers_; }
  // The last accepted event's position, of whichever pointer.
  engine::Vector2 ScreenPosition() const { return screenPosition_; }
  // That position divided by the screen's shorter side: the shorter side spans 0 to 1.
  engine::Vector2 NormalizedScreenPosition() const { return normalizedScreenPosition_; }

  static void Reflect(engine::TypeBuilder<FullScreenInputHandler>& t);

 private:
  engine::Vector2 screenPosition_{0, 0};
  engine::Vector2 normalizedScreenPosition_{0, 0};
  std::deque<Pointer> pointers_;  // a deque keeps records in place as ids are added
};

// Registers the pointer input's component types for prefabs.
void RegisterPointerTypes();

}  // namespace Orvane
