/*
 * Gives level props their behaviour: pulling and pushing bodies, changing the lighting, running an
 * elevator, and endless small motions. Physics callbacks and reflected methods start most actions,
 * while tweens and coroutines carry those that take time. Components with required references test
 * them through ReportFieldProblems, and several keep a flag so that later callbacks stay quiet
 * after a failed check. Tween callbacks that touch an object hold a Ref to it and test it first.
 * DaySetter and LightSwitcher change shared scene state, so they save it in Start and put it back
 * in OnDestroy.
 */
#include "gimmicks/props/props.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/camera/impulse.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/level/level.h"

namespace vesolo_mi {

namespace {

using Problems = std::vector<engine::FieldProblem>;

}  // namespace

// ---- black hole ----

void BlackHoleOrigin::Reflect(engine::TypeBuilder<BlackHoleOrigin>& t) { t.Field("power", &BlackHoleOrigin::power); }

// Keeps each body in the list once, however many of its colliders enter the range, so the pull is
// not applied twice per step.
void BlackHoleOrigin::Register(engine::Rigidbody& body) {
  if (IsPulling(body)) return;
  bodies_.emplace_back(body);
  engine::Debug::Log("BlackHole: pulling " + body.transform().GetPath());
}

// Drops dead references in the same pass as the body asked for.
void BlackHoleOrigin::Unregister(const engine::Rigidbody& body) {
  std::erase_if(bodies_, [&](const engine::Ref<engine::Rigidbody>& r) { return !r || r.get() == &body; });
}

// A reference to a destroyed body yields null, which can't equal the address of a live one.
bool BlackHoleOrigin::IsPulling(const engine::Rigidbody& body) const {
  return std::any_of(bodies_.begin(), bodies_.end(), [&](const auto& r) { return r.get() == &body; });
}

void BlackHoleOrigin::FixedUpdate() {
  // The loop below uses each entry without a null test, so dead ones have to go first.
  std::erase_if(bodies_, [](const engine::Ref<engine::Rigidbody>& r) { return !r; });
  const engine::Vector3 centre = transform().position();
  for (const auto& ref : bodies_) {
    engine::Rigidbody* body = ref.get();
    const engine::Vector3 to = centre - body->position();
    // At the centre there is no direction to normalise, so the body is left alone for this step.
    if (engine::Vec3::Magnitude(to) < 1e-5f) continue;
    // The direction has length 1 and the mode ignores mass, so the pull is `power` at any distance
    // and for any body.
    body->AddForce(engine::Vec3::Normalized(to) * power, engine::ForceMode::Acceleration);
  }
}

// Swallows what reaches the origin's own trigger, provided the collider's object carries a
// BlackHoleReceiver; other bodies are pulled but stay active. An empty `root` means the receiver's
// own object is switched off.
void BlackHoleOrigin::OnTriggerEnter(engine::Collider* other) {
  const BlackHoleReceiver* receiver = other ? other->GetComponent<BlackHoleReceiver>() : nullptr;
  if (!receiver) return;
  engine::GameObject* root = receiver->root ? receiver->root.get() : &receiver->gameObject();
  root->SetActive(false);
}

void BlackHoleRange::Reflect(engine::TypeBuilder<BlackHoleRange>& t) {
  t.Field("origin", &BlackHoleRange::origin).Check([](const BlackHoleRange& r, Problems& out) {
    engine::RequireRef<BlackHoleOrigin>(r.origin, "origin", out);
  });
}

// Until this has passed, ready_ keeps both trigger callbacks from acting.
void BlackHoleRange::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void BlackHoleRange::OnTriggerEnter(engine::Collider* other) {
  BlackHoleOrigin* o = ready_ ? engine::As<BlackHoleOrigin>(origin) : nullptr;
  // Uses the collider's attached body, so a collider on a child object still registers the body it
  // belongs to.
  if (engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr; o && body) o->Register(*body);
}

void BlackHoleRange::OnTriggerExit(engine::Collider* other) {
  BlackHoleOrigin* o = ready_ ? engine::As<BlackHoleOrigin>(origin) : nullptr;
  if (engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr; o && body) o->Unregister(*body);
}

void BlackHoleReceiver::Reflect(engine::TypeBuilder<BlackHoleReceiver>& t) { t.Field("root", &BlackHoleReceiver::root); }

// ---- cage ----

void Cage::Reflect(engine::TypeBuilder<Cage>& t) {
  t.Field("main", &Cage::main).Field("target", &Cage::target).Method("Fall", &Cage::Fall).Check([](const Cage& c, Problems& out) {
    RequireObject(c.main, "main", out);
    RequireObject(c.target, "target", out);
  });
}

// Checks on each call, as there is no Start to do it, and reports the empty field instead of
// moving.
void Cage::Fall() {
  if (!main || !target) {
    engine::ReportFieldProblems(*this);
    return;
  }
  const engine::Ref<Cage> self(*this);
  // The target's position is read now; moving the target during the 0.2 seconds does not change
  // where the cage lands.
  engine::Tween::Move(main->transform(), target->transform().position(), 0.2f)
      .SetEase(engine::Ease::InCirc)
      .OnComplete([self] {
        // The shake comes on landing and is optional: a cage without an ImpulseSource just falls.
        if (Cage* c = self.get())
          if (auto* impulse = c->GetComponent<engine::ImpulseSource>()) impulse->GenerateImpulse();
      });
}

// ---- clicker ----

void Clicker::Reflect(engine::TypeBuilder<Clicker>& t) {
  t.Field("initialCount", &Clicker::initialCount).Field("count", &Clicker::count);
}

// Counts down one per collision. With `count` at 3, two hits do nothing and the third slides the
// prop. The count is not reset, so each later hit slides it again.
void Clicker::OnCollisionEnter(const engine::Collision&) {
  if (--count > 0) return;
  // The prop's own hierarchy slides: its topmost object inside the level. The level itself hangs
  // under the game's root object, which carries the camera and the HUD and must stay put.
  engine::Transform* top = &transform();
  // Ends just below the Level, or at the topmost object if there is no Level above.
  while (engine::Transform* up = top->parent()) {
    if (up->gameObject().GetComponent<Level>()) break;
    top = up;
  }
  // Relative, so the prop slides 10 along z from wherever it stands.
  engine::Tween::Move(*top, {0, 0, 10}, 0.2f).SetRelative();
}

// ---- time of day and lights ----

void DaySetter::Reflect(engine::TypeBuilder<DaySetter>& t) {
  t.Field("sun", &DaySetter::sun)
      .Field("dayTime", &DaySetter::dayTime)
      .Method("SetDayTime", &DaySetter::SetDayTime)
      .Check([](const DaySetter& d, Problems& out) { engine::RequireRef<engine::Light>(d.sun, "sun", out, true); });
}

// Looks in three places in order: the `sun` field, the sun named in the render settings, then the
// first directional light found. A filled field settles it, even if the object turns out to be no
// Light.
engine::Light* DaySetter::Sun() const {
  if (sun) return engine::As<engine::Light>(sun);
  if (const engine::RenderSettings* s = engine::RenderSettings::Find(scene()); s && s->sun) return s->sun.get();
  for (engine::Light* l : scene().FindObjectsOfType<engine::Light>())
    if (l->type == engine::LightType::Directional) return l;
  return nullptr;
}

void DaySetter::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  engine::Light* light = Sun();
  if (!light) {
    engine::Debug::LogError(transform().GetPath() + ": DaySetter: no sun in the scene; the light stays as it is");
    return;
  }
  // The light's own values are saved before SetDayTime overwrites them, since OnDestroy needs them
  // to undo the change.
  sun_ = engine::Ref<engine::Light>(*light);
  intensity_ = light->intensity;
  color_ = light->color;
  started_ = true;
  SetDayTime(static_cast<int>(dayTime));
}

