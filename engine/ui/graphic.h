// Graphic: a UI element that builds a mesh in its RectTransform and can be hit by pointers.
//
// A graphic keeps its mesh until something marks it dirty (colour, size, texture, its content);
// the canvas pass rebuilds dirty graphics once a frame: OnPopulateMesh fills a VertexHelper, then
// every IMeshModifier component on the object, in component order, may change it. The mesh is in
// local space; the canvas pass maps it to screen pixels through the Transform when it draws.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/texture.h"
#include "engine/ui/rect.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Canvas;
class RectTransform;

// A component that changes a graphic's mesh whenever it is rebuilt. It is called whether or not
// it is enabled; check isActiveAndEnabled (or BaseMeshEffect::IsActive) to skip.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void setColor(const Color& c);
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool value) { raycastTarget_ = value; }

  // Multiplies the mesh colours when drawn, without a rebuild (selectable tints use it).
  const Color& tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }

  // The texture drawn with; null draws plain vertex colour.
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

  virtual void SetVerticesDirty() { verticesDirty_ = true; }
  virtual void SetMaterialDirty() { materialDirty_ = true; }
  void SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
  }
  bool dirty() const { return verticesDirty_ || materialDirty_; }

  RectTransform* rectTransform() const;
  // The nearest enabled canvas above or on this object; null outside a canvas.
  Canvas* canvas() const;

  // Rebuilds the mesh now (the canvas pass does this for dirty graphics).
  void Rebuild();
  // Marks dirty whatever changed outside the graphic's setters (its rectangle, the canvas
  // scale); the canvas pass calls it before deciding to rebuild.
  virtual void CheckForChanges();
  const UiMesh& mesh() const { return mesh_; }
  // Bumped by every rebuild, so a cache of the drawn mesh knows when it is stale.
  std::uint64_t meshVersion() const { return meshVersion_; }

  // Draw order in the last canvas pass that drew it (larger is on top); -1 before any.
  int depth() const { return depth_; }

  // True if the screen point lies in the rectangle. Raycasters also require raycastTarget and an
  // active, enabled graphic.
  virtual bool Raycast(Vector2 screenPoint) const;

 protected:
  // Fills the mesh; the default is one quad over the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnEnable() override { SetAllDirty(); }

  template <class T>
  static void ReflectGraphic(TypeBuilder<T>& t) {
    t.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
  }

  Color color_ = Color::white();

 private:
  friend class CanvasSystem;

  bool raycastTarget_ = true;
  Color tint_ = Color::white();
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  bool hasBuiltRect_ = false;
  Rect builtRect_;
  UiMesh mesh_;
  std::uint64_t meshVersion_ = 0;
  VertexHelper scratch_;
  int depth_ = -1;
};

// A graphic that catches pointer events and draws nothing: its mesh is always empty.
class RaycastCatcher : public Graphic {
 public:
  static void Reflect(TypeBuilder<RaycastCatcher>& t);

 protected:
  void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }
};

// Base of mesh effects: marks its graphic dirty when enabled, disabled or changed.
class BaseMeshEffect : public Component, public IMeshModifier {
 public:
  bool IsActive() const { return isActiveAndEnabled(); }
  Graphic* graphic() const { return GetComponent<Graphic>(); }
  // Call after changing a setting of the effect.
  void SetGraphicDirty() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
  }

 protected:
  void OnEnable() override { SetGraphicDirty(); }
  void OnDisable() override { SetGraphicDirty(); }
};

}  // namespace engine
