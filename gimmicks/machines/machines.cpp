/*
 * Runs factory and fairground machines by writing positions and starting tweens from the frame and
 * physics callbacks. Components with required or checked references report problems in Start and
 * then test each reference again at use, so a missing one leaves a machine idle or partly working.
 * The car, the seat, the fall and the press's enemy have their rigid body and its transform set
 * together, so physics and rendering agree at once after a jump. The press is the one machine that
 * drives another: each stamp calls the camera shaker.
 */
#include "gimmicks/machines/machines.h"

#include <algorithm>
#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/tween/tween.h"
#include "game/effects/markers.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "gimmicks/machines/belt.h"

// ---- camera shaker ----

void CameraShaker::Reflect(engine::TypeBuilder<CameraShaker>& t) {
  t.Field("cam", &CameraShaker::cam)
      .Field("positionStrength", &CameraShaker::positionStrength)
      .Field("rotationStrength", &CameraShaker::rotationStrength)
      .Field("shakeDuration", &CameraShaker::shakeDuration)
      .Method("CameraShake", &CameraShaker::CameraShake)
      .Check([](const CameraShaker& s, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(s.cam, "cam", out);
      });
}

void CameraShaker::Start() { engine::ReportFieldProblems(*this); }

void CameraShaker::CameraShake() {
  engine::GameObject* c = cam.get();
  if (!c) return;  // told at start
  engine::Transform& t = c->transform();
  // Both shakes have this transform as target, so one call ends the position and the rotation
  // shake together. It has to come before the new shakes are made, or it would complete those too.
  engine::Tween::CompleteTweensOf(t);
  engine::Tween::ShakePosition(t, shakeDuration, positionStrength, 10, 90, false, true);
  engine::Tween::ShakeRotation(t, shakeDuration, rotationStrength, 10, 90, true);
}

// ---- conveyor ----

void Conveyor::Reflect(engine::TypeBuilder<Conveyor>& t) {
  t.Field("IsOn", &Conveyor::IsOn)
      .Field("TargetDriveSpeed", &Conveyor::TargetDriveSpeed)
      .Field("direction", &Conveyor::direction)
      .Field("forcePower", &Conveyor::forcePower);
}

// Resolves `direction` to a vector once, so changing the field later does not turn the belt. Left
// is 2 and picks directions[2], kVectorLeft, which is why the list must keep the enum's order. A
// value outside the enum, a negative one included since it casts to a huge index, gives the zero
// vector and no push.
void Conveyor::Start() {
  directions = {engine::kVectorUp,    engine::kVectorDown,    engine::kVectorLeft,
                engine::kVectorRight, engine::kVectorForward, engine::kVectorBack};
  const auto index = static_cast<std::size_t>(direction);
  DriveDirection = index < directions.size() ? directions[index] : engine::kVectorZero;
}

void Conveyor::FixedUpdate() {
  _currentSpeed = IsOn ? TargetDriveSpeed : 0;
  machines::PushRiders(_rigidbodies, DriveDirection, TargetDriveSpeed, forcePower);
}

// Enter and exit keep the rider list that FixedUpdate hands to PushRiders on each physics step.
void Conveyor::OnCollisionEnter(const engine::Collision& collision) { machines::AddRider(_rigidbodies, collision); }

void Conveyor::OnCollisionExit(const engine::Collision& collision) { machines::RemoveRider(_rigidbodies, collision); }

// ---- stamping press ----

void Factory::Reflect(engine::TypeBuilder<Factory>& t) {
  t.Field("down", &Factory::down)
      .Field("wait1", &Factory::wait1)
      .Field("up", &Factory::up)
      .Field("wait2", &Factory::wait2)
      .Field("distance", &Factory::distance)
      .Field("ease", &Factory::ease)
      .Field("pusher", &Factory::pusher)
      .Field("cameraShaker", &Factory::cameraShaker)
      .Field("audioSource", &Factory::audioSource)
      .Field("egg", &Factory::egg)
      .Field("enemy", &Factory::enemy)
      .Field("spawnPos", &Factory::spawnPos)
      .Field("pusherPos", &Factory::pusherPos)
      .Field("endPos", &Factory::endPos)
      .Field("isRunnning", &Factory::isRunnning)
      .Check([](const Factory& f, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(f.pusher, "pusher", out);
        // The rest are optional: a press may stamp nothing, shake nothing or make no sound.
        engine::RequireRef<engine::Rigidbody>(f.enemy, "enemy", out, /*optional=*/true);
        engine::RequireRef<CameraShaker>(f.cameraShaker, "cameraShaker", out, /*optional=*/true);
        engine::RequireRef<engine::AudioSource>(f.audioSource, "audioSource", out, /*optional=*/true);
      });
}

