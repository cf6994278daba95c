/*
 * Runs whack-a-mole enemies as endless coroutines that set a place and then wait. WhackAMole does
 * it all in its coroutine, jumping between places. Mogura2 splits the work: CoMole picks a hole,
 * sets targetPosition and raises isMoving; Update glides there and lowers isMoving, which lets
 * CoMole go on. Holes are booked through the shared Mogura2Manager, which claims its place in
 * Awake; a hole stays in selectedCoordinates from the pick until its mole gives it back.
 */
#include "gimmicks/counts/moles.h"

#include <algorithm>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/rigidbody.h"

namespace Orvane::Tobrin {

namespace {

using Problems = std::vector<engine::FieldProblem>;

// The one shared manager of the Mogura2 game; a handle, so it reads empty once that manager is gone.
engine::Ref<Mogura2Manager>& SharedManager() {
  static engine::Ref<Mogura2Manager> instance;
  return instance;
}

// Exact comparison works because the moles hand back the coordinates they were given, unchanged;
// one computed anew could differ in its last bit and not match.
bool Same(const engine::Vector2& a, const engine::Vector2& b) { return a.x == b.x && a.y == b.y; }

void CheckBody(const engine::Component& c, const engine::Ref<engine::Object>& rb, Problems& out) {
  if (rb) engine::RequireRef<engine::Rigidbody>(rb, "rb", out);
  else if (!c.GetComponent<engine::Rigidbody>()) out.push_back({"rb", "is not set and the object has no Rigidbody"});
}

// Sets the body and the transform alike, so that physics and the scene agree on the new place.
// Without a body the transform alone moves.
void Teleport(engine::Component& c, const engine::Ref<engine::Object>& rb, const engine::Vector3& at) {
  engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(rb, c.gameObject());
  if (body) body->setPosition(at);
  c.transform().setPosition(at);
}

}  // namespace

// ---- rising mole ----

void WhackAMole::Reflect(engine::TypeBuilder<WhackAMole>& t) {
  t.Field("popUpHeight", &WhackAMole::popUpHeight)
      .Field("popUpDuration", &WhackAMole::popUpDuration)
      .Field("moveDelay", &WhackAMole::moveDelay)
      .Field("moveRangeX", &WhackAMole::moveRangeX)
      .Field("initialPosition", &WhackAMole::initialPosition)
      .Field("rb", &WhackAMole::rb)
      .Check([](const WhackAMole& w, Problems& out) {
        CheckBody(w, w.rb, out);
        if (!(w.popUpDuration > 0) && !(w.moveDelay > 0)) out.push_back({"popUpDuration", "and moveDelay are both 0: it would never wait"});
      });
}

void WhackAMole::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  initialPosition = transform().position();
  StartCoroutine(CoMoles());
}

void WhackAMole::Put(const engine::Vector3& at) { Teleport(*this, rb, at); }

engine::Routine WhackAMole::CoMoles() {
  float x = initialPosition.x;
  for (;;) {
    Put({x, initialPosition.y + popUpHeight, initialPosition.z});
    co_yield engine::WaitForSeconds{popUpDuration};
    // x changes on the way down, so the next rise is where the mole was last seen. From (1, 0, 4)
    // with popUpHeight 2 and a draw of -2.5 it goes to (1, 2, 4), (-2.5, 0, 4), (-2.5, 2, 4).
    x = scene().random().Range(moveRangeX.x, moveRangeX.y);
    Put({x, initialPosition.y, initialPosition.z});
    co_yield engine::WaitForSeconds{moveDelay};
  }
}

// ---- shared holes ----

Mogura2Manager* Mogura2Manager::Instance() { return SharedManager().get(); }
void Mogura2Manager::SetInstance(Mogura2Manager* manager) { SharedManager() = engine::Ref<Mogura2Manager>(manager); }

void Mogura2Manager::Reflect(engine::TypeBuilder<Mogura2Manager>& t) {
  t.Field("holeCoordinates", &Mogura2Manager::holeCoordinates).Field("selectedCoordinates", &Mogura2Manager::selectedCoordinates);
}

void Mogura2Manager::Awake() {
  // A later manager leaves before it gathers holes or touches the shared handle, so the moles keep
  // the first one's bookings.
  if (Mogura2Manager* other = Instance(); other && other != this) {
    scene().Destroy(gameObject());
    return;
  }
  SetInstance(this);
  // Children are added to any coordinates already in the list. A child at (3, 0, -2) becomes (3,
  // -2): the vector's y holds z.
  for (const engine::Transform* child : transform().children())
    if (child->gameObject().name().starts_with("Hole_"))
      holeCoordinates.push_back({child->position().x, child->position().z});
  if (holeCoordinates.empty()) engine::Debug::LogError("Hole座標リストが空です。");
}

