// Camera: a view of the scene, drawn by the render system in order of depth.
//
// Screen points are pixels with the origin at the bottom left and +y up; z is the distance in
// front of the camera along its forward axis (world units). Without a target texture the camera
// covers the screen, whose size the render system gives (540 x 960 without one).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/ray.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_texture.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  float depth = 0;             // lower draws first
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int cullingMask = -1;  // layers drawn, one bit per layer
  std::shared_ptr<RenderTexture> targetTexture;
  // On a view narrower than this aspect (width / height) the vertical field of view widens so the
  // view keeps the width it has at this aspect; 0 keeps the vertical field of view at any aspect.
  float fitWidthAspect = 0;
  // Fraction of the screen's height at the bottom that the view is laid out above, as though the
  // screen ended there; the scene still draws under it (a band kept for a banner). [0, 0.5].
  float bottomBand = 0;

  // The first enabled camera on an active object tagged "MainCamera", in hierarchy order.
  static Camera* main(const Scene& scene);

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to camera space (camera looks along +z) and camera space to clip space.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Ray ScreenPointToRay(const Vector3& screenPoint) const;
  Ray ScreenPointToRay(const Vector2& screenPoint) const { return ScreenPointToRay(Vector3(screenPoint, 0)); }
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
  // Viewport points run 0..1 over the view.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
  Ray ViewportPointToRay(const Vector3& viewportPoint) const;

  static void Reflect(TypeBuilder<Camera>& t);
};

// The sky a camera clears to (else the render settings' sky).
class Skybox : public Component {
 public:
  std::shared_ptr<Material> material;

  static void Reflect(TypeBuilder<Skybox>& t);
};

}  // namespace engine
