// The developer tools on the service's canvas: the hidden keypad code, the debug menu made from
// its template, its toggles and buttons, the FPS view and the glyph-sheet text.
#include <algorithm>
#include <cmath>

#include "engine/core/resources.h"
#include "engine/input/input.h"
#include "engine/render/register.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "services/debug/debug_text.h"
#include "services/debug/service_canvas.h"
#include "services/services_host.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

using engine::Vector2;

// Divides evenly into zones of 360 by 800, which the edge cases below rely on.
constexpr Vector2 kScreen{1080, 2400};

// The centre of a digit's zone: "1" bottom left, "9" top right.
Vector2 ZoneCentre(char digit) {
  // Digits run left to right and bottom to top from the lower left corner. For '6' the index is 5,
  // giving column 2 and row 1, so the centre is (900, 1200). Valid for '1' to '9'.
  const int key = digit - '1';
  return {(key % 3 + 0.5f) * kScreen.x / 3, (key / 3 + 0.5f) * kScreen.y / 3};
}

// A zone includes its left and bottom edges and excludes its right and top ones: x = 360 already
// belongs to '2', and x = 1080 is off the keypad.
TEST(HiddenCommandKeypad, ZonesCornersAndEdges) {
  struct Case {
    Vector2 point;
    char key;  // 0: off the keypad
  } cases[] = {
      {{0, 0}, '1'},       {{1079.9f, 0}, '3'},   {{0, 2399.9f}, '7'},  {{1079.9f, 2399.9f}, '9'},
      {{360, 0}, '2'},     {{359.9f, 0}, '1'},    {{540, 800}, '5'},    {{540, 799.9f}, '2'},
      {{1080, 10}, 0},     {{10, 2400}, 0},       {{1080, 2400}, 0},    {{-0.1f, 10}, 0},
      {{10, -0.1f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(HiddenCommand::KeyAt(c.point, kScreen), c.key);
  }
  EXPECT_EQ(HiddenCommand::KeyAt({10, 10}, {0, 0}), 0) << "no screen, no keypad";
}

class HiddenCommandTest : public ::testing::Test {
 protected:
  HiddenCommandTest() {
    command = &scene.CreateGameObject("Canvas").AddComponent<HiddenCommand>();
    command->onMatch = [this] { ++matches; };
  }
  // The digit is entered on the press; the release is needed so that the next press counts as a
  // new one.
  void Tap(Vector2 point) {
    command->Observe(point, true, kScreen);
    command->Observe(point, false, kScreen);
  }
  void TapDigits(std::string_view digits) {
    for (char d : digits) Tap(ZoneCentre(d));
  }

  engine::Scene scene;
  HiddenCommand* command = nullptr;
  int matches = 0;
};

// The code compares a sliding window of the latest digits with the password, so leading digits do
// no harm ("79793" ends in 793) but one in between does ("7193").
TEST_F(HiddenCommandTest, MatchesWhenTheLastTapsEqualThePassword) {
  struct Case {
    const char* taps;
    int matches;
  } cases[] = {
      {"793", 1}, {"1793", 1}, {"79793", 1}, {"793793", 2}, {"7193", 0}, {"79", 0}, {"397", 0}, {"", 0},
  };
  command->password = "793";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taps);
    // Three fillers push the previous case out of the window. Without them the "79" case followed
    // by "397" would complete 793 on its first tap and count a match. The counter is cleared after
    // them, not before.
    TapDigits("555");  // whatever came before
    matches = 0;
    TapDigits(c.taps);
    EXPECT_EQ(matches, c.matches);
  }
}

TEST_F(HiddenCommandTest, APressCountsOnceHoweverLongAndFarItMoves) {
  command->password = "79";
  command->Observe(ZoneCentre('7'), true, kScreen);
  // The slide passes over '9' twice, which would complete the password if a held press could enter
  // digits.
  for (char over : {'8', '9', '6', '9'}) command->Observe(ZoneCentre(over), true, kScreen);
  // The word is always as long as the password, padded with spaces on the left until enough digits
  // arrive.
  EXPECT_EQ(command->word(), " 7");
  command->Observe(ZoneCentre('9'), false, kScreen);
  EXPECT_EQ(matches, 0) << "the release of a held press enters nothing";
  Tap(ZoneCentre('9'));
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(command->word(), "79");
}

