// The cursor overlay on a 540 x 960 screen, with its settings asset written per test into a small
// asset root beside copies of the shipped pictures, and the mouse driven through the engine input.
#include "game/cinema/cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/register.h"
#include "engine/render/register.h"
#include "game/register.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector2;
using Type = engine::PointerEvent::Type;

// These members come without enclosing braces, so a test can append more of them, each extra
// starting with a comma; the CursorScene constructor adds the braces.
constexpr const char* kPictures =
    R"("normalHand": "Cursor/NormalHand", "tapedHand": "Cursor/TapedHand", "tapedEffect": "Cursor/TapRing")";

struct CursorScene {
  // Declared before the scene and so destroyed after it: the asset folder object outlives the
  // Resources system that reads from its root.
  testing_support::AssetDir assets;
  engine::Scene scene;
  // Initialised from the scene, so it has to stay declared below it; members are initialised in
  // declaration order.
  engine::Input& input = scene.AddSystem<engine::Input>();
  engine::Resources* resources = nullptr;
  engine::testing::LogRecorder log;
  Cinema::Cursor* cursor = nullptr;

  // `settings`: the members of CursorSetting.cursor, or "" for no settings asset at all.
  explicit CursorScene(const std::string& settings) {
    engine::RegisterUiTypes();
    engine::RegisterRenderTypes();
    RegisterGameTypes();
    const auto shipped = std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets";
    std::filesystem::copy(shipped / "Cursor", assets.root() / "Cursor");
    std::filesystem::copy(shipped / "CenterCircle.png", assets.root() / "CenterCircle.png");
    // An empty string writes no file at all, which is a different case from an asset holding an
    // empty object.
    if (!settings.empty()) assets.Write("CursorSetting.cursor", "{" + settings + "}");
    resources = &scene.AddSystem<engine::Resources>(assets.root());
    // A fixed 0.02 s per frame makes delays, fades and ring growth come out the same on every run,
    // whatever the speed of the machine.
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    input.SetScreenSize({540, 960});
    // Added last because the cursor builds its overlay during AddComponent: the settings file, the
    // pictures, the resources and the screen size have to be in place by then.
    cursor = &scene.CreateGameObject("CursorViewer").AddComponent<Cinema::Cursor>();
  }
  // The event is only queued; a test has to call Frame() before it looks for the effect.
  void Pointer(Type type, Vector2 at) { input.QueuePointer({type, 0, at}); }
  void Frame() { scene.Frame(); }
  engine::Image& image() { return *cursor->_cursorImage.get(); }
  // Gives an empty string when the image has no sprite, so a comparison with a picture path fails
  // instead of dereferencing null.
  std::string picture() { return image().sprite() ? image().sprite()->resourcePath() : ""; }
};

}  // namespace

