/*
 * CaptureSceneCamera copies the followed camera's pose, lens and sky material to its own camera in
 * LateUpdate and keeps that camera's target texture at the render buffer's size.
 * AttachSceneTextureToEnemy asks it for that texture through RenderTexture() and sets it on enemy
 * and prop materials. The two share the texture object itself, which is resized in place. A failed
 * field check in Awake leaves either component idle: the first by a flag, the second by an empty
 * capture reference.
 */
#include "vfx/capture/scene_capture.h"

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace {

constexpr const char* kSceneTexture = "_SceneTexture";

// Active enemies on the object and under it, in hierarchy order.
void CollectEnemies(const engine::GameObject& go, std::vector<Enemy*>& out) {
  // An inactive object ends the search of its whole branch, so enemies below it are not collected.
  if (!go.activeInHierarchy()) return;
  go.AppendComponents(out);
  for (engine::Transform* child : go.transform().children()) CollectEnemies(child->gameObject(), out);
}

}  // namespace

// ---- CaptureSceneCamera ----

void CaptureSceneCamera::Reflect(engine::TypeBuilder<CaptureSceneCamera>& t) {
  t.Field("selfCamera", &CaptureSceneCamera::selfCamera)
      .Field("skybox", &CaptureSceneCamera::skybox)
      .Field("targetCamera", &CaptureSceneCamera::targetCamera)
      .Check([](const CaptureSceneCamera& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Camera>(c.selfCamera, "selfCamera", out);
        // The trailing true goes with the references that may stay empty; selfCamera must be set
        // and must already have a target texture.
        engine::RequireRef<engine::Skybox>(c.skybox, "skybox", out, true);
        engine::RequireRef<engine::Camera>(c.targetCamera, "targetCamera", out, true);
        if (const engine::Camera* cam = engine::As<engine::Camera>(c.selfCamera); cam && !cam->targetTexture)
          out.push_back({"selfCamera", "has no target texture to capture into"});
      });
}

engine::Camera* CaptureSceneCamera::SelfCamera() const { return engine::As<engine::Camera>(selfCamera); }

std::shared_ptr<engine::RenderTexture> CaptureSceneCamera::RenderTexture() const {
  const engine::Camera* cam = SelfCamera();
  return cam ? cam->targetTexture : nullptr;
}

void CaptureSceneCamera::Awake() {
  if (engine::ReportFieldProblems(*this)) {
    // LateUpdate tests this flag, so a component with bad fields does not go on to look for a
    // camera or resize a texture.
    broken_ = true;
    return;
  }
  CacheMainCamera();
  CheckNeedsResize();
}

void CaptureSceneCamera::CacheMainCamera() {
  engine::Camera* cam = engine::As<engine::Camera>(targetCamera);
  // An assigned targetCamera wins; the scene's main camera is only the fallback. With neither, the
  // reference is left empty and LateUpdate tries again.
  if (!cam) cam = engine::Camera::main(scene());
  followed_ = cam ? engine::Ref<engine::Camera>(*cam) : engine::Ref<engine::Camera>();
  // The remembered sky belongs to the camera followed before, so it has to be looked up again.
  skyLooked_ = false;
}

void CaptureSceneCamera::CheckNeedsResize() {
  const std::shared_ptr<engine::RenderTexture> texture = RenderTexture();
  const engine::RenderSystem* render = scene().GetSystem<engine::RenderSystem>();
  if (!texture || !render) return;
  // The main view's scene buffer: the capture then matches it pixel for pixel.
  const engine::Vector2Int size = render->renderBufferSize();
  // This runs every frame, so an unchanged size must return here, or the texture would be
  // recreated each time.
  if (texture->width() == size.x && texture->height() == size.y) return;
  // The old storage is released before the size changes and created again afterwards. The
  // RenderTexture object stays the same, so materials already holding it need no update. Example:
  // a 1024 x 1024 texture with a 1920 x 1080 buffer is released, set to 1920 x 1080 and created.
  texture->Release();
  texture->setWidth(size.x);
  texture->setHeight(size.y);
  texture->Create();
}