// Does nothing until Start has found a light, so an early call is lost and `dayTime` applies. A
// number outside the enum logs an error and leaves the light as it was.
void DaySetter::SetDayTime(int time) {
  engine::Light* light = sun_.get();
  if (!light) return;
  switch (static_cast<DayTime>(time)) {
    case DayTime::Morning:
    case DayTime::Evening:
      light->intensity = 1;
      light->color = {1, 0.8f, 0.6f, 1};
      break;
    case DayTime::Noon:
      light->intensity = 1.5f;
      light->color = {1, 1, 1, 1};
      break;
    case DayTime::Night:
      light->intensity = 0;
      light->color = {0, 0, 0, 1};
      break;
    default:
      engine::Debug::LogError(transform().GetPath() + ": DaySetter.SetDayTime: no time of day " + std::to_string(time));
  }
}

// The light is not this component's own and can outlive it, so it gets its saved values back.
// Without a successful Start there is nothing to restore.
void DaySetter::OnDestroy() {
  if (engine::Light* light = started_ ? sun_.get() : nullptr) {
    light->intensity = intensity_;
    light->color = color_;
  }
}

void LightSwitcher::Reflect(engine::TypeBuilder<LightSwitcher>& t) {
  t.Field("night", &LightSwitcher::night).Method("SetOn", &LightSwitcher::SetOn).Method("SetOff", &LightSwitcher::SetOff);
}

