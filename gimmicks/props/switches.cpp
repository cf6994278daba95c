/*
 * Turns pushes, trigger contacts, enemy deaths and timed moves into persistent events that other
 * objects can listen to. Components with required fields check them first and do nothing further
 * when the check reports a problem. Work that lasts longer than a frame runs as tweens or
 * coroutines, and the tween callbacks hold a Ref and look the component up again, since it may be
 * gone by then. Flags such as pressing_ and hopping_ keep a second request from overlapping the
 * first.
 */
#include "gimmicks/props/switches.h"

#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "game/player/player.h"

namespace vesolo_mi {

namespace {

// The enemy whose body a collider belongs to, if any.
Enemy* EnemyOf(const engine::Collider& collider) {
  // The collider's own object is tried first, then the object of the rigidbody it is attached to,
  // so a collider on a child part still leads to its enemy.
  if (Enemy* e = collider.GetComponent<Enemy>()) return e;
  if (const engine::Rigidbody* body = collider.attachedRigidbody()) return body->GetComponent<Enemy>();
  return nullptr;
}

}  // namespace

// ---- push button ----

void GimiicButton::Reflect(engine::TypeBuilder<GimiicButton>& t) {
  t.Field("buttonTop", &GimiicButton::buttonTop)
      .Field("ratio", &GimiicButton::ratio)
      .Field("onPushed", &GimiicButton::onPushed)
      .Method("OnPushed", &GimiicButton::OnPushed)
      .Check([](const GimiicButton& b, std::vector<engine::FieldProblem>& out) {
        RequireObject(b.buttonTop, "buttonTop", out);
      });
}

void GimiicButton::Start() {
  ready_ = !engine::ReportFieldProblems(*this);
  // Read only after the check has passed, because buttonTop is dereferenced here. This world
  // position is where each push returns the top.
  if (ready_) rest_ = buttonTop->transform().position();
}

// The top moves to this object's own position in 0.1 s, the event fires there, and the top goes
// back in 0.2 s. Pushes during those 0.3 s are ignored.
void GimiicButton::OnPushed() {
  engine::GameObject* top = buttonTop.get();
  if (!ready_ || !top || pressing_) return;
  pressing_ = true;
  engine::Transform& t = top->transform();
  // Any tween still moving the top would pull against the new sequence.
  engine::Tween::KillTweensOf(t);
  const engine::Ref<GimiicButton> self(*this);
  engine::Sequence::Create(scene())
      .SetTarget(t)
      .Append(engine::Tween::Move(t, transform().position(), 0.1f))
      .AppendCallback([self] {
        if (GimiicButton* b = self.get()) b->onPushed.Invoke();
      })
      .Append(engine::Tween::Move(t, rest_, 0.2f))
      .OnKill([self] {
        // Cleared on kill and not as a last step, so a sequence that is cut short also lets the
        // button be pushed again.
        if (GimiicButton* b = self.get()) b->pressing_ = false;
      });
}

// ---- trigger volumes ----

void TriggerEventer::Reflect(engine::TypeBuilder<TriggerEventer>& t) {
  t.Field("onTriggerEnter", &TriggerEventer::onTriggerEnter).Field("onTriggerExit", &TriggerEventer::onTriggerExit);
}

void TriggerEventer::OnTriggerEnter(engine::Collider*) { onTriggerEnter.Invoke(); }
void TriggerEventer::OnTriggerExit(engine::Collider*) { onTriggerExit.Invoke(); }

void EnemyTrigger::Reflect(engine::TypeBuilder<EnemyTrigger>& t) {
  t.Field("onTriggerEnter", &EnemyTrigger::onTriggerEnter);
}

void EnemyTrigger::OnTriggerEnter(engine::Collider* other) {
  if (other && EnemyOf(*other)) onTriggerEnter.Invoke();
}

// ---- death ----

void Death::Reflect(engine::TypeBuilder<Death>& t) {
  t.Field("enemy", &Death::enemy)
      .Field("onDeath", &Death::onDeath)
      .Check([](const Death& d, std::vector<engine::FieldProblem>& out) { engine::RequireRef<Enemy>(d.enemy, "enemy", out); });
}

void Death::Start() { ready_ = !engine::ReportFieldProblems(*this); }

// Polls the enemy's killed flag every frame. Disabling itself before raising the event ends the
// polling, so one death gives one event unless something enables the component again.
void Death::Update() {
  const Enemy* e = ready_ ? engine::As<Enemy>(enemy) : nullptr;
  if (!e || !e->killed) return;
  setEnabled(false);
  onDeath.Invoke();
}

void Squish::Reflect(engine::TypeBuilder<Squish>& t) {
  t.Field("onSquish", &Squish::onSquish).Method("Play", &Squish::Play);
}

// ---- swelling ----

void Fat::Reflect(engine::TypeBuilder<Fat>& t) {
  t.Field("blendSpeed", &Fat::blendSpeed)
      .Field("skinnedMesh", &Fat::skinnedMesh)
      .Field("onCompleteFat", &Fat::onCompleteFat)
      .Field("isComplete", &Fat::isComplete)
      .Method("AddBlend", &Fat::AddBlend)
      .Method("ResetBlend", &Fat::ResetBlend)
      .Check([](const Fat& f, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::SkinnedMeshRenderer>(f.skinnedMesh, "skinnedMesh", out, true);
      });
}

// Adds blendSpeed once per call, not per second. With blendSpeed 25 the calls give 25, 50, 75 and
// 100, and the fourth raises onCompleteFat.
void Fat::AddBlend() {
  if (isComplete) return;
  weight_ += blendSpeed;
  Apply();
  // The tolerance lets a sum that lands a rounding error below 100 count as full.
  if (weight_ < 100 - 1e-6) return;
  // Set before the event, so a listener that calls AddBlend returns at once.
  isComplete = true;
  onCompleteFat.Invoke();
}

void Fat::ResetBlend() {
  weight_ = 0;
  Apply();
}

void Fat::Apply() {
  // An empty skinnedMesh falls back to the first one found in the children; only blend shape 0 is
  // driven.
  engine::SkinnedMeshRenderer* mesh = skinnedMesh ? engine::As<engine::SkinnedMeshRenderer>(skinnedMesh)
                                                  : GetComponentInChildren<engine::SkinnedMeshRenderer>();
  if (mesh) mesh->SetBlendShapeWeight(0, static_cast<float>(weight_));
}

// ---- charge ----

void Charge::Reflect(engine::TypeBuilder<Charge>& t) {
  t.Field("enemyParent", &Charge::enemyParent)
      .Field("onEndCharge", &Charge::onEndCharge)
      .Method("OnEndCharge", &Charge::OnEndCharge)
      .Check([](const Charge& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<EnemyParent>(c.enemyParent, "enemyParent", out);
        if (!c.GetComponent<Enemy>()) out.push_back({"(object)", "has no Enemy to charge with"});
      });
}

void Charge::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  routine_ = StartCoroutine(CoCharge());
}

