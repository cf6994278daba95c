// Scene capture: a second camera that draws what the main camera sees into a texture of screen
// size, and the enemies and props whose materials show that texture ("_SceneTexture"), so they
// look see-through or camouflaged.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/fwd.h"

class Enemy;

// Keeps `selfCamera` on the followed camera (position, rotation, field of view, clip planes and
// sky) and its target texture at the size of the main view's scene buffer. Runs late in the
// frame, after whatever moved the main camera.
class CaptureSceneCamera : public engine::Component {
 public:
  engine::Ref<engine::Object> selfCamera;    // the capture camera; its target texture is set in the level
  engine::Ref<engine::Object> skybox;        // the capture camera's sky (optional)
  engine::Ref<engine::Object> targetCamera;  // the camera followed; the main camera when empty

  // The capture camera's target texture (null without one).
  std::shared_ptr<engine::RenderTexture> RenderTexture() const;
  // Follows the main camera.
  void CacheMainCamera();
  // Recreates the texture at the screen's size when it differs.
  void CheckNeedsResize();

  static void Reflect(engine::TypeBuilder<CaptureSceneCamera>& t);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Camera* SelfCamera() const;
  engine::Ref<engine::Camera> followed_;
  engine::Ref<engine::Skybox> targetSkybox_;
  bool skyLooked_ = false;  // the followed camera's sky is looked up once
  bool broken_ = false;
};

// Writes the capture texture to "_SceneTexture" of the enemies' body materials every frame (a
// recreated texture or a swapped death material keeps it) and of `needsAttachMeshRenderers` once.
class AttachSceneTextureToEnemy : public engine::Component {
 public:
  engine::Ref<engine::Object> captureSceneCamera;  // a CaptureSceneCamera
  engine::Ref<engine::Object> enemiesRoot;         // optional: its active enemies get the texture
  std::vector<engine::Ref<engine::Object>> needsAttachMeshRenderers;  // props (renderers)
  // Built at creation: the enemies under `enemiesRoot` and each one's body renderer.
  std::vector<engine::Ref<Enemy>> enemies;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> enemiesSkinnedMeshRenderers;

  void SetRenderTextureToEnemies();

  static void Reflect(engine::TypeBuilder<AttachSceneTextureToEnemy>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  CaptureSceneCamera* capture_ = nullptr;
  engine::Ref<CaptureSceneCamera> captureRef_;
};