// Reads the present lighting before the first SetOff can zero it. The light is kept by reference,
// so SetOn can reach it again once it is inactive.
void LightSwitcher::Start() {
  if (engine::RenderSettings* s = engine::RenderSettings::Find(scene())) {
    settings_ = engine::Ref<engine::Object>(*s);
    ambient_ = s->ambientIntensity;
    reflection_ = s->reflectionIntensity;
    sky_ = s->ambientSkyColor;
  }
  if (engine::GameObject* l = scene().Find("Directional Light")) light_ = engine::Ref<engine::GameObject>(*l);
  started_ = true;
  if (night) SetOff();
}

void LightSwitcher::SetOff() {
  // Before Start nothing has been saved, and SetOn would have no values to return to.
  if (!started_) return;
  if (engine::GameObject* l = light_.get()) l->SetActive(false);
  if (auto* s = engine::As<engine::RenderSettings>(settings_)) {
    s->ambientIntensity = 0;
    s->reflectionIntensity = 0;
    s->ambientSkyColor = {0, 0, 0, 1};
  }
}

// Writes back what Start saved, not fixed values, so changes others made to these settings since
// then are lost.
void LightSwitcher::SetOn() {
  if (!started_) return;
  if (engine::GameObject* l = light_.get()) l->SetActive(true);
  if (auto* s = engine::As<engine::RenderSettings>(settings_)) {
    s->ambientIntensity = ambient_;
    s->reflectionIntensity = reflection_;
    s->ambientSkyColor = sky_;
  }
}

// Keeps a darkened scene from staying dark after the switcher is gone.
void LightSwitcher::OnDestroy() { SetOn(); }

// ---- elevator ----

void Elevator::Reflect(engine::TypeBuilder<Elevator>& t) {
  t.Field("lights", &Elevator::lights)
      .Field("onMaterial", &Elevator::onMaterial)
      .Field("offMaterial", &Elevator::offMaterial)
      .Field("floor", &Elevator::floor)
      .Field("floorTarget", &Elevator::floorTarget)
      .Field("doors", &Elevator::doors)
      .Field("doorTargets", &Elevator::doorTargets)
      .Field("openPeriod", &Elevator::openPeriod)
      .Field("movePeriod", &Elevator::movePeriod)
      .Field("changePeriod", &Elevator::changePeriod)
      .Field("onReached", &Elevator::onReached)
      .Method("Call", &Elevator::Call)
      .Check([](const Elevator& e, Problems& out) {
        RequireObject(e.floor, "floor", out);
        RequireObject(e.floorTarget, "floorTarget", out);
        RequireEntries(e.lights, "lights", out);
        RequireEntries(e.doors, "doors", out);
        RequireEntries(e.doorTargets, "doorTargets", out);
        // Doors and targets are paired by index, so the two lists must have the same length.
        if (e.doors.size() != e.doorTargets.size())
          out.push_back({"doorTargets", std::to_string(e.doorTargets.size()) + " targets for " +
                                            std::to_string(e.doors.size()) + " doors"});
      });
}

