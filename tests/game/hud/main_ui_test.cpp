// The HUD template as the game scene uses it: loaded through the resources and instantiated.
#include "game/hud/main_ui.h"

#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/register.h"
#include "engine/ui/image.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "game/hud/kill_count.h"
#include "game/hud/level_complete.h"
#include "game/register.h"
#include "game/main/ab_tests.h"
#include "game/main/main.h"
#include "tests/support/log_recorder.h"

namespace {

// The log recorder is declared first, so it exists before the scene and still stands when the
// scene is torn down. Complaints made while the prefab loads are therefore counted too, which the
// wiring test relies on when it asks for zero problems.
struct MainUiTest : ::testing::Test {
  engine::testing::LogRecorder log;
  engine::Scene scene;
  engine::Resources& resources = scene.AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
  MainUi* ui = nullptr;

  MainUiTest() {
    // Registration must come before the prefab is instantiated, because the components a prefab
    // names are looked up in the type registry.
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    RegisterGameTypes();
    scene.AddSystem<engine::AnimationSystem>(scene);
    // The user record is static on Main, so without this reset a kill count left by an earlier
    // test in the same process would carry over.
    Main::user = UserData{};
    engine::GameObject* hud = resources.InstantiatePrefab("UI/MainUi", scene);
    // A failed load leaves ui null instead of crashing here. Each test therefore starts with
    // ASSERT_NE on it before touching a member.
    if (hud) ui = hud->GetComponent<MainUi>();
  }
  // One test switches the static header style, and the destructor puts it back even when an ASSERT
  // has ended that test early.
  ~MainUiTest() override {
    AbTests::UI_KillCount = UI_KillCountType::CoinHeader;
    Main::user = UserData{};
  }
};

}  // namespace

TEST_F(MainUiTest, TheTemplateWiresEveryPartAndTheThreeHeaderStyles) {
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(log.problems(), 0);
  // These are ASSERTs because the lines below dereference the parts and index three groups; going
  // on after a failure would crash the run.
  ASSERT_TRUE(ui->levelText && ui->killCountUi && ui->fingerUi && ui->windowRoot && ui->LevelComplete());
  const auto& groups = ui->killCountUi->killCountUis;
  ASSERT_EQ(groups.size(), 3u);
  const std::pair<UI_KillCountType, std::size_t> expected[] = {
      {UI_KillCountType::CoinHeader, 1}, {UI_KillCountType::NaguraHeader, 1}, {UI_KillCountType::SlotHeader, 4}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(groups[i].Type, expected[i].first);
    EXPECT_TRUE(groups[i].RootObj);
    ASSERT_EQ(groups[i].Texts.size(), expected[i].second);
    for (auto& t : groups[i].Texts) EXPECT_TRUE(t);
  }
}

// The game flow at each level start: level text, header shown from index 1 on, counter reset.
TEST_F(MainUiTest, TheHeaderIsHiddenAtLevelZeroAndReadsLevelNFromOneOn) {
  ASSERT_NE(ui, nullptr);
  AbTests::UI_KillCount = UI_KillCountType::SlotHeader;
  Main::user.killCount = 42;
  struct Case {
    int level;
    bool shown;
    const char* text;
  } cases[] = {{0, false, "Level 0"}, {1, true, "Level 1"}, {23, true, "Level 23"}, {0, false, "Level 0"}};
  // The last row goes back to level 0 after 23, which proves that the header can be hidden again
  // and not just left hidden from the start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ui->UpdateLevelCount(c.level);
    ui->EnableHeader(c.level != 0);
    ui->Init();
    ui->UpdateKillCount();
    // The text is expected to change even while the header is hidden, so "Level 0" is already in
    // place at index 0.
    EXPECT_EQ(ui->levelText->text(), c.text);
    // The hierarchy state is read, not the object's own flag, so the check holds whether the text
    // itself or an object above it is switched off.
    EXPECT_EQ(ui->levelText->gameObject().activeInHierarchy(), c.shown);
    EXPECT_EQ(ui->killCountUi->gameObject().activeInHierarchy(), c.shown);
    // The slot header spreads the number over four texts. For 42 the text at index 2 holds the
    // tens digit "4", as it does when digits are aligned to the right.
    EXPECT_EQ(ui->killCountUi->killCountUis[2].Texts[2]->text(), "4");
  }
}

