// Player: the level's point of view. It owns the worn hand, the aim marker and the level's
// virtual camera; each frame it turns the touch state into grab, aim and release on the hand, and
// it shakes the main camera when a punch kills.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class VirtualCamera;
}  // namespace engine

class Main;
class Level;
class Hand;

class Player : public engine::Component {
 public:
  // Layers the aim sweep treats specially: touches over kIgnoreTouchLayer are ignored, and
  // kEnemyColliderLayer (the enemies' body colliders) is not swept at all.
  static constexpr int kIgnoreTouchLayer = 8;
  static constexpr int kEnemyColliderLayer = 10;
  static constexpr float kSweepRadius = 0.1f;
  static constexpr int kShakeVibrato = 30;

  engine::Ref<Hand> hand;                         // the worn hand, a child of the player
  engine::Ref<engine::Transform> target;          // the aim marker (template)
  engine::Ref<engine::VirtualCamera> virtualCamera;  // the level's virtual camera (template)
  engine::Ref<engine::Camera> mainCamera;         // the scene's main camera, found at Init
  engine::Ref<Main> main;
  engine::Tween _shakeCameraTweener;
  // Whether the aim marker is shown on a press.
  bool TargetEnabled = true;

  engine::Transform* Target() const { return target.get(); }

  virtual void Init(Main& main, Level& level);
  // Wears "Hands/" + name: the worn hand's object is destroyed, the template instantiated as a
  // child of the player and initialised for the level.
  virtual void SetHand(const std::string& handName, Level& level);
  // Input: press, aim sweep and marker, release.
  virtual void ManualUpdate();
  // Keeps the hand at the virtual camera while it rests (not while a reward hand is on offer).
  virtual void ManualLateUpdate();
  // The shake of a killing punch: `power` along the camera's forward axis, vibrato 30.
  virtual void ShakeCamera(float duration, float power);
  // Shakes the main camera on unscaled per-frame time with the virtual camera switched off; a
  // shake started during another restores the camera first, and the virtual camera comes back
  // when the last shake completes.
  void ShakeCamera(float duration, const engine::Vector3& strength, int vibrato);

  const std::string& handName() const { return handName_; }

  static void Reflect(engine::TypeBuilder<Player>& t);

 protected:
  std::string handName_;
};