// The beat length is summed once, so later changes to the four durations alter the tweens but not
// the beat. With the defaults it is 0.2 + 0.2 + 0.6 + 0.2 = 1.2 seconds. Starting the timer full
// makes the first Update reach the limit.
void Factory::Start() {
  interval = down + wait1 + up + wait2;
  timer = interval;
  engine::ReportFieldProblems(*this);
  // A press without its pusher does nothing; one with a wrong enemy still beats, stamping nothing.
  ready_ = bool(pusher);
  // Each stamp measures from this stored pose, not from the current one, so small errors cannot
  // add up over many beats.
  if (ready_) pusherRest_ = pusher->transform().position();
}

void Factory::Update() {
  if (!ready_) return;
  timer += time().deltaTime();
  if (timer < interval) return;
  // With interval 1.2, a timer of 1.19 and a frame of 0.05 give 1.24: one stamp, and 0.04 is kept.
  // At most one stamp comes per frame, so after a very long frame the missed beats follow on the
  // next frames.
  timer -= interval;  // the overshoot carries over, so the beat stays on interval on any frame rate
  Stamp();
}

void Factory::Stamp() {
  ++stamps;
  engine::Transform& p = pusher->transform();
  // The old sequence lasts a whole interval and may still be running when the next beat comes.
  // Killing it can leave the pusher part way, hence the reset to its rest position before the new
  // sequence is built.
  engine::Tween::KillTweensOf(p);
  p.setPosition(pusherRest_);
  // Both heights are absolute. With rest height 5, distance 2 and the default times, the pusher
  // reaches 3 at 0.2 s, holds until 0.4 s, is back at 5 at 1.0 s and waits until 1.2 s.
  engine::Sequence::Create(scene())
      .SetTarget(p)
      .Append(engine::Tween::MoveY(p, pusherRest_.y - distance, down).SetEase(ease))
      .AppendInterval(wait1)
      .Append(engine::Tween::MoveY(p, pusherRest_.y, up).SetEase(ease))
      .AppendInterval(wait2);

  // From here on a null `body` means there is no enemy to stamp, and both the placing and the
  // travel below are skipped.
  engine::Rigidbody* body = enemy ? enemy->GetComponent<engine::Rigidbody>() : nullptr;
  // A punched enemy stays where it fell instead of being stamped out again.
  if (const Enemy* e = enemy ? enemy->GetComponent<Enemy>() : nullptr; e && e->killed) body = nullptr;
  // Without `spawnPos` the egg is not put back, and its travel below starts from wherever it is.
  if (egg && spawnPos) egg->transform().setPosition(spawnPos->transform().position());
  if (body && pusherPos) {
    body->setPosition(pusherPos->transform().position());
    body->transform().setPosition(pusherPos->transform().position());
  }
  if (CameraShaker* shaker = engine::As<CameraShaker>(cameraShaker)) shaker->CameraShake();
  if (engine::AudioSource* sound = engine::As<engine::AudioSource>(audioSource)) sound->Play();

  if (egg && pusherPos) {
    engine::Transform& e = egg->transform();
    // Travel left over from the last beat would pull the egg away from the place it was just
    // given.
    engine::Tween::KillTweensOf(e);
    engine::Sequence::Create(scene())
        .SetTarget(e)
        .AppendInterval(wait1)
        .Append(engine::Tween::Move(e, pusherPos->transform().position(), up).SetEase(ease));
  }
  // The target position is read now, so moving `endPos` during the wait does not change this trip.
  if (body && endPos) {
    engine::Tween::KillTweensOf(*body);
    engine::Sequence::Create(scene())
        .SetTarget(*body)
        .AppendInterval(wait1)
        .Append(engine::Tween::Move(*body, endPos->transform().position(), up).SetEase(ease));
  }
}

// ---- car ----

