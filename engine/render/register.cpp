/*
 * Builds materials, meshes, textures, quality presets and render textures from the bytes of asset
 * files, and publishes the render types under the names content uses. The JSON loaders share one
 * path: ParseObject yields the root object or nothing, then keys are read over default values. A
 * bad key or value is reported to the ReadContext without stopping the load; null comes back when
 * the bytes as a whole cannot be used. RegisterRenderTypes ties each loader to its file extension,
 * so it has to run before such files are loaded.
 */
#include "engine/render/register.h"

#include "engine/core/json_read.h"
#include "engine/core/type_builder.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Folds both failures, bytes that are not JSON and a root of another kind such as [1, 2], into one
// empty result with the error already reported, so callers need a single check.
std::optional<Json> ParseObject(const LoadInput& in, ReadContext& ctx) {
  std::string error;
  std::optional<Json> j = ReadJson<Json>(in.bytes, &error);
  if (!j) {
    ctx.Error(error);
  } else if (!j->is_object()) {
    ctx.Error("expected a JSON object, got " + JsonKindName(*j));
    j.reset();
  }
  return j;
}

// Reads each key of `section` (an object) into the material with `read`.
template <class T, class Set>
void ReadSection(const Json& root, const char* section, ReadContext& ctx, Set set) {
  auto it = root.find(section);
  if (it == root.end()) return;
  // The scopes here and in the loop must stay named locals: an unnamed temporary would end at its
  // semicolon, before the errors it is meant to place.
  ReadContext::Scope scope(ctx, section);
  if (!it->is_object()) {
    ctx.Error("expected an object of property names, got " + JsonKindName(*it));
    return;
  }
  for (auto& [name, value] : it->items()) {
    ReadContext::Scope inner(ctx, "." + name);
    // A fresh value per entry keeps one entry's data out of the next. The setter runs only after a
    // successful read, so a failed entry leaves the material's property alone and the loop goes
    // on.
    T v{};
    if (Codec<T>::Read(v, value, ctx)) set(name, std::move(v));
  }
}

// Settles the shader first because the material's constructor takes it, then applies the queue and
// the property sections on top. The sections run in a fixed order, so a name given in two of them
// is set twice, the later section last.
std::shared_ptr<Asset> LoadMaterial(const LoadInput& in, ReadContext& ctx) {
  auto j = ParseObject(in, ctx);
  if (!j) return nullptr;
  // The reads below look keys up by name and would silently pass over a misspelt one, such as
  // "color" for "colors". This list catches it, so a new key has to be added here too.
  static const char* kKeys[] = {"shader", "renderQueue", "colors", "floats", "ints", "vectors", "textures"};
  for (const auto& item : j->items()) {
    const std::string& key = item.key();  // not a binding: clang 14 cannot capture one in a lambda
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) == std::end(kKeys))
      ctx.Error("unknown key \"" + key + "\"");
  }
  // Lit stays when the key is absent, is not a string or names a shader that Find does not know.
  std::shared_ptr<Shader> shader = Shader::Get(BuiltinShader::Lit);
  if (auto it = j->find("shader"); it != j->end()) {
    ReadContext::Scope scope(ctx, "shader");
    if (!it->is_string()) {
      ctx.Error("expected a shader name, got " + JsonKindName(*it));
    } else if (auto s = Shader::Find(it->get<std::string>())) {
      shader = s;
    } else {
      ctx.Error("no shader named '" + it->get<std::string>() + "'");
    }
  }
  auto m = std::make_shared<Material>(shader);
  m->name = in.resourcePath;
  if (auto it = j->find("renderQueue"); it != j->end()) {
    ReadContext::Scope scope(ctx, "renderQueue");
    int q = -1;
    if (Codec<int>::Read(q, *it, ctx)) m->setRenderQueue(q);
  }
  ReadSection<Color>(*j, "colors", ctx, [&](const std::string& n, Color c) { m->SetColor(n, c); });
  ReadSection<float>(*j, "floats", ctx, [&](const std::string& n, float f) { m->SetFloat(n, f); });
  ReadSection<int>(*j, "ints", ctx, [&](const std::string& n, int i) { m->SetInt(n, i); });
  ReadSection<Vector4>(*j, "vectors", ctx, [&](const std::string& n, Vector4 v) { m->SetVector(n, v); });
  ReadSection<std::shared_ptr<Texture>>(*j, "textures", ctx,
                                        [&](const std::string& n, std::shared_ptr<Texture> t) { m->SetTexture(n, t); });
  return m;
}

// An empty object is enough and gives a box. An unknown key is reported and the mesh is made all
// the same.
std::shared_ptr<Asset> LoadMesh(const LoadInput& in, ReadContext& ctx) {
  auto j = ParseObject(in, ctx);
  if (!j) return nullptr;
  PrimitiveType type = PrimitiveType::Box;
  for (auto& [key, value] : j->items()) {
    ReadContext::Scope scope(ctx, key);
    if (key == "primitive")
      Codec<PrimitiveType>::Read(type, value, ctx);
    else
      ctx.Error("unknown key (a .mesh file names a \"primitive\")");
  }
  auto mesh = CreatePrimitiveMesh(type);
  mesh->name = in.resourcePath;
  return mesh;
}

