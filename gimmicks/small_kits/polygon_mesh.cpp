/*
 * Cuts a polygon with an optional hole into triangles by joining both into one ring and clipping
 * ears off it. Triangulate first fixes the windings, then rejects a hole that leaves the outline,
 * then links the two with a bridge and passes the ring to EarClip. The ring and the triangles hold
 * indices into one point list, outline first and hole after it, so the bridge repeats indices and
 * adds no points. A failure is told through the error text, with no triangles left in the result.
 */
#include "gimmicks/small_kits/polygon_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Hole {

namespace {

using engine::Vector2;

// Twice the signed area of triangle o, a, b, positive when b lies left of the line from o to a:
// (0,0), (2,0), (0,3) gives 6.
float Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Proper crossing of segments ab and cd (touching at an end does not count).
bool SegmentsCross(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
  const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  // The comparisons are strict, so a zero, meaning an end on the other line, is no crossing. A
  // bridge may therefore share an end with the edges it is tested against.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Needs a, b, c counter-clockwise. A point on an edge counts as inside and so blocks an ear.
bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise polygon given as indices into `pts`. The polygon may touch
// itself along a bridge (two equal points), which ear tests skip.
bool EarClip(const std::vector<Vector2>& pts, std::vector<int> ring, std::vector<int>& out) {
  // Each pass removes an index or returns false, so a ring of 6 needs at most 3 passes; the limit,
  // 44 there, is a backstop.
  std::size_t guard = ring.size() * ring.size() + 8;
  while (ring.size() > 3 && guard-- > 0) {
    bool clipped = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
      const Vector2 &a = pts[ia], &b = pts[ib], &c = pts[ic];
      if (Cross(a, b, c) <= 1e-9f) continue;  // reflex or flat
      bool empty = true;
      for (std::size_t j = 0; j < n && empty; ++j) {
        const int k = ring[j];
        // Bridge ends stand in the ring twice under one index, so this skips both visits.
        if (k == ia || k == ib || k == ic) continue;
        const Vector2& p = pts[k];
        if (p == a || p == b || p == c) continue;
        if (InTriangle(p, a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Removing the tip makes its neighbours adjacent, which can change their corners, so the
      // search starts again on the shorter ring.
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) {
      // Only flat corners are left (collinear points on an edge): drop one and go on.
      bool dropped = false;
      for (std::size_t i = 0; i < ring.size() && !dropped; ++i) {
        const std::size_t m = ring.size();
        if (std::abs(Cross(pts[ring[(i + m - 1) % m]], pts[ring[i]], pts[ring[(i + 1) % m]])) <= 1e-9f) {
          // No triangle is written for the dropped corner, as it would have practically no area.
          ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
          dropped = true;
        }
      }
      if (!dropped) return false;
    }
  }
  // A flat last triangle is left out, yet the cut still counts as done.
  if (ring.size() == 3 && Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 0) out.insert(out.end(), ring.begin(), ring.end());
  return true;
}

}  // namespace

// The sum wraps to close the ring: a counter-clockwise unit square gives 2. An empty ring gives 0,
// so a missing hole is not reversed in Triangulate.
float SignedArea2(const std::vector<Vector2>& ring) {
  float a = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const Vector2 &p = ring[i], &q = ring[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

// Counts the edges a ray towards larger x meets; an odd count is inside. In a square from 0 to 4,
// the point (1,2) meets only the right edge. An empty ring gives false.
bool Inside(const std::vector<Vector2>& ring, const Vector2& p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vector2 &a = ring[i], &b = ring[j];
    // Testing one end with > and the other with its opposite counts a corner at the ray's height
    // once, and keeps level edges away from the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

PolygonMesh Triangulate(std::vector<Vector2> outline, std::vector<Vector2> hole) {
  PolygonMesh mesh;
  if (outline.size() < 3) {
    mesh.error = "the outline has fewer than three points";
    return mesh;
  }
  if (!hole.empty() && hole.size() < 3) {
    mesh.error = "the hole has fewer than three points";
    return mesh;
  }
  // EarClip takes only left turns as ears, so the outline must run counter-clockwise. With the
  // hole the other way round, the solid part stays on the left along the whole joined ring.
  if (SignedArea2(outline) < 0) std::reverse(outline.begin(), outline.end());
  if (SignedArea2(hole) > 0) std::reverse(hole.begin(), hole.end());  // the hole runs clockwise
  for (const Vector2& p : hole)
    if (!Inside(outline, p)) {
      mesh.error = "the hole reaches outside the outline";
      return mesh;
    }
  // Points inside are not enough: with a notched outline, an edge between two inside points can
  // still cut across the notch.
  for (std::size_t i = 0; i < hole.size(); ++i)
    for (std::size_t j = 0; j < outline.size(); ++j)
      if (SegmentsCross(hole[i], hole[(i + 1) % hole.size()], outline[j], outline[(j + 1) % outline.size()])) {
        mesh.error = "the hole crosses the outline";
        return mesh;
      }

  mesh.points = outline;
  mesh.points.insert(mesh.points.end(), hole.begin(), hole.end());
  const int holeStart = static_cast<int>(outline.size());
  std::vector<int> ring;
  for (int i = 0; i < holeStart; ++i) ring.push_back(i);
  if (!hole.empty()) {
    // Bridge from the hole's point of largest x to the nearest outline point it sees, then walk
    // round the hole and back over the bridge.
    int h = 0;
    for (int i = 1; i < static_cast<int>(hole.size()); ++i)
      if (hole[static_cast<std::size_t>(i)].x > hole[static_cast<std::size_t>(h)].x) h = i;
    const Vector2 hp = hole[static_cast<std::size_t>(h)];
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int o = 0; o < holeStart; ++o) {
      const Vector2 op = outline[static_cast<std::size_t>(o)];
      bool seen = true;
      for (std::size_t j = 0; j < outline.size() && seen; ++j)
        if (SegmentsCross(hp, op, outline[j], outline[(j + 1) % outline.size()])) seen = false;
      for (std::size_t j = 0; j < hole.size() && seen; ++j)
        if (SegmentsCross(hp, op, hole[j], hole[(j + 1) % hole.size()])) seen = false;
      // A bridge that leaves through one of the hole's own points crosses no edge properly.
      for (int k = 1; k < 64 && seen; ++k)
        if (Inside(hole, hp + (op - hp) * (static_cast<float>(k) / 64))) seen = false;
      const float d = std::hypot(hp.x - op.x, hp.y - op.y);
      // The strict comparison keeps the lower index when two outline points are equally near.
      if (seen && d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
    if (best < 0) {
      mesh.error = "no bridge from the hole to the outline";
      return mesh;
    }
    // With 4 outline points, 3 hole points, best 1 and h 2, the ring becomes 0, 1, 6, 4, 5, 6, 1,
    // 2, 3: both bridge ends appear twice, two entries more than there are points.
    std::vector<int> bridged(ring.begin(), ring.begin() + best + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k)
      bridged.push_back(holeStart + static_cast<int>((static_cast<std::size_t>(h) + k) % hole.size()));
    bridged.insert(bridged.end(), ring.begin() + best, ring.end());
    ring = std::move(bridged);
  }
  if (!EarClip(mesh.points, ring, mesh.triangles)) {
    mesh.error = "the polygon could not be cut into triangles";
    // EarClip may have written some triangles before it gave up, and a partial cover must not pass
    // for a mesh.
    mesh.triangles.clear();
  }
  return mesh;
}

}  // namespace Hole
