// Shader: one of the built-in surface programs, found by name, and the global property table.
//
// Built-in shaders and the properties they read (any property may also come from the globals;
// a material's own value wins):
//   "Stretchy/Lit"        _Color, _MainTex, _DiffColor, _Glossiness, _ScreenColor, and the search
//                         light arrays _SpotLightPositions, _SpotLightDirections (4-vectors, w = 0),
//                         _SpotLightConeCoses, _SpotLightPenumbraCoses, _SpotLightIntensities
//                         (floats), _SpotLightColors (colours); at most kMaxSpotLights are used.
//   "Stretchy/Unlit"      _Color, _MainTex, _ScreenColor; multiplies the vertex colour in.
//   "Stretchy/ScreenTexture"  _SceneTexture (a scene capture) sampled at the fragment's screen
//                         position, offset by the normal times _Distortion; _Color, _RimColor (a
//                         rim where the surface turns away, by its alpha), _ScreenColor; vertex
//                         colours are not applied.
//   "Stretchy/Dissolve"   the lit properties, plus _Ratio (0 whole .. 1 gone), _EdgeColor,
//                         _EdgeWidth, and _RatioRange (x: the ratio at which the surface is
//                         whole, y: gone; default 0 and 1).
//   "Stretchy/Skybox"     _TopColor, _HorizonColor, _GroundColor, _Exponent.
//   "Stretchy/Particle"   _Color, _MainTex (a soft dot when unset), _Additive (1 adds light);
//                         multiplies the vertex colour in.
//   "Stretchy/LightCone"  the visible beam of a search light: adds _SpotLightColor times
//                         _SpotLightIntensity times _Color, brightest at the mesh's top (the
//                         cone primitive's tip, uv.y = 1) and where it faces the camera, fading to
//                         nothing at its base and rim; drawn additively.
// Scene lighting (the directional light, ambient and reflection intensity) reaches lit shaders
// from the render settings, not through properties.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/render/shader_properties.h"

namespace engine {

enum class BuiltinShader { Lit, Unlit, ScreenTexture, Dissolve, Skybox, Particle, LightCone };

inline constexpr int kMaxSpotLights = 8;
// Render queues: opaque geometry first, then transparent geometry back to front.
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueTransparent = 3000;
// Queues above this are drawn blended, without depth writes.
inline constexpr int kRenderQueueTransparentFrom = 2500;

class Shader : public Asset {
 public:
  const std::string& name() const { return name_; }
  BuiltinShader kind() const { return kind_; }
  int renderQueue() const { return renderQueue_; }

  // A built-in shader by name; null (with a logged error) for unknown names.
  static std::shared_ptr<Shader> Find(std::string_view name);
  static std::shared_ptr<Shader> Get(BuiltinShader kind);

  // Global properties: read by every material that does not set the name itself.
  // The one process-wide table, as shader globals are in the common engines.
  static void SetGlobalFloat(std::string_view name, float v) { Globals().SetFloat(name, v); }
  static void SetGlobalInt(std::string_view name, int v) { Globals().SetInt(name, v); }
  static void SetGlobalVector(std::string_view name, const Vector4& v) { Globals().SetVector(name, v); }
  static void SetGlobalColor(std::string_view name, const Color& v) { Globals().SetColor(name, v); }
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> v) {
    Globals().SetTexture(name, std::move(v));
  }
  static void SetGlobalFloatArray(std::string_view name, std::vector<float> v) {
    Globals().SetFloatArray(name, std::move(v));
  }
  static void SetGlobalVectorArray(std::string_view name, std::vector<Vector4> v) {
    Globals().SetVectorArray(name, std::move(v));
  }
  static void SetGlobalColorArray(std::string_view name, std::vector<Color> v) {
    Globals().SetColorArray(name, std::move(v));
  }
  static float GetGlobalFloat(std::string_view name) { return Globals().GetFloat(name); }
  static int GetGlobalInt(std::string_view name) { return Globals().GetInt(name); }
  static Vector4 GetGlobalVector(std::string_view name) { return Globals().GetVector(name); }
  static Color GetGlobalColor(std::string_view name) { return Globals().GetColor(name); }
  static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name) { return Globals().GetTexture(name); }
  static const PropertyBlock& globals() { return Globals(); }
  static void ClearGlobals() { Globals().Clear(); }

  Shader(std::string name, BuiltinShader kind, int renderQueue)
      : name_(std::move(name)), kind_(kind), renderQueue_(renderQueue) {}

 private:
  static PropertyBlock& Globals();

  std::string name_;
  BuiltinShader kind_;
  int renderQueue_;
};

}  // namespace engine
