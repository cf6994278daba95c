/*
 * Registers the fields of the lighting components under string names, picks the render settings in
 * force and builds the gradient sky material. The names must match the members they point at, and
 * a member left out of its Reflect is not known to the type builder.
 */
#include "engine/render/light.h"

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

namespace engine {

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadowStrength", &Light::shadowStrength);
}

RenderSettings* RenderSettings::Find(const Scene& scene) {
  RenderSettings* best = nullptr;
  // The strict comparison lets a later component win only with a higher priority: with 0, 5 and 5
  // the second is chosen. Disabled or inactive ones are passed over, and the result stays null if
  // none is left.
  for (RenderSettings* s : scene.FindObjectsOfType<RenderSettings>())
    if (s->isActiveAndEnabled() && (!best || s->priority > best->priority)) best = s;
  return best;
}

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
  t.Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .Field("ambientIntensity", &RenderSettings::ambientIntensity)
      .Field("reflectionIntensity", &RenderSettings::reflectionIntensity)
      .Field("skybox", &RenderSettings::skybox)
      .Field("sun", &RenderSettings::sun)
      .Field("priority", &RenderSettings::priority);
}

void PostProcessVolume::Reflect(TypeBuilder<PostProcessVolume>& t) {
  t.Field("weight", &PostProcessVolume::weight)
      .Field("priority", &PostProcessVolume::priority)
      .Field("vignetteIntensity", &PostProcessVolume::vignetteIntensity)
      .Field("vignetteColor", &PostProcessVolume::vignetteColor)
      .Field("exposure", &PostProcessVolume::exposure)
      .Field("contrast", &PostProcessVolume::contrast)
      .Field("saturation", &PostProcessVolume::saturation)
      .Field("colorFilter", &PostProcessVolume::colorFilter);
}

std::shared_ptr<Material> CreateSkyMaterial(const Color& top, const Color& horizon, const Color& ground) {
  auto m = std::make_shared<Material>(Shader::Get(BuiltinShader::Skybox));
  m->name = "Sky";
  m->SetColor("_TopColor", top);
  m->SetColor("_HorizonColor", horizon);
  m->SetColor("_GroundColor", ground);
  // Above 1 the colour leaves the horizon faster than the height rises: at a height of 0.5 the
  // blend is already about 0.63.
  m->SetFloat("_Exponent", 1.5f);
  return m;
}

}  // namespace engine