void Elevator::Call() {
  if (called_) return;
  // Set before the check, so a call works once, and a badly set up elevator reports its problems
  // once instead of on every push.
  called_ = true;
  if (engine::ReportFieldProblems(*this)) return;
  StartCoroutine(CoCall());
}

// An index out of range, an empty entry, a lamp without a MeshRenderer or an empty material leaves
// things as they are, so CoCall needs no tests of its own.
void Elevator::Light(std::size_t index, const std::shared_ptr<engine::Material>& material) {
  engine::GameObject* lamp = index < lights.size() ? lights[index].get() : nullptr;
  if (auto* r = lamp ? lamp->GetComponent<engine::MeshRenderer>() : nullptr; r && material) r->setSharedMaterial(material);
}

engine::Routine Elevator::CoCall() {
  co_yield engine::WaitForSeconds{changePeriod};
  // Runs from the last lamp down to lamp 1, each lit for one changePeriod; lamp 0 stays lit. With
  // three lamps the order is 2, 1, 0 and onReached fires after three periods. With none the loop
  // is skipped and it fires after one.
  for (std::size_t i = lights.size(); i-- > 1;) {
    Light(i, onMaterial);
    co_yield engine::WaitForSeconds{changePeriod};
    Light(i, offMaterial);
  }
  Light(0, onMaterial);
  onReached.Invoke();
  // Tested again because the objects may have been destroyed during the waits or by a listener of
  // onReached.
  if (!floor || !floorTarget) co_return;
  const engine::Ref<Elevator> self(*this);
  engine::Tween::Move(floor->transform(), floorTarget->transform().position(), movePeriod).OnComplete([self] {
    Elevator* e = self.get();
    if (!e) return;
    // The doors open once the floor has arrived. Their targets are read at this moment, so targets
    // that ride on the floor count from where they ended up. All doors move at the same time.
    for (std::size_t d = 0; d < e->doors.size() && d < e->doorTargets.size(); ++d)
      if (e->doors[d] && e->doorTargets[d])
        engine::Tween::Move(e->doors[d]->transform(), e->doorTargets[d]->transform().position(), e->openPeriod);
  });
}

void ElevatorButton::Reflect(engine::TypeBuilder<ElevatorButton>& t) {
  t.Field("elevator", &ElevatorButton::elevator).Field("pushed", &ElevatorButton::pushed).Check([](const ElevatorButton& b, Problems& out) {
    engine::RequireRef<Elevator>(b.elevator, "elevator", out);
  });
}

void ElevatorButton::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void ElevatorButton::OnCollisionEnter(const engine::Collision&) {
  if (!ready_ || pushed) return;
  // Set for good on the first hit, so later collisions don't reach the elevator. A button that
  // starts with `pushed` true never calls it.
  pushed = true;
  if (Elevator* e = engine::As<Elevator>(elevator)) e->Call();
}

// ---- small moving props ----

void Dish::Start() { engine::Tween::MoveY(transform(), transform().position().y + 4, 1).SetEase(engine::Ease::Linear); }

void Drill::Reflect(engine::TypeBuilder<Drill>& t) {
  t.Field("minSpeed", &Drill::minSpeed).Field("maxSpeed", &Drill::maxSpeed).Field("duration", &Drill::duration);
}

