/*
 * Sends a mole up and down at random spots, with one tween sequence for each rise. `isMoving`
 * links the steps: Rise sets it, the sequence's kill callback clears it, and Update starts the
 * next rise when it is clear. Once the Enemy on the same object is killed, LateUpdate cuts the
 * running sequence and Update starts no other.
 */
#include "gimmicks/machines/mole.h"

#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "game/enemy/enemy.h"

void mogura::Reflect(engine::TypeBuilder<mogura>& t) {
  t.Field("moveTime", &mogura::moveTime)
      .Field("moveDistance", &mogura::moveDistance)
      .Field("hideObjects", &mogura::hideObjects)
      .Field("easeType", &mogura::easeType)
      .Field("isMoving", &mogura::isMoving)
      .Field("selectedPos", &mogura::selectedPos)
      .Check([](const mogura& m, std::vector<engine::FieldProblem>& out) {
        if (m.hideObjects.empty()) out.push_back({"hideObjects", "is empty: the mole has nowhere to come out"});
        engine::RequireEntries(m.hideObjects, "hideObjects", out);
        // Written as a negated comparison so that a NaN is refused as well as zero and negative
        // times.
        if (!(m.moveTime > 0)) out.push_back({"moveTime", "must be above 0"});
      });
}

void mogura::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void mogura::Update() {
  if (!ready_ || isMoving) return;
  if (const Enemy* enemy = GetComponent<Enemy>(); enemy && enemy->killed) return;
  Rise();
}

void mogura::LateUpdate() {
  // A struck mole falls as a ragdoll from where it was hit instead of being carried on.
  if (!isMoving) return;
  if (const Enemy* enemy = GetComponent<Enemy>(); enemy && enemy->killed) engine::Tween::KillTweensOf(gameObject());
}

void mogura::Rise() {
  // The upper bound is left out of the draw, so three spots give 0, 1 or 2. The start check has
  // already refused an empty list.
  const auto pick = static_cast<std::size_t>(scene().random().Range(0, static_cast<int>(hideObjects.size())));
  engine::GameObject* spot = hideObjects[pick].get();
  if (!spot) return;  // destroyed since start: another draw next frame
  // With a hiding object at (0, 0, 3) and moveDistance 2, the mole starts at (0, 0, 4.5) and peaks
  // at (0, 2, 4.5).
  selectedPos = spot->transform().position() + engine::Vector3{0, 0, kSpotBehind};
  const engine::Vector3 top = selectedPos + engine::Vector3{0, moveDistance, 0};
  isMoving = true;
  ++rises_;
  engine::Sequence rise = engine::Sequence::Create(scene()).SetTarget(gameObject());
  // A mole with a body is moved through that body and in step with physics; one without is moved
  // by its transform on the normal update.
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) {
    body->setPosition(selectedPos);
    rise.Append(engine::Tween::Move(*body, top, moveTime).SetEase(easeType))
        .Append(engine::Tween::Move(*body, selectedPos, moveTime).SetEase(easeType))
        .SetUpdate(engine::UpdateType::Fixed);
  } else {
    transform().setPosition(selectedPos);
    rise.Append(engine::Tween::Move(transform(), top, moveTime).SetEase(easeType))
        .Append(engine::Tween::Move(transform(), selectedPos, moveTime).SetEase(easeType));
  }
  // A rise ends when it completes or is cut short; with its object gone there is nothing to free.
  const engine::Ref<mogura> self(*this);
  rise.OnKill([self] {
    if (mogura* m = self.get()) m->isMoving = false;
  });
}