TEST(CursorTest, BuildsItsOverlayFromTheSettings) {
  CursorScene s(std::string(kPictures) + R"(, "centerAdjustment": true)");
  // No frame has run yet, so this shows that the overlay is complete as soon as the component has
  // been added.
  ASSERT_TRUE(s.cursor->_initialized);
  EXPECT_NE(s.cursor->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(s.cursor->GetComponent<engine::Canvas>()->sortingOrder, 1000);
  ASSERT_TRUE(s.cursor->_cursorObject);
  EXPECT_EQ(s.cursor->_cursorObject->name(), "Cusor");
  EXPECT_EQ(s.cursor->_centerObject->name(), "CenterImage");
  EXPECT_EQ(s.picture(), "Cursor/NormalHand");
  EXPECT_EQ(s.cursor->_centerObject->GetComponent<engine::Image>()->color(), engine::Color(1, 0, 0, 1));
  s.Frame();
  EXPECT_TRUE(s.cursor->_centerObject->activeSelf()) << "the hot-spot dot shows with centerAdjustment";
  // Enabled again, it binds the overlay it built instead of building another.
  s.cursor->setEnabled(false);
  s.cursor->setEnabled(true);
  EXPECT_EQ(s.cursor->transform().childCount(), 2);
}

TEST(CursorTest, FollowsUpToTheScreenEdgeAndStopsOrGlidesHomeBeyondIt) {
  struct Case {
    const char* what;
    std::string settings;
    float x;
    Vector2 expected;
  };
  // The pointer moves from (100, 300) to `x`, and one frame follows. x = 540 still counts as on
  // the screen, while 541 is beyond it and leaves the cursor at 100, or sends it to the centre
  // (540 / 2, 960 / 2) = (270, 480) with backToCenter. A smooth of 0.25 covers a quarter of the
  // way: 100 + 0.25 * (500 - 100) = 200.
  const Case cases[] = {
      {"on the right edge", "", 540, {540, 300}},
      {"one pixel beyond", "", 541, {100, 300}},
      {"one pixel beyond, back to centre", R"(, "backToCenter": true)", 541, {270, 480}},
      {"a quarter of the way", R"(, "smooth": 0.25)", 500, {200, 300}},
      {"smooth above 1 acts as 1", R"(, "smooth": 7)", 500, {500, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so neither the position nor the settings carry over.
    CursorScene s(kPictures + c.settings);
    s.Pointer(Type::Move, {100, 300});
    // With smooth 0.25 a share of 0.75 of the distance remains after each frame; 0.75^40 is about
    // 0.00001, far inside the half pixel allowed below.
    for (int i = 0; i < 40; ++i) s.Frame();  // settled at (100, 300), whatever the smoothing
    s.Pointer(Type::Move, {c.x, 300});
    // Exactly one frame: a second one would carry the smoothed case on beyond 200.
    s.Frame();
    EXPECT_NEAR(s.cursor->position().x, c.expected.x, 0.5f);
    EXPECT_NEAR(s.cursor->position().y, c.expected.y, 0.5f);
  }
}

TEST(CursorTest, WithTheCKeyModeOnlyCShowsItButTheButtonStillChangesThePicture) {
  CursorScene s(std::string(kPictures) + R"(, "DisplayType": 3)");
  // With DisplayType 3 and the key not yet pressed, a first frame leaves the cursor object hidden.
  s.Frame();
  EXPECT_FALSE(s.cursor->_cursorObject->activeSelf());
  s.input.QueueKey(Cinema::Cursor::kToggleKey, true);
  s.Frame();
  EXPECT_TRUE(s.cursor->_cursorObject->activeSelf());
  s.Pointer(Type::Down, {10, 10});
  s.Frame();
  EXPECT_EQ(s.picture(), "Cursor/TapedHand");
  // The key and the button are let go in the same frame. The picture changes back even though the
  // cursor object is hidden by then, so picture changes don't depend on visibility.
  s.input.QueueKey(Cinema::Cursor::kToggleKey, false);
  s.Pointer(Type::Up, {10, 10});
  s.Frame();
  EXPECT_FALSE(s.cursor->_cursorObject->activeSelf());
  EXPECT_EQ(s.picture(), "Cursor/NormalHand");
}

TEST(CursorTest, AFadingCursorFadesInOnThePressAndOutOnTheRelease) {
  CursorScene s(std::string(kPictures) + R"(, "DisplayType": 2, "fadeInSpeed": 10, "fadeOutSpeed": 10)");
  s.Frame();
  EXPECT_EQ(s.image().color().a, 0) << "unseen until the first press";
  s.Pointer(Type::Down, {10, 10});
  s.Frame();
  EXPECT_NEAR(s.image().color().a, 0.2f, 1e-4) << "one 0.02 s step at 10 per second, from the fade level";
  // Ten more steps of 0.2 are more than enough to pass full opacity. The alpha is not clamped: it
  // ends above 1 here and below 0 after the release, which is why both checks are strict
  // inequalities.
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_GT(s.image().color().a, 1);
  s.Pointer(Type::Up, {10, 10});
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_LT(s.image().color().a, 0);
}

TEST(CursorTest, TwoPressesWithinOneRingRestartTheSameRingFromNothing) {
  CursorScene s(kPictures);
  s.Pointer(Type::Down, {100, 100});
  s.Frame();
  s.Frame();
  // Kept as a raw pointer to compare identities after the second press; this relies on the ring
  // being reused rather than destroyed in between.
  engine::GameObject* ring = s.cursor->_tappedEffectObject.get();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->transform().parent(), &s.cursor->transform()) << "left where the tap happened";
  EXPECT_GT(ring->transform().localScale().x, 0);
  s.Pointer(Type::Up, {100, 100});
  s.Frame();
  s.Pointer(Type::Down, {200, 200});
  s.Frame();
  EXPECT_EQ(s.cursor->_tappedEffectObject.get(), ring) << "the same ring object";
  // From 0 again, then one growth step at the end of the frame (it had grown to 0.4 by then).
  EXPECT_NEAR(ring->transform().localScale().x, 0.1f, 1e-5);
  // At 0.1 a frame the ring needs about 19 more frames to get from 0.1 to 2, so 60 leave ample
  // room.
  for (int i = 0; i < 60; ++i) s.Frame();
  EXPECT_FALSE(ring->activeSelf()) << "put away once grown to twice its size";
}

TEST(CursorTest, AReleaseDuringTheInDelayWaitsItAndThenTheOutDelay) {
  CursorScene s(std::string(kPictures) + R"(, "delayInSpeed": 0.2, "delayOutSpeed": 0.1)");
  s.Pointer(Type::Down, {10, 10});
  s.Frame();
  // The press is still waiting out its 0.2 s delay, so the release queued next arrives in the
  // middle of a pending change.
  EXPECT_TRUE(s.cursor->_changing);
  s.Pointer(Type::Up, {10, 10});
  s.Frame();
  // -1 stands for "not seen yet", as the clock never runs below zero.
  double shownTaped = -1, shownNormal = -1;
  for (int i = 0; i < 40; ++i) {
    s.Frame();
    const std::string p = s.picture();
    if (p == "Cursor/TapedHand" && shownTaped < 0) shownTaped = s.scene.time().timeAsDouble();
    // The normal picture counts only once the pressed one has been seen, since it is also what
    // shows while the in delay is still running.
    if (p == "Cursor/NormalHand" && shownTaped >= 0 && shownNormal < 0) shownNormal = s.scene.time().timeAsDouble();
  }
  ASSERT_GT(shownTaped, 0) << "the pressed picture still comes";
  ASSERT_GT(shownNormal, 0);
  // The release was handled in the second frame, at 2 * 0.02 = 0.04 s. The normal picture is then
  // due near 0.34 s; the tolerance of 0.05 s allows for delays ending on whole frames.
  EXPECT_NEAR(shownNormal - 0.04, 0.2 + 0.1, 0.05) << "the in delay, then the out delay, from the release";
}

// Each block has its own scene and log recorder, so errors logged by one case can't satisfy the
// checks of the next.
TEST(CursorTest, MissingSettingsOrPicturesLeaveNoCursorAndSayWhy) {
  {
    CursorScene s("");
    s.Frame();
    EXPECT_FALSE(s.cursor->_initialized) << "no settings asset: inert";
    EXPECT_EQ(s.cursor->transform().childCount(), 0);
  }
  {
    // The settings can be read but name a picture that isn't in the asset folder. A single error
    // has to name both the settings file and the member at fault.
    CursorScene s(R"("normalHand": "Cursor/Missing")");
    s.Frame();
    EXPECT_FALSE(s.cursor->_initialized);
    EXPECT_EQ(s.log.count(engine::LogType::Error), 1);
    EXPECT_TRUE(s.log.contains(engine::LogType::Error, "CursorSetting.cursor")) << "the file";
    EXPECT_TRUE(s.log.contains(engine::LogType::Error, "normalHand")) << "the place";
  }
  {
    // Valid settings without any picture. The expected message says in Japanese that no cursor
    // image has been set.
    CursorScene s(R"("DisplayType": 0)");
    s.Frame();
    EXPECT_TRUE(s.log.contains(engine::LogType::Error, "カーソル画像が設定されていないよ！"));
    EXPECT_FALSE(s.cursor->_cursorImage);
  }
}