// Swings the spin between minSpeed and maxSpeed for as long as the tween lives, taking `duration`
// seconds each way. It sets the angular velocity rather than the rotation, so the drill turns as a
// physics body.
void Drill::Start() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    engine::Debug::LogError(transform().GetPath() + ": Drill: no Rigidbody on the object; it does not turn");
    return;
  }
  const engine::Ref<engine::Rigidbody> ref(*body);
  engine::Tween::Virtual<float>(scene(), minSpeed, maxSpeed, duration, [ref](float speed) {
    // The up axis is read at each update, so the spin follows a drill that has been tilted.
    if (engine::Rigidbody* b = ref.get()) b->setAngularVelocity(b->transform().up() * speed);
  })
      .SetEase(engine::Ease::InOutCirc)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetTarget(*body);
}

void Dragon::Start() {
  auto* mesh = GetComponentInChildren<engine::SkinnedMeshRenderer>();
  if (!mesh || !mesh->sharedMesh) return;
  const engine::Ref<engine::SkinnedMeshRenderer> ref(*mesh);
  const int shapes = static_cast<int>(mesh->sharedMesh->blendShapes().size());
  for (int i = 0; i < shapes; ++i) {
    // Each shape draws its own time for going from 0 to 100, so the shapes drift out of step with
    // one another. A draw of 0.25 gives a full cycle of 0.5 seconds.
    const float period = scene().random().Range(0.1f, 0.5f);
    engine::Tween::Virtual<float>(scene(), 0, 100, period, [ref, i](float w) {
      if (auto* m = ref.get()) m->SetBlendShapeWeight(i, w);
    })
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(*mesh);
  }
}

void Drop::Reflect(engine::TypeBuilder<Drop>& t) {
  t.Field("weapon", &Drop::weapon).Field("parent", &Drop::parent).Method("BeginDrop", &Drop::BeginDrop).Check([](const Drop& d, Problems& out) {
    RequireObject(d.weapon, "weapon", out);
    RequireObject(d.parent, "parent", out);
  });
}

// Collider and body are each optional; the weapon changes parent even without them.
void Drop::BeginDrop() {
  if (!weapon || !parent) {
    engine::ReportFieldProblems(*this);
    return;
  }
  weapon->transform().SetParent(&parent->transform(), true);
  if (auto* c = weapon->GetComponent<engine::Collider>()) c->setEnabled(true);
  if (auto* body = weapon->GetComponent<engine::Rigidbody>()) {
    // A kinematic body ignores gravity, and one asleep may hang in the air, so both states are
    // ended here.
    body->setIsKinematic(false);
    body->setUseGravity(true);
    body->WakeUp();
  }
}

void Egg::Reflect(engine::TypeBuilder<Egg>& t) {
  t.Field("main", &Egg::main).Field("cells", &Egg::cells).Method("Break", &Egg::Break).Check([](const Egg& e, Problems& out) {
    RequireObject(e.main, "main", out);
    RequireEntries(e.cells, "cells", out);
  });
}

void Egg::Break() {
  engine::GameObject* shell = main.get();
  if (!shell) {
    engine::ReportFieldProblems(*this);
    return;
  }
  shell->SetActive(false);
  for (const auto& cell : cells)
    if (engine::GameObject* c = cell.get()) {
      // The cells move up to the shell's parent before they are switched on, because a cell still
      // under the inactive shell would stay hidden.
      c->transform().SetParent(shell->transform().parent(), true);
      c->SetActive(true);
    }
}

void Chira::Reflect(engine::TypeBuilder<Chira>& t) {
  t.Field("head", &Chira::head).Field("isLooking", &Chira::isLooking).Check([](const Chira& c, Problems& out) {
    RequireObject(c.head, "head", out);
  });
}

void Chira::Awake() {
  // Taken in Awake, before CoPeek can turn the head, so it is the pose the head returns to.
  if (engine::GameObject* h = head.get()) rest_ = h->transform().rotation();
}

