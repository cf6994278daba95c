#include "engine/render/shadows.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Far end of each cascade as a fraction of the shadow distance (the last is always 1): the near
// cascades are short, where the view's texels are small.
float SplitFraction(int cascade, int count) {
  static constexpr float kSplits[kMaxShadowCascades][kMaxShadowCascades] = {
      {1, 0, 0, 0}, {0.25f, 1, 0, 0}, {0.1f, 0.3f, 1, 0}, {0.067f, 0.2f, 0.467f, 1}};
  return kSplits[count - 1][cascade];
}

// A caster's shadow on the parts of a receiver this close to its own box is left out: what sinks
// a little into a ground (a resting body, a foot) does not make the whole ground a caster.
constexpr float kShadowContactGap = 0.05f;
// Texels kept free at each side of a fitted square: the receivers' look-ups reach past their own
// point (the normal offset, the filter) and the square's centre is snapped by up to a texel.
constexpr float kFitMarginTexels = 4;

// A box carried down the light, seen along the axes that can part it from another box: the
// boxes' own axes and those axes crossed with the light (plain floats: this runs for every pair
// of caster and receiver).
struct Sweep {
  Vector3 axes[6];
  int count = 0;
  float lo[6], hi[6];

  explicit Sweep(const Vector3& dir) {
    const Vector3 candidates[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, glm::cross(Vector3(1, 0, 0), dir),
                                   glm::cross(Vector3(0, 1, 0), dir), glm::cross(Vector3(0, 0, 1), dir)};
    for (const Vector3& a : candidates)
      if (a.x * a.x + a.y * a.y + a.z * a.z > 1e-8f) axes[count++] = a;
  }
  static void Project(const Vector3& a, const Vector3& min, const Vector3& max, float& lo, float& hi) {
    lo = hi = 0;
    for (int i = 0; i < 3; ++i) {
      const float u = a[i] * min[i], v = a[i] * max[i];
      lo += u < v ? u : v;
      hi += u < v ? v : u;
    }
  }
  // `from` carried by `sweep`.
  void Cast(const Bounds& from, const Vector3& sweep) {
    const Vector3 min = from.min(), max = from.max();
    for (int k = 0; k < count; ++k) {
      Project(axes[k], min, max, lo[k], hi[k]);
      const float d = axes[k].x * sweep.x + axes[k].y * sweep.y + axes[k].z * sweep.z;
      (d < 0 ? lo[k] : hi[k]) += d;
    }
  }
  bool Overlaps(const Vector3& min, const Vector3& max) const {
    for (int k = 0; k < count; ++k) {
      float l, h;
      Project(axes[k], min, max, l, h);
      if (h < lo[k] || l > hi[k]) return false;
    }
    return true;
  }
};

// Whether the cast box reaches a part of `receiver` outside `caster` grown by `gap`.
bool Reaches(const Sweep& sweep, const Bounds& caster, const Bounds& receiver, float gap) {
  const Vector3 rmin = receiver.min(), rmax = receiver.max();
  if (!sweep.Overlaps(rmin, rmax)) return false;
  const Vector3 near = caster.min() - Vector3(gap), far = caster.max() + Vector3(gap);
  // The receiver outside the grown box is six slabs, one beyond each face.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      Vector3 lo = rmin, hi = rmax;
      if (side == 0)
        hi[axis] = std::min(hi[axis], near[axis]);
      else
        lo[axis] = std::max(lo[axis], far[axis]);
      if (lo[axis] <= hi[axis] && sweep.Overlaps(lo, hi)) return true;
    }
  return false;
}

// How far down the light `b` goes before it has left `view` for good (0: it has already).
float ExitDistance(const Bounds& b, const Bounds& view, const Vector3& dir) {
  float t = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    if (dir[i] < -1e-6f) t = std::min(t, (b.max()[i] - view.min()[i]) / -dir[i]);
    if (dir[i] > 1e-6f) t = std::min(t, (view.max()[i] - b.min()[i]) / dir[i]);
  }
  return std::max(t, 0.0f);
}

// Looking down the light at `local` (in the light's rotation) over a square of half side `half`,
// deep enough for a slice of `radius` and the casters up to the reach towards the light.
Matrix4x4 LightViewProj(const Matrix4x4& lightRotation, const Vector3& L, const Vector3& up, const Vector3& local,
                        float half, float radius) {
  const Vector3 centre = Vector3(glm::inverse(lightRotation) * Vector4(local, 1));
  const Vector3 eye = centre - L * (radius + kShadowCasterReach);
  const Matrix4x4 view = glm::lookAtLH(eye, centre, up);
  const Matrix4x4 proj = glm::orthoLH_NO(-half, half, -half, half, 0.0f, 2 * radius + kShadowCasterReach);
  return proj * view;
}

