/*
 * Runs small games and gimmicks driven by timers and the primary pointer. Mole table and moles
 * hand control back and forth: Spawn starts PopUp, whose last step calls Spawn again until
 * OnKilled breaks the loop. Reels and their machine form a similar loop, with Report starting the
 * next BeginRoll after a lost round. Tween callbacks hold a Ref and test it, so an object
 * destroyed in the meantime is skipped. Mirror stays idle until Init has given it a hand, while
 * DummyImage and Sniper act on pointer edges, using a home position stored in Awake.
 */
#include "gimmicks/props/mini_games.h"

#include <algorithm>
#include <string>

#include "engine/camera/follow_zoom.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"

namespace vesolo_mi {

namespace {

using Problems = std::vector<engine::FieldProblem>;

// Moves the object and its body together, so physics sees the new pose in the next step.
void Place(engine::GameObject& o, const engine::Vector3& at, const engine::Quaternion& rotation) {
  o.transform().SetPositionAndRotation(at, rotation);
  // An object without a Rigidbody is moved through its transform alone.
  if (auto* body = o.GetComponent<engine::Rigidbody>()) {
    body->setPosition(at);
    body->setRotation(rotation);
  }
}

// The held-pointer edges of the primary pointer this frame: +1 pressed, -1 released, 0 neither.
int PointerEdge(engine::Scene& scene, bool held) {
  const engine::Input* input = scene.GetSystem<engine::Input>();
  if (!input) return 0;
  // The caller's own `held` decides which edge counts, so a release whose press it never saw gives
  // 0 and moves nothing.
  if (!held && input->GetPointerDown(0)) return 1;
  if (held && input->GetPointerUp(0)) return -1;
  return 0;
}

}  // namespace

// ---- whack-a-mole ----

void MoguraTable::Reflect(engine::TypeBuilder<MoguraTable>& t) {
  t.Field("enemyParent", &MoguraTable::enemyParent)
      .Field("spawnPoints", &MoguraTable::spawnPoints)
      .Field("score", &MoguraTable::score)
      .Check([](const MoguraTable& m, Problems& out) {
        RequireObject(m.enemyParent, "enemyParent", out);
        RequireEntries(m.spawnPoints, "spawnPoints", out);
        if (m.spawnPoints.empty()) out.push_back({"spawnPoints", "is empty"});
        // Spawn takes child 0 of a hole as the top of the pop-up, so a point without children must
        // be caught here.
        for (std::size_t i = 0; i < m.spawnPoints.size(); ++i)
          if (m.spawnPoints[i] && m.spawnPoints[i]->transform().childCount() == 0)
            out.push_back({"spawnPoints", "entry " + std::to_string(i) + " has no child to pop up to"});
      });
}

void MoguraTable::Start() {
  // With a field problem no mole gets its table_ and none spawns. Spawn relies on this when it
  // uses a hole and its first child without testing them.
  if (engine::ReportFieldProblems(*this)) return;
  // Has to come before the first Spawn, which draws from used_ and would find no free point in an
  // empty list.
  used_.assign(spawnPoints.size(), false);
  for (Mogura* mole : enemyParent->GetComponentsInChildren<Mogura>(true)) {
    mole->table_ = engine::Ref<MoguraTable>(*this);
    Spawn(*mole);
  }
}

// Tests for a negative p before the cast, since -1 would become a huge index.
bool MoguraTable::IsFree(int p) const { return p >= 0 && static_cast<std::size_t>(p) < used_.size() && !used_[static_cast<std::size_t>(p)]; }

// Gives the mole's old point back before listing the free ones, so it may draw the same hole again
// and needs no spare hole to move on. With four holes and 1 and 2 taken, the list is {0, 3} and a
// draw of 1 gives hole 3. If nothing is free, the mole keeps point -1 and is not popped up, so no
// later callback retries it.
void MoguraTable::Spawn(Mogura& mole) {
  if (mole.point >= 0 && static_cast<std::size_t>(mole.point) < used_.size()) used_[static_cast<std::size_t>(mole.point)] = false;
  mole.point = -1;
  std::vector<int> free;
  for (std::size_t i = 0; i < used_.size(); ++i)
    if (!used_[i]) free.push_back(static_cast<int>(i));
  if (free.empty()) {
    engine::Debug::LogError(transform().GetPath() + ": MoguraTable: no free spawn point for " + mole.transform().GetPath());
    return;
  }
  const int p = free[static_cast<std::size_t>(scene().random().Range(0, static_cast<int>(free.size())))];
  used_[static_cast<std::size_t>(p)] = true;
  mole.point = p;
  const engine::Transform& hole = spawnPoints[static_cast<std::size_t>(p)]->transform();
  Place(mole.gameObject(), hole.position(), hole.rotation());
  mole.PopUp(hole.GetChild(0)->position(), hole.position());
}

// Releases the hole for other moles and cuts the link to the table, which keeps the mole from
// being spawned again.
void MoguraTable::Forget(Mogura& mole) {
  if (mole.point >= 0 && static_cast<std::size_t>(mole.point) < used_.size()) used_[static_cast<std::size_t>(mole.point)] = false;
  mole.point = -1;
  mole.table_ = {};
}

void Mogura::Reflect(engine::TypeBuilder<Mogura>& t) {
  t.Field("popUpDelay", &Mogura::popUpDelay)
      .Field("appearTime", &Mogura::appearTime)
      .Method("OnKilled", &Mogura::OnKilled);
}

// One round of a mole: wait, grow and rise together, stay up, then shrink and sink. With both
// delays at 0.5 it takes 0.5 + 0.5 + 0.5 + 1 = 2.5 seconds, as the joined move of 1 second
// outlasts the 0.5 second shrink.
void Mogura::PopUp(engine::Vector3 top, engine::Vector3 hole) {
  engine::Transform& t = transform();
  // Tweens left from an earlier round would pull the same transform against the new ones.
  engine::Tween::KillTweensOf(t);
  const engine::Ref<Mogura> self(*this);
  engine::Sequence::Create(scene())
      .SetTarget(t)
      .AppendInterval(popUpDelay)
      .Append(engine::Tween::Scale(t, 1, 0.5f).SetEase(engine::Ease::OutBounce))
      .Join(engine::Tween::Move(t, top, 0.5f).SetEase(engine::Ease::OutBounce))
      .AppendInterval(appearTime)
      .Append(engine::Tween::Scale(t, 0, 0.5f))
      .Join(engine::Tween::Move(t, hole, 1))
      .AppendCallback([self] {
        Mogura* m = self.get();
        // The next round starts here. A mole that was forgotten has an empty table_, so the loop
        // ends.
        if (MoguraTable* table = m ? m->table_.get() : nullptr) table->Spawn(*m);
      });
}

// Pausing freezes the mole at its present height and size. Forget clears table_, so a second call
// adds no score.
void Mogura::OnKilled() {
  engine::Tween::PauseTweensOf(transform());
  if (MoguraTable* table = table_.get()) {
    table->score += 25;
    table->Forget(*this);
  }
}

// ---- slot machine ----

void Slot::Reflect(engine::TypeBuilder<Slot>& t) {
  t.Field("point", &Slot::point)
      .Field("rollSpeed", &Slot::rollSpeed)
      .Field("current", &Slot::current)
      .Field("machine", &Slot::machine)
      .Method("BeginRoll", &Slot::BeginRoll)
      .Method("StopRoll", &Slot::StopRoll)
      .Check([](const Slot& s, Problems& out) {
        if (s.point.empty()) out.push_back({"point", "is empty"});
        if (!(s.rollSpeed > 0)) out.push_back({"rollSpeed", "must be above 0"});
        // A reel may name its machine or sit below one; CoReport looks it up in the same order.
        if (s.machine) engine::RequireRef<SlotMachine>(s.machine, "machine", out);
        else if (!s.GetComponentInParent<SlotMachine>(true)) out.push_back({"machine", "is not set and no SlotMachine is above it"});
      });
}

void Slot::Start() {
  if (!engine::ReportFieldProblems(*this)) BeginRoll();
}

void Slot::BeginRoll() {
  // Repeats the checks from Start because this method can also be called directly: an empty
  // `point` would mean a division by zero in CoAdvance, and a second call while rolling would
  // start a second counter.
  if (rolling_ || point.empty() || !(rollSpeed > 0)) return;
  engine::Debug::Log("BeginRoll");
  rolling_ = true;
  // Ends a settling turn still under way, which would work against the spin in Update.
  engine::Tween::KillTweensOf(transform());
  advance_ = StartCoroutine(CoAdvance());
}

// Counts independently of the visible turn. With rollSpeed 10 and eight points, `current` moves on
// every 1.25 seconds, in which Update turns the reel 45 degrees.
engine::Routine Slot::CoAdvance() {
  for (;;) {
    co_yield engine::WaitForSeconds{rollSpeed / static_cast<float>(point.size())};
    current = (current + 1) % static_cast<int>(point.size());
  }
}

void Slot::Update() {
  if (rolling_) transform().Rotate({0, 0, -360 * time().deltaTime() / rollSpeed});
}

// Freezes `current` first, then turns the reel to the angle for that index, 45 degrees per step:
// index 3 settles at -135. A call on a reel that is not rolling does nothing, so one stop gives at
// most one report.
void Slot::StopRoll() {
  if (!rolling_) return;
  rolling_ = false;
  if (advance_) StopCoroutine(advance_);
  advance_ = {};
  const engine::Ref<Slot> self(*this);
  engine::Tween::LocalRotate(transform(), engine::Vector3{0, 90, -45.0f * static_cast<float>(current)}, 0.5f)
      .SetEase(engine::Ease::OutCirc)
      .OnComplete([self] {
        // A reel that is inactive by now sends no report, and its machine's count stays short by
        // one.
        if (Slot* s = self.get(); s && s->gameObject().activeInHierarchy()) s->StartCoroutine(s->CoReport());
      });
}

engine::Routine Slot::CoReport() {
  // Waits in real time, so a changed time scale does not stretch the pause.
  co_yield engine::WaitForSecondsRealtime{0.5f};
  SlotMachine* m = machine ? engine::As<SlotMachine>(machine) : GetComponentInParent<SlotMachine>(true);
  if (m) m->Report(current);
}

void SlotMachine::Reflect(engine::TypeBuilder<SlotMachine>& t) {
  t.Field("slots", &SlotMachine::slots)
      .Field("onWin", &SlotMachine::onWin)
      .Field("sum", &SlotMachine::sum)
      .Field("count", &SlotMachine::count)
      .Check([](const SlotMachine& m, Problems& out) {
        for (std::size_t i = 0; i < m.slots.size(); ++i)
          if (!m.slots[i] || !m.slots[i]->GetComponent<Slot>()) out.push_back({"slots", "entry " + std::to_string(i) + " is no Slot"});
      });
}

// Called once by each reel as it settles. With three slots the first two calls just add up, and
// the third decides the round.
void SlotMachine::Report(int index) {
  sum += index;
  ++count;
  if (count < static_cast<int>(slots.size())) return;
  const bool win = index == sum % 3;
  // Cleared before the event or the new roll, so whatever they start begins from zero.
  count = 0;
  sum = 0;
  if (win) {
    onWin.Invoke();
    return;
  }
  // Reached after a loss. After a win the reels stay put until something else calls BeginRoll.
  for (const auto& s : slots)
    if (Slot* slot = s ? s->GetComponent<Slot>() : nullptr) slot->BeginRoll();
}

// ---- the second hand ----

void Mirror::Reflect(engine::TypeBuilder<Mirror>& t) {
  t.Field("target", &Mirror::target).Method("Init", &Mirror::Init).Check([](const Mirror& m, Problems& out) {
    RequireObject(m.target, "target", out);
  });
}

// Works once: a second call logs an error and keeps the first hand. All conditions are tested
// before the copy is made, so a failed call leaves nothing behind.
void Mirror::Init(engine::GameObject* levelObject) {
  Level* level = levelObject ? levelObject->GetComponent<Level>() : nullptr;
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::GameObject* templ = resources ? resources->LoadPrefab("Hands/HandPunch") : nullptr;
  if (!level || !templ || hand_) {
    engine::Debug::LogError(transform().GetPath() + ": vesolo_mi.Mirror.Init: " +
                            (hand_ ? "already has its hand" : !level ? "the argument is no Level" : "no hand template 'Hands/HandPunch'"));
    return;
  }
  engine::GameObject& copy = scene().Instantiate(*templ, &transform(), false);
  hand_ = engine::Ref<engine::GameObject>(copy);
  if (Hand* h = copy.GetComponent<Hand>()) h->Init(*level);
  // The main camera is looked up here alone; without one, Update still drives the hand but
  // `target` is not aimed.
  if (engine::Camera* c = engine::Camera::main(scene())) camera_ = engine::Ref<engine::Object>(*c);
}

void Mirror::Update() {
  Hand* h = hand_ ? hand_->GetComponent<Hand>() : nullptr;
  engine::GameObject* spot = target.get();
  const engine::Input* input = scene().GetSystem<engine::Input>();
  if (!h || !spot || !input) return;
  if (input->GetPointerDown(0)) {
    h->JustPointerDown();
    spot->SetActive(true);
  }
  // Includes the frame of the press, so the spot is aimed before the hand hears of it.
  if (input->GetPointer(0) || input->GetPointerDown(0)) {
    const engine::Camera* camera = engine::As<engine::Camera>(camera_);
    engine::PhysicsWorld* world = engine::Physics::Find(scene());
    const engine::InputPointer* pointer = input->FindPointer(0);
    if (camera && world && pointer) {
      const engine::Ray ray = camera->ScreenPointToRay(pointer->position);
      engine::RaycastHit hit;
      // The mask has every bit set but the enemy body layer's, so the cast goes through those
      // colliders to what lies behind.
      if (world->SphereCast(ray.origin, 0.1f, ray.direction, hit, engine::kInfinity, ~(1u << Enemy::kBodyColliderLayer))) {
        engine::Collider* c = hit.collider.get();
        // The cast gives one hit, so a collider on layer 8 in front leaves the spot where it was
        // rather than aiming at something behind it.
        if (c && c->gameObject().layer() != 8) {
          spot->transform().setPosition(hit.point);
          spot->transform().LookAt(camera->transform().position());
          if (Enemy* e = c->GetComponent<Enemy>()) e->coForceLookAt.reset();
        }
      }
    }
    h->PointerDown(spot->transform().position());
    if (const engine::Rigidbody* fist = h->Rigidbody()) {
      const float d = engine::Vec3::Distance(fist->position(), spot->transform().position());
      // Half the distance between fist and spot, kept within 0.5 and 1.5: at distance 2 the scale
      // is 1, below 1 it stays 0.5 and above 3 it stays 1.5.
      const float k = std::clamp(d * 0.5f, 0.5f, 1.5f);
      spot->transform().setLocalScale({k, k, k});
    }
  }
  // Comes after the aiming block, so the punch goes to the spot's latest position.
  if (input->GetPointerUp(0)) h->JustPointerUp(spot->transform().position());
}

// ---- pointer stand-ins ----

void DummyImage::Reflect(engine::TypeBuilder<DummyImage>& t) {
  t.Field("dummy", &DummyImage::dummy).Check([](const DummyImage& d, Problems& out) { RequireObject(d.dummy, "dummy", out); });
}

// Stored before any press has moved the dummy, as this is where each release puts it back.
void DummyImage::Awake() {
  if (engine::GameObject* d = dummy.get()) home_ = d->transform().position();
}

// Acts on edges alone: the position is copied at the press, so the dummy does not follow this
// object if it moves while held.
void DummyImage::Update() {
  engine::GameObject* d = dummy.get();
  const int edge = d ? PointerEdge(scene(), held_) : 0;
  if (edge == 0) return;
  held_ = edge > 0;
  d->transform().setPosition(held_ ? transform().position() : home_);
}

void Sniper::Reflect(engine::TypeBuilder<Sniper>& t) {
  t.Field("target", &Sniper::target)
      .Field("zoomScale", &Sniper::zoomScale)
      .Field("defaultScale", &Sniper::defaultScale)
      .Method("SetZoom", &Sniper::SetZoom)
      .Check([](const Sniper& s, Problems& out) { RequireObject(s.target, "target", out); });
}

void Sniper::Awake() {
  if (engine::GameObject* d = target.get()) home_ = d->transform().position();
  if (auto* zoom = scene().FindObjectOfType<engine::FollowZoom>()) {
    zoom_ = engine::Ref<engine::Object>(*zoom);
    // Replaces any value set beforehand with the zoom's own upper limit, so a release leaves no
    // room to narrow the view.
    defaultScale = zoom->maxFieldOfView;
  }
}

// Ignored while the pointer is held, so it can't disturb the sniper's zoom. The value lasts until
// the next press or release overwrites it.
void Sniper::SetZoom(float scale) {
  if (auto* zoom = engine::As<engine::FollowZoom>(zoom_); zoom && !held_) zoom->minFieldOfView = scale;
}

void Sniper::Update() {
  engine::GameObject* d = target.get();
  const int edge = d ? PointerEdge(scene(), held_) : 0;
  if (edge == 0) return;
  held_ = edge > 0;
  d->transform().setPosition(held_ ? transform().position() : home_);
  if (auto* zoom = engine::As<engine::FollowZoom>(zoom_)) zoom->minFieldOfView = held_ ? zoomScale : defaultScale;
}

}  // namespace vesolo_mi
