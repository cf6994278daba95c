/*
 * Makes its object back away from the point the player aims at, or stand idle. Start checks the
 * fields, wraps the animator's controller in an override and makes two markers; Update does
 * nothing unless that check passed. Each frame a killed enemy or a released pointer only halts the
 * body. Otherwise the pointer becomes an aim point, with the origin standing for no aim, and that
 * point chooses between Run and Stand. Clips are swapped only when isChase changes.
 */
#include "gimmicks/machines/chase.h"

#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/input/input_manager.h"
#include "game/main/main.h"

void Chase::Reflect(engine::TypeBuilder<Chase>& t) {
  t.Field("main", &Chase::main)
      .Field("animator", &Chase::animator)
      .Field("idleAnimationName", &Chase::idleAnimationName)
      .Field("chaseAnimationName", &Chase::chaseAnimationName)
      .Field("mainCamera", &Chase::mainCamera)
      .Field("isChase", &Chase::isChase)
      .Field("speed", &Chase::speed)
      .Field("rb", &Chase::rb)
      .Check([](const Chase& c, std::vector<engine::FieldProblem>& out) {
        // An empty reference is accepted because each of these four has a fallback, looked up when
        // it is needed.
        engine::RequireRef<Main>(c.main, "main", out, /*optional=*/true);
        engine::RequireRef<engine::Animator>(c.animator, "animator", out, /*optional=*/true);
        engine::RequireRef<engine::Camera>(c.mainCamera, "mainCamera", out, /*optional=*/true);
        engine::RequireRef<engine::Rigidbody>(c.rb, "rb", out, /*optional=*/true);
        if (c.idleAnimationName.empty()) out.push_back({"idleAnimationName", "is empty"});
        if (c.chaseAnimationName.empty()) out.push_back({"chaseAnimationName", "is empty"});
      });
}

engine::Animator* Chase::TheAnimator() const {
  if (animator) return engine::As<engine::Animator>(animator);
  return GetComponentInChildren<engine::Animator>();
}

engine::Rigidbody* Chase::Body() const {
  return engine::AsOrOwn<engine::Rigidbody>(rb, gameObject());
}

void Chase::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // Set before the clips and the controller are checked: if those are missing, errors are logged
  // but the chaser still moves.
  ready_ = true;
  const std::string who = transform().GetPath() + ": Chase";
  if (engine::Resources* resources = scene().GetSystem<engine::Resources>())
    for (const std::string* name : {&idleAnimationName, &chaseAnimationName})
      if (!resources->Load<engine::AnimationClip>("Animations/" + *name))
        engine::Debug::LogError(who + ": no animation clip 'Animations/" + *name + "'");
  if (engine::Animator* a = TheAnimator()) {
    // Wrap the content's controller, not an override someone installed before.
    std::shared_ptr<engine::RuntimeAnimatorController> base = a->runtimeAnimatorController();
    // Unwrapping one level keeps overrides from stacking, and leaves the clips of the earlier
    // override out of the new one. A null controller passes through the cast as null and reaches
    // the error below.
    if (auto* over = dynamic_cast<engine::AnimatorOverrideController*>(base.get())) base = over->baseController();
    if (base) overrideController = std::make_shared<engine::AnimatorOverrideController>(base);
    else engine::Debug::LogError(who + ": the animator has no controller; it runs without its animations");
  }
  // The markers die with the level the chaser stands in.
  engine::Transform* parent = transform().parent();
  sphere1 = engine::Ref<engine::GameObject>(scene().CreateGameObject("ChaseAim", parent));
  sphere2 = engine::Ref<engine::GameObject>(scene().CreateGameObject("ChaseSelf", parent));
}

void Chase::OnDestroy() {
  // The markers are siblings of this object, not children, so destroying it alone would leave them
  // in the level. The references are tested because the level may have taken the markers first.
  for (engine::Ref<engine::GameObject>* marker : {&sphere1, &sphere2})
    if (engine::GameObject* m = marker->get()) scene().Destroy(*m);
}

const InputManager* Chase::Input() const {
  const Main* m = main ? engine::As<Main>(main) : Main::instance;
  return m ? m->input.get() : nullptr;
}

bool Chase::PointerHeld() const {
  const InputManager* input = Input();
  // Both flags count as held, so the frame of the press already aims.
  return input && (input->pointerDown || input->justPointerDown);
}