TEST_F(HiddenCommandTest, TapsOffTheKeypadAreIgnoredButStillArmThePress) {
  command->password = "13";
  command->Observe(ZoneCentre('1'), true, kScreen);
  command->Observe(ZoneCentre('1'), false, kScreen);
  command->Observe({kScreen.x, 10}, true, kScreen);  // the right edge: column 3
  command->Observe(ZoneCentre('3'), true, kScreen);   // the same press slid on: still held
  command->Observe(ZoneCentre('3'), false, kScreen);
  // The press that began off the keypad entered nothing, not even when it slid onto '3'. A fresh
  // tap there then completes "13".
  EXPECT_EQ(command->word(), " 1");
  Tap(ZoneCentre('3'));
  EXPECT_EQ(matches, 1);
}

// An empty password is replaced by nine characters that are not digits. Since the keypad can enter
// digits alone, no sequence can equal it, and the word takes the same length.
TEST_F(HiddenCommandTest, AnEmptyPasswordSwitchesTheCodeOff) {
  auto& empty = scene.CreateGameObject("Other").AddComponent<HiddenCommand>();
  int opened = 0;
  empty.onMatch = [&] { ++opened; };
  for (int round = 0; round < 3; ++round)
    for (char d = '1'; d <= '9'; ++d) {
      empty.Observe(ZoneCentre(d), true, kScreen);
      empty.Observe(ZoneCentre(d), false, kScreen);
      // Enters the digit directly as well, so the check covers both the pointer path and the plain
      // digit path.
      empty.EnterDigit(d);
    }
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(empty.password.size(), 9u);
  EXPECT_EQ(std::count_if(empty.password.begin(), empty.password.end(), ::isdigit), 0);
  EXPECT_EQ(empty.word().size(), 9u);
}

// The service with its real canvas content, as the app installs it.
class DebugMenuTest : public ::testing::Test {
 protected:
  // Order matters here. Component types are registered and the resources system added before the
  // content is installed, because the templates are loaded through them. The screen size is given
  // to both the platform and the input, so that tap positions and keypad zones agree. One frame
  // after Start lets the new components begin.
  DebugMenuTest() : s(dir.path()) {
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterServiceTypes();
    s.platform.screenWidth = static_cast<int>(kScreen.x);
    s.platform.screenHeight = static_cast<int>(kScreen.y);
    s.platform.screenDpi = 420;
    input = &s.scene->AddSystem<engine::Input>();
    input->SetScreenSize(kScreen);
    events = &s.scene->AddSystem<engine::EventSystem>(*s.scene);
    s.scene->AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
    InstallServiceContent(*s.scene, *s.service);
    s.service->OnPrevLevelButton = [this] { ++prevLevels; };
    s.service->OnNextLevelButton = [this] { ++nextLevels; };
    s.Start();
    s.scene->RunFrames(1);
  }
  SystemService& service() { return *s.service; }
  // Read from the installed content, so the tests follow the setting and never spell out the code.
  const std::string& password() { return service().hiddenCommand->password; }
  bool canvasEnabled() { return service().canvas && service().canvas->enabled(); }
  // A tap through the event system, as a finger gives it.
  void Tap(Vector2 point) {
    events->ProcessPointerEvent({engine::PointerEvent::Type::Down, 0, point});
    events->ProcessPointerEvent({engine::PointerEvent::Type::Up, 0, point});
  }
  void EnterPassword() {
    for (char d : password()) Tap(ZoneCentre(d));
  }
  // Callers may keep the reference: closing the menu hides it, and opening it again reuses the
  // same object.
  DebugMenuBase& OpenedMenu() {
    EnterPassword();
    EXPECT_NE(service().debugMenu(), nullptr);
    return *service().debugMenu();
  }
  // Counts menus in the scene instead of trusting the service's pointer, which would hide a
  // duplicate.
  int MenusInScene() {
    int n = 0;
    for (auto* go : s.scene->FindObjectsOfType<DebugMenuBase>(true)) n += go != nullptr;
    return n;
  }

  // Declared first so that it is already recording while the constructor installs the content; the
  // first test reads those messages.
  engine::testing::LogRecorder log;
  TempDir dir;
  ServiceScene s;
  engine::Input* input = nullptr;
  engine::EventSystem* events = nullptr;
  int prevLevels = 0, nextLevels = 0;
};

