// Scene::Instantiate: deep copy of an object tree through the reflection registry.
#include <unordered_set>

#include "engine/core/assert.h"
#include "engine/core/debug.h"
#include "engine/core/type_builder.h"
#include "engine/core/scene.h"

namespace engine {

namespace {


}  // namespace

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                               CopyContext* mapping) {
  AssertMainThread();
  CopyContext local;
  // A caller's mapping receives the pairs of original id and copy; without one they live only for
  // this call.
  CopyContext& ctx = mapping ? *mapping : local;

  // Listed before any copy exists, so a parent that lies inside the original does not make the
  // walk pick up the new objects.
  const std::vector<const GameObject*> originals = HierarchyOf(original);

  struct Pending {
    const Component* original;
    Component* copy;
    const TypeInfo* type;
  };
  std::vector<Pending> components;
  components.reserve(originals.size() * 2);

  // Structure first, under an inactive root, so no callback sees a half-made copy.
  GameObject* root = nullptr;
  for (const GameObject* o : originals) {
    // Parents come before children in the list, so the parent's copy is already in the map when a
    // child asks for it.
    Transform* copyParent = o == &original
                                ? parent
                                : dynamic_cast<GameObject*>(ctx.Map(const_cast<GameObject*>(
                                      &o->transform().parent()->gameObject())))
                                      ->transform_;
    GameObject& copy = CreateGameObject(o == &original ? o->name() + "(Clone)" : o->name(), copyParent);
    if (o == &original) {
      root = &copy;
      copy.activeSelf_ = false;
      copy.activeInHierarchy_ = false;
    } else {
      copy.activeSelf_ = o->activeSelf_;
      // Keeps AddComponent below from reporting the component as active while the tree is still
      // being built.
      copy.activeInHierarchy_ = false;
    }
    copy.layer_ = o->layer_;
    copy.tag_ = o->tag_;
    const Transform& ot = o->transform();
    Transform& ct = copy.transform();
    ct.localPosition_ = ot.localPosition_;
    ct.localRotation_ = ot.localRotation_;
    ct.localScale_ = ot.localScale_;
    ct.MarkChanged();
    ctx.remap[o->GetInstanceID()] = &copy;
    ctx.remap[ot.GetInstanceID()] = &ct;

    for (const auto& c : o->components_) {
      // The copy already has its own transform, whose values were copied above, and components
      // marked destroyed are not carried over.
      if (c.get() == o->transform_ || c->destroyed_) continue;
      const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(*c)));
      if (!type || !type->factory) {
        Debug::LogError("Instantiate: component type '" + TypeNameOf(typeid(*c)) + "' on '" +
                        o->name() + "' is not registered and was not copied");
        // Only this component is dropped. It gets no entry in the map, and the rest of the tree is
        // still copied.
        continue;
      }
      std::unique_ptr<Component> made = type->factory();
      made->enabled_ = c->enabled_;
      Component& added = copy.AddComponent(std::move(made));
      ctx.remap[c->GetInstanceID()] = &added;
      components.push_back({c.get(), &added, type});
    }
  }

  // Fields wait for this second pass because a reference may name an object or component later in
  // the tree; by now each copy made is in the map.
  for (const Pending& p : components) {
    void* dst = p.type->fromComponent(*p.copy);
    const void* src = p.type->fromComponent(const_cast<Component&>(*p.original));
    for (const FieldInfo* f : p.type->AllFields()) f->copy(dst, src, ctx);
  }

  // Without a parent, local and world values are the same, so the copy takes the world pose and
  // scale of the original. With a parent and worldPositionStays false, the local values copied
  // above stand.
  if (!parent) {
    root->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    root->transform().setLocalScale(original.transform().lossyScale());
  } else if (worldPositionStays) {
    const Transform& ot = original.transform();
    root->transform().SetPositionAndRotation(ot.position(), ot.rotation());
    const Vector3 ps = parent->lossyScale();
    const Vector3 ws = ot.lossyScale();
    // Local scale is world scale over the parent's: 6 under a parent of 3 gives 2. A parent scale
    // of 0 gives 0 instead of dividing by zero.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    root->transform().setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }

  // The root was held inactive until here. Its own flag is restored only once fields and pose are
  // final, and then the scene refreshes the tree; a copy of an inactive original stays inactive.
  root->activeSelf_ = original.activeSelf_;
  RefreshActive(*root);
  return *root;
}

}  // namespace engine
