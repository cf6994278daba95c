#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/light.h"
#include "engine/render/quality.h"
#include "engine/render/shadows.h"
#include "render_test_support.h"

namespace engine {
namespace {

using test::NullRenderScene;

Bounds Box(Vector3 min, Vector3 max) { return Bounds::FromMinMax(min, max); }

// Whose shadow counts: only what falls on a receiver's parts clear of the caster's own box.
TEST(ShadowReaches, OnlyShadowsOnOtherSurfacesCount) {
  const Vector3 slant = Vec3::Normalized(Vector3(1, -2, 0)), down(0, -1, 0);
  const Bounds ground = Box({-20, -1, -20}, {20, 0, 20});
  const Bounds plane = Box({-20, 0, -20}, {20, 0, 20});  // a flat sheet
  struct Case {
    const char* what;
    Bounds caster;
    Vector3 light;
    Bounds receiver;
    bool reaches;
  };
  const Case cases[] = {
      {"a post on the ground", Box({-0.1f, 0, -0.1f}, {0.1f, 2, 0.1f}), slant, ground, true},
      {"a post on a sheet", Box({-0.1f, 0, -0.1f}, {0.1f, 2, 0.1f}), slant, plane, true},
      {"a box on a sheet, the sun straight above", Box({-1, 0, -1}, {1, 2, 1}), down, plane, false},
      {"a box over a sheet, the sun straight above", Box({-1, 1, -1}, {1, 2, 1}), down, plane, true},
      {"the ground under a body sunk into it", ground, slant, Box({-0.3f, -0.02f, -0.3f}, {0.3f, 1.8f, 0.3f}), false},
      {"the ground under a body at its edge", ground, slant, Box({19.8f, -0.02f, -0.3f}, {20.4f, 1.8f, 0.3f}), false},
      {"the ground over a floor below it", ground, slant, Box({-30, -5, -30}, {30, -4, 30}), true},
      {"a wall beside the ground it stands on", Box({0, 0, -5}, {0.5f, 6, 5}), slant, ground, true},
      {"a post behind the receiver from the sun", Box({5, 0, -0.1f}, {5.2f, 2, 0.1f}), slant,
       Box({-1, 0, -1}, {1, 1, 1}), false},
      {"a post too far for the reach", Box({-0.1f, 100, -0.1f}, {0.1f, 102, 0.1f}), slant, ground, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShadowReaches(c.caster, c.light, 50, c.receiver, 0.05f), c.reaches);
  }
}

// A portrait view 3 units over a big ground, looking ahead and down at a few small casters.
struct Stage {
  Matrix4x4 viewProj;
  Vector3 origin{0, 3, -6}, forward = Vec3::Normalized(Vector3(0, -0.35f, 1));
  std::vector<Bounds> receivers{Box({-40, -1, -40}, {40, 0, 40}),     // the ground
                                Box({-0.3f, 0, -0.3f}, {0.3f, 1.8f, 0.3f}),  // a figure
                                Box({1.5f, 0.2f, 2}, {1.55f, 0.25f, 6}),     // a thin arm over the ground
                                Box({-2, 2, 3}, {-1.8f, 4, 3.2f})};          // a chain link up high
  Stage() { Aim(); }
  void Aim() {
    const Matrix4x4 view = glm::lookAtLH(origin, origin + forward, Vector3(0, 1, 0));
    viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 1000.0f) * view;
  }
  ShadowRequest Request(Vector3 light, int cascades, bool fit) const {
    ShadowRequest q;
    q.viewProj = viewProj;
    q.origin = origin;
    q.forward = forward;
    q.lightDirection = light;
    q.cascadeCount = cascades;
    q.mapResolution = 2048;
    q.distance = 64;
    q.fitToScene = fit;
    q.receivers = receivers;
    q.casters = casters;
    return q;
  }
  std::vector<ShadowCaster> casters{{receivers[0], 0, true}, {receivers[1], 1, true},
                                    {receivers[2], 2, true}, {receivers[3], 3, true}};
};

// The cascade a point of the view is shadowed by, and where it lands in that cascade's clip space.
Vector3 InCascade(const ShadowSettings& s, const Vector3& origin, const Vector3& forward, const Vector3& p) {
  const float depth = glm::dot(p - origin, forward);
  int c = 0;
  while (c < s.cascadeCount - 1 && depth > s.splitDistance[c]) ++c;
  const Vector4 clip = s.lightViewProj[c] * Vector4(p, 1);
  return Vector3(clip) / clip.w;
}

// Each fitted square holds every caster's shadow on the ground inside the view (and the caster
// itself), and its texels are far smaller than those of the square around the whole slice.
TEST(CutShadowCascades, FittedSquaresHoldEveryShadowInTheView) {
  const Stage stage;
  struct Case {
    Vector3 light;
    int cascades;
  };
  for (const Case& c : {Case{{0.3f, -1, 0.4f}, 1}, Case{{-0.6f, -1, -0.2f}, 1}, Case{{0.3f, -1, 0.4f}, 2},
                        Case{{0.1f, -1, -0.8f}, 4}}) {
    SCOPED_TRACE(std::to_string(c.cascades) + " cascades, light " + std::to_string(c.light.x) + " " +
                 std::to_string(c.light.z));
    const ShadowSettings whole = CutShadowCascades(stage.Request(c.light, c.cascades, false));
    const ShadowSettings fitted = CutShadowCascades(stage.Request(c.light, c.cascades, true));
    ASSERT_EQ(fitted.cascadeCount, c.cascades);
    for (int i = 0; i < c.cascades; ++i) EXPECT_LE(fitted.texelSize[i], whole.texelSize[i]);
    if (c.cascades == 1) {
      EXPECT_LE(fitted.texelSize[0], whole.texelSize[0] / 8);
    }
    const Vector3 L = Vec3::Normalized(c.light);
    const Matrix4x4 camera = stage.viewProj;
    for (std::size_t i = 1; i < stage.receivers.size(); ++i) {
      const Bounds& b = stage.receivers[i];
      for (int k = 0; k < 8; ++k) {
        const Vector3 corner((k & 1) ? b.max().x : b.min().x, (k & 2) ? b.max().y : b.min().y,
                             (k & 4) ? b.max().z : b.min().z);
        const Vector3 onGround = corner + L * (-corner.y / L.y);
        for (const Vector3& p : {corner, onGround}) {
          const Vector4 view = camera * Vector4(p, 1);
          const float depth = glm::dot(p - stage.origin, stage.forward);
          if (std::abs(view.x) > view.w || std::abs(view.y) > view.w || depth > fitted.distance) continue;
          const Vector3 at = InCascade(fitted, stage.origin, stage.forward, p);
          EXPECT_LE(std::abs(at.x), 1.0f) << "receiver " << i << " corner " << k;
          EXPECT_LE(std::abs(at.y), 1.0f) << "receiver " << i << " corner " << k;
          EXPECT_LE(std::abs(at.z), 1.0f) << "receiver " << i << " corner " << k;
        }
      }
    }
  }
}

// The shadow map's texel grid stays put while the camera moves sideways: the same world point
// lands at the same fraction of a texel (the square moves by whole texels), and at the very
// same place for a move of less than a texel.
TEST(CutShadowCascades, ASidewaysCameraKeepsTheTexelGrid) {
  const Vector3 light(0.3f, -1, 0.4f);
  const Stage still;
  const ShadowSettings first = CutShadowCascades(still.Request(light, 1, true));
  const float texel = first.texelSize[0];
  const Vector3 points[] = {{1.5f, 0, 4}, {-0.3f, 1.8f, 0.3f}, {-2, 0, 5}};
  for (const float shift : {0.3f, 0.9f, 2.6f, 40.0f}) {
    SCOPED_TRACE("moved by " + std::to_string(shift) + " texels");
    Stage moved;
    moved.origin.x += shift * texel;
    moved.Aim();
    const ShadowSettings next = CutShadowCascades(moved.Request(light, 1, true));
    ASSERT_FLOAT_EQ(next.texelSize[0], texel);
    for (const Vector3& p : points) {
      // Map texels from the clip-space x and y: the tile is 2048 across 2 units.
      const Vector4 a = first.lightViewProj[0] * Vector4(p, 1), b = next.lightViewProj[0] * Vector4(p, 1);
      for (int axis = 0; axis < 2; ++axis) {
        const float moves = (b[axis] - a[axis]) * 1024;
        EXPECT_NEAR(moves, shift < 1 ? 0.0f : std::round(moves), 0.02f) << "axis " << axis;
      }
    }
  }
}

// A square's size changes only in halvings, and a caster swinging a little about the place where
// the square would halve does not make it flip frame to frame.
TEST(CutShadowCascades, SizesChangeInHalvingsAndHoldAgainstSmallSwings) {
  const Vector3 light(0.3f, -1, 0.4f);
  Stage stage;
  const float whole = CutShadowCascades(stage.Request(light, 1, false)).texelSize[0];
  auto texelWithLinkAt = [&](float x, float previous) {
    stage.receivers[3] = Box({x, 2, 3}, {x + 0.2f, 4, 3.2f});
    stage.casters[3].bounds = stage.receivers[3];
    ShadowRequest q = stage.Request(light, 1, true);
    q.previousTexel[0] = previous;
    return CutShadowCascades(q).texelSize[0];
  };
  // Where the link, carried away from the rest, makes the square double.
  float edge = -2;
  const float near = texelWithLinkAt(edge, 0);
  while (edge > -30 && texelWithLinkAt(edge, 0) == near) edge -= 0.05f;
  ASSERT_GT(edge, -30);
  for (const bool remembers : {false, true}) {
    SCOPED_TRACE(remembers ? "with last frame's size" : "without");
    float previous = 0;
    int changes = 0;
    for (int frame = 0; frame < 20; ++frame) {
      const float texel = texelWithLinkAt(edge + 0.1f * std::sin(frame * 1.3f), remembers ? previous : 0);
      const float halvings = std::log2(whole / texel);
      EXPECT_NEAR(halvings, std::round(halvings), 1e-4f) << "frame " << frame;
      changes += previous > 0 && texel != previous;
      previous = texel;
    }
    if (remembers) {
      EXPECT_LE(changes, 1);
    } else {
      EXPECT_GE(changes, 4);  // the swing does cross the edge
    }
  }
}

// Through the render system: a still scene gets the same cascades frame after frame, fitted
// close around its casters, whatever the ground (a thick box, a sheet facing the sun) and though a
// ball sinks into it; a ground alone keeps the whole-slice square.
TEST_F(NullRenderScene, StillScenesKeepTheirFittedCascades) {
  GameObject& sun = scene.CreateGameObject("Sun");
  sun.transform().setRotation(Quat::Euler(50, -30, 0));
  sun.AddComponent<Light>();
  auto preset = std::make_shared<QualityPreset>(2048);
  preset->shadowCascadeCount = 1;
  preset->shadowDistance = 64;
  renderer->setActiveQuality(preset);
  camera->transform().setPosition({0, 3, -10});
  camera->transform().setRotation(Quat::Euler(15, 0, 0));
  for (const PrimitiveType groundType : {PrimitiveType::Box, PrimitiveType::Plane}) {
    SCOPED_TRACE(groundType == PrimitiveType::Box ? "box ground" : "sheet ground");
    GameObject& ground = CreatePrimitive(scene, groundType);
    ground.transform().setLocalScale(groundType == PrimitiveType::Box ? Vector3(80, 1, 80) : Vector3(8, 1, 8));
    ground.transform().setPosition({0, groundType == PrimitiveType::Box ? -0.5f : 0.0f, 0});
    scene.Frame();
    const float whole = backend().lastShadows().texelSize[0];

    GameObject& post = CreatePrimitive(scene, PrimitiveType::Cylinder);
    post.transform().setLocalScale({0.1f, 1, 0.1f});
    post.transform().setPosition({0.5f, 1, 0});
    GameObject& ball = CreatePrimitive(scene, PrimitiveType::Sphere);
    ball.transform().setPosition({-1, 0, 1});
    scene.Frame();
    const ShadowSettings first = backend().lastShadows();
    EXPECT_LE(first.texelSize[0], whole / 8);
    for (int frame = 0; frame < 3; ++frame) {
      scene.Frame();
      EXPECT_EQ(backend().lastShadows().lightViewProj[0], first.lightViewProj[0]);
      EXPECT_EQ(backend().lastShadows().texelSize[0], first.texelSize[0]);
    }
    // A box ground still goes into the map, its sides and underside lying in the square.
    bool groundCasts = false;
    for (const DrawItem& d : backend().lastShadowCasters()) groundCasts |= d.renderer == ground.GetComponent<Renderer>();
    EXPECT_EQ(groundCasts, groundType == PrimitiveType::Box);

    scene.DestroyImmediate(post);
    scene.DestroyImmediate(ball);
    scene.Frame();
    EXPECT_FLOAT_EQ(backend().lastShadows().texelSize[0], whole);
    scene.DestroyImmediate(ground);
  }
}

}  // namespace
}  // namespace engine