engine::Vector3 Chase::AimPoint() const {
  const InputManager* input = Input();
  if (!input) return {0, 0, 0};
  const engine::Camera* camera = mainCamera ? engine::As<engine::Camera>(mainCamera) : engine::Camera::main(scene());
  engine::PhysicsWorld* world = engine::Physics::Find(scene());
  if (!camera || !world) return {0, 0, 0};
  const engine::Ray ray = camera->ScreenPointToRay(engine::Vector2(input->pointerDownPos));
  engine::RaycastHit hit;
  // The cast skips the body collider layer, so the large shape around an enemy can't hide the
  // parts behind it. Only the first hit counts: a wall in front of an enemy gives no aim.
  if (!world->SphereCast(ray.origin, kAimRadius, ray.direction, hit, engine::kInfinity, ~(1u << Enemy::kBodyColliderLayer)))
    return {0, 0, 0};
  const engine::Collider* c = hit.collider.get();
  if (!c || c->gameObject().layer() != engine::LayerMask::NameToLayer("EnemyBeforePunch")) return {0, 0, 0};
  return hit.point;
}

void Chase::Update() {
  if (!ready_) return;
  // Tested before the pointer, so that holding it can't set a killed enemy running.
  if (const Enemy* enemy = GetComponent<Enemy>(); enemy && enemy->killed) {
    Halt(Body());  // the ragdoll falls from where it was struck
    return;
  }
  if (!PointerHeld()) {
    // Let go, it stops where it is; the clip plays on, so the pose the fist was aimed at stays.
    Halt(Body());
    return;
  }

  const engine::Vector3 aim = AimPoint();
  engine::Rigidbody* body = Body();
  const engine::Vector3 at = body ? body->position() : transform().position();
  if (engine::GameObject* s = sphere1.get()) s->transform().setPosition(aim);
  if (engine::GameObject* s = sphere2.get()) s->transform().setPosition(at);

  // The limit is on the squared length, so 1e-10 means an aim within 0.00001 of the world origin
  // counts as none.
  if (engine::Vec3::SqrMagnitude(aim) >= kOriginEpsilon) {
    // Letting go doesn't clear isChase, so a new press on an enemy carries on with the running
    // clip instead of starting it again.
    if (!isChase) {
      isChase = true;
      Play(chaseAnimationName);
    }
    // The offset is not normalised, so distance adds speed: standing at x = 3 with the aim at x =
    // 1, the same z and a speed of 2, it runs at 4 along x. Height is left out, which keeps it on
    // the ground.
    const engine::Vector3 away{at.x - aim.x, 0, at.z - aim.z};
    Run(body, away * speed);
  } else {
    Stand(body);
  }
}

void Chase::Run(engine::Rigidbody* body, const engine::Vector3& velocity) {
  // A free body runs at that velocity, so fences and the other enemies stop it and its parts are
  // carried by the physics; a kinematic one or a bare object is stepped there.
  if (body && !body->isKinematic()) {
    const engine::Vector3 v = body->velocity();
    // The vertical speed is kept, so gravity goes on acting during the run.
    body->setVelocity({velocity.x, v.y, velocity.z});
    running_ = true;
    return;
  }
  const engine::Vector3 at = body ? body->position() : transform().position();
  const engine::Vector3 to = at + velocity * time().deltaTime();
  if (body) body->MovePosition(to);
  else transform().setPosition(to);
}

void Chase::Halt(engine::Rigidbody* body) {
  // Update calls this every frame while the pointer is up. The running_ flag lets it clear the
  // velocity just once after a run, so that later knocks from other bodies are not cancelled.
  if (running_ && body && !body->isKinematic()) {
    const engine::Vector3 v = body->velocity();
    body->setVelocity({0, v.y, 0});
  }
  running_ = false;
}

void Chase::Stand(engine::Rigidbody* body) {
  Halt(body);
  if (isChase) {
    isChase = false;
    Play(idleAnimationName);
  }
}

void Chase::Play(const std::string& name) {
  // Counts requests: it goes up even when a missing animator, override or resource system ends the
  // call on the next lines.
  ++animationChanges_;
  engine::Animator* a = TheAnimator();
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  if (!a || !overrideController || !resources) return;
  animationClip = resources->Load<engine::AnimationClip>("Animations/" + name);
  // Both clips go through the one state "Default", so a change replaces the clip in the override
  // and then starts that state again.
  overrideController->SetClip("Default", animationClip);
  a->setRuntimeAnimatorController(overrideController);
  a->setSpeed(1);
  a->Rebind();
  a->Update(0);
  a->Play("Default", 0, 0);
}