// Waits for this object's own enemy to be killed, then punches every other living enemy of
// enemyParent backwards, against the direction this one faces.
engine::Routine Charge::CoCharge() {
  const Enemy* self = GetComponent<Enemy>();
  const engine::Ref<Enemy> own(GetComponent<Enemy>());
  // A destroyed enemy ends the wait too; the check below then leaves without punching anyone.
  co_yield engine::WaitUntil{[own] { return !own || own->killed; }};
  // Forgotten before the kills, so an OnEndCharge call made during them does not stop the
  // coroutine that is running.
  routine_ = {};
  if (!own) co_return;
  const engine::Vector3 push = -self->transform().forward();
  // The loop walks a copy, so a kill that changes the parent's list cannot upset it. The charging
  // enemy is already killed and is skipped.
  if (EnemyParent* parent = engine::As<EnemyParent>(enemyParent))
    for (const engine::Ref<Enemy>& ref : std::vector<engine::Ref<Enemy>>(parent->enemies))
      if (Enemy* e = ref.get(); e && !e->killed) e->Kill(Enemy::KillType::Punch, engine::kVectorZero, push, 10);
}

// Ending the charge cancels the wait, so this enemy's later death no longer takes the others
// along. The event is raised even if no wait was running.
void Charge::OnEndCharge() {
  if (routine_) StopCoroutine(routine_);
  routine_ = {};
  onEndCharge.Invoke();
}