TEST_F(DebugMenuTest, TheCanvasContentIsInstalledAndHiddenAtStart) {
  // Plain log lines are skipped. Warnings and errors fail the test just when they mention the
  // service's content or the quality settings, so unrelated ones are tolerated.
  for (const engine::LogEntry& e : log.entries()) {
    if (e.type == engine::LogType::Log) continue;
    EXPECT_TRUE(e.message.find("Orvane/") == std::string::npos && e.message.find("Settings/Quality") == std::string::npos &&
                e.message.find("SystemService") == std::string::npos)
        << e.message;
  }
  ASSERT_TRUE(service().canvas);
  ASSERT_TRUE(service().hiddenCommand);
  EXPECT_FALSE(password().empty()) << "the code is a setting of the canvas content";
  // Each character must be a digit, because neither the keypad zones nor the number keys can enter
  // anything else.
  EXPECT_EQ(std::count_if(password().begin(), password().end(), ::isdigit), static_cast<long>(password().size()));
  EXPECT_FALSE(service().levelButtonsRoot->activeSelf());
  EXPECT_FALSE(canvasEnabled());
  EXPECT_EQ(service().debugMenu(), nullptr) << "nothing of the menu exists before the code";
  EXPECT_EQ(service().resolutionSettings.urpAssets.size(), 3u) << "the quality presets are content too";
}

TEST_F(DebugMenuTest, TheCodeOpensTheMenuWhichIsMadeOnceAndNeverHits) {
  std::vector<engine::RaycastResult> hits;
  engine::PointerEventData probe;
  probe.position = ZoneCentre('5');
  // A ray at the middle of the keypad must hit nothing, or the hidden keypad would swallow touches
  // meant for the game.
  events->RaycastAll(probe, hits);
  EXPECT_TRUE(hits.empty()) << "the keypad only observes";

  DebugMenuBase& menu = OpenedMenu();
  EXPECT_TRUE(menu.Visible());
  EXPECT_TRUE(canvasEnabled());
  EXPECT_EQ(menu.transform().parent(), service().canvasTransform.get());

  menu.closeButton->Press();
  EXPECT_FALSE(menu.Visible());
  // With the menu closed and no other tool showing, the whole canvas is switched off again.
  EXPECT_FALSE(canvasEnabled());

  EnterPassword();
  // The code has already shown the menu, so this second request must find the existing one.
  service().ShowDebugMenu();
  EXPECT_EQ(service().debugMenu(), &menu);
  EXPECT_TRUE(menu.Visible());
  EXPECT_EQ(MenusInScene(), 1);
}

TEST_F(DebugMenuTest, TheKeyboardsDigitsEnterTheCodeToo) {
  for (std::size_t i = 0; i < password().size(); ++i) {
    // The character doubles as the key code of the main row. On odd positions the keypad key is
    // used instead: '7' becomes Keypad1 + 6.
    const int digit = password()[i];
    // Alternate the main row and the keypad.
    const int key = i % 2 ? engine::KeyCode::Keypad1 + (digit - '1') : digit;
    input->QueueKey(key, true);
    // Press and release fall in separate frames, so a digit that repeats in the code is seen as
    // two presses.
    s.scene->RunFrames(1);
    input->QueueKey(key, false);
    s.scene->RunFrames(1);
  }
  ASSERT_NE(service().debugMenu(), nullptr);
  EXPECT_TRUE(service().debugMenu()->Visible());
}

TEST_F(DebugMenuTest, TheMenuShowsVersionsRenderSizeAndSixGroupRows) {
  // Set before the menu opens, since its text is built then. Five values are given and the
  // expected text has six rows: an empty value and a missing one both leave the row blank.
  s.service->mutableSaveData()->testGroupValues = {"LevelTable_a", "Banner_on", "", "UI_KillCount_Coin", "Skin_2"};
  DebugMenuBase& menu = OpenedMenu();
  EXPECT_EQ(menu.versionsText->text().rfind("app: " + Analytics::ApplicationVersion() + "\nbuild: ", 0), 0u)
      << menu.versionsText->text();
  // Two line breaks mean three lines; what follows "build: " is left open because it depends on
  // the build.
  EXPECT_EQ(std::count(menu.versionsText->text().begin(), menu.versionsText->text().end(), '\n'), 2);
  const engine::Vector2Int size = service().renderSize();
  EXPECT_EQ(menu.resolutionText->text(),
            std::to_string(size.x) + " x " + std::to_string(size.y) + " dpi=" + std::to_string(static_cast<int>(service().ScreenDpi())));
  EXPECT_EQ(menu.testGroupText->text(), "0: LevelTable_a\n1: Banner_on\n2: \n3: UI_KillCount_Coin\n4: Skin_2\n5: \n");
}

