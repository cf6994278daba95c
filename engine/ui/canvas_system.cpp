/*
 * Turns the scene's canvases into textured triangle batches, reusing the previous pass where
 * nothing changed. MakeWalk lays out the trees and records the graphics in drawing order, Update
 * refreshes each graphic and compares it with what the batches were built from, and BuildBatches
 * merges neighbours that share a texture. The kept lists hold raw pointers, so the structure
 * version is checked before any of them is followed.
 */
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

// What a walk met besides the graphics, for a pass that replays it; null when not kept.
struct WalkRecord {
  std::vector<RectTransform*>* layoutOrder = nullptr;
  std::vector<Canvas*>* canvases = nullptr;
};

// Visits the tree depth first, so a rectangle is laid out before its children, and an inactive
// object ends its whole branch. `list` is an index because a push_back may move the lists, and it
// is passed by value so that an overriding canvas redirects only its own subtree, not its later
// siblings.
void Walk(Transform& t, Transform& rootTransform, std::vector<DrawList>& lists, std::size_t list,
          const WalkRecord& record) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (auto* rt = go.GetComponent<RectTransform>()) {
    rt->ApplyLayout();
    if (record.layoutOrder) record.layoutOrder->push_back(rt);
  }
  if (auto* c = go.GetComponent<Canvas>()) {
    // Canvases that are disabled or do not override are recorded too, so that a later change of
    // their sorting fields is noticed.
    if (record.canvases) record.canvases->push_back(c);
    // The root already owns list 0, so its own override flag must not open a second one.
    if (&t != &rootTransform && c->enabled() && c->overrideSorting) {
      lists.push_back({c->sortingOrder, {}});
      list = lists.size() - 1;
    }
  }
  for (auto& component : go.components())
    if (auto* g = dynamic_cast<Graphic*>(component.get()); g && g->isActiveAndEnabled()) lists[list].graphics.push_back(g);
  for (Transform* child : t.children()) Walk(*child, rootTransform, lists, list, record);
}

void Gather(Canvas& root, std::vector<CanvasGraphic>& out, const WalkRecord& record) {
  std::vector<DrawList> lists;
  lists.push_back({root.sortingOrder, {}});
  Walk(root.transform(), root.transform(), lists, 0, record);
  // A root of order 0 with nested overriding canvases of order 5 and -1 draws -1, 0, 5; equal
  // orders keep the order in which their lists were opened.
  std::stable_sort(lists.begin(), lists.end(), [](const DrawList& a, const DrawList& b) { return a.order < b.order; });
  for (const DrawList& l : lists)
    for (Graphic* g : l.graphics) out.push_back({g, l.order});
}

}  // namespace

void GatherCanvasGraphics(Canvas& root, std::vector<CanvasGraphic>& out) { Gather(root, out, {}); }

bool CanvasSystem::WalkIsCurrent() const {
  if (!walked_ || walkedAt_ != scene_.structureVersion()) return false;
  // Sorting fields are plain fields: compare them rather than wait for a notice.
  return std::all_of(sorting_.begin(), sorting_.end(), [](const Sorting& s) {
    return s.canvas->sortingOrder == s.order && s.canvas->overrideSorting == s.overrideSorting;
  });
}

void CanvasSystem::MakeWalk() {
  layoutOrder_.clear();
  drawList_.clear();
  std::vector<Canvas*> canvases;
  const WalkRecord record{&layoutOrder_, &canvases};
  for (Canvas* root : FindRootCanvases(scene_)) Gather(*root, drawList_, record);
  // Each root is sorted by now, but not against the others: an overriding canvas of order 5 under
  // one root must draw over another root of order 3.
  std::stable_sort(drawList_.begin(), drawList_.end(),
                   [](const CanvasGraphic& a, const CanvasGraphic& b) { return a.sortingOrder < b.sortingOrder; });
  sorting_.clear();
  for (Canvas* c : canvases) sorting_.push_back({c, c->sortingOrder, c->overrideSorting});
  // Laying out may run no callback, so the version read now is the one the walk saw.
  walkedAt_ = scene_.structureVersion();
  walked_ = true;
  // drawn_ still describes the old draw list and may differ in length, so Update must not compare
  // against it.
  batchesValid_ = false;
}

void CanvasSystem::BuildBatches() {
  batches_.clear();
  drawn_.clear();
  for (const CanvasGraphic& entry : drawList_) {
    Graphic& g = *entry.graphic;
    std::shared_ptr<Texture> texture = g.mainTexture();
    const Matrix4x4& m = g.transform().localToWorldMatrix();
    // Recorded before the empty-mesh test, so that drawn_ keeps one entry for each draw-list entry
    // and the indices match in Update.
    drawn_.push_back({g.meshVersion(), m, g.tint(), texture.get()});
    const UiMesh& mesh = g.mesh();
    if (mesh.vertices.empty() || mesh.indices.empty()) continue;
    // Only the last batch can be extended. Textures A, B, A make three batches, because joining
    // the two As would change what is drawn on top.
    if (batches_.empty() || batches_.back().texture != texture) {
      batches_.emplace_back();
      batches_.back().texture = texture;
    }
    OverlayBatch& batch = batches_.back();
    // Mesh indices count from the mesh's own first vertex: with 4 vertices already in the batch,
    // 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<std::uint32_t>(batch.vertices.size());
    const Color tint = g.tint();
    for (const UIVertex& v : mesh.vertices) {
      const Vector4 p = m * Vector4(v.position, 1.0f);
      batch.vertices.push_back({{p.x, p.y, 0}, {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}, v.uv});
    }
    for (std::uint32_t i : mesh.indices) batch.indices.push_back(base + i);
  }
  batchesValid_ = true;
}

void CanvasSystem::Update() {
  if (WalkIsCurrent()) {
    // A kept walk saves only the traversal; rectangles may still have changed, so each is laid out
    // again, parents first.
    for (RectTransform* rt : layoutOrder_) rt->ApplyLayout();
  } else {
    MakeWalk();
  }

  int depth = 0;
  for (std::size_t i = 0; i < drawList_.size(); ++i) {
    Graphic& g = *drawList_[i].graphic;
    g.CheckForChanges();
    if (g.dirty()) g.Rebuild();
    g.depth_ = depth++;
    if (batchesValid_) {
      // Compared after Rebuild so that this frame's mesh is seen. One difference rebuilds all the
      // batches, so later graphics skip the comparison.
      const Drawn now{g.meshVersion(), g.transform().localToWorldMatrix(), g.tint(), g.mainTexture().get()};
      if (!(now == drawn_[i])) batchesValid_ = false;
    }
  }
  if (!batchesValid_) BuildBatches();

  if (auto* queue = scene_.GetSystem<OverlayQueue>())
    for (const OverlayBatch& b : batches_) queue->Submit(b);
}

}  // namespace engine
