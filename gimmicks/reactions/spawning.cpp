/*
 * Copies props, scatters children, kills enemies on contact and respawns a central enemy, in four
 * components that work separately, except that a copied prop may be given the deadly component.
 * The copier and the scatterer act when their registered operation is called, the deadly object
 * when a collision begins. The respawning core runs from its Update: it spawns an enemy, watches
 * for its death, counts down and spawns again until it is stopped. References to objects that may
 * be destroyed are looked up again at the time of use.
 */
#include "gimmicks/reactions/spawning.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/level/level.h"
#include "gimmicks/reactions/reaction.h"

namespace ruvemoto {

// ---- copies ----

void CookieDuplicate::Reflect(engine::TypeBuilder<CookieDuplicate>& t) {
  t.Field("_parent", &CookieDuplicate::_parent)
      .Field("_cookie", &CookieDuplicate::_cookie)
      .Field("_position", &CookieDuplicate::_position)
      .Field("_scale", &CookieDuplicate::_scale)
      .Field("_limit", &CookieDuplicate::_limit)
      .Field("_deathCookie", &CookieDuplicate::_deathCookie)
      .Field("_cookies", &CookieDuplicate::_cookies)
      .Method("Duplicate", &CookieDuplicate::Duplicate)
      .Check([](const CookieDuplicate& d, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::GameObject>(d._parent, "_parent", out);
        engine::RequireRef<engine::GameObject>(d._cookie, "_cookie", out);
      });
}

// Problems are just reported here; Duplicate checks both references itself and does nothing when
// one is missing.
void CookieDuplicate::Start() { engine::ReportFieldProblems(*this); }

void CookieDuplicate::Duplicate() {
  engine::GameObject* cookie = _cookie.get();
  engine::GameObject* parent = _parent.get();
  if (!cookie || !parent) return;
  // Copies destroyed since (fallen out of the level) make room for new ones.
  std::erase_if(_cookies, [](const engine::Ref<engine::GameObject>& c) { return !c; });
  // With a limit of 3 and three living copies the call ends here; once one of them is destroyed,
  // the pruning above leaves two and a copy is made. A limit of 0 makes none.
  if (static_cast<int>(_cookies.size()) >= _limit) return;
  engine::GameObject& copy = scene().Instantiate(*cookie, &parent->transform());
  copy.transform().setLocalPosition(_position);
  copy.transform().setLocalScale(_scale);
  // Replaces the mass that came with the template: a scale of (2, 2, 0.5) gives a mass of 2.
  if (auto* body = copy.GetComponent<engine::Rigidbody>()) body->setMass(_scale.x * _scale.y * _scale.z);
  _cookies.emplace_back(copy);
  if (_deathCookie) copy.AddComponent<KillObject>();
}

// ---- scatter ----

void PlaceInBox::Reflect(engine::TypeBuilder<PlaceInBox>& t) { t.Method("Execute", &PlaceInBox::Execute); }

void PlaceInBox::Execute() {
  auto* box = GetComponent<engine::BoxCollider>();
  if (!box) {
    engine::Debug::LogError("BoxColliderがアタッチされていません！");
    return;
  }
  // The corners serve directly as local positions of the children, so the scatter follows this
  // object's own position, rotation and scale. A centre of 1 and a size of 4 on x give the range
  // -1 to 3.
  const engine::Vector3 low = box->center() - box->size() * 0.5f;
  const engine::Vector3 high = box->center() + box->size() * 0.5f;
  engine::Random& random = scene().random();
  for (engine::Transform* child : transform().children())
    child->setLocalPosition(
        {random.Range(low.x, high.x), random.Range(low.y, high.y), random.Range(low.z, high.z)});
}

// ---- deadly object ----

void KillObject::Reflect(engine::TypeBuilder<KillObject>& t) { t.Field("onKill", &KillObject::onKill); }

void KillObject::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject;
  // The contact count is checked because GetContact(0) is read below.
  if (!other || collision.contactCount() < 1) return;
  const int enemyLayer = engine::LayerMask::NameToLayer("EnemyCollider");
  if (other->layer() != enemyLayer) return;
  // The enemy's own collision check may have killed it on this same contact; it still counts. A
  // dead enemy's body collider is off, so one death raises onKill once.
  Enemy* enemy = other->GetComponent<Enemy>();
  if (!enemy) return;
  // A relative speed of 10 gives a last argument of -4; the minus sign of kForceFactor is what
  // turns a push into a pull.
  enemy->Kill(Enemy::KillType::Power, collision.GetContact(0).point, engine::kVectorZero,
              engine::Vec3::Magnitude(collision.relativeVelocity) * kForceFactor);
  onKill.Invoke();
}