void Mogura2Manager::OnDestroy() {
  // A surplus manager is destroyed too, and must not clear the handle of the one in use.
  if (Instance() == this) SetInstance(nullptr);
}

engine::Vector2 Mogura2Manager::GetRandomAvailableCoordinate() {
  std::vector<engine::Vector2> free;
  for (const engine::Vector2& h : holeCoordinates)
    if (!IsCoordinateSelected(h)) free.push_back(h);
  if (free.empty()) {
    engine::Debug::LogError("利用可能な座標がありません。");
    return {0, 0};
  }
  const engine::Vector2 pick = free[static_cast<std::size_t>(scene().random().Range(0, static_cast<int>(free.size())))];
  AddCoordinate(pick);
  return pick;
}

void Mogura2Manager::AddCoordinate(const engine::Vector2& c) {
  if (!IsCoordinateSelected(c)) selectedCoordinates.push_back(c);
}

void Mogura2Manager::RemoveCoordinate(const engine::Vector2& c) {
  std::erase_if(selectedCoordinates, [&](const engine::Vector2& s) { return Same(s, c); });
}

bool Mogura2Manager::IsCoordinateSelected(const engine::Vector2& c) const {
  return std::any_of(selectedCoordinates.begin(), selectedCoordinates.end(), [&](const engine::Vector2& s) { return Same(s, c); });
}

// ---- gliding mole ----

void Mogura2::Reflect(engine::TypeBuilder<Mogura2>& t) {
  t.Field("popUpHeight", &Mogura2::popUpHeight)
      .Field("startDelay", &Mogura2::startDelay)
      .Field("moveDelay", &Mogura2::moveDelay)
      .Field("aoriDelay", &Mogura2::aoriDelay)
      .Field("moveSpeed", &Mogura2::moveSpeed)
      .Field("initialPosition", &Mogura2::initialPosition)
      .Field("targetPosition", &Mogura2::targetPosition)
      .Field("rb", &Mogura2::rb)
      .Field("isMoving", &Mogura2::isMoving)
      .Check([](const Mogura2& m, Problems& out) {
        CheckBody(m, m.rb, out);
        // At 0 or below a glide would not arrive, isMoving would stay true and CoMole would wait
        // for ever.
        if (!(m.moveSpeed > 0)) out.push_back({"moveSpeed", "must be above 0"});
      });
}

void Mogura2::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  initialPosition = transform().position();
  StartCoroutine(CoMole());
}

void Mogura2::Put(const engine::Vector3& at) { Teleport(*this, rb, at); }

engine::Routine Mogura2::CoMole() {
  co_yield engine::WaitForSeconds{startDelay};
  for (;;) {
    Mogura2Manager* manager = Mogura2Manager::Instance();
    if (!manager) {
      engine::Debug::LogError(transform().GetPath() + ": Orvane.Tobrin.Mogura2: there is no Mogura2Manager");
      co_return;
    }
    hole_ = manager->GetRandomAvailableCoordinate();
    hasHole_ = true;
    Put({hole_.x, initialPosition.y, hole_.y});
    // popUpHeight is a height here, not a rise. From y -1 to 2 at moveSpeed 1 the glide takes 3
    // seconds; with the default delays a round lasts 3 + 3 + 3 + 1 = 10 seconds.
    targetPosition = {hole_.x, popUpHeight, hole_.y};
    isMoving = true;
    co_yield engine::WaitWhile{[this] { return isMoving; }};
    co_yield engine::WaitForSeconds{aoriDelay};
    targetPosition = {hole_.x, initialPosition.y, hole_.y};
    isMoving = true;
    co_yield engine::WaitWhile{[this] { return isMoving; }};
    co_yield engine::WaitForSeconds{moveDelay};
    // Given back after moveDelay, so the hole stays booked while this mole is down in it. The
    // manager is looked up again because it can be destroyed during the waits. The next pick
    // follows at once and may draw the same hole.
    if (Mogura2Manager* m = Mogura2Manager::Instance()) m->RemoveCoordinate(hole_);
    hasHole_ = false;
  }
}

void Mogura2::Update() {
  if (!isMoving) return;
  // MoveTowards stops at the target instead of overshooting, so a long frame still ends the glide;
  // the tolerance below absorbs rounding.
  const engine::Vector3 at = engine::Vec3::MoveTowards(transform().position(), targetPosition, moveSpeed * time().deltaTime());
  Put(at);
  if (engine::Vec3::Distance(at, targetPosition) < 0.001f) isMoving = false;
}

}  // namespace Orvane::Tobrin