TEST_F(DebugMenuTest, TogglesStartOffAndDoTheirJob) {
  DebugMenuBase& menu = OpenedMenu();
  EXPECT_FALSE(menu.fpsToggle->isOn());
  EXPECT_FALSE(menu.lvMoveToggle->isOn());
  EXPECT_EQ(service().fpsView(), nullptr) << "turning the toggles off at start fires nothing";
  // With the menu out of the way, the canvas state below depends on the toggled tools alone. The
  // toggles still work while the menu is hidden.
  menu.closeButton->Press();

  menu.fpsToggle->setIsOn(true);
  FpsView* view = service().fpsView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Visible());
  EXPECT_TRUE(canvasEnabled()) << "the FPS text alone keeps the canvas on";
  // The view needs frames to sample before it has averages to show.
  s.scene->RunFrames(3);
  EXPECT_EQ(view->text->Text().rfind("AVG: ", 0), 0u) << view->text->Text();
  menu.fpsToggle->setIsOn(false);
  EXPECT_FALSE(view->Visible());
  EXPECT_FALSE(canvasEnabled());
  menu.fpsToggle->setIsOn(true);
  EXPECT_EQ(service().fpsView(), view) << "made once";

  menu.fpsToggle->setIsOn(false);
  menu.lvMoveToggle->setIsOn(true);
  EXPECT_TRUE(service().levelButtonsRoot->activeSelf());
  EXPECT_TRUE(canvasEnabled());
  // One press back and two forward, so swapped callbacks would show in the counts.
  service().prevLevelButton->Press();
  service().nextLevelButton->Press();
  service().nextLevelButton->Press();
  EXPECT_EQ(prevLevels, 1);
  EXPECT_EQ(nextLevels, 2);
  menu.lvMoveToggle->setIsOn(false);
  EXPECT_FALSE(service().levelButtonsRoot->activeSelf());
  EXPECT_FALSE(canvasEnabled());
}

TEST_F(DebugMenuTest, ButtonsResetTheGroupsAndOpenTheMediationDebugger) {
  DebugMenuBase& menu = OpenedMenu();
  int resets = 0;
  service().OnResetAbTests = [&] { ++resets; };
  s.service->mutableSaveData()->testGroupValues = {"stale"};
  // The menu was opened before the groups changed, so its text has to be refreshed to contain
  // "stale". Otherwise the check after the reset would pass without proving anything.
  menu.UpdateTestGroupText();
  menu.resetAbTestsButton->Press();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(menu.testGroupText->text().find("stale"), std::string::npos) << "the text follows the new draw";

  menu.mediationDebuggerButton->Press();
  EXPECT_TRUE(log.contains(engine::LogType::Log, "Show MediationDebugger"));
}

TEST(FpsViewAverages, FollowTheFrameTimeAndWeighSpikes) {
  engine::Scene scene;
  auto& view = scene.CreateGameObject("Fps").AddComponent<FpsView>();
  // Enough samples for the start value to fade: at a weight of 0.05 per frame, 0.95 to the power
  // 400 is about 1e-9.
  for (int i = 0; i < 400; ++i) view.Sample(1.0f / 60);
  EXPECT_NEAR(view.AverageFps(), 60, 0.01);
  EXPECT_NEAR(view.SpikeFps(), 60, 0.01);
  // One 0.25 s hitch in steady 60 Hz frames: the power mean drops far below the plain average.
  view.Sample(0.25f);
  // The average is taken over frame times and then inverted: 0.01667 + 0.23333 * 0.05 = 0.02833 s,
  // about 35.3 fps.
  EXPECT_NEAR(view.AverageFps(), 1 / (1.0f / 60 + (0.25f - 1.0f / 60) * 0.05f), 0.01);
  // The power mean favours long frames, so the same hitch must pull this figure below about 7 fps.
  EXPECT_LT(view.SpikeFps(), view.AverageFps() / 5);
  view.interpolation = 7;  // limited to 1: the last frame only
  view.Sample(0.5f);
  EXPECT_NEAR(view.AverageFps(), 2, 1e-4);
  EXPECT_EQ(view.Describe().rfind("AVG: 2.0\nSPK: 2.0\n0x0(0)\nadT: 0.0", 0), 0u) << view.Describe();
}