std::shared_ptr<Asset> LoadPng(const LoadInput& in, ReadContext& ctx) {
  int w = 0, h = 0, n = 0;
  // The _thread form sets the flip for the calling thread alone, so it has to be set on whichever
  // thread decodes, as doing it here ensures.
  stbi_set_flip_vertically_on_load_thread(1);  // rows bottom to top, as textures keep them
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(in.bytes.data()),
                                        static_cast<int>(in.bytes.size()), &w, &h, &n, 4);
  if (!data) {
    ctx.Error(std::string("not a readable PNG: ") + stbi_failure_reason());
    return nullptr;
  }
  // Widening w first makes the whole product a size_t rather than an int; 2 x 3 pixels give 24
  // bytes. The vector takes its own copy, which is why the decoder's buffer can be released
  // straight after.
  std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(w, h, std::move(rgba));
}

// Values gather in locals because the shadow map resolution can only be given to the constructor.
// The starting values repeat the defaults of QualityPreset, so an empty object equals a default
// preset; change the two together.
std::shared_ptr<Asset> LoadQuality(const LoadInput& in, ReadContext& ctx) {
  auto j = ParseObject(in, ctx);
  if (!j) return nullptr;
  int shadow = 2048, msaa = 1, cascades = 1, interval = 1;
  float distance = 64, scale = 1;
  for (auto& [key, value] : j->items()) {
    ReadContext::Scope scope(ctx, key);
    if (key == "shadowMapResolution") Codec<int>::Read(shadow, value, ctx);
    else if (key == "msaaSampleCount") Codec<int>::Read(msaa, value, ctx);
    else if (key == "shadowCascadeCount") Codec<int>::Read(cascades, value, ctx);
    else if (key == "shadowDistance") Codec<float>::Read(distance, value, ctx);
    else if (key == "renderScale") Codec<float>::Read(scale, value, ctx);
    else if (key == "shadowUpdateInterval") {
      Codec<int>::Read(interval, value, ctx);
      // Of the numbers read, only the interval is checked here: 0 or 9 is reported and becomes 1.
      // Sample count and render scale are kept as read and brought into range by RenderSystem when
      // it draws.
      if (interval < 1 || interval > 8) {
        ctx.Error("must be 1 to 8 frames");
        interval = 1;
      }
    } else ctx.Error("unknown key");
  }
  auto q = std::make_shared<QualityPreset>(shadow);
  q->shadowUpdateInterval = interval;
  q->msaaSampleCount = msaa;
  q->shadowCascadeCount = cascades;
  q->shadowDistance = distance;
  q->renderScale = scale;
  return q;
}

// Each key replaces one of the three starting values, so {"width": 512} makes a target of 512 x
// 256 with depth 24.
std::shared_ptr<Asset> LoadRenderTexture(const LoadInput& in, ReadContext& ctx) {
  auto j = ParseObject(in, ctx);
  if (!j) return nullptr;
  int w = 256, h = 256, depth = 24;
  for (auto& [key, value] : j->items()) {
    ReadContext::Scope scope(ctx, key);
    if (key == "width") Codec<int>::Read(w, value, ctx);
    else if (key == "height") Codec<int>::Read(h, value, ctx);
    else if (key == "depth") Codec<int>::Read(depth, value, ctx);
    else ctx.Error("unknown key");
  }
  return std::make_shared<RenderTexture>(w, h, depth);
}

}  // namespace

// The flag makes later calls return at once. It is a plain bool without a lock, so calls belong on
// one thread.
void RegisterRenderTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& r = TypeRegistry::Global();
  r.RegisterEnum<PrimitiveType>("PrimitiveType", {{"Box", PrimitiveType::Box},
                                                  {"Sphere", PrimitiveType::Sphere},
                                                  {"Capsule", PrimitiveType::Capsule},
                                                  {"Cylinder", PrimitiveType::Cylinder},
                                                  {"Cone", PrimitiveType::Cone},
                                                  {"Plane", PrimitiveType::Plane},
                                                  {"Quad", PrimitiveType::Quad}});
  r.RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                        {"SolidColor", CameraClearFlags::SolidColor},
                                                        {"Depth", CameraClearFlags::Depth},
                                                        {"Nothing", CameraClearFlags::Nothing}});
  r.RegisterEnum<LightType>("LightType",
                            {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  r.RegisterEnum<ParticleStopAction>("ParticleStopAction", {{"None", ParticleStopAction::None},
                                                            {"Disable", ParticleStopAction::Disable},
                                                            {"Destroy", ParticleStopAction::Destroy}});
  r.RegisterEnum<ParticleShape>("ParticleShape", {{"Point", ParticleShape::Point},
                                                  {"Sphere", ParticleShape::Sphere},
                                                  {"Cone", ParticleShape::Cone}});
  r.RegisterRecord<ParticleBurst>("ParticleBurst");

  r.RegisterComponent<Renderer>("Renderer");
  r.RegisterComponent<MeshFilter>("MeshFilter");
  r.RegisterComponent<MeshRenderer>("MeshRenderer");
  r.RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.RegisterComponent<ParticleSystem>("ParticleSystem");
  r.RegisterComponent<LineRenderer>("LineRenderer");
  r.RegisterComponent<Camera>("Camera");
  r.RegisterComponent<Skybox>("Skybox");
  r.RegisterComponent<Light>("Light");
  r.RegisterComponent<RenderSettings>("RenderSettings");
  r.RegisterComponent<PostProcessVolume>("PostProcessVolume");

  // The loaders return a plain Asset pointer, so the compiler does not check that a loader builds
  // the type named in its template argument; keep each pair in step.
  Resources::RegisterLoader<Material>({".mat"}, LoadMaterial);
  Resources::RegisterLoader<Mesh>({".mesh"}, LoadMesh);
  Resources::RegisterLoader<Texture>({".png"}, LoadPng);
  Resources::RegisterLoader<QualityPreset>({".quality"}, LoadQuality);
  Resources::RegisterLoader<RenderTexture>({".rendertexture"}, LoadRenderTexture);
}

}  // namespace engine