// ---- death timer ----

void DeathTimer::Reflect(engine::TypeBuilder<DeathTimer>& t) {
  t.Field("period", &DeathTimer::period)
      .Field("enemy", &DeathTimer::enemy)
      .Method("StartTimer", &DeathTimer::StartTimer)
      .Check([](const DeathTimer& d, std::vector<engine::FieldProblem>& out) {
        if (d.enemy) engine::RequireRef<Enemy>(d.enemy, "enemy", out);
        else if (!d.GetComponent<Enemy>()) out.push_back({"enemy", "is not set and the object has no Enemy"});
      });
}

void DeathTimer::StartTimer() {
  if (engine::ReportFieldProblems(*this)) return;
  StartCoroutine(CoTimer());
}

engine::Routine DeathTimer::CoTimer() {
  co_yield engine::WaitForSeconds{period};
  // Looked up after the wait, since the enemy may have died or gone meanwhile. If StartTimer ran
  // twice, the later timer finds it killed and does nothing.
  Enemy* e = enemy ? engine::As<Enemy>(enemy) : GetComponent<Enemy>();
  if (e && !e->killed) e->Kill(Enemy::KillType::Punch, e->transform().position(), engine::kVectorZero, 10);
}

// ---- puzzle ----

void Puzzle::Reflect(engine::TypeBuilder<Puzzle>& t) {
  t.Field("lastPiece", &Puzzle::lastPiece)
      .Field("lastPieceTarget", &Puzzle::lastPieceTarget)
      .Field("onPuzzleComplete", &Puzzle::onPuzzleComplete)
      .Check([](const Puzzle& p, std::vector<engine::FieldProblem>& out) {
        RequireObject(p.lastPiece, "lastPiece", out);
        RequireObject(p.lastPieceTarget, "lastPieceTarget", out);
      });
}

// Saves the camera's default blend before changing it, so OnDestroy can put it back. This happens
// ahead of the field check in Start.
void Puzzle::Awake() {
  if (engine::CameraBrain* brain = scene().FindObjectOfType<engine::CameraBrain>()) {
    brain_ = engine::Ref<engine::Object>(*brain);
    blendBefore_ = brain->defaultBlend;
    brain->defaultBlend = 2;
  }
}

void Puzzle::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  if (Player* p = scene().FindObjectOfType<Player>()) {
    // The player stays disabled for the 3 s slide; ReleasePlayer enables it again on completion,
    // or on destruction if that comes first.
    p->setEnabled(false);
    player_ = engine::Ref<engine::Object>(*p);
  }
  engine::Transform& piece = lastPiece->transform();
  const engine::Ref<Puzzle> self(*this);
  engine::Tween::Move(piece, lastPieceTarget->transform().position(), 3)
      .SetEase(engine::Ease::OutCirc)
      .OnComplete([self] {
        if (Puzzle* p = self.get()) {
          // Listeners run while the player is still disabled.
          p->onPuzzleComplete.Invoke();
          p->ReleasePlayer();
        }
      });
}

void Puzzle::ReleasePlayer() {
  if (Player* p = engine::As<Player>(player_)) p->setEnabled(true);
  // Emptying the reference makes a second call harmless: after a finished puzzle, OnDestroy does
  // not enable a player that something else has since disabled.
  player_ = {};
}

void Puzzle::OnDestroy() {
  ReleasePlayer();
  if (engine::CameraBrain* brain = engine::As<engine::CameraBrain>(brain_)) brain->defaultBlend = blendBefore_;
}

// ---- teleporting enemy ----

