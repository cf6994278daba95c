/*
 * Keeps a process-wide list of enabled raycasters, lets a canvas report the graphics under a
 * pointer, and orders the combined hits. Components enter the list in OnEnable and leave in
 * OnDisable; ActiveIn() narrows it to one scene. Raycast() only appends, and SortRaycastResults()
 * then decides what is on top.
 */
#include "engine/ui/raycaster.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_system.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
// Raycasters of every scene, in order of enabling; each scene's event system filters its own.
std::vector<Ref<BaseRaycaster>>& Registry() {
  static std::vector<Ref<BaseRaycaster>> registry;
  return registry;
}
}  // namespace

bool RaycastResult::isValid() const { return gameObject && module; }

void BaseRaycaster::OnEnable() {
  auto& r = Registry();
  // Dropping any earlier entry first prevents duplicates and moves a re-enabled raycaster to the
  // end. Dead references are cleared on the way.
  std::erase_if(r, [&](const Ref<BaseRaycaster>& x) { return !x || x.get() == this; });
  r.emplace_back(this);
}

void BaseRaycaster::OnDisable() {
  std::erase_if(Registry(), [&](const Ref<BaseRaycaster>& x) { return !x || x.get() == this; });
}

std::vector<BaseRaycaster*> BaseRaycaster::ActiveIn(const Scene& scene) {
  std::vector<BaseRaycaster*> out;
  for (const Ref<BaseRaycaster>& ref : Registry())
    if (BaseRaycaster* r = ref.get(); r && &r->scene() == &scene && r->isActiveAndEnabled()) out.push_back(r);
  return out;
}

void SortRaycastResults(std::vector<RaycastResult>& results) {
  // Module priorities are asked once per module, not per comparison.
  struct Priority {
    int sortOrder, renderOrder;
  };
  // Caching matters because GraphicRaycaster's render priority gathers and sorts the scene's root
  // canvases on each call.
  std::unordered_map<const BaseRaycaster*, Priority> priorities;
  for (const RaycastResult& r : results)
    if (const BaseRaycaster* m = r.module.get(); m && !priorities.count(m))
      priorities[m] = {m->sortOrderPriority(), m->renderOrderPriority()};
  std::stable_sort(results.begin(), results.end(), [&](const RaycastResult& a, const RaycastResult& b) {
    const BaseRaycaster* ma = a.module.get();
    const BaseRaycaster* mb = b.module.get();
    if (ma != mb && ma && mb) {
      const Priority pa = priorities.at(ma), pb = priorities.at(mb);
      if (pa.sortOrder != pb.sortOrder) return pa.sortOrder > pb.sortOrder;
      if (pa.renderOrder != pb.renderOrder) return pa.renderOrder > pb.renderOrder;
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth is compared only within one module, since each GraphicRaycaster numbers its own
    // graphics from 0.
    if (ma == mb && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

int GraphicRaycaster::sortOrderPriority() const {
  const Canvas* c = GetComponent<Canvas>();
  // A nested canvas answers with its root's order, not its own.
  return c ? const_cast<Canvas*>(c)->rootCanvas()->sortingOrder : 0;
}

int GraphicRaycaster::renderOrderPriority() const {
  // The root canvas's place in drawing order: among equal sorting orders, later in the hierarchy
  // draws later, so it is on top.
  const Canvas* c = GetComponent<Canvas>();
  if (!c) return INT_MIN;
  const Canvas* root = const_cast<Canvas*>(c)->rootCanvas();
  std::vector<Canvas*> roots = FindRootCanvases(scene());
  // The sort is stable, so equal orders keep the order they were found in: canvases A, B, C with
  // orders 0, 5, 0 become A, C, B, and B gets the highest priority, 2.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const auto it = std::find(roots.begin(), roots.end(), root);
  return it == roots.end() ? INT_MIN : static_cast<int>(it - roots.begin());
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& out) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isActiveAndEnabled()) return;
  std::vector<CanvasGraphic> graphics;
  GatherCanvasGraphics(*canvas, graphics);
  const Vector2 p = eventData.position;
  // Depth is the position in the gathered list. Graphics that are skipped still use up a number,
  // so depths of hits can have gaps.
  for (int depth = 0; depth < static_cast<int>(graphics.size()); ++depth) {
    Graphic* g = graphics[depth].graphic;
    if (!g->raycastTarget() || !g->Raycast(p)) continue;
    RaycastResult r;
    r.gameObject = &g->gameObject();
    r.module = this;
    r.distance = 0;
    // Counts hits already in the list, including those of other raycasters, so the final tie-break
    // favours the earlier hit.
    r.index = static_cast<float>(out.size());
    r.depth = depth;
    r.sortingOrder = graphics[depth].sortingOrder;
    r.worldPosition = {p.x, p.y, 0};
    r.worldNormal = {0, 0, -1};
    r.screenPosition = p;
    out.push_back(r);
  }
}

}  // namespace engine
