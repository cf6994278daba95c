// What renderers hand the render system for one view, and what the system hands a backend.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace engine {

class Camera;
class Renderer;

// The camera a renderer is collected for (billboards face it).
struct ViewContext {
  Vector3 position{0, 0, 0};
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  Vector3 forward{0, 0, 1};
  bool readsVertices = true;  // false: the backend draws no pixels, so nothing is deformed for it
};

// One mesh drawn with one material.
struct DrawItem {
  std::shared_ptr<Mesh> mesh;
  Matrix4x4 model{1.0f};
  std::shared_ptr<Material> material;
  const Renderer* renderer = nullptr;
  int queue = kRenderQueueGeometry;
  float distance = 0;  // from the camera, for sorting
  bool twoSided = false;  // camera-facing strips and quads
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// The full-screen effect of the main view.
struct PostProcessSettings {
  bool enabled = false;
  float vignetteIntensity = 0;  // 0 none .. 1 dark corners
  Color vignetteColor = Color::black();
  float exposure = 0;           // stops
  float contrast = 1;
  float saturation = 1;
  Color colorFilter = Color::white();
};

struct RenderView {
  const Camera* camera = nullptr;
  Matrix4x4 view{1.0f}, projection{1.0f};
  Vector3 position{0, 0, 0};
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color clearColor{0.19f, 0.3f, 0.47f, 1};
  std::shared_ptr<Material> sky;      // drawn first when clearing to the sky
  std::shared_ptr<RenderTexture> target;  // null: the main view
  std::vector<DrawItem> items;        // in drawing order
};

// The main light's shadow map for one frame: cascades cut along the main camera's view, each an
// orthographic view down the light. The map is an atlas of square tiles, one per cascade (one tile
// fills the map; more split it in a 2 x 2 grid), so the preset's resolution is the whole map.
inline constexpr int kMaxShadowCascades = 4;
struct ShadowSettings {
  int cascadeCount = 0;    // 0: nothing casts shadows this frame
  int mapResolution = 0;   // pixels of the map's side
  float distance = 0;      // along the view, where shadows end (they fade out over the last tenth)
  float strength = 1;      // 0 no darkening .. 1 the light fully blocked
  int updateInterval = 1;  // the backend may keep the last map for this many frames in all
  Vector3 viewOrigin{0, 0, 0}, viewForward{0, 0, 1};  // the camera the cascades are cut from
  // Per cascade: world to the light's clip space, the far end of its slice along the view, and
  // the world size of one map texel (receivers look up the map that far off their surface).
  Matrix4x4 lightViewProj[kMaxShadowCascades]{Matrix4x4(1.0f), Matrix4x4(1.0f), Matrix4x4(1.0f), Matrix4x4(1.0f)};
  float splitDistance[kMaxShadowCascades]{0, 0, 0, 0};
  float texelSize[kMaxShadowCascades]{0, 0, 0, 0};
};

struct RenderEnvironment {
  bool hasLight = false;
  Vector3 lightDirection{0, -1, 0};  // the way the light travels (the light's forward)
  Color lightColor = Color::white(); // colour times intensity
  Color ambientColor{0.5f, 0.5f, 0.5f, 1};
  float ambientIntensity = 1;
  float reflectionIntensity = 1;
  float time = 0;
  ShadowSettings shadows;
};

struct FrameSettings {
  Vector2Int renderSize{0, 0};  // pixels of the main view's scene buffer
  int msaaSamples = 1;
  Color defaultClear = Color::black();
};

}  // namespace engine
