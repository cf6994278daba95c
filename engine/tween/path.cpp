/*
 * Turns waypoints into a curve that can be walked by distance. Build stores the cleaned points,
 * then samples each segment through SegmentPoint into a table of cumulative lengths. PointAt
 * searches that table to turn a share of the length back into a segment and its parameter. After a
 * failed Build there are no points and no segments, and both lookups return the zero vector.
 */
#include "engine/tween/path.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Squared distance, so points closer than about 1e-6 units count as one.
bool Same(const Vector3& a, const Vector3& b) { return Vec3::SqrMagnitude(a - b) < 1e-12f; }

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Vector3 Bezier(const Vector3& p0, const Vector3& c0, const Vector3& c1, const Vector3& p1, float t) {
  const float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * c0 + 3.0f * u * t * t * c1 + t * t * t * p1;
}
}  // namespace

bool TweenPath::Build(const std::vector<Vector3>& points, PathType type, bool closed, int resolution) {
  points_.clear();
  table_.clear();
  segments_ = 0;
  type_ = type;
  closed_ = closed;
  resolution_ = std::max(1, resolution);
  if (type == PathType::CubicBezier) {
    // One start point plus three per segment: 4, 7, 10 and so on.
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return false;
    points_ = points;
    if (closed && !Same(points_.back(), points_.front())) {
      // Copied by value, since push_back may reallocate points_. Controls at one and two thirds
      // make the closing segment a straight line of even speed.
      const Vector3 a = points_.back(), b = points_.front();
      points_.push_back(Vec3::LerpUnclamped(a, b, 1.0f / 3.0f));
      points_.push_back(Vec3::LerpUnclamped(a, b, 2.0f / 3.0f));
      points_.push_back(b);
    }
    segments_ = static_cast<int>((points_.size() - 1) / 3);
  } else {
    for (const Vector3& p : points)
      if (points_.empty() || !Same(points_.back(), p)) points_.push_back(p);
    // A closed path returns to its start by itself; a repeated first point would add a segment of
    // no length.
    if (closed && points_.size() > 1 && Same(points_.back(), points_.front())) points_.pop_back();
    if (points_.size() < 2) {
      points_.clear();
      return false;
    }
    // Four waypoints give three segments when open, four when closed.
    segments_ = static_cast<int>(points_.size()) - (closed ? 0 : 1);
  }
  table_.reserve(static_cast<std::size_t>(segments_ * resolution_ + 1));
  table_.push_back(0.0f);
  // SegmentPoint reads points_, type_, closed_ and segments_, so sampling can start only now.
  Vector3 previous = SegmentPoint(0, 0.0f);
  for (int s = 0; s < segments_; ++s)
    for (int i = 1; i <= resolution_; ++i) {
      const Vector3 p = SegmentPoint(s, static_cast<float>(i) / static_cast<float>(resolution_));
      table_.push_back(table_.back() + Vec3::Distance(previous, p));
      previous = p;
    }
  return true;
}

Vector3 TweenPath::SegmentPoint(int segment, float t) const {
  const int n = static_cast<int>(points_.size());
  if (n == 0) return kVectorZero;
  segment = std::clamp(segment, 0, segments_ - 1);
  switch (type_) {
    case PathType::CubicBezier: {
      const int i = segment * 3;
      return Bezier(points_[i], points_[i + 1], points_[i + 2], points_[i + 3], t);
    }
    case PathType::CatmullRom: {
      auto at = [&](int i) {
        // Wraps negative indices as well: with n = 4, -1 becomes 3. An open path repeats its end
        // points instead.
        if (closed_) return points_[((i % n) + n) % n];
        return points_[std::clamp(i, 0, n - 1)];
      };
      return CatmullRom(at(segment - 1), at(segment), at(segment + 1), at(segment + 2), t);
    }
    case PathType::Linear:
    default:
      return Vec3::LerpUnclamped(points_[segment], points_[(segment + 1) % n], t);
  }
}

Vector3 TweenPath::PointAt(float progress) const {
  if (segments_ == 0) return points_.empty() ? kVectorZero : points_.front();
  if (closed_) {
    // 1.25 becomes 0.25 and -0.25 becomes 0.75; exactly 1 lands on the start again.
    progress -= std::floor(progress);
  } else {
    progress = std::clamp(progress, 0.0f, 1.0f);
  }
  const float total = table_.back();
  // All points coincide, so there is no length to divide by.
  if (!(total > 0.0f)) return points_.front();
  const float d = progress * total;
  // First sample whose cumulative length exceeds d.
  auto it = std::upper_bound(table_.begin(), table_.end(), d);
  // Example: a linear path at x = 0, 1, 4 with resolution 10 has length 4. Progress 0.5 gives d =
  // 2, between table_[13] = 1.9 and table_[14] = 2.2, so k = 13, frac = 1/3 and u = 1.333: segment
  // 1 at t = 0.333, which is x = 2.
  std::size_t k = it == table_.begin() ? 0 : static_cast<std::size_t>(it - table_.begin()) - 1;
  // At the full length the search runs off the end; this steps back to the last span, where frac
  // becomes 1.
  k = std::min(k, table_.size() - 2);
  const float span = table_[k + 1] - table_[k];
  const float frac = span > 0.0f ? std::clamp((d - table_[k]) / span, 0.0f, 1.0f) : 0.0f;
  const float u = (static_cast<float>(k) + frac) / static_cast<float>(resolution_);
  // At the very end u equals segments_, so the last segment is used with t = 1.
  int segment = std::min(static_cast<int>(u), segments_ - 1);
  return SegmentPoint(segment, u - static_cast<float>(segment));
}

}  // namespace engine
