/*
 * Follows the punching hand with the camera in slow motion. Releasing the pointer starts the
 * follow, and Update then places the camera by the hand until the time is up or the hand is gone.
 * Time scale and physics step belong to the whole game, so each way out has to go through
 * RestoreTime.
 */
#include "gimmicks/machines/homing_camera.h"

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/hand/hand.h"

void HomingCamera::Reflect(engine::TypeBuilder<HomingCamera>& t) {
  t.Field("camera", &HomingCamera::camera)
      .Field("offset", &HomingCamera::offset)
      .Field("timeScale", &HomingCamera::timeScale)
      .Field("homingRialTime", &HomingCamera::homingRialTime)
      .Check([](const HomingCamera& h, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(h.camera, "camera", out);
      });
}

void HomingCamera::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  initPos = camera->transform().position();
}

void HomingCamera::Update() {
  if (!camera) {
    RestoreAll();  // the camera went away mid-follow
    return;
  }
  if (const engine::Input* input = scene().GetSystem<engine::Input>()) {
    if (input->GetPointerDown(0)) RestoreTime(), camera->transform().setPosition(initPos);
    // The slower time applies from the next frame, so the follow's clock starts there.
    if (input->GetPointerUp(0) && BeginFollow()) return;
  }
  if (!following_) return;
  elapsed_ += time().deltaTime();
  engine::GameObject* target = hand.get();
  // The clock runs in slowed time, so the limit is scaled too: 2 real seconds at a timeScale of
  // 0.25 are 0.5 on this clock.
  if (target && elapsed_ < homingRialTime * timeScale) {
    camera->transform().setPosition(target->transform().position() + offset);
    return;
  }
  RestoreAll();
}

bool HomingCamera::BeginFollow() {
  // Looked up afresh for each punch, so a hand replaced since the last one is not followed.
  hand = engine::Ref<engine::GameObject>();
  if (engine::GameObject* found = scene().Find(kHandPath)) hand = engine::Ref<engine::GameObject>(*found);
  // Hand skins without that object are followed by their fist.
  if (!hand)
    if (Hand* h = scene().FindObjectOfType<Hand>())
      if (engine::Rigidbody* fist = h->rigidbody.get()) hand = engine::Ref<engine::GameObject>(fist->gameObject());
  if (!hand) {
    // No hand at all: the punch plays at normal speed.
    if (!warnedNoHand_)
      engine::Debug::LogWarning("HomingCamera '" + transform().GetPath() + "': no hand at " + kHandPath +
                                " nor any fist; the punch is not followed");
    warnedNoHand_ = true;
    return false;
  }
  time().setTimeScale(timeScale);
  // Shrinking the step with the time scale keeps the number of physics steps per real second, so
  // the slowed motion stays smooth.
  time().setFixedDeltaTime(timeScale * kNormalStep);
  slowed_ = true;
  following_ = true;
  elapsed_ = 0;
  camera->transform().setPosition(hand->transform().position() + offset);
  return true;
}

void HomingCamera::RestoreTime() {
  // Only a slowdown begun here is undone; without this test, repeated calls would overwrite a time
  // scale set elsewhere.
  if (!slowed_) return;
  time().setTimeScale(1);
  time().setFixedDeltaTime(kNormalStep);
  slowed_ = false;
}

void HomingCamera::RestoreAll() {
  RestoreTime();
  following_ = false;
  if (engine::GameObject* c = camera.get()) c->transform().setPosition(initPos);
}

// Update stops once this is disabled, so a follow cut short here would otherwise leave the game
// slow.
void HomingCamera::OnDisable() { RestoreAll(); }
