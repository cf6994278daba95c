/*
 * Loads the offered hand's prefab once in Awake and instantiates only its Fist child under this
 * object; Update then turns that copy. Without an offer, or without a Fist in the prefab, shown_
 * stays empty and Update has nothing to turn.
 */
#include "game/windows/hand_showroom.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/main/main.h"

void HandShowroom::Awake() {
  const auto& offer = Main::game.rewardData;
  if (!offer || !offer->handMaster) return;
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  const std::string path = "Hands/" + offer->handMaster->name;
  engine::GameObject* templ = resources ? resources->LoadPrefab(path) : nullptr;
  engine::Transform* fist = templ ? templ->transform().Find("Fist") : nullptr;
  if (!fist) {
    engine::Debug::LogWarning("HandShowroom: no fist in '" + path + "' to show");
    return;
  }
  // The fist's looks only: no arm, no body in the physics world.
  engine::GameObject& copy = scene().Instantiate(fist->gameObject(), &transform(), false);
  copy.setName("ShownHand");
  // Arm is optional: a fist without one is shown as it is.
  if (engine::Transform* arm = copy.transform().Find("Arm")) arm->gameObject().SetActive(false);
  for (engine::Collider* c : copy.GetComponentsInChildren<engine::Collider>(true)) c->setEnabled(false);
  for (engine::Rigidbody* b : copy.GetComponentsInChildren<engine::Rigidbody>(true)) b->setEnabled(false);
  // The pose set here replaces whatever the fist had inside its prefab, so the copy sits at this
  // object's origin.
  copy.transform().setLocalPosition({0, 0, 0});
  copy.transform().setLocalEulerAngles({0, 180, 0});  // the striking side towards the player
  copy.transform().setLocalScale({scale, scale, scale});
  shown_ = engine::Ref<engine::GameObject>(&copy);
}

void HandShowroom::Update() {
  // At 50 degrees a second a full turn takes 7.2 s. The step follows scaled time, so a time scale
  // of 0 stops the turning.
  if (engine::GameObject* s = shown_.get()) s->transform().Rotate({0, spinSpeed * time().deltaTime(), 0});
}

void HandShowroom::Reflect(engine::TypeBuilder<HandShowroom>& t) {
  t.Field("scale", &HandShowroom::scale).Field("spinSpeed", &HandShowroom::spinSpeed);
}
