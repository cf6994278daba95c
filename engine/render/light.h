// Scene lighting: lights and the scene's render settings.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

// A light; the first enabled directional light (in hierarchy order) lights lit surfaces,
// shining along its object's forward axis, and casts shadows on them (GL renderer) with the map
// size, distance and cascades of the active quality preset. Point and spot lights are kept for content but not
// drawn (search lights reach the shaders through properties instead).
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  // How dark the sun's shadows are: 0 casts none, 1 leaves only the ambient light.
  float shadowStrength = 0.85f;

  static void Reflect(TypeBuilder<Light>& t);
};

// Scene-wide lighting and sky; the enabled one of highest priority counts (the first of equals, in
// hierarchy order), defaults without one. A level with its own lighting (a night room) gives its
// settings a priority above the game scene's 0.
class RenderSettings : public Component {
 public:
  Color ambientSkyColor{0.5f, 0.5f, 0.5f, 1};
  float ambientIntensity = 1;
  float reflectionIntensity = 1;
  std::shared_ptr<Material> skybox;
  // The light that counts as the sun; the first directional light when empty.
  Ref<Light> sun;
  float priority = 0;

  // The scene's settings, or null.
  static RenderSettings* Find(const Scene& scene);

  static void Reflect(TypeBuilder<RenderSettings>& t);
};

// A full-screen effect over the main view; the enabled volume of highest priority counts.
class PostProcessVolume : public Component {
 public:
  float weight = 1;  // 0..1 blend from no effect to the full effect
  float priority = 0;
  float vignetteIntensity = 0.3f;
  Color vignetteColor = Color::black();
  float exposure = 0;  // stops
  float contrast = 1;
  float saturation = 1;
  Color colorFilter = Color::white();

  static void Reflect(TypeBuilder<PostProcessVolume>& t);
};

// A sky material of the built-in gradient sky.
std::shared_ptr<Material> CreateSkyMaterial(const Color& top, const Color& horizon, const Color& ground);

}  // namespace engine