void Chira::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // The period is drawn once per object, between 0.5 and 1.5 seconds, so several of them don't
  // turn in unison.
  StartCoroutine(CoPeek(scene().random().Range(0.5f, 1.5f)));
}

// Once per period the head snaps to its rest pose while isLooking is set or there is no main
// camera, and otherwise to face the camera. It does not track the camera between two wake-ups. The
// loop ends when the head is gone.
engine::Routine Chira::CoPeek(float period) {
  for (;;) {
    co_yield engine::WaitForSeconds{period};
    engine::GameObject* h = head.get();
    if (!h) co_return;
    const engine::Camera* camera = engine::Camera::main(scene());
    if (isLooking || !camera) {
      h->transform().setRotation(rest_);
    } else {
      const engine::Vector3 to = camera->transform().position() - h->transform().position();
      // A head right at the camera has no direction to look in, so it keeps its rotation.
      if (engine::Vec3::Magnitude(to) > 1e-5f) h->transform().setRotation(engine::Quat::LookRotation(to));
    }
  }
}

void Fishing::Reflect(engine::TypeBuilder<Fishing>& t) {
  t.Field("startPoint", &Fishing::startPoint).Field("endPoint", &Fishing::endPoint);
}

// Redrawn each frame because either end may move. If an end is missing, the line keeps its last
// points.
void Fishing::Update() {
  auto* line = GetComponent<engine::LineRenderer>();
  if (!line || !startPoint || !endPoint) return;
  // The line needs two points before indices 0 and 1 can be set.
  line->setPositionCount(2);
  line->SetPosition(0, startPoint->transform().position());
  line->SetPosition(1, endPoint->transform().position());
}

void Fountain::Reflect(engine::TypeBuilder<Fountain>& t) { t.Field("power", &Fountain::power); }

// Pushes for as long as a body stays inside. The push ignores mass, so any body under normal
// gravity rises if `power` exceeds gravity's acceleration and otherwise just falls more slowly.
void Fountain::OnTriggerStay(engine::Collider* other) {
  if (engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr)
    body->AddForce(engine::kVectorUp * power, engine::ForceMode::Acceleration);
}

// ---- launcher ----

void Launcher::Reflect(engine::TypeBuilder<Launcher>& t) {
  t.Field("startLaunch", &Launcher::startLaunch)
      .Field("initialLaunchPower", &Launcher::initialLaunchPower)
      .Method("Launch", &Launcher::Launch)
      .Method("LaunchUp", &Launcher::LaunchUp)
      .Method("LaunchWithAcceleration", &Launcher::LaunchWithAcceleration)
      .Method("SetSpeed", &Launcher::SetSpeed);
}

// Logs on each failed use, so a launch that does nothing shows up in the log; callers just test
// for null.
engine::Rigidbody* Launcher::Body() const {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) engine::Debug::LogError(transform().GetPath() + ": Launcher: no Rigidbody on the object to launch");
  return body;
}

void Launcher::Start() {
  if (startLaunch) Launch(initialLaunchPower);
}

// An impulse is divided by the body's mass: a power of 10 adds 5 units of speed to a body of mass
// 2.
void Launcher::Launch(float power) {
  if (engine::Rigidbody* b = Body()) b->AddForce(transform().forward() * power, engine::ForceMode::Impulse);
}

void Launcher::LaunchUp(float power) {
  if (engine::Rigidbody* b = Body()) b->AddForce(transform().up() * power, engine::ForceMode::Impulse);
}

// Unlike the two launches above, this ignores mass, so light and heavy bodies gain the same speed.
void Launcher::LaunchWithAcceleration(float acceleration) {
  if (engine::Rigidbody* b = Body()) b->AddForce(transform().forward() * acceleration, engine::ForceMode::Acceleration);
}

// Keeps the direction and changes the length: velocity (3, 0, 4) has length 5, so a speed of 10
// makes it (6, 0, 8). A body at rest has no direction and stays at rest.
void Launcher::SetSpeed(float speed) {
  engine::Rigidbody* b = Body();
  if (!b) return;
  const engine::Vector3 v = b->velocity();
  if (engine::Vec3::Magnitude(v) > 1e-6f) b->setVelocity(engine::Vec3::Normalized(v) * speed);
}

