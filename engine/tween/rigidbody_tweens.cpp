// Rigid-body tweens: kept apart so only they depend on the physics module.
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"

namespace engine {

namespace {
// Overload for bodies; the factories below return an empty Tween when it yields null.
TweenManager* ManagerFor(Rigidbody& body) { return TweenManager::Of(body.scene(), "Tween (rigid body)"); }
}  // namespace

// Reads the body's position but writes through MovePosition, so the motion goes through the
// physics body and not its transform. The fourth lane is unused padding.
Tween Tween::Move(Rigidbody& body, const Vector3& to, float duration) {
  TweenManager* m = ManagerFor(body);
  if (!m) return {};
  // The closures outlive this call, so they hold a Ref by value and not the reference parameter.
  Ref<Rigidbody> ref(body);
  return Tween(m->CreateValue(
      &body, 3, false, [ref] { return Vector4(ref.get()->position(), 0); },
      [ref](const Vector4& v) { ref.get()->MovePosition(Vector3(v)); }, Vector4(to, 0), duration));
}

// Animates a single lane, carried in v.x although it stands for y.
Tween Tween::MoveY(Rigidbody& body, float to, float duration) {
  TweenManager* m = ManagerFor(body);
  if (!m) return {};
  Ref<Rigidbody> ref(body);
  return Tween(m->CreateValue(
      &body, 1, false, [ref] { return Vector4(ref.get()->position().y, 0, 0, 0); },
      [ref](const Vector4& v) {
        // x and z are read afresh on each write, so whatever else moves the body along them is
        // kept.
        Vector3 p = ref.get()->position();
        p.y = v.x;
        ref.get()->MovePosition(p);
      },
      Vector4(to, 0, 0, 0), duration));
}

// Hands over the Euler angles and the mode unconverted, because a quaternion could not tell 370
// degrees from 10.
Tween Tween::Rotate(Rigidbody& body, const Vector3& toEuler, float duration, RotateMode mode) {
  TweenManager* m = ManagerFor(body);
  if (!m) return {};
  Ref<Rigidbody> ref(body);
  return Tween(m->CreateEulerRotation(
      &body, [ref] { return ref.get()->rotation(); },
      [ref](const Quaternion& q) { ref.get()->MoveRotation(q); }, toEuler, mode, duration));
}

// The target is an orientation, so there is no RotateMode to choose.
Tween Tween::Rotate(Rigidbody& body, const Quaternion& to, float duration) {
  TweenManager* m = ManagerFor(body);
  if (!m) return {};
  Ref<Rigidbody> ref(body);
  return Tween(m->CreateRotation(
      &body, [ref] { return ref.get()->rotation(); },
      [ref](const Quaternion& q) { ref.get()->MoveRotation(q); }, to, duration));
}

}  // namespace engine