TEST(DebugTextMesh, GlyphCellsPenAndBackground) {
  engine::Scene scene;
  engine::GameObject& go = scene.CreateGameObject("Text");
  auto& rt = go.AddComponent<engine::RectTransform>();
  // With the pivot at the lower left, local y runs from 0 to 100, so the first line starts at 100
  // - 5 = 95 and the second at 95 - 25 = 70. The pen moves 10 + 2 = 12 per character, which puts
  // "b" at x = 5 + 24 = 29, past the space.
  rt.sizeDelta = {200, 100};
  rt.pivot = {0, 0};
  auto& text = go.AddComponent<DebugText>();
  text.charWidth = 10;
  text.charSpace = 2;
  text.lineHeight = 25;
  text.margin = 5;
  text.setColor(engine::Color(0, 1, 0, 1));
  text.SetText("A b\nC");
  text.Rebuild();
  const auto& v = text.mesh().vertices;
  // Background, then "A", "b" (the space draws nothing but advances) and "C" on the next line.
  ASSERT_EQ(v.size(), 4u * 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].uv, (Vector2{DebugText::kSolidU, DebugText::kSolidV}));
    EXPECT_EQ(v[i].color, text.backGroundColor);
  }
  struct Glyph {
    int quad;
    int code;
    Vector2 topLeft;
  } glyphs[] = {{1, 'A', {5, 95}}, {2, 'b', {5 + 2 * 12, 95}}, {3, 'C', {5, 70}}};
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE(static_cast<char>(g.code));
    // Four vertices per quad, with the background as quad 0. Within a quad, vertex 0 is the lower
    // left corner and vertex 2 the upper right.
    const engine::UIVertex* q = &v[static_cast<std::size_t>(g.quad) * 4];
    // The sheet is a 16 by 16 grid indexed by character code. 'A' is 65, so column 1 and row 4.
    // Rows count from the top while v grows upwards, so its cell spans v from 11/16 to 12/16.
    const float column = static_cast<float>(g.code % 16), row = static_cast<float>(g.code / 16);
    EXPECT_EQ(Vector2(q[0].position), (Vector2{g.topLeft.x, g.topLeft.y - 20})) << "twice as tall as wide";
    EXPECT_EQ(Vector2(q[2].position), (Vector2{g.topLeft.x + 10, g.topLeft.y}));
    EXPECT_EQ(q[0].uv, (Vector2{column / 16, 1 - (row + 1) / 16}));
    EXPECT_EQ(q[2].uv, (Vector2{(column + 1) / 16, 1 - row / 16}));
    EXPECT_EQ(q[0].color, text.color());
  }
}

TEST(DebugTextMesh, TheSolidCellIsSolidInTheCommittedSheet) {
  engine::Scene scene;
  engine::RegisterRenderTypes();
  auto& resources = scene.AddSystem<engine::Resources>(STRETCHY_SOURCE_DIR "/assets");
  auto sheet = resources.Load<engine::Texture>("Orvane/Textures/DebugGlyphs");
  ASSERT_NE(sheet, nullptr);
  // Turns the background's texture coordinate into a pixel. It must be fully opaque, or the
  // background quad would take on the transparency of the sheet.
  const int x = static_cast<int>(DebugText::kSolidU * sheet->width()), y = static_cast<int>(DebugText::kSolidV * sheet->height());
  EXPECT_EQ(sheet->GetPixel(x, y).a, 1);
  EXPECT_EQ(sheet->height(), 2 * sheet->width()) << "square texture cells would squash the 1 : 2 glyphs";
  // The cell of "A" (row 4 from the top, column 1) has ink; the space's cell has none.
  auto ink = [&](int code) {
    const int cw = sheet->width() / 16, ch = sheet->height() / 16;
    // Pixel rows count from the bottom, so the row is flipped. For 'A' the cell begins five cell
    // heights below the top edge.
    const int x0 = (code % 16) * cw, y0 = sheet->height() - (code / 16 + 1) * ch;
    float sum = 0;
    for (int yy = y0; yy < y0 + ch; ++yy)
      for (int xx = x0; xx < x0 + cw; ++xx) sum += sheet->GetPixel(xx, yy).a;
    return sum;
  };
  EXPECT_GT(ink('A'), 20);
  // Compared with exact zero, so even one faint pixel bleeding into the space's cell fails.
  EXPECT_EQ(ink(' '), 0);
}

}  // namespace
}  // namespace services_test
