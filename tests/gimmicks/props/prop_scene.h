// A scene for the prop kit: the fixed clock (frames and physics steps of 0.02 s), tweens, physics
// without gravity and scripted pointer input.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/props/register_props.h"
#include "tests/gimmicks/kit_scene.h"

namespace props_test {

using kit_test::ExpectVectorNear;

struct PropScene : kit_test::KitScene {
  engine::Input& input = scene.AddSystem<engine::Input>();

  PropScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterPropsTypes();
    world.setGravity({0, 0, 0});
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}, engine::GameObject* parent = nullptr) {
    engine::GameObject& o = scene.CreateGameObject(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    o.transform().setPosition(at);
    return o;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
  // A press and release of the primary pointer over two frames.
  void Tap() {
    input.QueuePointer({engine::PointerEvent::Type::Down, 0, {100, 100}});
    scene.Frame();
    input.QueuePointer({engine::PointerEvent::Type::Up, 0, {100, 100}});
    scene.Frame();
  }
};

// Counts the calls an editor-wired event makes.
class CallCounter : public engine::Component {
 public:
  int calls = 0;
  void Count() { ++calls; }
  static void Reflect(engine::TypeBuilder<CallCounter>& t) { t.Method("Count", &CallCounter::Count); }
};

inline CallCounter& MakeCounter(PropScene& s, const char* name = "Counter") {
  engine::TypeRegistry::Global().RegisterComponent<CallCounter>("Test.PropCallCounter");
  return s.Make(name).AddComponent<CallCounter>();
}

}  // namespace props_test
