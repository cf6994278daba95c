/*
 * Writes the player's kill count into the header style picked by the A/B test. Init hides all
 * groups and shows the matching one; UpdateUI then formats the number for that style, and ApplyCap
 * overwrites it with nines when it has too many digits. Both read the count from Main::user, so
 * UpdateUI must be called after the count changes.
 */
#include "game/hud/kill_count.h"

#include "engine/core/type_builder.h"
#include "engine/ui/text.h"
#include "game/main/ab_tests.h"
#include "game/main/main.h"

void KillCountUiInfo::Reflect(engine::TypeBuilder<KillCountUiInfo>& t) {
  t.Field("Type", &KillCountUiInfo::Type).Field("RootObj", &KillCountUiInfo::RootObj).Field("Texts", &KillCountUiInfo::Texts);
}

void KillCount::Reflect(engine::TypeBuilder<KillCount>& t) {
  t.Field("killCountUis", &KillCount::killCountUis)
      .Method("Init", &KillCount::Init)
      .Method("UpdateUI", &KillCount::UpdateUI);
}

// The first group of a type wins; a style with no group gives null, which callers check.
KillCountUiInfo* KillCount::Group(UI_KillCountType type) {
  for (KillCountUiInfo& info : killCountUis)
    if (info.Type == type) return &info;
  return nullptr;
}

void KillCount::SetFirstText(UI_KillCountType type, const std::string& text) {
  KillCountUiInfo* info = Group(type);
  if (!info || info->Texts.empty()) return;
  if (engine::Text* t = info->Texts[0].get()) t->setText(text);
}

void KillCount::Init() {
  for (KillCountUiInfo& info : killCountUis) {
    if (engine::GameObject* root = info.RootObj.get()) root->SetActive(false);
    for (auto& text : info.Texts)
      if (text) text->setText("");
  }
  ui_killCountType = AbTests::UI_KillCount;
  if (ui_killCountType != UI_KillCountType::None) {
    for (KillCountUiInfo& info : killCountUis) {
      if (info.Type != ui_killCountType) continue;
      if (engine::GameObject* root = info.RootObj.get()) root->SetActive(true);
      currentKillCountType_ = info.Type;
    }
  }
  // Only the cap is applied here: a count that fits leaves the texts empty until UpdateUI.
  if (currentKillCountType_ != UI_KillCountType::None) ApplyCap(std::to_string(Main::user.killCount));
}

void KillCount::UpdateUI() {
  if (currentKillCountType_ == UI_KillCountType::None) return;
  const std::string s = std::to_string(Main::user.killCount);
  switch (ui_killCountType) {
    case UI_KillCountType::CoinHeader:
    case UI_KillCountType::NaguraHeader:
      // The coin and punch headers show the same number, so a style switch needs no refresh.
      SetFirstText(UI_KillCountType::CoinHeader, s);
      SetFirstText(UI_KillCountType::NaguraHeader, s);
      break;
    case UI_KillCountType::SlotHeader:
      if (KillCountUiInfo* slot = Group(UI_KillCountType::SlotHeader)) {
        const std::size_t n = slot->Texts.size();
        // Padded with zeros on the left: 42 in five fields gives 00042. A longer count fills the
        // fields with its leading digits, which ApplyCap then replaces.
        const std::string digits = s.size() < n ? std::string(n - s.size(), '0') + s : s;
        for (std::size_t i = 0; i < n; ++i)
          if (engine::Text* t = slot->Texts[i].get()) t->setText(std::string(1, digits[i]));
      }
      break;
    // Reached when a later Init got None from the test while the style found earlier was kept.
    default:
      for (KillCountUiInfo& info : killCountUis)
        if (engine::GameObject* root = info.RootObj.get()) root->SetActive(false);
      break;
  }
  // Has to come last, since it overwrites the digits just written.
  ApplyCap(s);
}

void KillCount::ApplyCap(const std::string& count) {
  if (ui_killCountType != UI_KillCountType::SlotHeader) {
    // Five digits still fit, so 99999 is shown as it is and 100000 becomes 99999.
    if (count.size() >= 6) {
      SetFirstText(UI_KillCountType::CoinHeader, "99999");
      SetFirstText(UI_KillCountType::NaguraHeader, "99999");
    }
    return;
  }
  KillCountUiInfo* slot = Group(UI_KillCountType::SlotHeader);
  // The slot style's limit follows its number of fields: three fields show 999 from 1000 on.
  if (!slot || count.size() <= slot->Texts.size()) return;
  for (auto& text : slot->Texts)
    if (text) text->setText("9");
}