// Whether two boxes share any point; `out` is what they share.
bool Overlap(const Bounds& a, const Bounds& b, Bounds& out) {
  const Vector3 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  out = Bounds::FromMinMax(lo, hi);
  return true;
}

}  // namespace

bool ShadowReaches(const Bounds& caster, const Vector3& lightDirection, float reach, const Bounds& receiver,
                   float gap) {
  if (!(glm::length(lightDirection) > 1e-6f) || !(reach > 0)) return false;
  const Vector3 dir = glm::normalize(lightDirection);
  Sweep sweep(dir);
  sweep.Cast(caster, dir * reach);
  return Reaches(sweep, caster, receiver, gap);
}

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
  // The casters whose shadow falls on some other receiver (or on themselves) inside the view.
  std::vector<Bounds> shadowing;
  if (q.fitToScene) {
    Bounds view = Bounds::FromMinMax(at(0, q.nearClip), at(0, q.nearClip));
    for (int i = 0; i < 4; ++i) {
      view.Encapsulate(at(i, q.nearClip));
      view.Encapsulate(at(i, far));
    }
    std::vector<Bounds> inView(q.receivers.size());
    std::vector<bool> seen(q.receivers.size());
    for (std::size_t j = 0; j < q.receivers.size(); ++j) seen[j] = Overlap(q.receivers[j], view, inView[j]);
    Sweep sweep(L);
    for (const ShadowCaster& caster : q.casters) {
      bool falls = !caster.convex;
      // The shadow matters only as far as it runs through the view.
      const float reach = ExitDistance(caster.bounds, view, L);
      if (!falls && reach > 0) sweep.Cast(caster.bounds, L * reach);
      for (std::size_t j = 0; !falls && reach > 0 && j < inView.size(); ++j)
        falls = seen[j] && static_cast<int>(j) != caster.receiver &&
                Reaches(sweep, caster.bounds, inView[j], kShadowContactGap);
      if (falls) shadowing.push_back(caster.bounds);
    }
  }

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
    const float wholeTexel = 2 * radius / tilePixels;
    Vector3 local = Vector3(lightRotation * Vector4(centre, 1));
    local.x = std::floor(local.x / wholeTexel) * wholeTexel;
    local.y = std::floor(local.y / wholeTexel) * wholeTexel;
    const Matrix4x4 whole = LightViewProj(lightRotation, L, up, local, radius, radius);
    float texel = wholeTexel;
    float half = radius;

    // The square shrinks by halves to what the shadowing casters cover of the slice (their shadow
    // lies under them, down the light), its centre on the grid of its own texels.
    Vector2 lo(0), hi(0);
    for (int i = 0; i < 8; ++i) {
      const Vector3 p = Vector3(lightRotation * Vector4(corners[i], 1));
      lo = i ? glm::min(lo, Vector2(p)) : Vector2(p);
      hi = i ? glm::max(hi, Vector2(p)) : Vector2(p);
    }
    Vector2 fitLo(0), fitHi(0);
    bool any = false;
    for (const Bounds& b : shadowing) {
      if (!InClipVolume(whole, b)) continue;
      const Bounds l = b.Transformed(lightRotation);
      const Vector2 bLo = glm::max(Vector2(l.min()), lo), bHi = glm::min(Vector2(l.max()), hi);
      if (bLo.x > bHi.x || bLo.y > bHi.y) continue;
      fitLo = any ? glm::min(fitLo, bLo) : bLo;
      fitHi = any ? glm::max(fitHi, bHi) : bHi;
      any = true;
    }
    if (any) {
      const float need = std::max(fitHi.x - fitLo.x, fitHi.y - fitLo.y);
      const float usable = 1 - 2 * kFitMarginTexels / tilePixels;
      auto steps = [&](float size) {
        int k = 0;
        while (k < kShadowMaxFitSteps && std::ldexp(2 * radius, -(k + 1)) * usable >= size) ++k;
        return k;
      };
      int k = steps(need);
      const float previous = q.previousTexel[c];
      if (previous > 0) {
        const int kept = static_cast<int>(std::lround(std::log2(wholeTexel / previous)));
        const bool same = kept >= 0 && kept <= kShadowMaxFitSteps &&
                          std::abs(std::ldexp(wholeTexel, -kept) - previous) <= previous * 1e-3f;
        if (same && k > kept) k = std::max(kept, steps(need * 1.5f));
      }
      if (k > 0) {
        texel = std::ldexp(wholeTexel, -k);
        half = std::ldexp(radius, -k);
        local.x = std::floor((fitLo.x + fitHi.x) * 0.5f / texel) * texel;
        local.y = std::floor((fitLo.y + fitHi.y) * 0.5f / texel) * texel;
      }
    }

    s.lightViewProj[c] = texel < wholeTexel ? LightViewProj(lightRotation, L, up, local, half, radius) : whole;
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
