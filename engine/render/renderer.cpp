/*
 * Keeps the material slots of a renderer and turns them, with a mesh, into draw items. The marks
 * in own_ run beside materials_ and tell which slots hold a private copy. The shared setters clear
 * the marks of the slots they assign, while material() and materials() clone a filled slot the
 * first time and set its mark. At draw time MeshRenderer takes the mesh from its object's
 * MeshFilter and passes it to AddItems.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
  } else {
    materials_[0] = std::move(m);
  }
  // Makes sure own_[0] exists when the slot was only just added; the marks of the other slots keep
  // their values.
  own_.resize(materials_.size(), false);
  own_[0] = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  own_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  // Reflection fills materials_ but not own_, so the marks can be fewer than the slots here; added
  // ones start as not owned.
  own_.resize(materials_.size(), false);
  if (!own_[0]) {
    auto copy = std::make_shared<Material>(*materials_[0]);
    copy->name = materials_[0]->name + " (Instance)";
    materials_[0] = std::move(copy);
    own_[0] = true;
  }
  return materials_[0];
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
  setSharedMaterial(std::move(m));
  // Must follow the call above, which creates slot 0 if needed and clears its mark.
  own_[0] = true;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  own_.resize(materials_.size(), false);
  for (std::size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] && !own_[i]) {
      auto copy = std::make_shared<Material>(*materials_[i]);
      copy->name = materials_[i]->name + " (Instance)";
      materials_[i] = std::move(copy);
      own_[i] = true;
    }
  return materials_;
}

void Renderer::AddItems(const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, std::vector<DrawItem>& out,
                        bool twoSided) const {
  // Two filled slots give two items over the same mesh, each queued by its own material; a null
  // slot adds none.
  for (const auto& m : materials_) {
    if (!m) continue;
    DrawItem item;
    item.mesh = mesh;
    item.model = model;
    item.material = m;
    item.renderer = this;
    item.queue = m->renderQueue();
    item.twoSided = twoSided;
    out.push_back(std::move(item));
  }
}

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
  t.Field("materials", &Renderer::materials_)
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Field("castShadows", &Renderer::castShadows);
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh); }

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = GetComponent<MeshFilter>();
  if (!f || !f->mesh) return Renderer::bounds();
  return f->mesh->bounds().Transformed(transform().localToWorldMatrix());
}

void MeshRenderer::Collect(const ViewContext&, std::vector<DrawItem>& out) {
  const MeshFilter* f = GetComponent<MeshFilter>();
  if (!f || !f->mesh || f->mesh->triangles().empty()) return;
  AddItems(f->mesh, transform().localToWorldMatrix(), out);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) { t.Base<Renderer>(); }

GameObject& CreatePrimitive(Scene& scene, PrimitiveType type, std::shared_ptr<Material> material, Transform* parent) {
  // Indexed by the enum's value, so the names must stay in the order of PrimitiveType.
  static const char* kNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"};
  GameObject& go = scene.CreateGameObject(kNames[static_cast<int>(type)], parent);
  go.AddComponent<MeshFilter>().mesh = SharedPrimitiveMesh(type);
  auto& r = go.AddComponent<MeshRenderer>();
  r.setSharedMaterial(material ? std::move(material) : CreateLitMaterial(Color::white()));
  return go;
}

std::shared_ptr<Material> CreateLitMaterial(const Color& color) {
  auto m = std::make_shared<Material>(Shader::Get(BuiltinShader::Lit));
  m->setColor(color);
  return m;
}

}  // namespace engine
