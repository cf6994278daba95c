// Scene: owns the game objects, drives their lifecycle and runs the frame loop.
//
// Everything here is main-thread only. The frame order is written once in scene_system.h and
// implemented once in Scene::Frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/copy_context.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene_system.h"
#include "engine/core/time.h"

namespace engine {

// Main-thread CPU time of one frame and of its physics steps, animation and rendering (the rest
// is game logic: callbacks, tweens, routines, input, destruction).
struct FrameTiming {
  double total = 0, physics = 0, animation = 0, render = 0;  // seconds
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Time& time() { return time_; }
  Random& random() { return random_; }
  RoutineRunner& routines() { return runner_; }

  // A new active object at the origin, last among the roots or the parent's children.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

  // Destruction is deferred to the end of the frame (or later by `delay` scaled seconds);
  // children go with their parents. Destroying a transform alone is refused.
  void Destroy(GameObject& object, float delay = 0);
  void Destroy(Component& component, float delay = 0);
  // At once, for loaders and tests; never from inside the object's own callbacks.
  void DestroyImmediate(GameObject& object);

  const std::vector<Transform*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // "Name" finds an active object by name anywhere (hierarchy order); "/Root/Child" or "Root/Child"
  // with a slash is a path from a root. Null when not found.
  GameObject* Find(std::string_view nameOrPath) const;

  // Components of type T (or derived from it) in hierarchy order, skipping those on inactive
  // objects unless asked for. The scene keeps one list per type asked about, updated as
  // components come and go, so a per-frame look-up walks no hierarchy.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : ComponentsOfType(typeid(T), &IsA<T>))
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy())) out.push_back(Downcast<T>(c));
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : ComponentsOfType(typeid(T), &IsA<T>))
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy())) return Downcast<T>(c);
    return nullptr;
  }

  // Deep copy of an object tree (inactive parts too). References that point inside the copied tree
  // are remapped to the copies; others keep their target. Awake and OnEnable run at once on the
  // active copies. The copy of a root named X is named "X(Clone)". Without a parent the copy takes
  // the original's world pose; with one, its local values, unless worldPositionStays.
  // `mapping`, when given, receives original -> copy for every object and component.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool worldPositionStays = false, CopyContext* mapping = nullptr);
  template <class T>
    requires std::is_base_of_v<Component, T>
  T& Instantiate(const T& original, Transform* parent = nullptr, bool worldPositionStays = false) {
    CopyContext mapping;
    Instantiate(original.gameObject(), parent, worldPositionStays, &mapping);
    return *dynamic_cast<T*>(mapping.Map(const_cast<T*>(&original)));
  }

  // A template store holds loaded prefabs: no lifecycle callbacks ever run in it.
  void setTemplateStore(bool value) { templateStore_ = value; }
  bool isTemplateStore() const { return templateStore_; }

  // One frame in the order of scene_system.h.
  void Frame();
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // While set, every frame appends its timing (for benchmarks; null stops).
  void setFrameTimings(std::vector<FrameTiming>* sink) { timings_ = sink; }

  // Bumped whenever what a walk of the hierarchy would meet changes: an object attached, detached,
  // activated, deactivated or destroyed, a component added, removed, enabled or disabled. Moving
  // a transform does not bump it. Systems that keep a walk of the hierarchy compare it.
  std::uint64_t structureVersion() const { return structureVersion_; }

  // Engine modules stepped by the frame loop; the scene owns them.
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    systemIndex_[typeid(T)] = owned.get();
    systems_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Shared services of the run that are not frame-driven (preference store, paths, device).
  // The scene does not own what it is given.
  template <class T>
  void SetService(T* service) {
    services_[typeid(T)] = service;
  }
  template <class T>
  T* GetService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Called for every exception a callback, routine or system throws, after it is logged.
  std::function<void(const std::string& where)> onCallbackException;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  template <class T>
  static bool IsA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  template <class T>
  static T* Downcast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }
  // Every component of the type `matches` accepts, in hierarchy order (inactive and destroyed
  // ones too); the list is made on first use.
  const std::vector<Component*>& ComponentsOfType(std::type_index type, bool (*matches)(const Component&)) const;
  void ComponentAdded(Component& c);
  void ComponentRemoved(Component& c);
  void HierarchyChanged() {
    ++hierarchyVersion_;
    ++structureVersion_;
  }
  void StructureChanged() { ++structureVersion_; }
  void NumberHierarchy() const;

  enum class Callback { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy };
  void Invoke(Component& c, Callback cb);
  void InvokeSystems(void (SceneSystem::*hook)(), const char* what);
  void Report(const std::exception* e, const std::string& where);

  // Lifecycle plumbing used by objects and components.
  void AddRoot(Transform& t, int index = -1);
  void RemoveRoot(Transform& t);
  void RefreshActive(GameObject& top);  // after activeSelf or parent changed
  void ComponentBecameActive(Component& c);
  void SetComponentLive(Component& c, bool live);
  void FlushStarts();
  void Dispatch(Callback cb);
  void QueueDestroy(Object& target, float delay);
  void ProcessDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void Free(GameObject& object);

  Time time_;
  Random random_;
  RoutineRunner runner_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Component*> live_;      // per-frame dispatch list, in order of enabling
  bool liveHoles_ = false;
  std::vector<Ref<Component>> pendingStart_;
  struct PendingDestroy {
    Ref<Object> target;
    double dueTime;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::unordered_map<std::type_index, SceneSystem*> systemIndex_;
  std::unordered_map<std::type_index, void*> services_;
  bool templateStore_ = false;
  std::vector<FrameTiming>* timings_ = nullptr;
  struct TypeList;
  mutable std::unordered_map<std::type_index, std::unique_ptr<TypeList>> typeLists_;
  mutable std::vector<TypeList*> typeListOrder_;  // in order of creation: bit i of a component's mask
  std::uint64_t hierarchyVersion_ = 0;            // bumped when an object is attached or detached
  std::uint64_t structureVersion_ = 0;
  mutable std::uint64_t numberedVersion_ = ~0ull; // the version GameObject::hierarchyIndex_ is of
};

}  // namespace engine
