// Raycaster modules: components that tell the event system what a pointer is over.
//
// The event system asks every active, enabled raycaster of its scene for each pointer event and
// sorts all their hits topmost first: by module priority (sortOrderPriority, then
// renderOrderPriority, higher first), then sorting layer and order (higher first), then depth
// within one module (higher first), then distance and index (smaller first). A module may also
// only observe: append nothing and read the event.
#pragma once

#include <climits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_data.h"

namespace engine {

class Graphic;
class Scene;

class BaseRaycaster : public Component {
 public:
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }

  // The active, enabled raycasters of a scene, in order of enabling.
  static std::vector<BaseRaycaster*> ActiveIn(const Scene& scene);

 protected:
  // Subclasses that override these call the base, which keeps the module registered.
  void OnEnable() override;
  void OnDisable() override;
};

// Sorts hits topmost first (see above).
void SortRaycastResults(std::vector<RaycastResult>& results);

// Hits the graphics of its canvas (nested canvases included) that are raycast targets, active,
// enabled and under the pointer. Put it on the canvas object.
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
  // The root canvas's sorting order, then its place in drawing order, so hits on canvases drawn
  // on top come first.
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;

  static void Reflect(TypeBuilder<GraphicRaycaster>&) {}
};

}  // namespace engine