// ---- pipe, bubble, rainbow ----

void Pipe::Reflect(engine::TypeBuilder<Pipe>& t) {
  t.Field("duration", &Pipe::duration)
      .Field("power", &Pipe::power)
      .Field("targetRigidbody", &Pipe::targetRigidbody)
      .Check([](const Pipe& p, Problems& out) {
        engine::RequireRef<engine::Rigidbody>(p.targetRigidbody, "targetRigidbody", out);
        // CoBlow waits this long between blows, so zero would leave its endless loop without a
        // real pause.
        if (!(p.duration > 0)) out.push_back({"duration", "must be above 0"});
      });
}

void Pipe::Start() {
  if (!engine::ReportFieldProblems(*this)) StartCoroutine(CoBlow());
}

engine::Routine Pipe::CoBlow() {
  for (;;) {
    // Waits first, so the first blow comes one `duration` after the start.
    co_yield engine::WaitForSeconds{duration};
    if (engine::Rigidbody* body = engine::As<engine::Rigidbody>(targetRigidbody))
      body->AddForce(engine::kVectorUp * power, engine::ForceMode::Impulse);
    // Played even if the target body is gone by now.
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
  }
}

void Puchi::Reflect(engine::TypeBuilder<Puchi>& t) { t.Method("Break", &Puchi::Break); }
void Puchi::Break() { gameObject().SetActive(false); }

void Rainbow::Reflect(engine::TypeBuilder<Rainbow>& t) { t.Field("_speed", &Rainbow::_speed); }

void Rainbow::FixedUpdate() {
  auto* r = GetComponent<engine::Renderer>();
  if (!r) return;
  // Keeps the fraction of time times speed as the hue. At 3 seconds and speed 0.5, 1.5 becomes
  // 0.5. A negative speed gives -0.5 from fmod, and the next line adds 1 to bring it back into
  // range.
  const float hue = std::fmod(time().time() * _speed, 1.0f);
  const engine::Color c = engine::Colors::HSVToRGB(hue < 0 ? hue + 1 : hue, 1, 1);
  for (const auto& m : r->materials())
    if (m) m->setColor(c);
}

// ---- turning ----

void RotateCylinder::Reflect(engine::TypeBuilder<RotateCylinder>& t) {
  t.Field("speed", &RotateCylinder::speed).Field("axis", &RotateCylinder::axis);
}

// The turn per second is `speed` times the length of `axis`, which is not normalised. With a unit
// axis and speed 90, a frame of 0.02 seconds turns it 1.8 degrees.
void RotateCylinder::Update() { transform().Rotate(axis * speed * time().deltaTime()); }

void RotateCylinderPusher::Reflect(engine::TypeBuilder<RotateCylinderPusher>& t) {
  t.Field("parent", &RotateCylinderPusher::parent).Check([](const RotateCylinderPusher& p, Problems& out) {
    RequireObject(p.parent, "parent", out);
  });
}

void RotateCylinderPusher::Start() {
  // As a child it is carried along when `parent` turns.
  if (!engine::ReportFieldProblems(*this)) transform().SetParent(&parent->transform(), true);
}

// Width and height both swing towards 0.5 and back, one second each way, but with different
// easing, so the shape squashes unevenly instead of just shrinking.
void Scale::Start() {
  engine::Tween::ScaleX(transform(), 0.5f, 1).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
  engine::Tween::ScaleY(transform(), 0.5f, 1).SetEase(engine::Ease::OutQuint).SetLoops(-1, engine::LoopType::Yoyo);
}

