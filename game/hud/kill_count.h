// KillCount: the header that shows the player's total kill count in one of several prepared
// styles, the style chosen by the game's A/B test.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/hud/kill_count_type.h"

namespace engine {
class Text;
}

// One prepared header style: its root and its text fields.
struct KillCountUiInfo {
  UI_KillCountType Type = UI_KillCountType::None;
  engine::Ref<engine::GameObject> RootObj;  // shown only for the active style
  // Coin and punch styles use the first; the slot style one per digit, most significant first.
  std::vector<engine::Ref<engine::Text>> Texts;

  static void Reflect(engine::TypeBuilder<KillCountUiInfo>& t);
};

class KillCount : public engine::Component {
 public:
  std::vector<KillCountUiInfo> killCountUis;
  // The style the A/B test asked for at the last Init.
  UI_KillCountType ui_killCountType = UI_KillCountType::None;

  // The style found among the groups at the last Init that matched; kept when none matched.
  UI_KillCountType CurrentKillCountType() const { return currentKillCountType_; }

  // Hides every group and clears its texts, then shows the group of the tested style.
  void Init();
  // Shows Main::user.killCount in the active style, capped to what the style can show.
  void UpdateUI();

  static void Reflect(engine::TypeBuilder<KillCount>& t);

 private:
  KillCountUiInfo* Group(UI_KillCountType type);
  void SetFirstText(UI_KillCountType type, const std::string& text);
  void ApplyCap(const std::string& count);

  UI_KillCountType currentKillCountType_ = UI_KillCountType::None;
};
