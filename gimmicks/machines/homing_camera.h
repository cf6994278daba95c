// The slow-motion follow camera: when the punch is let go, time slows and the camera rides behind
// the hand for a while, then everything returns to normal.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

// On a primary-pointer release: time scale `timeScale`, physics step `timeScale` × the normal step,
// and `camera` placed at the hand + `offset` every frame while less than `homingRialTime` ×
// `timeScale` scaled seconds have passed; then time, step and camera are restored. A new press
// restores time and step (and the camera) at once, the follow itself runs out its time. Time and
// step are also restored when the component is disabled or destroyed (the level ends), so a level
// never leaves the game in slow motion.
class HomingCamera : public engine::Component {
 public:
  static constexpr const char* kHandPath = "HandPunch(Clone)/Hand/hand";
  static constexpr float kNormalStep = 0.02f;

  engine::Ref<engine::GameObject> camera;
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<engine::GameObject> hand;  // found at each release: kHandPath, else the hand's fist
  float timeScale = 0.3f;
  float homingRialTime = 2;
  engine::Vector3 initPos{0, 0, 0};

  bool following() const { return following_; }
  bool slowed() const { return slowed_; }
  static void Reflect(engine::TypeBuilder<HomingCamera>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool BeginFollow();  // false when there is no hand to follow
  void RestoreTime();
  void RestoreAll();

  bool following_ = false;
  bool slowed_ = false;
  bool warnedNoHand_ = false;
  float elapsed_ = 0;  // scaled seconds of the running follow
};
