// Small components the hand and level content react to, and editor conveniences.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"

// Raises its editor-wired event when the hand touches the object (the hand calls OnGimic).
class Gimic : public engine::Component {
 public:
  engine::PersistentEvent onGimic;

  void OnGimic() { onGimic.Invoke(); }

  static void Reflect(engine::TypeBuilder<Gimic>& t);
};

// Markers without behaviour of their own. The hand shatters objects marked Breakable.
class Breakable : public engine::Component {};
class DeathTrigger : public engine::Component {};
class DebugKit : public engine::Component {};
class DebugResources : public engine::Component {};

// Keeps an auxiliary object visible in the editor only: when it comes to life, its object is
// active exactly when `set` is true.
class HydeEditor : public engine::Component {
 public:
  bool set = false;

  static void Reflect(engine::TypeBuilder<HydeEditor>& t);

 protected:
  void Awake() override { gameObject().SetActive(set); }
};

// Keeps an auxiliary object's renderer for the editor only: disables it when it comes to life.
class HydeRender : public engine::Component {
 protected:
  void Awake() override;
};
