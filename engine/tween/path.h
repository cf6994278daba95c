// TweenPath: a curve through waypoints, walked at constant speed.
//
// The curve is sampled `resolution` times per segment into an arc-length table, so a progress of
// 0.5 is half the path's length whatever the spacing of the waypoints.
#pragma once

#include <vector>

#include "engine/math/math.h"
#include "engine/tween/tween_types.h"

namespace engine {

class TweenPath {
 public:
  TweenPath() = default;

  // Linear and CatmullRom take every point as a waypoint (repeated neighbours count once).
  // CubicBezier takes the start point, then three points per segment: the control point leaving
  // the previous end, the control point arriving at the next end, and that end. A closed path
  // returns to its first point (a closing Bézier segment is straight). False, with the path left
  // empty, when there are fewer than two distinct points or a Bézier list is not 1 + 3n long.
  bool Build(const std::vector<Vector3>& points, PathType type, bool closed, int resolution = 10);

  bool empty() const { return segments_ == 0; }
  float length() const { return table_.empty() ? 0.0f : table_.back(); }
  int segmentCount() const { return segments_; }

  // The point at `progress` of the length (clamped to [0, 1]; a closed path wraps instead).
  Vector3 PointAt(float progress) const;
  // The point of segment `segment` at its own parameter t in [0, 1] (not constant speed).
  Vector3 SegmentPoint(int segment, float t) const;

 private:
  std::vector<Vector3> points_;
  std::vector<float> table_;  // cumulative length at each sample, segments * resolution + 1 entries
  PathType type_ = PathType::Linear;
  bool closed_ = false;
  int resolution_ = 10;
  int segments_ = 0;
};

}  // namespace engine
