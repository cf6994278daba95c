/*
 * Turns a velocity into a short shake and carries it from sources to listeners. A source packs its
 * settings into an Impulse and hands it to the scene's CameraSystem. A listener registers with
 * that system while enabled; Apply adds an offset to its transform and Restore takes it off. The
 * two must alternate, because Apply overwrites the offset that Restore needs.
 */
#include "engine/camera/impulse.h"

#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {
constexpr float kTau = 2.0f * Mathf::PI;

// Two unit axes across `v` (any pair when v is zero).
void Across(const Vector3& v, Vector3& a, Vector3& b) {
  const Vector3 n = Vec3::Normalized(v);
  // A nearly vertical direction takes the right axis as helper, since a cross product of almost
  // parallel vectors has no usable direction.
  const Vector3 helper = std::abs(n.y) < 0.9f ? kVectorUp : kVectorRight;
  a = Vec3::Normalized(Vec3::Cross(helper, n));
  if (Vec3::SqrMagnitude(a) == 0) a = kVectorRight;
  b = Vec3::Cross(n, a);
}
}  // namespace

Vector3 EvaluateImpulse(ImpulseShape shape, float u, const Vector3& velocity) {
  // The negated test also turns NaN into 0, which a plain u < 0 would let through.
  if (!(u >= 0)) u = 0;
  if (u >= 1) return kVectorZero;
  const float rest = 1.0f - u;
  switch (shape) {
    case ImpulseShape::Bump:
      return velocity * std::sin(Mathf::PI * u);
    case ImpulseShape::Recoil:
      return velocity * (rest * rest);
    case ImpulseShape::Rumble:
      // Five full swings under a linear fade: at u = 0.05 the sine is 1 and the offset is 0.95 of
      // the velocity.
      return velocity * (std::sin(kTau * 5.0f * u) * rest);
    case ImpulseShape::Explosion: {
      Vector3 a, b;
      Across(velocity, a, b);
      const float strength = Vec3::Magnitude(velocity);
      const float fade = rest * rest;
      return (velocity * std::cos(kTau * 6.0f * u) + a * (0.5f * strength * std::sin(kTau * 9.0f * u + 1.0f)) +
              b * (0.5f * strength * std::sin(kTau * 13.0f * u + 2.0f))) *
             fade;
    }
  }
  return kVectorZero;
}

void ImpulseSource::GenerateImpulse() { GenerateImpulse(defaultVelocity); }

void ImpulseSource::GenerateImpulse(const Vector3& velocity) {
  // Also rejects a NaN duration.
  if (!(duration > 0)) return;
  Impulse impulse;
  impulse.velocity = velocity * amplitude;
  impulse.shape = shape;
  impulse.duration = duration;
  CameraSystem::Of(*this).AddImpulse(impulse);
}

void ImpulseSource::Reflect(TypeBuilder<ImpulseSource>& t) {
  t.Field("shape", &ImpulseSource::shape)
      .Field("amplitude", &ImpulseSource::amplitude)
      .Field("duration", &ImpulseSource::duration)
      .Field("defaultVelocity", &ImpulseSource::defaultVelocity)
      .Method("GenerateImpulse", static_cast<void (ImpulseSource::*)()>(&ImpulseSource::GenerateImpulse));
}

void ImpulseListener::OnEnable() { CameraSystem::Of(*this).Add(*this); }

void ImpulseListener::OnDisable() {
  // Comes first so that the object is not left displaced by the last shake.
  Restore();
  if (CameraSystem* system = CameraSystem::Find(scene())) system->Remove(*this);
}

void ImpulseListener::Apply(const Vector3& offset) {
  applied_ = offset * gain;
  if (Vec3::SqrMagnitude(applied_) == 0) return;
  transform().setPosition(transform().position() + applied_);
  // Read after the move, so that the listener's own write does not look like someone else's in
  // Restore.
  versionAfterApply_ = transform().version();
}

void ImpulseListener::Restore() {
  if (Vec3::SqrMagnitude(applied_) == 0) return;
  // Whoever moved the object since owns its pose now; taking the offset off would spoil theirs.
  if (transform().version() == versionAfterApply_) transform().setPosition(transform().position() - applied_);
  applied_ = kVectorZero;
}

void ImpulseListener::Reflect(TypeBuilder<ImpulseListener>& t) { t.Field("gain", &ImpulseListener::gain); }

}  // namespace engine
