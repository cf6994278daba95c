/*
 * Converts points between world, viewport and screen space using the camera's transform and lens
 * fields. Matrices are rebuilt on every call, so a changed field takes effect at once and nothing
 * needs invalidating. World points go through the view and projection matrices and a divide by w;
 * the way back inverts the projection and picks the point at the asked depth. Screen versions only
 * add scaling by the pixel size, and rays come from two such points.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/render/render_system.h"

namespace engine {

// Searches the scene on each call and keeps no result, so callers that need it often may want to
// hold on to it for the frame.
Camera* Camera::main(const Scene& scene) {
  for (Camera* c : scene.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

int Camera::pixelWidth() const {
  if (targetTexture) return targetTexture->width();
  const RenderSystem* rs = scene().GetSystem<RenderSystem>();
  return rs ? rs->screenSize().x : 540;
}

int Camera::pixelHeight() const {
  if (targetTexture) return targetTexture->height();
  const RenderSystem* rs = scene().GetSystem<RenderSystem>();
  return rs ? rs->screenSize().y : 960;
}

float Camera::aspect() const {
  const int h = pixelHeight();
  // A target of zero height falls back to a square aspect instead of dividing by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / h : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Built with unit scale, so scaling the camera's object does not change the view.
  return glm::inverse(TRS(transform().position(), transform().rotation(), Vector3(1)));
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  // The size is half the view height: 5 at aspect 0.5 spans -2.5..2.5 across and -5..5 up. Both
  // projections map depth to -1..1.
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                           nearClipPlane, farClipPlane);
  return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 cam = worldToCameraMatrix() * Vector4(world, 1);
  const Vector4 clip = projectionMatrix() * cam;
  // Behind the camera w is negative; the division still gives the mirrored point, as usual.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z is the camera-space depth in world units, not the clip depth, so ViewportToWorldPoint can
  // take the result back.
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, cam.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
  // Camera-space point at depth z on the line through the viewport point.
  const Matrix4x4 invProj = glm::inverse(projectionMatrix());
  // Maps the 0..1 viewport to -1..1 clip coordinates, so the centre 0.5 becomes 0; the two points
  // lie on the near and far planes.
  const Vector4 nearClip = invProj * Vector4(p.x * 2 - 1, p.y * 2 - 1, -1, 1);
  const Vector4 farClip = invProj * Vector4(p.x * 2 - 1, p.y * 2 - 1, 1, 1);
  const Vector3 a = Vector3(nearClip) / nearClip.w, b = Vector3(farClip) / farClip.w;
  // Interpolating along camera z works for perspective and orthographic views alike; a depth at
  // the near plane gives t = 0. Depths beyond either plane extrapolate along the same line.
  const float t = std::abs(b.z - a.z) > 1e-12f ? (p.z - a.z) / (b.z - a.z) : 0.0f;
  const Vector3 cam = a + (b - a) * t;
  // Rotation and position only, matching the unit scale in worldToCameraMatrix.
  return transform().position() + Quat::Rotate(transform().rotation(), cam);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  return ViewportToWorldPoint({s.x / pixelWidth(), s.y / pixelHeight(), s.z});
}

Ray Camera::ViewportPointToRay(const Vector3& p) const {
  // The ray starts on the near plane and takes its direction from a point one unit deeper; the z
  // passed in is ignored.
  const Vector3 a = ViewportToWorldPoint({p.x, p.y, nearClipPlane});
  const Vector3 b = ViewportToWorldPoint({p.x, p.y, nearClipPlane + 1});
  return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const Vector3& s) const {
  return ViewportPointToRay({s.x / pixelWidth(), s.y / pixelHeight(), 0});
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("depth", &Camera::depth)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("targetTexture", &Camera::targetTexture);
}

void Skybox::Reflect(TypeBuilder<Skybox>& t) { t.Field("material", &Skybox::material); }

}  // namespace engine
