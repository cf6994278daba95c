// A scene for the small kits: the kit scene (fixed clock of 0.02 s, tweens, physics with gravity),
// the kits' types, and probes that reach a component's contact callbacks directly.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/small_kits/register_small_kits.h"
#include "tests/gimmicks/kit_scene.h"

namespace small_kits_test {

using kit_test::ExpectVectorNear;

struct SmallKitsScene : kit_test::KitScene {
  SmallKitsScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterSmallKitsTypes();
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}, engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene.CreateGameObject(name, parent);
    o.transform().setPosition(at);
    return o;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

// Opens a component's contact callbacks to the test, so one entry or touch is one call.
template <class T>
struct Probe : T {
  using T::OnTriggerEnter;
};
template <class T>
struct CollisionProbe : T {
  using T::OnCollisionEnter;
  using T::OnTriggerEnter;
};

}  // namespace small_kits_test
