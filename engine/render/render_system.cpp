/*
 * Turns the state of a scene into one drawn frame. OnRender gathers the lights, cameras and
 * renderers once, lets DrawShadows fill the environment's shadow settings, then culls, collects
 * and sorts draw items for each camera and hands them to the backend. Composition, overlay, screen
 * reads and Present follow in that order, each relying on what was drawn before it. Between frames
 * the system keeps the active preset, the requested resolution, the pending screenshots and the
 * last shadow cut, which feeds the next one.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <iterator>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/null_backend.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/shadows.h"

namespace engine {

namespace {

// Whether the material reads the texture: a view drawing into it leaves such items out, since a
// texture cannot be read while it is being drawn (see-through surfaces are left out of the very
// capture they show).
bool Samples(const Material& m, const Texture& texture) {
  for (const auto& [name, value] : m.properties().values())
    if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&value); t && t->get() == &texture) return true;
  return false;
}

// One volume decides the whole effect: the active one of highest priority with a weight above 0,
// the first found winning a tie. Its weight then fades each setting from its neutral value, so
// contrast 1.4 at weight 0.5 gives 1.2 and exposure 2 gives 1. The vignette colour is taken whole
// because its intensity already fades.
PostProcessSettings PostOf(const Scene& scene) {
  PostProcessSettings s;
  const PostProcessVolume* best = nullptr;
  for (const PostProcessVolume* v : scene.FindObjectsOfType<PostProcessVolume>())
    if (v->isActiveAndEnabled() && v->weight > 0 && (!best || v->priority > best->priority)) best = v;
  if (!best) return s;
  const float w = Mathf::Clamp01(best->weight);
  s.enabled = true;
  s.vignetteIntensity = best->vignetteIntensity * w;
  s.vignetteColor = best->vignetteColor;
  s.exposure = best->exposure * w;
  s.contrast = glm::mix(1.0f, best->contrast, w);
  s.saturation = glm::mix(1.0f, best->saturation, w);
  s.colorFilter = Colors::LerpUnclamped(Color::white(), best->colorFilter, w);
  return s;
}

// The light named in the settings wins while it is active, whatever its type; the search that
// follows accepts directional lights only and takes the first. Null means the frame has no sun.
const Light* SunOf(const Scene& scene, const RenderSettings* settings) {
  if (settings && settings->sun && settings->sun->isActiveAndEnabled()) return settings->sun.get();
  for (const Light* l : scene.FindObjectsOfType<Light>())
    if (l->isActiveAndEnabled() && l->type == LightType::Directional) return l;
  return nullptr;
}

// The mesh a plain mesh renderer draws, else null.
const Mesh* MeshOf(const Renderer& r) {
  if (!dynamic_cast<const MeshRenderer*>(&r)) return nullptr;
  const MeshFilter* filter = r.GetComponent<MeshFilter>();
  return filter ? filter->mesh.get() : nullptr;
}

// A flat one-sided sheet (a ground plane, a quad) turned towards the sun throws no shadow: the
// shadow pass draws only the faces turned away from the light.
bool SheetFacingTheSun(const Renderer& r, const Mesh& mesh, const Vector3& light) {
  const Vector3 e = mesh.bounds().extents;
  // One normal can speak for the whole mesh only if it is flat, so at least one extent must be 0.
  if (!mesh.convex() || mesh.normals().empty() || std::min({e.x, e.y, e.z}) > 0) return false;
  const glm::mat3 m(r.transform().localToWorldMatrix());
  if (!(glm::determinant(m) > 0)) return false;  // a mirrored sheet's faces turn round
  // The inverse transpose keeps the normal perpendicular to the sheet under uneven scale. Only the
  // sign matters, so nothing is normalised: a normal of (0, 1, 0) under light travelling (0, -1,
  // 0) gives -1, a sheet facing the sun.
  return glm::dot(glm::transpose(glm::inverse(m)) * mesh.normals()[0], light) < 0;
}

}  // namespace

RenderSystem::RenderSystem(Scene& scene, std::unique_ptr<RenderBackend> backend)
    : scene_(scene), backend_(std::move(backend)), quality_(std::make_shared<QualityPreset>()) {
  if (!backend_) backend_ = std::make_unique<NullRenderBackend>();
}

RenderSystem::~RenderSystem() = default;

NullRenderBackend* RenderSystem::nullBackend() { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

// Zero is accepted and means following the screen, since renderResolution uses the stored size
// only when both sides are positive. A negative side is logged and the earlier resolution stays.
void RenderSystem::SetRenderResolution(int width, int height) {
  if (width < 0 || height < 0) {
    Debug::LogError("RenderSystem.SetRenderResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not a size");
    return;
  }
  resolution_ = {width, height};
}

Vector2Int RenderSystem::renderResolution() const {
  return resolution_.x > 0 && resolution_.y > 0 ? resolution_ : screenSize();
}

Vector2Int RenderSystem::renderBufferSize() const {
  const float scale = Mathf::Clamp(quality_ ? quality_->renderScale : 1.0f, 0.1f, 2.0f);
  const Vector2Int r = renderResolution();
  // Adding 0.5 before the cast rounds to the nearest pixel: 1281 x 721 at scale 0.5 becomes 641 x
  // 361. The lower bound of 1 keeps the buffer from having an empty side.
  return {std::max(1, static_cast<int>(r.x * scale + 0.5f)), std::max(1, static_cast<int>(r.y * scale + 0.5f))};
}

// Null brings back a default preset. The preset is shared, not copied, so later changes to its
// fields count from the next frame drawn.
void RenderSystem::setActiveQuality(std::shared_ptr<QualityPreset> preset) {
  quality_ = preset ? std::move(preset) : std::make_shared<QualityPreset>();
}

// OnRender serves the request when the scene's frame count equals this number exactly. A frame
// already past is not served; the request stays queued and screenshotsMissing reports it as not
// reached.
void RenderSystem::RequestScreenshot(int frame, std::filesystem::path file) {
  shots_.push_back({frame, std::move(file)});
}

std::vector<std::pair<std::filesystem::path, std::string>> RenderSystem::screenshotsMissing() const {
  auto missing = failed_;
  for (const Shot& s : shots_) missing.emplace_back(s.file, "frame " + std::to_string(s.frame) + " was not reached");
  return missing;
}

Color RenderSystem::Capture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  // Four bytes per pixel, row after row: at width 4, pixel (1, 2) is number 9 and starts at byte
  // 36.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Cuts the cascades twice: over their whole slices to find the renderers that can cast, then
// fitted to those casters and the receivers. The environment is filled in last, so an early return
// leaves its cascade count at 0, which means no shadows this frame.
void RenderSystem::DrawShadows(const Light& sun, const std::vector<Camera*>& cameras,
                               const std::vector<Renderer*>& renderers, RenderEnvironment& env) {
  if (!quality_ || quality_->shadowCascadeCount < 1 || !(quality_->shadowDistance > 0)) return;
  // The cascades cover the view of the screen's camera: the main one, else the first drawing to it.
  const Camera* cam = Camera::main(scene_);
  if (cam && cam->targetTexture) cam = nullptr;
  for (auto it = cameras.begin(); !cam && it != cameras.end(); ++it)
    if (!(*it)->targetTexture) cam = *it;
  if (!cam) return;
  ShadowRequest request;
  request.viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  request.origin = cam->transform().position();
  request.forward = cam->transform().forward();
  request.nearClip = cam->nearClipPlane;
  request.farClip = cam->farClipPlane;
  request.lightDirection = sun.transform().forward();
  request.cascadeCount = quality_->shadowCascadeCount;
  request.mapResolution = quality_->shadowMapResolution();
  request.distance = quality_->shadowDistance;
  request.strength = sun.shadowStrength;
  request.updateInterval = quality_->shadowUpdateInterval;
  // The cascades over their whole slices say which renderers can cast at all; the squares are
  // then fitted to the shadows those throw on what is drawn.
  const ShadowSettings reach = CutShadowCascades(request);
  if (reach.cascadeCount == 0) {
    lastShadows_ = {};
    return;
  }
  std::vector<Bounds> receivers;
  std::vector<ShadowCaster> candidates;
  std::vector<Renderer*> casting;
  receivers.reserve(renderers.size());
  for (Renderer* r : renderers) {
    // Every renderer is recorded as a receiver before the tests below, because one that casts
    // nothing can still be shadowed. Those that pass also go into candidates and casting, which
    // must grow together: the collecting loop pairs them by index.
    receivers.push_back(r->bounds());
    if (!r->castShadows || !(cam->cullingMask & (1 << (r->gameObject().layer() & 31)))) continue;
    // Taking front() relies on OnRender having dropped renderers without materials. This is an
    // early test on the first material only; transparent items from further materials are removed
    // after Collect.
    const auto& first = r->sharedMaterials().front();
    if (first && first->isTransparent()) continue;
    if (!CastsIntoCascades(reach, receivers.back())) continue;
    const Mesh* mesh = MeshOf(*r);
    if (mesh && SheetFacingTheSun(*r, *mesh, request.lightDirection)) continue;
    candidates.push_back({receivers.back(), static_cast<int>(receivers.size()) - 1, mesh && mesh->convex()});
    casting.push_back(r);
  }
  request.fitToScene = true;
  request.casters = candidates;
  request.receivers = receivers;
  // The last texel sizes are passed on only if they belong to the same cascade layout. On the
  // first frame, or after the preset changes one of these three values, they describe another map
  // and are left out.
  if (lastShadows_.cascadeCount == reach.cascadeCount && lastShadows_.mapResolution == reach.mapResolution &&
      lastShadows_.distance == reach.distance)
    std::copy(std::begin(lastShadows_.texelSize), std::end(lastShadows_.texelSize), std::begin(request.previousTexel));
  const ShadowSettings shadows = CutShadowCascades(request);
  lastShadows_ = shadows;

  ViewContext ctx;
  ctx.position = request.origin;
  ctx.forward = request.lightDirection;
  ctx.readsVertices = backend_->readsVertices();
  std::vector<DrawItem> casters;
  for (std::size_t i = 0; i < casting.size(); ++i) {
    Renderer* r = casting[i];
    // The fitted cascades can cover less than the whole slices did, so each candidate is tested
    // again before the cost of collecting it.
    if (!CastsIntoCascades(shadows, candidates[i].bounds)) continue;
    const std::size_t from = casters.size();
    r->Collect(ctx, casters);
    // Starting at from limits the removal to what this renderer just added; one renderer can add
    // opaque and transparent items together.
    casters.erase(std::remove_if(casters.begin() + static_cast<std::ptrdiff_t>(from), casters.end(),
                                 [](const DrawItem& d) { return d.queue > kRenderQueueTransparentFrom; }),
                  casters.end());
  }
  backend_->DrawShadows(shadows, casters);
  env.shadows = shadows;
}

void RenderSystem::OnRender() {
  FrameSettings frame;
  frame.renderSize = renderBufferSize();
  const int msaa = quality_ ? quality_->msaaSampleCount : 1;
  frame.msaaSamples = (msaa == 2 || msaa == 4) ? msaa : 1;
  backend_->BeginFrame(frame);

  const RenderSettings* settings = RenderSettings::Find(scene_);
  RenderEnvironment env;
  env.time = scene_.time().time();
  if (settings) {
    env.ambientColor = settings->ambientSkyColor;
    env.ambientIntensity = settings->ambientIntensity;
    env.reflectionIntensity = settings->reflectionIntensity;
  }
  if (const Light* sun = SunOf(scene_, settings)) {
    env.hasLight = true;
    env.lightDirection = sun->transform().forward();
    env.lightColor = {sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity, 1};
  }

  std::vector<Camera*> cameras;
  for (Camera* c : scene_.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  // Lower depth draws first. The stable sort keeps cameras of equal depth in the order found, and
  // DrawShadows relies on this order when it looks for a screen camera.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  std::vector<Renderer*> renderers;
  for (Renderer* r : scene_.FindObjectsOfType<Renderer>())
    if (r->isActiveAndEnabled() && !r->sharedMaterials().empty()) renderers.push_back(r);

  // This has to come before the camera loop, since the views receive env with the shadow settings
  // in it. A strength of 0 skips the pass altogether.
  if (const Light* sun = SunOf(scene_, settings); sun && sun->shadowStrength > 0)
    DrawShadows(*sun, cameras, renderers, env);

  lastDrawCount_ = 0;
  for (Camera* cam : cameras) {
    RenderView view;
    view.camera = cam;
    view.view = cam->worldToCameraMatrix();
    view.projection = cam->projectionMatrix();
    view.position = cam->transform().position();
    view.clear = cam->clearFlags;
    view.clearColor = cam->backgroundColor;
    view.target = cam->targetTexture;
    if (view.clear == CameraClearFlags::Skybox) {
      const Skybox* sky = cam->GetComponent<Skybox>();
      // The camera's own sky comes first, but only if it is active and has a material; otherwise
      // the scene settings supply it, and without settings there is none.
      view.sky = sky && sky->isActiveAndEnabled() && sky->material ? sky->material
                 : settings                                        ? settings->skybox
                                                                   : nullptr;
    }
    ViewContext ctx;
    ctx.position = view.position;
    ctx.right = cam->transform().right();
    ctx.up = cam->transform().up();
    ctx.forward = cam->transform().forward();
    ctx.readsVertices = backend_->readsVertices();
    const Matrix4x4 viewProj = view.projection * view.view;
    for (Renderer* r : renderers) {
      if (!(cam->cullingMask & (1 << (r->gameObject().layer() & 31)))) continue;
      if (!InClipVolume(viewProj, r->bounds())) continue;
      const std::size_t first = view.items.size();
      r->Collect(ctx, view.items);
      if (view.target)
        view.items.erase(std::remove_if(view.items.begin() + static_cast<std::ptrdiff_t>(first), view.items.end(),
                                        [&](const DrawItem& d) { return Samples(*d.material, *view.target); }),
                         view.items.end());
      for (std::size_t i = first; i < view.items.size(); ++i) {
        DrawItem& item = view.items[i];
        // Distance is measured along the view direction, not in a straight line: from the origin
        // looking down z, a centre at (3, 0, 4) gets 4, not 5. Each collected item needs a mesh,
        // as it is read here unchecked.
        const Vector3 centre = Vector3(item.model * Vector4(item.mesh->bounds().center, 1));
        item.distance = glm::dot(centre - ctx.position, ctx.forward);
      }
    }
    // Queue order; opaque near to far (fewer hidden pixels shaded), transparent far to near.
    std::stable_sort(view.items.begin(), view.items.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.renderer && b.renderer && a.renderer->sortingOrder != b.renderer->sortingOrder)
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
      // The queues are equal by this point, so testing a alone settles the direction for both
      // items.
      const bool blended = a.queue > kRenderQueueTransparentFrom;
      return blended ? a.distance > b.distance : a.distance < b.distance;
    });
    lastDrawCount_ += static_cast<int>(view.items.size());
    backend_->DrawView(view, env);
  }

  backend_->ComposeMainView(PostOf(scene_));
  // The batches are cleared only after they are drawn, so that each is shown once. Without a queue
  // the backend still gets an empty call, keeping its sequence the same.
  if (OverlayQueue* overlay = scene_.GetSystem<OverlayQueue>()) {
    backend_->DrawOverlay(overlay->batches());
    overlay->Clear();
  } else {
    backend_->DrawOverlay({});
  }

  // Reading here, after the overlay and before Present, gives the finished picture. The flag
  // serves one frame, and a failed read resets the capture so no partial data remains.
  if (captureNext_) {
    captureNext_ = false;
    capture_ = {};
    if (!backend_->ReadScreen(capture_.rgba, capture_.width, capture_.height)) capture_ = {};
  }
  const int now = scene_.time().frameCount();
  for (auto it = shots_.begin(); it != shots_.end();) {
    if (it->frame != now) {
      ++it;
      continue;
    }
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!backend_->ReadScreen(rgba, w, h)) {
      failed_.emplace_back(it->file, "the " + std::string(backend_->name()) + " renderer has no pixels to save");
      Debug::LogError("screenshot " + it->file.string() + ": " + failed_.back().second);
    } else if (std::string error = WritePng(it->file, w, h, rgba); !error.empty()) {
      failed_.emplace_back(it->file, error);
      Debug::LogError("screenshot " + it->file.string() + ": " + error);
    } else {
      written_.push_back(it->file);
      Debug::Log("screenshot of frame " + std::to_string(now) + " written to " + it->file.string());
    }
    // The request is dropped whether it succeeded or not, so a failure is recorded once and not
    // retried. erase returns the next element, which is why only the skipping branch advances the
    // iterator.
    it = shots_.erase(it);
  }
  backend_->Present();
}

}  // namespace engine
