/*
 * Builds a game object around its transform and tells the scene when its activity or its
 * components change. The scene then works out what that means for the hierarchy and for callbacks.
 */
#include "engine/core/game_object.h"

#include "engine/core/debug.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  // The transform skips AddComponent and is marked awoken and started by hand. Being first in the
  // list, it is the last one the destructor pops.
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = this;
  t->awoken_ = true;
  t->started_ = true;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

// Components go first, so a handle to the object is still valid while they are torn down.
GameObject::~GameObject() {
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  scene_->RefreshActive(*this);
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    Debug::LogError("layer " + std::to_string(layer) + " out of range for '" + name_ + "'");
    return;
  }
  layer_ = layer;
}

namespace {
void AppendHierarchy(const Transform& t, std::vector<const GameObject*>& out) {
  out.push_back(&t.gameObject());
  for (const Transform* c : t.children()) AppendHierarchy(*c, out);
}
}  // namespace

std::vector<const GameObject*> HierarchyOf(const GameObject& root) {
  std::vector<const GameObject*> out;
  AppendHierarchy(root.transform(), out);
  return out;
}

// The owner is set and the list updated before the scene hears of the component. On an inactive
// object the second scene call is left out.
Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  scene_->ComponentAdded(c);
  if (activeInHierarchy_) scene_->ComponentBecameActive(c);
  return c;
}

}  // namespace engine