// ---- respawning core ----

void Lavos::Reflect(engine::TypeBuilder<Lavos>& t) {
  t.Field("_level", &Lavos::_level)
      .Field("enemyParent", &Lavos::enemyParent)
      .Field("_centerBitPrefab", &Lavos::_centerBitPrefab)
      .Field("spawnDelay", &Lavos::spawnDelay)
      .Field("_spawnEffect", &Lavos::_spawnEffect)
      .Field("_spawnEffect2", &Lavos::_spawnEffect2)
      .Field("centerBit", &Lavos::centerBit)
      .Field("_stopped", &Lavos::_stopped)
      .Field("_startTimer", &Lavos::_startTimer)
      .Field("_timer", &Lavos::_timer)
      .Method("OnCoreDeath", &Lavos::OnCoreDeath)
      .Check([](const Lavos& l, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Level>(l._level, "_level", out);
        engine::RequireRef<EnemyParent>(l.enemyParent, "enemyParent", out);
        engine::RequireRef<Enemy>(l._centerBitPrefab, "_centerBitPrefab", out);
      });
}

void Lavos::Start() {
  // A core with a broken reference stops for good: it never spawns.
  if (engine::ReportFieldProblems(*this)) _stopped = true;
  Spawn();
}

void Lavos::Spawn() {
  // Start sets _stopped when a required reference fails its check, which keeps the unguarded
  // dereferences below from being reached in that case.
  if (_stopped) return;
  // Disarms the countdown, so that Update goes back to watching for the death of the new bit.
  _startTimer = false;
  // The old bit is deactivated, not destroyed: its object stays under this core, and its entry in
  // parent.enemies is not removed here.
  if (Enemy* previous = centerBit.get()) previous->gameObject().SetActive(false);
  centerBit = nullptr;
  engine::GameObject& copy = scene().Instantiate(*_centerBitPrefab, &transform());
  Enemy* enemy = copy.GetComponent<Enemy>();
  if (!enemy) {
    engine::Debug::LogError("Lavos '" + transform().GetPath() + "': _centerBitPrefab has no Enemy; it stops");
    scene().Destroy(copy);
    _stopped = true;
    return;
  }
  centerBit = engine::Ref<Enemy>(*enemy);
  EnemyParent& parent = *engine::As<EnemyParent>(enemyParent);
  enemy->Init(*engine::As<Level>(_level), parent);
  // The bit is added just when Init has not already listed it, so it does not appear twice in the
  // list the level counts.
  const bool counted = std::any_of(parent.enemies.begin(), parent.enemies.end(),
                                   [&](const engine::Ref<Enemy>& e) { return e.get() == enemy; });
  if (!counted) parent.enemies.emplace_back(*enemy);
}

void Lavos::Update() {
  if (_stopped) return;
  Enemy* bit = centerBit.get();
  // _startTimer lets this run once per death. Without it the dead bit would set _timer back to 0
  // every frame and the delay would not run out.
  if (bit && bit->killed && !_startTimer) {
    _startTimer = true;
    _timer = 0;
  }
  if (!_startTimer) return;
  _timer += time().deltaTime();
  // With a spawnDelay of 1 and frames of 0.25 s, the frame that sees the death already counts
  // 0.25; the fourth reaches exactly 1 and still waits, and the fifth spawns.
  if (_timer <= spawnDelay) return;
  if (engine::ParticleSystem* effect = _spawnEffect.get()) effect->Play();
  if (engine::ParticleSystem* effect = _spawnEffect2.get()) effect->Play();
  Spawn();
}

void Lavos::OnCoreDeath() {
  // Set before the kill, so that nothing the death sets off can lead to another spawn. It also
  // ends a countdown already running, since Update then returns at once.
  _stopped = true;
  Enemy* bit = centerBit.get();
  if (bit && !bit->killed) bit->Kill(Enemy::KillType::Power, engine::kVectorZero, engine::kVectorZero, 0);
}

}  // namespace ruvemoto
