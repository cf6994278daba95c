// NoConnectionWindow: an optional overlay on the service's canvas that holds an interstitial
// attempt back while the device has been offline longer than a tolerance. It checks the device's
// reachability every checkInterval seconds, counts the time offline, fades in when shown and out
// once the connection is back.
//
// Made from the prefab "Orvane/Prefabs/NoConnectionWindow" by SystemService::InitNoConnectionWindow.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Orvane::HyperCasual {

class NoConnectionWindow : public engine::Component {
 public:
  static constexpr const char* kPrefabPath = "Orvane/Prefabs/NoConnectionWindow";

  engine::Ref<engine::Image> blackScreen;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Transform> frameTransform;
  engine::Ref<engine::Text> text;
  float checkInterval = 1;  // seconds between reachability checks

  // 0 hidden, 1 shown; animCurrent follows animGoal.
  float animGoal = 0;
  float animCurrent = 0;
  float disconnection = 0;  // seconds offline counted so far
  float torrelanceSeconds = 0;
  float checkTimer = 0;

  static void Reflect(engine::TypeBuilder<NoConnectionWindow>& t);

  // Starts hidden with this tolerance.
  void Init(float tolerance);
  // From the service's update, with the unscaled frame time.
  void ManualUpdate(float dt);
  // Shows the window when the device is offline and has been longer than the tolerance.
  bool TryShow();
  // TryShow once, then waits while the window is visible.
  engine::Routine CoTryShow();
  bool Visible() const;

  // The message for a system language name ("Japanese", "Chinese", "ChineseSimplified", ...).
  static const char* MessageFor(const std::string& language);

 private:
  void Show();
  void ApplyAnimation();
  bool Reachable() const;
};

}  // namespace Orvane::HyperCasual
