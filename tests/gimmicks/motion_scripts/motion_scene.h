// A scene for the motion scripts: the reactions kit's scene (fixed clock of 0.02 s, tweens,
// physics, enemies built in code) with the motion scripts' types.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/motion_scripts/register_motion_scripts.h"
#include "tests/gimmicks/reactions/reaction_scene.h"

namespace motion_test {

using kit_test::ExpectVectorNear;

struct MotionScene : reactions_test::ReactionScene {
  MotionScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterMotionScriptsTypes();
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}, engine::Transform* parent = nullptr) {
    engine::GameObject& o = scene.CreateGameObject(name, parent);
    o.transform().setPosition(at);
    return o;
  }
  // An object with a kinematic body, as a clock hand or a dodging prop has.
  engine::Rigidbody& MakeBody(const char* name, engine::Vector3 at = {0, 0, 0}) {
    auto& body = Make(name, at).AddComponent<engine::Rigidbody>();
    body.setIsKinematic(true);
    body.setUseGravity(false);
    return body;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

// Degrees between an object's world rotation and the given Euler angles.
inline float AngleTo(const engine::Transform& t, const engine::Vector3& euler) {
  return engine::Quat::Angle(t.rotation(), engine::Quat::Euler(euler));
}

}  // namespace motion_test
