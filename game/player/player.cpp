/*
 * Turns pointer input into a marker position in the level and passes it to the worn hand as grab,
 * hold and release. Init has to run first, since it supplies the Main that input is read through
 * and the camera that rays start from. ManualUpdate aims, and ManualLateUpdate then ties the hand
 * to the virtual camera. The hand can be swapped or absent at any time, so the methods look it up
 * and test it on each call.
 */
#include "game/player/player.h"

#include "engine/camera/virtual_camera.h"
#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/hud/main_ui.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/main/main.h"

void Player::Reflect(engine::TypeBuilder<Player>& t) {
  t.Field("hand", &Player::hand).Field("target", &Player::target).Field("virtualCamera", &Player::virtualCamera);
}

void Player::Init(Main& m, Level&) {
  main = engine::Ref<Main>(m);
  mainCamera = engine::Ref<engine::Camera>(engine::Camera::main(scene()));
}

// Replaces the worn hand with a copy of the named template. The name is stored first, so handName_
// holds the requested name even if loading fails.
void Player::SetHand(const std::string& handName, Level& level) {
  handName_ = handName;
  if (Hand* worn = hand.get()) scene().Destroy(worn->gameObject());
  // Cleared before loading, so a failure leaves the player without a hand and not with a reference
  // to the destroyed one.
  hand = nullptr;
  const std::string path = "Hands/" + handName;
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  engine::GameObject* templ = resources ? resources->LoadPrefab(path) : nullptr;
  if (!templ) {
    engine::Debug::LogError("Player: no hand template '" + path + "'");
    return;
  }
  engine::GameObject& copy = scene().Instantiate(*templ, &transform(), false);
  Hand* worn = copy.GetComponent<Hand>();
  if (!worn) {
    engine::Debug::LogError("Player: the hand template '" + path + "' has no Hand on its root");
    scene().Destroy(copy);
    return;
  }
  hand = engine::Ref<Hand>(*worn);
  worn->Init(level);
}

// Handles press, hold and release in that order, so a press and a release in the same frame both
// reach the hand.
void Player::ManualUpdate() {
  Main* m = main.get();
  InputManager* input = m ? m->input.get() : nullptr;
  if (!input) return;
  Hand* worn = hand.get();
  engine::Transform* marker = target.get();

  if (input->justPointerDown) {
    if (MainUi* ui = m->mainUi.get()) ui->HideFingerUi();
    if (worn) worn->Grap();
    if (marker) marker->gameObject().SetActive(TargetEnabled);
  }

  if (input->pointerDown || input->justPointerDown) {
    engine::Camera* camera = mainCamera.get();
    engine::PhysicsWorld* world = engine::Physics::Find(scene());
    if (camera && world) {
      const engine::Ray ray = camera->ScreenPointToRay(engine::Vector2(input->pointerDownPos));
      engine::RaycastHit hit;
      // Every layer except the enemy collider one: if that were layer 8, the mask would be
      // 0xFFFFFEFF.
      const std::uint32_t mask = ~(1u << kEnemyColliderLayer);
      if (world->SphereCast(ray.origin, kSweepRadius, ray.direction, hit, engine::kInfinity, mask)) {
        engine::Collider* hitCollider = hit.collider.get();
        // A touch over this layer does nothing this frame, not even the release below.
        if (hitCollider && hitCollider->gameObject().layer() == kIgnoreTouchLayer) return;
        if (marker) {
          marker->setPosition(hit.point);
          marker->LookAt(camera->transform().position());
        }
        if (hitCollider)
          if (Enemy* enemy = hitCollider->GetComponent<Enemy>()) enemy->coForceLookAt.reset();
      }
    }
    // Outside the sweep's test on purpose: when the sweep hits nothing, the hand still gets the
    // marker's last position.
    if (worn && marker) {
      worn->PointerDown(marker->position());
      if (const engine::Rigidbody* fist = worn->Rigidbody()) {
        const float d = engine::Vec3::Distance(fist->position(), marker->position());
        // Half the distance, kept within 0.5 and 1.5: 2 units give 1, 0.4 gives 0.5 and 5 gives
        // 1.5.
        const float s = engine::Mathf::Clamp(d * 0.5f, 0.5f, 1.5f);
        marker->setLocalScale(engine::Vector3(s, s, s));
      }
    }
  }

  if (input->justPointerUp && worn && marker) worn->JustPointerUp(marker->position());
}

// Moves the hand to the virtual camera's position, except during a punch, when the hand moves on
// its own, and while a reward is pending.
void Player::ManualLateUpdate() {
  if (Main::game.rewardData) return;
  Hand* worn = hand.get();
  engine::VirtualCamera* vcam = virtualCamera.get();
  if (!worn || !vcam || worn->Punching()) return;
  worn->transform().setPosition(vcam->transform().position());
}

void Player::ShakeCamera(float duration, float power) {
  // The power goes on the z axis, so the camera shakes along its viewing direction.
  ShakeCamera(duration, engine::Vector3(0, 0, power), kShakeVibrato);
}

void Player::ShakeCamera(float duration, const engine::Vector3& strength, int vibrato) {
  // Comes before the rest position is read: ending an earlier shake puts the camera back, and
  // otherwise its shaken offset would be taken as the new rest.
  _shakeCameraTweener.Kill(false);
  if (engine::VirtualCamera* vcam = virtualCamera.get()) vcam->setEnabled(false);
  engine::Camera* camera = mainCamera.get();
  if (!camera) return;
  engine::Transform& t = camera->transform();
  const engine::Vector3 rest = t.localPosition();
  // The callbacks hold references, not pointers, because either object may be destroyed before the
  // tween ends.
  const engine::Ref<engine::Transform> cameraRef(t);
  const engine::Ref<engine::VirtualCamera> vcamRef = virtualCamera;
  // The camera's rotation turns the strength from its own axes into world axes.
  _shakeCameraTweener = engine::Tween::ShakePosition(t, duration, t.rotation() * strength, vibrato, 90, false, true)
                            .SetUpdate(engine::UpdateType::Normal, true)
                            .OnKill([cameraRef, rest] {
                              if (engine::Transform* c = cameraRef.get()) c->setLocalPosition(rest);
                            })
                            .OnComplete([vcamRef] {
                              // Runs on completion, not on a kill, so a shake cut short by a new
                              // one leaves the virtual camera off until the new one completes.
                              if (engine::VirtualCamera* v = vcamRef.get()) v->setEnabled(true);
                            });
}
