/*
 * Decides when a graphic's mesh is stale, rebuilds it and tests pointer hits. CheckForChanges()
 * compares the current rectangle with the one stored by the last Rebuild(), which populates the
 * scratch helper, runs the modifiers, and writes the final mesh.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::setColor(const Color& c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

// The flag matters for the first build: an empty rectangle equals the default builtRect_ and would
// otherwise look unchanged.
void Graphic::CheckForChanges() {
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  if (!hasBuiltRect_ || r != builtRect_) SetVerticesDirty();
}

void Graphic::Rebuild() {
  const RectTransform* rt = rectTransform();
  builtRect_ = rt ? rt->rect() : Rect{};
  hasBuiltRect_ = true;
  scratch_.Clear();
  OnPopulateMesh(scratch_);
  // Modifiers run after the content is filled in, each on the previous one's output, so component
  // order affects the result.
  for (auto& c : gameObject().components())
    if (auto* modifier = dynamic_cast<IMeshModifier*>(c.get())) modifier->ModifyMesh(scratch_);
  scratch_.FillMesh(mesh_);
  ++meshVersion_;
  verticesDirty_ = materialDirty_ = false;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  const UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, color_, {0, 0}},
                            {{r.xMin(), r.yMax(), 0}, color_, {0, 1}},
                            {{r.xMax(), r.yMax(), 0}, color_, {1, 1}},
                            {{r.xMax(), r.yMin(), 0}, color_, {1, 0}}};
  vh.AddUIVertexQuad(quad);
}

// The point is taken into local space first, so a rotated or scaled element is tested against its
// true shape.
bool Graphic::Raycast(Vector2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  return rt->rect().Contains(rt->ScreenToLocal(screenPoint));
}

void RaycastCatcher::Reflect(TypeBuilder<RaycastCatcher>& t) { ReflectGraphic(t); }

}  // namespace engine
