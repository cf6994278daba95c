/*
 * Moves objects and counts time from the engine's own update calls, with no reaction needed to set
 * anything going. The timer and the mover work in Update from the frame's delta time. The orbiter
 * works out its offset once in Start and then turns that stored offset in each FixedUpdate, so its
 * position always follows from the offset and the target.
 */
#include "gimmicks/reactions/motion.h"

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace ruvemoto {

void Timer::Reflect(engine::TypeBuilder<Timer>& t) {
  t.Field("duration", &Timer::duration)
      .Field("onTimerEnd", &Timer::onTimerEnd)
      .Field("loop", &Timer::loop)
      .Field("timer", &Timer::timer)
      .Method("Stop", &Timer::Stop);
}

void Timer::Update() {
  // With a duration of 1 and frames of 0.4 s, the sum runs 0.4, 0.8, 1.2, and the event is raised
  // on the third frame. A duration of 0 is reached on the first update.
  timer += time().deltaTime();
  if (timer < duration) return;
  onTimerEnd.Invoke();
  if (loop)
    timer = 0;
  else
    setEnabled(false);
}

void ConstantMove::Reflect(engine::TypeBuilder<ConstantMove>& t) {
  t.Field("move", &ConstantMove::move).Field("speed", &ConstantMove::speed);
}

void ConstantMove::Update() {
  // `move` is not normalised, so its length counts as well: a move of (0, 0, 2) at speed 3 covers
  // 6 units per second.
  transform().setPosition(transform().position() + move * speed * time().deltaTime());
}

void RotateAroundTarget::Reflect(engine::TypeBuilder<RotateAroundTarget>& t) {
  t.Field("target", &RotateAroundTarget::target)
      .Field("radius", &RotateAroundTarget::radius)
      .Field("speed", &RotateAroundTarget::speed)
      .Field("offset", &RotateAroundTarget::offset)
      .Method("Stop", &RotateAroundTarget::Stop)
      .Check([](const RotateAroundTarget& r, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(r.target, "target", out);
      });
}

void RotateAroundTarget::Start() {
  engine::GameObject* centre = target.get();
  // A missing target is reported as a problem, and leaving here keeps `centre` from being
  // dereferenced as null below.
  if (engine::ReportFieldProblems(*this)) return;
  const engine::Vector3 away = transform().position() - centre->transform().position();
  const float length = engine::Vec3::Magnitude(away);
  // Only the direction from the target is kept and the distance becomes `radius`: 3 along x and 4
  // along z is a length of 5, so a radius of 10 gives (6, 0, 8). An object sitting on the target
  // has no direction, and the zero offset avoids dividing by almost nothing.
  offset = length > 1e-6f ? away / length * radius : engine::kVectorZero;
}

void RotateAroundTarget::FixedUpdate() {
  engine::GameObject* centre = target.get();
  if (!centre) return;
  const float angle = speed * time().deltaTime();
  const engine::Quaternion turn = engine::Quat::AngleAxis(angle, engine::kVectorUp);
  // Turning the stored offset, rather than measuring it again, keeps the radius and height
  // constant while the target moves.
  offset = turn * offset;
  engine::Transform& c = centre->transform();
  transform().setPosition(c.position() + offset);
  transform().LookAt(c.position());
  c.Rotate({0, angle, 0});
}

}  // namespace ruvemoto
