// Material: a shader and the property values it draws with.
//
// Renderers share materials ("sharedMaterial"); asking a renderer for its "material" gives it its
// own copy first, so writes then change that renderer only. Content references materials by
// resource path: a ".mat" file is JSON
//   {"shader": "Stretchy/Lit", "renderQueue": 2000,
//    "colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.3}, "ints": {},
//    "vectors": {"_Offset": [0, 1, 0, 0]}, "textures": {"_MainTex": "Textures/Grid"}}
// where every section is optional.
#pragma once

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/render/shader.h"

namespace engine {

class Material : public Asset {
 public:
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy of shader, properties and queue (the copy has no resource path).
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  std::string name;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void setShader(std::shared_ptr<Shader> shader);

  // The material's own queue, or the shader's when unset (-1).
  int renderQueue() const;
  void setRenderQueue(int queue) { renderQueue_ = queue; }
  bool isTransparent() const { return renderQueue() > kRenderQueueTransparentFrom; }

  void SetFloat(std::string_view n, float v) { props_.SetFloat(n, v); }
  void SetInt(std::string_view n, int v) { props_.SetInt(n, v); }
  void SetVector(std::string_view n, const Vector4& v) { props_.SetVector(n, v); }
  void SetColor(std::string_view n, const Color& v) { props_.SetColor(n, v); }
  void SetTexture(std::string_view n, std::shared_ptr<Texture> v) { props_.SetTexture(n, std::move(v)); }
  void SetFloatArray(std::string_view n, std::vector<float> v) { props_.SetFloatArray(n, std::move(v)); }
  void SetVectorArray(std::string_view n, std::vector<Vector4> v) { props_.SetVectorArray(n, std::move(v)); }
  void SetColorArray(std::string_view n, std::vector<Color> v) { props_.SetColorArray(n, std::move(v)); }
  float GetFloat(std::string_view n) const { return props_.GetFloat(n); }
  int GetInt(std::string_view n) const { return props_.GetInt(n); }
  Vector4 GetVector(std::string_view n) const { return props_.GetVector(n); }
  Color GetColor(std::string_view n) const { return props_.GetColor(n); }
  std::shared_ptr<Texture> GetTexture(std::string_view n) const { return props_.GetTexture(n); }
  std::vector<float> GetFloatArray(std::string_view n) const { return props_.GetFloatArray(n); }
  std::vector<Vector4> GetVectorArray(std::string_view n) const { return props_.GetVectorArray(n); }
  std::vector<Color> GetColorArray(std::string_view n) const { return props_.GetColorArray(n); }
  bool HasProperty(std::string_view n) const { return props_.Has(n); }

  // "_Color" and "_MainTex".
  Color color() const { return props_.Has("_Color") ? props_.GetColor("_Color") : Color::white(); }
  void setColor(const Color& c) { props_.SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return props_.GetTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { props_.SetTexture("_MainTex", std::move(t)); }

  const PropertyBlock& properties() const { return props_; }

 private:
  std::shared_ptr<Shader> shader_;
  PropertyBlock props_;
  int renderQueue_ = -1;
};

}  // namespace engine
