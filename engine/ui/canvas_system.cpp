#include "engine/ui/canvas_system.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

std::vector<Canvas*> FindRootCanvases(const Scene& scene) {
  std::vector<Canvas*> out;
  for (Canvas* c : scene.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  return out;
}

namespace {

struct DrawList {
  int order = 0;
  std::vector<Graphic*> graphics;
};

void Walk(Transform& t, Transform& rootTransform, std::vector<DrawList>& lists, std::size_t list) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (auto* rt = go.GetComponent<RectTransform>()) rt->ApplyLayout();
  if (&t != &rootTransform)
    if (auto* c = go.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
      lists.push_back({c->sortingOrder, {}});
      list = lists.size() - 1;
    }
  for (auto& component : go.components())
    if (auto* g = dynamic_cast<Graphic*>(component.get()); g && g->isActiveAndEnabled()) lists[list].graphics.push_back(g);
  for (Transform* child : t.children()) Walk(*child, rootTransform, lists, list);
}

}  // namespace

void GatherCanvasGraphics(Canvas& root, std::vector<CanvasGraphic>& out) {
  std::vector<DrawList> lists;
  lists.push_back({root.sortingOrder, {}});
  Walk(root.transform(), root.transform(), lists, 0);
  std::stable_sort(lists.begin(), lists.end(), [](const DrawList& a, const DrawList& b) { return a.order < b.order; });
  for (const DrawList& l : lists)
    for (Graphic* g : l.graphics) out.push_back({g, l.order});
}

void CanvasSystem::Update() {
  drawList_.clear();
  for (Canvas* root : FindRootCanvases(scene_)) GatherCanvasGraphics(*root, drawList_);
  std::stable_sort(drawList_.begin(), drawList_.end(),
                   [](const CanvasGraphic& a, const CanvasGraphic& b) { return a.sortingOrder < b.sortingOrder; });

  batches_.clear();
  int depth = 0;
  for (const CanvasGraphic& entry : drawList_) {
    Graphic& g = *entry.graphic;
    g.CheckForChanges();
    if (g.dirty()) g.Rebuild();
    g.depth_ = depth++;
    const UiMesh& mesh = g.mesh();
    if (mesh.vertices.empty() || mesh.indices.empty()) continue;
    std::shared_ptr<Texture> texture = g.mainTexture();
    if (batches_.empty() || batches_.back().texture != texture) {
      batches_.emplace_back();
      batches_.back().texture = texture;
    }
    OverlayBatch& batch = batches_.back();
    const auto base = static_cast<std::uint32_t>(batch.vertices.size());
    const Matrix4x4& m = g.transform().localToWorldMatrix();
    const Color tint = g.tint();
    for (const UIVertex& v : mesh.vertices) {
      const Vector4 p = m * Vector4(v.position, 1.0f);
      batch.vertices.push_back({{p.x, p.y, 0}, {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}, v.uv});
    }
    for (std::uint32_t i : mesh.indices) batch.indices.push_back(base + i);
  }
  if (auto* queue = scene_.GetSystem<OverlayQueue>())
    for (const OverlayBatch& b : batches_) queue->Submit(b);
}

}  // namespace engine
