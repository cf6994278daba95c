// Component: behaviour attached to a game object.
//
// Lifecycle, as the scene drives it:
//   Awake      once, when the component first exists on an object that is active in the hierarchy
//   OnEnable   each time it becomes enabled and active in the hierarchy (right after Awake the
//              first time)
//   Start      once, before its first FixedUpdate or Update
//   FixedUpdate / Update / LateUpdate   every fixed step / frame while enabled and active
//   OnDisable  each time it stops being enabled and active (and before OnDestroy)
//   OnDestroy  once, when the component or its object is destroyed, if Awake ran
// An exception thrown from any of these is caught by the scene and logged; the frame goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Time;

// Handle of a routine started on a component; empty when the start failed.
struct Coroutine {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;
  Time& time() const;
  const std::string& name() const override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool value);
  // Enabled, on an object that is active in the hierarchy, and its OnEnable has run.
  bool isActiveAndEnabled() const { return live_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Runs the routine at once up to its first wait, then resumes it on the scene's runner. Fails
  // (with a logged error) when the object is not active in the hierarchy.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine coroutine);
  void StopAllCoroutines();

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineRunner;

  GameObject* gameObject_ = nullptr;
  std::int32_t dispatchSlot_ = -1;  // index in the scene's per-frame list while live
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;               // OnEnable has run and OnDisable has not
  bool startPending_ = false;
  bool destroyed_ = false;          // OnDestroy ran or is queued to run
  bool hasRoutines_ = false;        // a routine was ever started with this owner
  std::uint64_t typeLists_ = 0;     // bit i: listed in the scene's i-th per-type list
};

}  // namespace engine
