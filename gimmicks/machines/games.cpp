/*
 * Four independent level pieces. Circle does all its work once in Start, while the other three
 * wait for a call or a trigger. The button and the tic-tac-toe pass their result on through events
 * wired in level data, and the button and the buzzer expose their action by name so that such data
 * can call it.
 */
#include "gimmicks/machines/games.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/type_builder.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"

void Circle::Reflect(engine::TypeBuilder<Circle>& t) {
  t.Field("enemyNum", &Circle::enemyNum)
      .Field("enemys", &Circle::enemys)
      .Field("bomb", &Circle::bomb)
      .Field("offset", &Circle::offset)
      .Field("radius", &Circle::radius)
      .Field("angleOffset", &Circle::angleOffset)
      .Field("camera", &Circle::camera)
      .Check([](const Circle& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(c.bomb, "bomb", out);
        // Having more enemies than enemyNum is fine; the extra ones are left where they stand.
        if (static_cast<int>(c.enemys.size()) < c.enemyNum)
          out.push_back({"enemys", "has " + std::to_string(c.enemys.size()) + " of the " + std::to_string(c.enemyNum) +
                                       " enemies of enemyNum"});
        for (std::size_t i = 0; i < c.enemys.size(); ++i)
          engine::RequireRef<engine::GameObject>(c.enemys[i], "enemys[" + std::to_string(i) + "]", out);
      });
}

void Circle::Start() {
  engine::ReportFieldProblems(*this);
  // Without a bomb there is no centre; short of enemies, those it has still take their places.
  engine::GameObject* b = bomb.get();
  if (!b) return;
  const engine::Vector3 centre = b->transform().position();
  const int count = std::min<int>(enemyNum, static_cast<int>(enemys.size()));
  constexpr float kTau = 6.28318530718f;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* e = enemys[static_cast<std::size_t>(i)].get();
    if (!e) continue;
    // The circle is divided by enemyNum, not by count, so missing enemies leave gaps: with
    // enemyNum 4 and three enemies the angles are 0, 90 and 180 degrees, and 270 stays empty. An
    // enemyNum of 0 never gets here, since count is then 0.
    const float a = kTau * static_cast<float>(i) / static_cast<float>(enemyNum) + angleOffset * kTau / 360;
    const engine::Vector3 at = centre + engine::Vector3{radius * std::cos(a), radius * std::sin(a), offset};
    e->transform().setPosition(at);
    // The body is given the same point as the transform, so the two agree from the start.
    if (auto* body = e->GetComponent<engine::Rigidbody>()) body->setPosition(at);
  }
  if (auto* body = b->GetComponent<engine::Rigidbody>()) {
    engine::Random& random = scene().random();
    // The spin about z, the axis of the ring, can be ten times as fast as the tumble about x and
    // y.
    body->setAngularVelocity({random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), 10 * random.Range(-1.f, 1.f)});
  }
}

void GimiicButton::Reflect(engine::TypeBuilder<GimiicButton>& t) {
  t.Field("buttonTop", &GimiicButton::buttonTop)
      .Field("onPushed", &GimiicButton::onPushed)
      .Method("OnPushed", &GimiicButton::OnPushed)
      .Check([](const GimiicButton& b, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(b.buttonTop, "buttonTop", out);
      });
}

void GimiicButton::Start() {
  // The rest position is taken once, before any press, because during a dip the top is somewhere
  // else.
  if (!engine::ReportFieldProblems(*this)) initPos = buttonTop->transform().position();
}

void GimiicButton::OnPushed() {
  if (isPushed) return;
  isPushed = true;
  if (engine::GameObject* top = buttonTop.get()) {
    engine::Transform& t = top->transform();
    // A press during a dip replaces the running sequence, so two never move the top at once. The
    // sequence has the top as its target, which lets this call find it. The new dip starts from
    // wherever the top is and still ends at initPos.
    engine::Tween::KillTweensOf(t);
    engine::Sequence::Create(scene())
        .SetTarget(t)
        .Append(engine::Tween::Move(t, transform().position(), 0.1f))
        .Append(engine::Tween::Move(t, initPos, 0.2f));
  }
  // The event is raised at once, not when the dip ends, and also when there is no top to move.
  onPushed.Invoke();
  // Cleared as soon as the listeners return, so a press within the 0.3 s of movement raises the
  // event again.
  isPushed = false;
}

void Buzzer::Reflect(engine::TypeBuilder<Buzzer>& t) {
  t.Field("buzzerOn", &Buzzer::buzzerOn)
      .Field("buzzerSound", &Buzzer::buzzerSound)
      .Field("volume", &Buzzer::volume)
      .Method("OnBuzzer", &Buzzer::OnBuzzer)
      .Check([](const Buzzer& b, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::AudioSource>(b.buzzerSound, "buzzerSound", out, /*optional=*/true);
      });
}

void Buzzer::Start() { engine::ReportFieldProblems(*this); }

void Buzzer::OnBuzzer() {
  // The material and the sound are independent: lacking a renderer or a material, the buzzer still
  // sounds.
  if (auto* r = GetComponent<engine::MeshRenderer>(); r && buzzerOn) r->setSharedMaterial(buzzerOn);
  if (engine::AudioSource* sound = engine::As<engine::AudioSource>(buzzerSound)) {
    sound->volume = volume;
    sound->Play();
  }
}

void TicTacToe::Reflect(engine::TypeBuilder<TicTacToe>& t) {
  t.Field("win", &TicTacToe::win).Field("circleObj", &TicTacToe::circleObj).Field("lineObj", &TicTacToe::lineObj);
}

void TicTacToe::OnTriggerEnter(engine::Collider* other) {
  // This tests the layer named "Player", not the tag of the same name.
  if (!other || other->gameObject().layer() != engine::LayerMask::NameToLayer("Player")) return;
  if (engine::GameObject* c = circleObj.get()) c->SetActive(true);
  if (engine::GameObject* l = lineObj.get()) l->SetActive(true);
  win.Invoke();
}