void Car::Reflect(engine::TypeBuilder<Car>& t) {
  t.Field("enemy", &Car::enemy)
      .Field("bomb", &Car::bomb)
      .Field("speed", &Car::speed)
      .Field("offset", &Car::offset)
      .Check([](const Car& c, std::vector<engine::FieldProblem>& out) {
        // Both optional: a car may carry no rider and blow up nothing.
        engine::RequireRef<engine::Rigidbody>(c.enemy, "enemy", out, /*optional=*/true);
        engine::RequireRef<Gimic>(c.bomb, "bomb", out, /*optional=*/true);
      });
}

// The rider's body is looked up once here. An enemy without a Rigidbody is not carried, and
// neither is one put in `enemy` later.
void Car::Start() {
  startPos = transform().position();
  engine::ReportFieldProblems(*this);
  if (enemy)
    if (auto* body = enemy->GetComponent<engine::Rigidbody>()) enemyrb = engine::Ref<engine::Rigidbody>(*body);
}

void Car::FixedUpdate() {
  if (exploded_) return;
  engine::Rigidbody* own = GetComponent<engine::Rigidbody>();
  // The body's position is preferred over the transform's when there is one. At speed 10 and a
  // step of 0.02 s the car advances 0.2 units.
  engine::Vector3 at = (own ? own->position() : transform().position()) + transform().forward() * speed * time().deltaTime();
  // The whole start position is taken, height included, and this comes before the fall test. A car
  // at z -25.9 that moves 0.2 towards -z reaches -26.1 and starts again.
  if (at.z < kWrapZ) at = startPos;
  if (own) own->setPosition(at);
  transform().setPosition(at);
  if (engine::Rigidbody* rider = enemyrb.get()) {
    rider->setPosition(at + offset);
    rider->transform().setPosition(at + offset);
  }
  if (at.y >= kFallY) return;
  // Set before the Gimic fires, so a further physics step before the object is gone cannot fire it
  // twice. A bomb without a Gimic is passed over and the car is still destroyed.
  exploded_ = true;
  if (engine::GameObject* b = bomb.get())
    if (Gimic* g = b->GetComponent<Gimic>()) g->OnGimic();
  scene().Destroy(gameObject());
}

// ---- carousel and seats ----

void Carousel::Reflect(engine::TypeBuilder<Carousel>& t) {
  t.Field("carousel", &Carousel::carousel)
      .Field("speed", &Carousel::speed)
      .Check([](const Carousel& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(c.carousel, "carousel", out);
      });
}

void Carousel::Start() { engine::ReportFieldProblems(*this); }

void Carousel::Update() {
  // The angle is per frame, not per second: speed 0.5 turns 30 degrees a second at 60 frames a
  // second, and 15 at 30.
  if (engine::GameObject* c = carousel.get()) c->transform().Rotate({0, -speed, 0});
}

void Sit::Reflect(engine::TypeBuilder<Sit>& t) {
  t.Field("seat", &Sit::seat)
      .Field("rb", &Sit::rb)
      .Field("offset", &Sit::offset)
      .Field("angleOffset", &Sit::angleOffset)
      .Check([](const Sit& s, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(s.seat, "seat", out);
        engine::RequireRef<engine::Rigidbody>(s.rb, "rb", out);
      });
}

void Sit::Start() { engine::ReportFieldProblems(*this); }

void Sit::Update() {
  engine::GameObject* s = seat.get();
  engine::Rigidbody* body = engine::As<engine::Rigidbody>(rb);
  if (!s || !body) return;
  const engine::Transform& st = s->transform();
  // The offset is added along the world axes and does not turn with the seat, while `angleOffset`
  // is applied in the seat's own turned frame.
  const engine::Vector3 at = st.position() + offset;
  const engine::Quaternion turn = st.rotation() * engine::Quat::Euler(angleOffset);
  body->setPosition(at);
  body->setRotation(turn);
  body->transform().setPosition(at);
  body->transform().setRotation(turn);
}

// ---- wrap-around fall ----

void Loop::Reflect(engine::TypeBuilder<Loop>& t) { t.Field("over", &Loop::over).Field("under", &Loop::under); }

// Only the height changes; x, z and the velocity are kept. With under -10 and over 20, an object
// at -10.3 reappears at exactly 20. `over` must not lie below `under`, or the object is put back
// every frame.
void Loop::Update() {
  engine::Vector3 p = transform().position();
  if (p.y >= under) return;
  p.y = over;
  transform().setPosition(p);
  if (auto* body = GetComponent<engine::Rigidbody>()) body->setPosition(p);
}
