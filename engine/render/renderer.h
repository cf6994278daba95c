// Renderers: components that draw meshes with materials.
//
// `sharedMaterial(s)` are the materials as assigned (often shared with other renderers and the
// resource cache). `material()` / `materials()` give this renderer its own copy of each slot on
// first use and return that copy from then on, so writes through it affect this renderer only.
// Assigning a shared material to a slot drops the slot's own copy.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace engine {

class Renderer : public Component {
 public:
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);

  // This renderer's own copy of the first slot (made on first use); null when it has none.
  std::shared_ptr<Material> material();
  // Makes `m` the first slot's own material (it is not copied again).
  void setMaterial(std::shared_ptr<Material> m);
  std::vector<std::shared_ptr<Material>> materials();

  // World-space bounds of what is drawn.
  virtual Bounds bounds() const { return {transform().position(), Vector3(0)}; }

  // Drawn only when enabled, active, and its object's layer is in the camera's mask.
  int sortingOrder = 0;
  // Opaque materials of this renderer throw the main light's shadow (transparent ones never do).
  bool castShadows = true;

  // Appends what to draw for a view.
  virtual void Collect(const ViewContext& view, std::vector<DrawItem>& out) = 0;

  static void Reflect(TypeBuilder<Renderer>& t);

 protected:
  Renderer() = default;
  void AddItems(const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, std::vector<DrawItem>& out,
                bool twoSided = false) const;

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // slot holds this renderer's own copy; not serialised
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;

  static void Reflect(TypeBuilder<MeshFilter>& t);
};

// Draws its object's MeshFilter mesh with every material slot over the whole mesh.
class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  void Collect(const ViewContext& view, std::vector<DrawItem>& out) override;

  static void Reflect(TypeBuilder<MeshRenderer>& t);
};

// Makes an object with a primitive mesh, a mesh renderer and `material` (the default lit one
// when null): the usual way to put a shape in a scene from code.
GameObject& CreatePrimitive(Scene& scene, PrimitiveType type, std::shared_ptr<Material> material = nullptr,
                            Transform* parent = nullptr);

// A lit material of the colour (a new one each call).
std::shared_ptr<Material> CreateLitMaterial(const Color& color);

}  // namespace engine
