/*
 * Turns a list of points into a ribbon mesh that is rebuilt for each view, since its width has to
 * lie across the line of sight. Both the bounds and the mesh start from WorldPoints, so they agree
 * on the space and on the closing point.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

std::vector<Vector3> LineRenderer::WorldPoints() const {
  std::vector<Vector3> pts = positions;
  if (!useWorldSpace)
    for (Vector3& p : pts) p = transform().TransformPoint(p);
  // Repeating the first point closes the ring; with two points it would only retrace the one
  // segment.
  if (loop && pts.size() > 2) pts.push_back(pts.front());
  return pts;
}

Bounds LineRenderer::bounds() const {
  const std::vector<Vector3> pts = WorldPoints();
  if (pts.empty()) return Renderer::bounds();
  Bounds b(pts[0], Vector3(0));
  for (const Vector3& p : pts) b.Encapsulate(p);
  // The ribbon can turn any way around its line, so half the larger width is added on all axes.
  b.extents += Vector3(std::max(startWidth, endWidth) * 0.5f);
  return b;
}

void LineRenderer::Collect(const ViewContext& view, std::vector<DrawItem>& out) {
  const std::vector<Vector3> pts = WorldPoints();
  if (pts.size() < 2) return;
  if (!strip_) strip_ = std::make_shared<Mesh>();
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<Color> c;
  std::vector<std::uint32_t> t;
  const std::size_t count = pts.size();
  for (std::size_t i = 0; i < count; ++i) {
    // At least two points are left here, so the divisor is never zero.
    const float f = static_cast<float>(i) / (count - 1);
    // The direction runs from the previous to the next point, which smooths corners; the ends use
    // their single neighbour.
    const Vector3 along = Vec3::Normalized(pts[std::min(i + 1, count - 1)] - pts[i > 0 ? i - 1 : 0]);
    Vector3 side = Vec3::Normalized(glm::cross(along, pts[i] - view.position));
    // The cross product vanishes when the line points straight at the camera or the neighbours
    // coincide.
    if (side == Vector3(0)) side = view.right;
    const Vector3 half = side * (glm::mix(startWidth, endWidth, f) * 0.5f);
    v.push_back(pts[i] - half);
    v.push_back(pts[i] + half);
    n.insert(n.end(), 2, -view.forward);
    uv.insert(uv.end(), {{f, 0}, {f, 1}});
    const Color col = Colors::LerpUnclamped(startColor, endColor, f);
    c.insert(c.end(), 2, col);
    if (i + 1 < count) {
      // Each point adds two vertices, so segment 1 starts at 2 and gives triangles (2, 3, 5) and
      // (2, 5, 4).
      const auto b = static_cast<std::uint32_t>(2 * i);
      t.insert(t.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
    }
  }
  strip_->SetVertices(std::move(v));
  strip_->SetNormals(std::move(n));
  strip_->SetUVs(std::move(uv));
  strip_->SetColors(std::move(c));
  strip_->SetTriangles(std::move(t));
  AddItems(strip_, Matrix4x4(1.0f), out, true);
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
  t.Base<Renderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor);
}

}  // namespace engine