void ToiletPaper::Reflect(engine::TypeBuilder<ToiletPaper>& t) {
  t.Field("minSpeed", &ToiletPaper::minSpeed)
      .Field("maxSpeed", &ToiletPaper::maxSpeed)
      .Field("duration", &ToiletPaper::duration)
      .Field("_speed", &ToiletPaper::_speed)
      .Field("OnSpeedChanged", &ToiletPaper::OnSpeedChanged);
}

// Swings the speed back and forth and passes each new value on to the listeners. FixedUpdate does
// the turning from the stored _speed.
void ToiletPaper::Start() {
  const engine::Ref<ToiletPaper> self(*this);
  engine::Tween::Virtual<float>(scene(), minSpeed, maxSpeed, duration, [self](float s) {
    ToiletPaper* p = self.get();
    if (!p) return;
    p->_speed = s;
    // Calls that take a number hear the new speed; the others keep their constant.
    for (const engine::PersistentCall& call : p->OnSpeedChanged.calls()) {
      engine::Object* target = call.target.get();
      if (!target || !call.method) continue;
      // Goes through the calls by hand so the number can change each time. A method taking a float
      // gets the speed divided by 100, so 250 arrives as 2.5.
      call.method->call(*target, call.method->arg == engine::ArgKind::Float ? engine::EventArg(s / 100) : call.arg);
    }
  })
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetTarget(*this);
}

void ToiletPaper::FixedUpdate() { transform().Rotate({0, _speed * time().deltaTime(), 0}); }

void Train::Reflect(engine::TypeBuilder<Train>& t) {
  t.Field("rightDoor", &Train::rightDoor).Field("leftDoor", &Train::leftDoor).Check([](const Train& tr, Problems& out) {
    RequireObject(tr.rightDoor, "rightDoor", out);
    RequireObject(tr.leftDoor, "leftDoor", out);
  });
}

void Train::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // The two doors slide 0.8 in opposite directions along z, starting after one second and ending
  // after two. Relative moves let the train stand anywhere.
  engine::Tween::Move(rightDoor->transform(), {0, 0, -0.8f}, 1).SetRelative().SetDelay(1).SetEase(engine::Ease::InOutCirc);
  engine::Tween::Move(leftDoor->transform(), {0, 0, 0.8f}, 1).SetRelative().SetDelay(1).SetEase(engine::Ease::InOutCirc);
}

void Trampoline::Reflect(engine::TypeBuilder<Trampoline>& t) { t.Field("power", &Trampoline::power); }

void Trampoline::OnCollisionEnter(const engine::Collision& collision) {
  // Pushes straight up whatever side was hit, and heavier bodies gain less speed. A collision
  // without a Rigidbody is ignored.
  if (engine::Rigidbody* body = collision.rigidbody) body->AddForce(engine::kVectorUp * power, engine::ForceMode::Impulse);
}

void Turner::Reflect(engine::TypeBuilder<Turner>& t) { t.Method("Turn", &Turner::Turn); }

// Turns once towards where the target is now; it has to be called again to follow a moving one.
void Turner::Turn(engine::GameObject* target) {
  if (target) transform().LookAt(target->transform().position());
}

void WalkWithImpluse::Reflect(engine::TypeBuilder<WalkWithImpluse>& t) { t.Field("_duration", &WalkWithImpluse::_duration); }

void WalkWithImpluse::Start() {
  // A _duration of zero or less would leave CoWalk looping without a real pause, so it is refused
  // here.
  if (GetComponent<engine::ImpulseSource>() && _duration > 0)
    StartCoroutine(CoWalk());
  else
    engine::Debug::LogError(transform().GetPath() + ": WalkWithImpluse: needs an ImpulseSource and a _duration above 0");
}

engine::Routine WalkWithImpluse::CoWalk() {
  for (;;) {
    // Looked up anew each round, so losing the ImpulseSource later just stops the shaking. The
    // first impulse comes at once, before any wait.
    if (auto* impulse = GetComponent<engine::ImpulseSource>()) impulse->GenerateImpulse();
    co_yield engine::WaitForSeconds{_duration};
  }
}

}  // namespace vesolo_mi
