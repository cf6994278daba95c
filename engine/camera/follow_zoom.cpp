/*
 * Adjusts a virtual camera's field of view so that a given width at the target's distance fills
 * the view. Apply measures the distance, gets the wanted angle from FieldOfViewFor and eases the
 * lens towards it, keeping it within the limits throughout.
 */
#include "engine/camera/follow_zoom.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/virtual_camera.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {
// The range with the minimum winning when the two cross.
float ClampToRange(float fov, float lo, float hi) { return std::max(lo, std::min(hi, fov)); }
}  // namespace

// Doubles the angle of half the width: width 2 at distance 1 gives 2 * 45 = 90 degrees, and at
// distance 10 about 11.4, before the limits apply.
float FollowZoom::FieldOfViewFor(float distance) const {
  const float fov = 2.0f * std::atan2(width * 0.5f, distance) * Mathf::Rad2Deg;
  return ClampToRange(fov, minFieldOfView, maxFieldOfView);
}

void FollowZoom::Apply(float deltaTime) {
  VirtualCamera* camera = GetComponent<VirtualCamera>();
  if (!camera) return;
  Transform* framed = target.get();
  if (!framed) framed = camera->lookAt.get();
  if (!framed) framed = camera->follow.get();
  if (!framed) return;
  const float distance = Vec3::Distance(framed->position(), camera->transform().position());
  // At almost no distance the angle says nothing useful, so the lens keeps its value; the negated
  // test also catches NaN.
  if (!(distance > 1e-4f)) return;

  const float wanted = FieldOfViewFor(distance);
  float fov = ClampToRange(camera->fieldOfView, minFieldOfView, maxFieldOfView);
  // The first run jumps straight to the wanted angle, as does every run without damping. Otherwise
  // the exponential makes the easing independent of frame rate: with damping 1, a step of 0.5 s
  // closes 90% of the gap.
  if (!settled_ || !(damping > 0)) {
    fov = wanted;
    settled_ = true;
  } else {
    // ln(100): 99% of the gap is closed after `damping` seconds.
    fov += (wanted - fov) * (1.0f - std::exp(-4.6051702f * deltaTime / damping));
  }
  camera->fieldOfView = ClampToRange(fov, minFieldOfView, maxFieldOfView);
}

void FollowZoom::Reflect(TypeBuilder<FollowZoom>& t) {
  t.Field("width", &FollowZoom::width)
      .Field("damping", &FollowZoom::damping)
      .Field("minFieldOfView", &FollowZoom::minFieldOfView)
      .Field("maxFieldOfView", &FollowZoom::maxFieldOfView)
      .Field("target", &FollowZoom::target);
}

}  // namespace engine
