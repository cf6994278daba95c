/*
 * Sets a kill count and a tested header style in static state, runs the counter's Init and
 * UpdateUI, and reads back which style group is active and what the texts say. Init is expected to
 * pick the group and blank the texts, and UpdateUI to write the count, so style and count have to
 * be set before these calls.
 */
#include "game/hud/kill_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "game/main/ab_tests.h"
#include "game/main/main.h"

namespace {

// A counter with the three header styles: coin and punch with one text each, the slot with four.
struct KillCountTest : ::testing::Test {
  engine::Scene scene;
  KillCount& counter = scene.CreateGameObject("KillCount").AddComponent<KillCount>();
  engine::GameObject* roots[3] = {};
  std::vector<engine::Text*> texts[3];

  KillCountTest() {
    Main::user = UserData{};
    const std::pair<UI_KillCountType, int> styles[] = {
        {UI_KillCountType::CoinHeader, 1}, {UI_KillCountType::NaguraHeader, 1}, {UI_KillCountType::SlotHeader, 4}};
    // The position in `styles` is also the index into `roots` and `texts`, and the table test uses
    // the enum's value as that index, so the order here must follow the enum.
    for (int s = 0; s < 3; ++s) {
      KillCountUiInfo info;
      info.Type = styles[s].first;
      roots[s] = &scene.CreateGameObject("Style" + std::to_string(s), &counter.transform());
      info.RootObj = engine::Ref<engine::GameObject>(roots[s]);
      for (int i = 0; i < styles[s].second; ++i) {
        auto& text = scene.CreateGameObject("Text" + std::to_string(i), &roots[s]->transform()).AddComponent<engine::Text>();
        // A non-empty start, so the empty strings expected later prove that Init cleared the text.
        text.setText("x");
        texts[s].push_back(&text);
        info.Texts.emplace_back(text);
      }
      counter.killCountUis.push_back(info);
    }
  }
  ~KillCountTest() override {
    // Both statics outlive the fixture; left alone, the last style and count would carry over into
    // the next test.
    AbTests::UI_KillCount = UI_KillCountType::CoinHeader;
    Main::user = UserData{};
  }

  std::vector<std::string> Shown(int style) const {
    std::vector<std::string> out;
    for (engine::Text* t : texts[style]) out.push_back(t->text());
    return out;
  }
  std::vector<bool> Visible() const { return {roots[0]->activeSelf(), roots[1]->activeSelf(), roots[2]->activeSelf()}; }
};

}  // namespace

TEST_F(KillCountTest, ShowsTheCountInTheTestedStyleWithinItsCap) {
  using S = std::vector<std::string>;
  // The one-text headers stop at 99999 and the four-digit slot at 9999, so 12345 shows there as
  // four nines. Smaller slot counts are padded with zeros: 42 becomes 0, 0, 4, 2. The two one-text
  // groups get the same text whichever of them is tested, while the slot stays blank, and the
  // other way round.
  struct Case {
    UI_KillCountType style;
    int kills;
    S coin, nagura, slot;
  } cases[] = {
      {UI_KillCountType::CoinHeader, 12345, {"12345"}, {"12345"}, {"", "", "", ""}},
      {UI_KillCountType::CoinHeader, 99999, {"99999"}, {"99999"}, {"", "", "", ""}},
      {UI_KillCountType::CoinHeader, 100000, {"99999"}, {"99999"}, {"", "", "", ""}},
      {UI_KillCountType::CoinHeader, 123456, {"99999"}, {"99999"}, {"", "", "", ""}},
      {UI_KillCountType::NaguraHeader, 7, {"7"}, {"7"}, {"", "", "", ""}},
      {UI_KillCountType::SlotHeader, 0, {""}, {""}, {"0", "0", "0", "0"}},
      {UI_KillCountType::SlotHeader, 42, {""}, {""}, {"0", "0", "4", "2"}},
      {UI_KillCountType::SlotHeader, 9876, {""}, {""}, {"9", "8", "7", "6"}},
      {UI_KillCountType::SlotHeader, 12345, {""}, {""}, {"9", "9", "9", "9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + " with " + std::to_string(c.kills) + " kills");
    AbTests::UI_KillCount = c.style;
    Main::user.killCount = c.kills;
    // One counter serves the whole table, so this also has to wipe what the previous row wrote.
    counter.Init();
    EXPECT_EQ(counter.CurrentKillCountType(), c.style);
    const int active = static_cast<int>(c.style);
    EXPECT_EQ(Visible(), (std::vector<bool>{active == 0, active == 1, active == 2})) << "only the tested style";
    counter.UpdateUI();
    EXPECT_EQ(Shown(0), c.coin);
    EXPECT_EQ(Shown(1), c.nagura);
    EXPECT_EQ(Shown(2), c.slot);
  }
}

TEST_F(KillCountTest, InitClearsEveryTextAndCapsAtOnce) {
  AbTests::UI_KillCount = UI_KillCountType::CoinHeader;
  Main::user.killCount = 42;
  counter.Init();
  EXPECT_EQ(Shown(0), std::vector<std::string>{""}) << "the count appears with UpdateUI";
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"", "", "", ""}));
  Main::user.killCount = 200000;
  counter.Init();
  // No UpdateUI has run: above the cap Init writes the capped number itself, while 42 was left
  // blank.
  EXPECT_EQ(Shown(0), std::vector<std::string>{"99999"});
}

TEST_F(KillCountTest, StyleNoneShowsNothingAndKillsChangeNothing) {
  AbTests::UI_KillCount = UI_KillCountType::None;
  counter.Init();
  EXPECT_EQ(counter.CurrentKillCountType(), UI_KillCountType::None);
  for (int kills : {1, 5000}) {
    Main::user.killCount = kills;
    counter.UpdateUI();
    EXPECT_EQ(Visible(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Shown(0), std::vector<std::string>{""});
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"", "", "", ""}));
  }
}

TEST_F(KillCountTest, SwitchingToNoneKeepsTheLastStyleButHidesEveryGroup) {
  AbTests::UI_KillCount = UI_KillCountType::SlotHeader;
  counter.Init();
  AbTests::UI_KillCount = UI_KillCountType::None;
  // No group has the type None, so nothing replaces SlotHeader as the current type, yet the groups
  // are still switched off, and the later UpdateUI must not bring one back.
  counter.Init();
  EXPECT_EQ(counter.CurrentKillCountType(), UI_KillCountType::SlotHeader) << "not reset when no group matches";
  EXPECT_EQ(counter.ui_killCountType, UI_KillCountType::None);
  Main::user.killCount = 3;
  counter.UpdateUI();
  EXPECT_EQ(Visible(), (std::vector<bool>{false, false, false}));
}
