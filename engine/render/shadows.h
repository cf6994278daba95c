// The main light's shadow cascades: where they are cut along the view, how each looks down the
// light, and where each sits in the shadow map. Pure geometry, shared by the render system (which
// picks the casters) and the backends (which draw and read the map).
#pragma once

#include <span>

#include "engine/render/bounds.h"
#include "engine/render/render_frame.h"

namespace engine {

class Camera;

// A box that may throw the light's shadow: `receiver` is its own place among the receivers (-1
// when it is not one), `convex` that no part of it can shadow another part.
struct ShadowCaster {
  Bounds bounds;
  int receiver = -1;
  bool convex = false;
};

// What the cascades are cut from: the view they cover and the light they look down.
struct ShadowRequest {
  Matrix4x4 viewProj{1.0f};          // the camera's projection times view
  Vector3 origin{0, 0, 0};           // the camera's position and forward axis
  Vector3 forward{0, 0, 1};
  float nearClip = 0.3f, farClip = 1000;
  Vector3 lightDirection{0, -1, 0};  // the way the light travels
  int cascadeCount = 1;              // clamped to 1 .. kMaxShadowCascades
  int mapResolution = 2048;
  float distance = 64;               // from the camera along its view; cut at the far plane
  float strength = 1;
  int updateInterval = 1;
  // With `fitToScene`, each cascade's square shrinks (in steps of a half) to the shadows its
  // casters throw on the receivers inside its slice; a receiver outside the square is lit.
  // Otherwise (or with no such shadow) the square holds the whole slice.
  bool fitToScene = false;
  std::span<const ShadowCaster> casters;
  std::span<const Bounds> receivers;  // everything drawn that the light falls on
  // Last frame's texel sizes (0: none): a cascade keeps its size until what it must hold outgrows
  // it or fits well inside the next smaller one, so a swinging caster does not flip it frame to frame.
  float previousTexel[kMaxShadowCascades]{0, 0, 0, 0};
};

// How far behind a cascade's slice (towards the light) a caster still casts into it.
inline constexpr float kShadowCasterReach = 100;

// How many halvings a fitted square may take from the square holding its whole slice.
inline constexpr int kShadowMaxFitSteps = 5;

// Whether the caster's shadow can fall on a part of the receiver farther than `gap` from the
// caster's own box: a ground under what stands on it (sunk into it by up to the gap) shadows
// nothing, a wall beside the ground it stands on does. `reach` is how far the shadow runs.
bool ShadowReaches(const Bounds& caster, const Vector3& lightDirection, float reach, const Bounds& receiver,
                   float gap);

// The cascades of a request (cascadeCount 0 when nothing can be shadowed: no distance in front
// of the near plane, a zero light direction, a map under 16 pixels).
ShadowSettings CutShadowCascades(const ShadowRequest& request);

// The shadow-map atlas: its size in pixels, and cascade i's tile as (x, y, width, height) in
// 0..1 of it.
Vector2Int ShadowAtlasSize(int mapResolution, int cascadeCount);
Vector4 ShadowTileRect(int cascade, int cascadeCount);

// Whether a box can throw a shadow into any of the cascades.
bool CastsIntoCascades(const ShadowSettings& shadows, const Bounds& b);

}  // namespace engine
