// Triangulating a flat polygon with at most one hole, for grounds whose collision mesh is cut at
// run time.
#pragma once

#include <string>
#include <vector>

#include "engine/math/math.h"

namespace Hole {

struct PolygonMesh {
  std::vector<engine::Vector2> points;  // the outline's and the hole's points
  std::vector<int> triangles;           // three indices a triangle, counter-clockwise
  std::string error;                    // why there is no mesh; empty when there is one
};

// Twice the signed area: positive when the points run counter-clockwise.
float SignedArea2(const std::vector<engine::Vector2>& ring);
// True when `p` lies inside the simple polygon `ring` (either winding).
bool Inside(const std::vector<engine::Vector2>& ring, const engine::Vector2& p);

// Triangles covering `outline` less `hole` (empty for none). The hole must lie wholly inside the
// outline; both must be simple polygons of at least three points.
PolygonMesh Triangulate(std::vector<engine::Vector2> outline, std::vector<engine::Vector2> hole);

}  // namespace Hole
