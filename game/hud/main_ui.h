// MainUi: the main HUD. Level number and kill counter at the top, a finger hint until the first
// touch, the level-complete overlay, and the root under which windows are placed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/tween/tween.h"

namespace engine {
class Text;
}
class KillCount;
class LevelComplete;

class MainUi : public engine::Component {
 public:
  engine::Ref<::LevelComplete> levelComplete;
  engine::Ref<engine::Text> levelText;
  engine::Ref<KillCount> killCountUi;
  engine::Ref<engine::Transform> fingerUi;
  engine::Ref<engine::Transform> windowRoot;  // windows are instantiated under it
  engine::Ref<engine::Transform> clearedMark;  // "CLEARED!": shown for a won level; may be empty

  // Level text = "Level " + count.
  void UpdateLevelCount(int count);
  // Shows the current kill count; subscribed to each level's kill event.
  void UpdateKillCount();
  // Shows or hides both the level text's object and the kill counter's object.
  void EnableHeader(bool isEnable);
  // Hides the finger hint if it is shown.
  void HideFingerUi();
  // Re-initialises the kill counter (every level start).
  void Init();
  // The same as Init, under the name the game flow uses.
  void InitKillCount() { Init(); }

  // The level-complete overlay, or null when the HUD has none.
  ::LevelComplete* LevelComplete() const;
  // The overlay's Show and Hide; nothing without an overlay.
  void ShowLevelComplete();
  void HideLevelComplete();
  // Pops the cleared mark in on the real clock (a kill's hit stop may still slow the game), and
  // hides it.
  void ShowCleared();
  void HideCleared();

  static void Reflect(engine::TypeBuilder<MainUi>& t);

 private:
  engine::Tween clearedTween_;
};
