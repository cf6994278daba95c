// A scene for the machines kit: the fixed clock (frames and physics steps of 0.02 s), tweens and
// physics with gravity.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/register.h"
#include "gimmicks/machines/register_machines.h"
#include "tests/gimmicks/kit_scene.h"

namespace machines_test {

using kit_test::ExpectVectorNear;

struct MachineScene : kit_test::KitScene {
  MachineScene() {
    engine::RegisterEngineTypes();
    RegisterMachinesTypes();
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.transform().setPosition(at);
    return o;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

// Counts the calls an editor-wired event makes; content names it "Test.MachineCallCounter".
class CallCounter : public engine::Component {
 public:
  int calls = 0;
  void Count() { ++calls; }
  static void Reflect(engine::TypeBuilder<CallCounter>& t) { t.Method("Count", &CallCounter::Count); }
};

inline void RegisterCallCounter() {
  engine::TypeRegistry::Global().RegisterComponent<CallCounter>("Test.MachineCallCounter");
}

}  // namespace machines_test
