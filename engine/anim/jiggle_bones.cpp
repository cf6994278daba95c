/*
 * Bends a chain of transforms by simulating one particle per bone and turning the bones to follow.
 * Collect rebuilds the parallel arrays, which share one index running from root to tip. Step first
 * tells the incoming pose from its own last output by comparing rotations, then integrates the
 * particles, then turns the bones and records the result in written_. RestorePose relies on the
 * same comparison to undo the bend.
 */
#include "engine/anim/jiggle_bones.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

void JiggleBones::Reflect(TypeBuilder<JiggleBones>& t) {
  t.Field("root", &JiggleBones::root)
      .Field("stiffness", &JiggleBones::stiffness)
      .Field("damping", &JiggleBones::damping)
      .Field("gravity", &JiggleBones::gravity);
}

void JiggleBones::Collect() {
  bones_.clear();
  collectedFrom_ = root ? root : Ref<Transform>(transform());
  for (Transform* t = root ? root.get() : &transform(); t; t = t->childCount() ? t->GetChild(0) : nullptr)
    bones_.emplace_back(t);
  const std::size_t n = bones_.size();
  base_.assign(n, kQuaternionIdentity);
  written_.assign(n, Quaternion(0, 0, 0, 0));  // matches no rotation: the first pose is read as-is
  particle_.assign(n, kVectorZero);
  velocity_.assign(n, kVectorZero);
  length_.assign(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    particle_[i] = bones_[i]->position();
    if (i > 0) length_[i] = Vec3::Distance(particle_[i], particle_[i - 1]);
  }
  primed_ = true;
}

void JiggleBones::OnEnable() {
  Collect();
  if (auto* system = scene().GetSystem<AnimationSystem>()) system->Add(*this);
}

void JiggleBones::OnDisable() {
  RestorePose();
  if (auto* system = scene().GetSystem<AnimationSystem>()) system->Remove(*this);
  primed_ = false;
}

void JiggleBones::RestorePose() {
  // A rotation that no longer equals written_ was set by something else since the last step, so it
  // is kept.
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (Transform* b = bones_[i].get(); b && b->localRotation() == written_[i]) b->setLocalRotation(base_[i]);
}

void JiggleBones::Step(float deltaTime) {
  if (!primed_ || collectedFrom_.get() != (root ? root.get() : &transform())) {
    // The bend must be undone before Collect resets written_; otherwise the bent rotations would
    // be taken for the pose.
    RestorePose();
    Collect();
  }
  const std::size_t n = bones_.size();
  if (n < 2 || !(deltaTime > 0)) return;
  for (const Ref<Transform>& b : bones_)
    if (!b) return;  // a bone was destroyed: wait for the chain to be collected again
  // The pose of this frame: what the animator wrote, or (where nothing did) the pose we bent.
  for (std::size_t i = 0; i < n; ++i) {
    Transform& b = *bones_[i];
    if (b.localRotation() == written_[i])
      b.setLocalRotation(base_[i]);
    else
      base_[i] = b.localRotation();
  }
  // A frame of 0.016 s gives 1.92, rounded up to 2 steps of 0.008 s each.
  const int steps = std::max(1, static_cast<int>(std::ceil(deltaTime * 120.0f)));
  const float h = deltaTime / static_cast<float>(steps);
  for (int s = 0; s < steps; ++s) {
    particle_[0] = bones_[0]->position();
    for (std::size_t i = 1; i < n; ++i) {
      const Vector3 target = bones_[i]->position();
      const Vector3 accel = stiffness * (target - particle_[i]) - damping * velocity_[i] + gravity;
      // Velocity is updated before the position uses it (semi-implicit Euler), which keeps springs
      // steadier than the reverse order.
      velocity_[i] += accel * h;
      particle_[i] += velocity_[i] * h;
      // Keep the bone length from the (simulated) parent.
      const Vector3 offset = particle_[i] - particle_[i - 1];
      const float d = Vec3::Magnitude(offset);
      if (d > 1e-6f) particle_[i] = particle_[i - 1] + offset * (length_[i] / d);
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    // Works from root to tip because turning a parent moves the bones below it, so `from` has to
    // be read after the earlier turns. Near-zero directions define no rotation and are skipped.
    Transform& parent = *bones_[i - 1];
    const Vector3 from = bones_[i]->position() - parent.position();
    const Vector3 to = particle_[i] - parent.position();
    if (Vec3::SqrMagnitude(from) < 1e-12f || Vec3::SqrMagnitude(to) < 1e-12f) continue;
    parent.setRotation(Quat::FromToRotation(from, to) * parent.rotation());
  }
  for (std::size_t i = 0; i < n; ++i) written_[i] = bones_[i]->localRotation();
}

}  // namespace engine
