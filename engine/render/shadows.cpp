#include "engine/render/shadows.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Far end of each cascade as a fraction of the shadow distance (the last is always 1): the near
// cascades are short, where the view's texels are small.
float SplitFraction(int cascade, int count) {
  static constexpr float kSplits[kMaxShadowCascades][kMaxShadowCascades] = {
      {1, 0, 0, 0}, {0.25f, 1, 0, 0}, {0.1f, 0.3f, 1, 0}, {0.067f, 0.2f, 0.467f, 1}};
  return kSplits[count - 1][cascade];
}

}  // namespace

Vector2Int ShadowAtlasSize(int mapResolution, int cascadeCount) {
  if (cascadeCount <= 1) return {mapResolution, mapResolution};
  return {mapResolution, cascadeCount == 2 ? mapResolution / 2 : mapResolution};
}

Vector4 ShadowTileRect(int cascade, int cascadeCount) {
  if (cascadeCount <= 1) return {0, 0, 1, 1};
  const float h = cascadeCount == 2 ? 1.0f : 0.5f;
  return {static_cast<float>(cascade % 2) * 0.5f, static_cast<float>(cascade / 2) * h, 0.5f, h};
}

ShadowSettings CutShadowCascades(const ShadowRequest& q) {
  ShadowSettings s;
  const int count = std::clamp(q.cascadeCount, 1, kMaxShadowCascades);
  const float far = std::min(q.distance, q.farClip);
  const float lightLength = glm::length(q.lightDirection);
  if (!(far > q.nearClip) || !(lightLength > 1e-6f) || q.mapResolution < 16) return s;
  const Vector3 L = q.lightDirection / lightLength;

  // The view's four corner rays, from the near plane to the far plane.
  const Matrix4x4 inv = glm::inverse(q.viewProj);
  Vector3 nearPoint[4], farPoint[4];
  float nearDepth[4], farDepth[4];
  for (int i = 0; i < 4; ++i) {
    const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
    const Vector4 a = inv * Vector4(x, y, -1, 1), b = inv * Vector4(x, y, 1, 1);
    nearPoint[i] = Vector3(a) / a.w;
    farPoint[i] = Vector3(b) / b.w;
    nearDepth[i] = glm::dot(nearPoint[i] - q.origin, q.forward);
    farDepth[i] = glm::dot(farPoint[i] - q.origin, q.forward);
  }
  auto at = [&](int ray, float depth) {
    const float span = farDepth[ray] - nearDepth[ray];
    const float t = span > 1e-6f ? (depth - nearDepth[ray]) / span : 0.0f;
    return glm::mix(nearPoint[ray], farPoint[ray], t);
  };

  const Vector3 up = std::abs(L.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  // Looking down the light from the origin: cascade centres are snapped to whole texels in it,
  // so a moving camera does not make shadow edges crawl.
  const Matrix4x4 lightRotation = glm::lookAtLH(Vector3(0), L, up);
  const Vector2Int atlas = ShadowAtlasSize(q.mapResolution, count);
  s.cascadeCount = count;
  s.mapResolution = q.mapResolution;
  s.distance = far;
  s.strength = std::clamp(q.strength, 0.0f, 1.0f);
  s.updateInterval = std::max(1, q.updateInterval);
  s.viewOrigin = q.origin;
  s.viewForward = q.forward;
  float from = q.nearClip;
  for (int c = 0; c < count; ++c) {
    const float to = far * SplitFraction(c, count);
    Vector3 corners[8];
    Vector3 centre(0);
    for (int i = 0; i < 4; ++i) {
      corners[i] = at(i, from);
      corners[4 + i] = at(i, to);
    }
    for (const Vector3& p : corners) centre += p / 8.0f;
    float radius = 0;
    for (const Vector3& p : corners) radius = std::max(radius, glm::length(p - centre));
    radius = std::ceil(radius * 16) / 16;  // steady size from frame to frame
    const Vector4 tile = ShadowTileRect(c, count);
    const float tilePixels = tile.z * static_cast<float>(atlas.x);
    const float texel = 2 * radius / tilePixels;
    Vector3 local = Vector3(lightRotation * Vector4(centre, 1));
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = Vector3(glm::inverse(lightRotation) * Vector4(local, 1));

    const Vector3 eye = centre - L * (radius + kShadowCasterReach);
    const Matrix4x4 view = glm::lookAtLH(eye, centre, up);
    const Matrix4x4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2 * radius + kShadowCasterReach);
    s.lightViewProj[c] = proj * view;
    s.splitDistance[c] = to;
    s.texelSize[c] = texel;
    from = to;
  }
  return s;
}

bool CastsIntoCascades(const ShadowSettings& s, const Bounds& b) {
  for (int c = 0; c < s.cascadeCount; ++c)
    if (InClipVolume(s.lightViewProj[c], b)) return true;
  return false;
}

}  // namespace engine
