/*
 * Checks where rectangles land and how large they are, from anchors, pivots, transforms and canvas
 * scale. The tests set fields and read the result at once, without running a frame, so the
 * geometry must be worked out on request and not left over from a canvas pass. Expected values are
 * in screen pixels on the fixture's 1000 x 2000 screen, except where a test asks for canvas units
 * or a bare scale.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace ui_testing {
namespace {

class LayoutTest : public ::testing::Test, public UiFixture {};

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceTheRectOnScreen) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect screen;  // expected, inside a 400 x 300 parent whose bottom-left is at (100, 200)
  };
  // The size is the anchor span plus sizeDelta, and the pivot sits at its place between the
  // anchors plus anchoredPosition. For the low pivot with margins: 400 - 20 by 300 - 40 gives 380
  // x 260, and the corner (100, 200) plus (10, 20) gives (110, 220).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {250, 325, 100, 50}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, -20}, {260, 305, 100, 50}},
      {"bottom-left anchor, bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {5, 6}, {105, 206, 100, 50}},
      {"top-right anchor, top-right pivot", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-5, -6}, {395, 444, 100, 50}},
      {"top-right anchor, centre pivot", {1, 1}, {1, 1}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {450, 475, 100, 50}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 400, 300}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {110, 220, 380, 260}},
      {"stretched with margins, pivot low", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {10, 20}, {110, 220, 380, 260}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 10}, {100, 210, 400, 30}},
      {"right half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {300, 200, 200, 300}},
  };
  Canvas& canvas = AddCanvas("Canvas");
  GameObject& parent = AddRect("Parent", canvas.transform(), {0, 0}, {400, 300});
  RectTransform& prt = *parent.GetComponent<RectTransform>();
  // With anchors and pivot all at zero, anchoredPosition is simply the parent's bottom-left corner
  // on the canvas.
  prt.anchorMin = prt.anchorMax = prt.pivot = {0, 0};
  prt.anchoredPosition = {100, 200};  // the canvas is the 1000 x 2000 screen
  GameObject& child = AddRect("Child", parent.transform(), {0, 0}, {0, 0});
  RectTransform& rt = *child.GetComponent<RectTransform>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One child serves all cases, so each case must set all five fields or it would inherit values
    // from the one before.
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.anchoredPosition = c.anchoredPosition;
    const Rect r = rt.screenRect();
    EXPECT_NEAR(r.x, c.screen.x, 1e-3);
    EXPECT_NEAR(r.y, c.screen.y, 1e-3);
    EXPECT_NEAR(r.width, c.screen.width, 1e-3);
    EXPECT_NEAR(r.height, c.screen.height, 1e-3);
  }
}

TEST_F(LayoutTest, WorldCornersFollowRotationAndScaleOfTheTransform) {
  Canvas& canvas = AddCanvas("Canvas");
  GameObject& go = AddRect("R", canvas.transform(), {0, 0}, {100, 50});
  go.transform().setLocalScale({2, 2, 1});
  // A quarter turn maps (x, y) to (-y, x). The bottom-left corner (-50, -25) doubles to (-100,
  // -50), turns to (50, -100), and lands at (550, 900) around the centre (500, 1000).
  go.transform().setLocalEulerAngles({0, 0, 90});
  const auto c = go.GetComponent<RectTransform>()->GetWorldCorners();
  // Bottom-left, top-left, top-right, bottom-right, turned a quarter about the screen centre.
  const Vector3 expected[4] = {{550, 900, 0}, {450, 900, 0}, {450, 1100, 0}, {550, 1100, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(c[i].x, expected[i].x, 1e-3);
    EXPECT_NEAR(c[i].y, expected[i].y, 1e-3);
  }
}

TEST(CanvasScaler, ScaleFollowsTheReferenceResolution) {
  struct Case {
    const char* name;
    Vector2 screen;
    float match;
    float scale;
  };
  // Reference 1080 x 1920.
  const Case cases[] = {
      {"same screen", {1080, 1920}, 0, 1},
      {"half width, match width", {540, 1920}, 0, 0.5f},
      {"half width, match height", {540, 1920}, 1, 1},
      {"half width, halfway in log space", {540, 1920}, 0.5f, 0.70710678f},
      {"double both", {2160, 3840}, 0.3f, 2},
      {"wider and shorter cancel at 0.5", {2160, 960}, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scaler belongs to no object here; ComputeScale gets the screen size as an argument.
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = c.match;
    // Width and height ratios are blended as logarithms. Half width at match 0.5 gives 2^(-0.5),
    // about 0.707; ratios of 2 and 0.5 give exponents 1 and -1, which cancel to a scale of 1.
    EXPECT_NEAR(scaler.ComputeScale(c.screen), c.scale, 1e-5);
  }
}

TEST_F(LayoutTest, AScaledCanvasCoversTheScreenInCanvasUnits) {
  Canvas& canvas = AddCanvas("Canvas");
  CanvasScaler& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2;
  GameObject& full = AddRect("Full", canvas.transform(), {0, 0}, {0, 0});
  full.GetComponent<RectTransform>()->StretchToParent();
  // At 2 pixels per canvas unit, 1000 x 2000 pixels are 500 x 1000 units; screenRect multiplies
  // the factor back in.
  EXPECT_EQ(full.GetComponent<RectTransform>()->rect().size(), Vector2(500, 1000));
  const Rect r = full.GetComponent<RectTransform>()->screenRect();
  EXPECT_EQ(r, (Rect{0, 0, 1000, 2000}));
}

}  // namespace
}  // namespace ui_testing