void Teleport::Reflect(engine::TypeBuilder<Teleport>& t) {
  t.Field("teleportPoints", &Teleport::teleportPoints)
      .Field("teleportTmp", &Teleport::teleportTmp)
      .Field("blocker", &Teleport::blocker)
      .Field("aim", &Teleport::aim)
      .Field("teleportDelay", &Teleport::teleportDelay)
      .Field("teleportDist", &Teleport::teleportDist)
      .Field("isAimTrigger", &Teleport::isAimTrigger)
      .Field("current", &Teleport::current)
      .Field("isFinal", &Teleport::isFinal)
      .Field("onBeginTeleport", &Teleport::onBeginTeleport)
      .Field("onEndTeleport", &Teleport::onEndTeleport)
      .Field("onFinalTeleport", &Teleport::onFinalTeleport)
      .Method("Move", &Teleport::Move)
      .Method("MoveInstant", &Teleport::MoveInstant)
      .Check([](const Teleport& tp, std::vector<engine::FieldProblem>& out) {
        RequireObject(tp.teleportTmp, "teleportTmp", out);
        RequireEntries(tp.teleportPoints, "teleportPoints", out);
        engine::RequireRef<engine::Collider>(tp.blocker, "blocker", out, true);
      });
}

void Teleport::Start() { ready_ = !engine::ReportFieldProblems(*this); }

engine::Transform* Teleport::Aim() const {
  // An explicit aim object wins; otherwise the player's target is used, and with no player there
  // is no marker.
  if (engine::GameObject* a = aim.get()) return &a->transform();
  const Player* p = scene().FindObjectOfType<Player>();
  return p ? p->Target() : nullptr;
}

// A press is remembered and acted on at release, if the marker is then closer than teleportDist.
// Clearing pressed_ afterwards means each press allows one try.
void Teleport::Update() {
  if (!ready_ || !isAimTrigger) return;
  const engine::Input* input = scene().GetSystem<engine::Input>();
  if (!input) return;
  if (input->GetPointerDown(0)) pressed_ = true;
  if (!input->GetPointerUp(0)) return;
  const engine::Transform* marker = Aim();
  if (marker && engine::Vec3::Distance(transform().position(), marker->position()) < teleportDist) Move();
  pressed_ = false;
}

void Teleport::Move() {
  // Checking current here is what keeps the index in CoHop within the list.
  if (!ready_ || !pressed_ || hopping_ || current >= static_cast<int>(teleportPoints.size())) return;
  hopping_ = true;
  StartCoroutine(CoHop());
}

// Goes to teleportTmp, waits teleportDelay, then lands on the current point. With two points, the
// first hop leaves current at 1; the second makes it 2, raises onFinalTeleport, and Move refuses
// from then on.
engine::Routine Teleport::CoHop() {
  if (!isFinal) {
    onBeginTeleport.Invoke();
    if (engine::GameObject* tmp = teleportTmp.get()) Place(tmp->transform().position());
  }
  co_yield engine::WaitForSeconds{teleportDelay};
  // Cleared before the point is tested, so a missing point does not block later hops; current then
  // stays the same.
  hopping_ = false;
  engine::GameObject* point = teleportPoints[static_cast<std::size_t>(current)].get();
  if (!point) co_return;
  Place(point->transform().position());
  if (engine::Collider* b = engine::As<engine::Collider>(blocker))
    b->transform().setPosition(point->transform().position() + engine::Vector3{0, 0, 2});
  gameObject().SetActive(true);
  // Advanced before the event, so listeners already see the index of the next point.
  ++current;
  onEndTeleport.Invoke();
  if (current < static_cast<int>(teleportPoints.size())) co_return;
  onFinalTeleport.Invoke();
  isFinal = true;
  onBeginTeleport.Clear();
  onEndTeleport.Clear();
  onFinalTeleport.Clear();
}

// Sets body and transform alike so they agree on the place, and zeroes the velocity so no earlier
// motion carries over.
void Teleport::Place(const engine::Vector3& at) {
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->setPosition(at);
    body->setVelocity(engine::kVectorZero);
  }
  transform().setPosition(at);
}

// Skips the press, the delay and the events, and leaves current alone.
void Teleport::MoveInstant(engine::GameObject* point) {
  if (point) Place(point->transform().position());
}

}  // namespace vesolo_mi