TEST_F(MainUiTest, TheFingerHintHidesOnce) {
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->fingerUi->gameObject().activeSelf());
  ui->HideFingerUi();
  EXPECT_FALSE(ui->fingerUi->gameObject().activeSelf());
  // The second call must leave the finger hidden, so hiding cannot be written as a toggle.
  ui->HideFingerUi();
  EXPECT_FALSE(ui->fingerUi->gameObject().activeSelf());
}

TEST_F(MainUiTest, TheLevelCompleteOverlayStartsHiddenAndShowsAndHides) {
  ASSERT_NE(ui, nullptr);
  LevelComplete& overlay = *ui->LevelComplete();
  ASSERT_TRUE(overlay.image && overlay.animator);
  engine::Transform* banner = overlay.transform().Find("Banner");
  ASSERT_NE(banner, nullptr);
  // One frame has to pass before the hidden state can be read, since the overlay takes it up as
  // the scene runs.
  scene.Frame();
  EXPECT_FALSE(overlay.image->enabled()) << "disabled at start";
  EXPECT_EQ(banner->localScale().x, 0.0f);
  ui->ShowLevelComplete();
  scene.RunFrames(30);  // half a second: the banner has popped in
  EXPECT_TRUE(overlay.image->enabled());
  EXPECT_EQ(overlay.animator->GetCurrentAnimatorStateInfo().name, "LevelComplete");
  EXPECT_FLOAT_EQ(banner->localScale().x, 1.0f);
  ui->HideLevelComplete();
  // A single frame is enough here: hiding has no closing animation to wait for, and the banner is
  // back at scale 0 at once.
  scene.Frame();
  EXPECT_FALSE(overlay.image->enabled());
  EXPECT_EQ(overlay.animator->GetCurrentAnimatorStateInfo().name, "0");
  EXPECT_EQ(banner->localScale().x, 0.0f);
  EXPECT_EQ(log.problems(), 0);
}

// The first level's hint is a drawn finger: a shape on a transparent ground, not a filled box.
TEST_F(MainUiTest, TheHintShowsAFingerPicture) {
  ASSERT_NE(ui, nullptr);
  engine::Transform* finger = ui->fingerUi->Find("Finger");
  ASSERT_NE(finger, nullptr);
  const engine::Image* image = finger->gameObject().GetComponent<engine::Image>();
  ASSERT_TRUE(image && image->sprite() && image->sprite()->texture);
  const engine::Texture& picture = *image->sprite()->texture;
  // Each comparison adds 0 or 1. Pixels with alpha from 0.05 to 0.95, such as softened edges,
  // count in neither total.
  int clear = 0, solid = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const float a = picture.GetPixel(x, y).a;
      clear += a < 0.05f;
      solid += a > 0.95f;
    }
  // For a picture of 100 by 100 the limits are more than 2500 clear and more than 1250 solid
  // pixels. A filled box fails the first and an empty picture the second.
  const int all = picture.width() * picture.height();
  EXPECT_GT(clear, all / 4) << "the ground around the finger is transparent";
  EXPECT_GT(solid, all / 8) << "the finger itself is opaque";
  // Row 0 is the bottom of the picture, so a y just under the height samples the top edge.
  EXPECT_GT(picture.GetPixel(picture.width() / 2, picture.height() - 10).a, 0.95f) << "the fingertip is at the top centre";
  EXPECT_LT(picture.GetPixel(5, picture.height() - 5).a, 0.05f);
}