void CaptureSceneCamera::LateUpdate() {
  if (broken_) return;
  // Repeats the search each frame while there is no camera to follow, which covers a main camera
  // that appears after this component.
  if (!followed_) CacheMainCamera();
  CheckNeedsResize();
  engine::Camera* self = SelfCamera();
  engine::Camera* followed = followed_.get();
  // The main camera lookup may return the capture camera itself; there is then nothing to copy.
  if (!self || !followed || followed == self) return;
  // The flag is separate from the reference because a camera without a sky is a valid result;
  // testing the reference alone would repeat the search every frame.
  if (!skyLooked_) {
    engine::Skybox* sky = followed->GetComponent<engine::Skybox>();
    targetSkybox_ = sky ? engine::Ref<engine::Skybox>(*sky) : engine::Ref<engine::Skybox>();
    skyLooked_ = true;
  }
  const engine::Transform& from = followed->transform();
  self->transform().SetPositionAndRotation(from.position(), from.rotation());
  self->fieldOfView = followed->fieldOfView;
  self->nearClipPlane = followed->nearClipPlane;
  self->farClipPlane = followed->farClipPlane;
  // The lens settings our cameras have beyond those, so the capture lines up pixel for pixel.
  self->orthographic = followed->orthographic;
  self->orthographicSize = followed->orthographicSize;
  self->fitWidthAspect = followed->fitWidthAspect;
  self->bottomBand = followed->bottomBand;
  // Only the material is copied, and every frame, so a sky material swapped on the followed camera
  // carries over. If either sky is missing, the capture camera's own stays as it is.
  if (const engine::Skybox* from_sky = targetSkybox_.get())
    if (engine::Skybox* own = engine::As<engine::Skybox>(skybox)) own->material = from_sky->material;
}

// ---- AttachSceneTextureToEnemy ----

void AttachSceneTextureToEnemy::Reflect(engine::TypeBuilder<AttachSceneTextureToEnemy>& t) {
  t.Field("captureSceneCamera", &AttachSceneTextureToEnemy::captureSceneCamera)
      .Field("enemiesRoot", &AttachSceneTextureToEnemy::enemiesRoot)
      .Field("needsAttachMeshRenderers", &AttachSceneTextureToEnemy::needsAttachMeshRenderers)
      .Method("SetRenderTextureToEnemies", &AttachSceneTextureToEnemy::SetRenderTextureToEnemies)
      .Check([](const AttachSceneTextureToEnemy& a, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<CaptureSceneCamera>(a.captureSceneCamera, "captureSceneCamera", out);
        engine::RequireRef<engine::GameObject>(a.enemiesRoot, "enemiesRoot", out, true);
        engine::RequireRefs<engine::Renderer>(a.needsAttachMeshRenderers, "needsAttachMeshRenderers", out);
      });
}

void AttachSceneTextureToEnemy::Awake() {
  if (engine::ReportFieldProblems(*this)) return;
  capture_ = engine::As<CaptureSceneCamera>(captureSceneCamera);
  // The dereference relies on the field check above, which requires captureSceneCamera to be set.
  captureRef_ = engine::Ref<CaptureSceneCamera>(*capture_);
  enemies.clear();
  enemiesSkinnedMeshRenderers.clear();
  if (const engine::GameObject* root = engine::As<engine::GameObject>(enemiesRoot)) {
    std::vector<Enemy*> found;
    // The search runs once, so enemies added or activated under the root later are not in the
    // lists.
    CollectEnemies(*root, found);
    for (Enemy* e : found) {
      enemies.emplace_back(*e);
      if (engine::SkinnedMeshRenderer* body = e->GetComponentInChildren<engine::SkinnedMeshRenderer>())
        enemiesSkinnedMeshRenderers.emplace_back(*body);
    }
  }
  // Has to follow the filling of captureRef_ and the renderer list, since it reads both.
  SetRenderTextureToEnemies();
  const std::shared_ptr<engine::RenderTexture> texture = capture_->RenderTexture();
  // Props are written only here. A resize keeps the same texture object, so they stay current
  // through it; a different texture assigned to the capture camera would reach the enemies but not
  // the props.
  for (const auto& ref : needsAttachMeshRenderers)
    if (engine::Renderer* r = engine::As<engine::Renderer>(ref))
      if (const std::shared_ptr<engine::Material> m = r->material()) m->SetTexture(kSceneTexture, texture);
}

void AttachSceneTextureToEnemy::Update() { SetRenderTextureToEnemies(); }

void AttachSceneTextureToEnemy::SetRenderTextureToEnemies() {
  const CaptureSceneCamera* capture = captureRef_.get();
  if (!capture) return;
  // Fetched anew on each call, so a texture newly assigned to the capture camera reaches the
  // enemies at the next Update. A null texture is passed on as well.
  const std::shared_ptr<engine::RenderTexture> texture = capture->RenderTexture();
  for (const auto& ref : enemiesSkinnedMeshRenderers)
    if (engine::SkinnedMeshRenderer* body = ref.get())
      if (const std::shared_ptr<engine::Material> m = body->material()) m->SetTexture(kSceneTexture, texture);
}
