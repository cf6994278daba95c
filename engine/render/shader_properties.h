// Shader properties: named values a material (or the global table) hands to its shader.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

using ShaderValue = std::variant<float, int, Vector4, Color, std::shared_ptr<Texture>, std::vector<float>,
                                 std::vector<Vector4>, std::vector<Color>>;

// A name -> value table with typed access. A read of a missing name, or of a name that holds
// another kind, gives the kind's zero value (HasProperty tells the cases apart).
class PropertyBlock {
 public:
  // The argument's type picks the kind stored, so writing a name again can change its kind: SetInt
  // after SetFloat leaves an int.
  void SetFloat(std::string_view name, float v) { Set(name, v); }
  void SetInt(std::string_view name, int v) { Set(name, v); }
  void SetVector(std::string_view name, const Vector4& v) { Set(name, v); }
  void SetColor(std::string_view name, const Color& v) { Set(name, v); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> v) { Set(name, std::move(v)); }
  void SetFloatArray(std::string_view name, std::vector<float> v) { Set(name, std::move(v)); }
  void SetVectorArray(std::string_view name, std::vector<Vector4> v) { Set(name, std::move(v)); }
  void SetColorArray(std::string_view name, std::vector<Color> v) { Set(name, std::move(v)); }

  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  std::vector<float> GetFloatArray(std::string_view name) const;
  std::vector<Vector4> GetVectorArray(std::string_view name) const;
  std::vector<Color> GetColorArray(std::string_view name) const;

  // True for a name of whatever kind, even one set to a null texture.
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The pointer leads into the table itself: a later write to the same name changes what it points
  // to, and Clear leaves it dangling.
  const ShaderValue* Find(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? nullptr : &it->second;
  }
  // The version goes on counting up rather than back to 0, so a reader comparing versions sees the
  // clear as a change.
  void Clear() { values_.clear(); ++version_; }
  const std::unordered_map<std::string, ShaderValue>& values() const { return values_; }
  // Bumped by every write.
  std::uint64_t version() const { return version_; }

 private:
  // Adds the name or replaces its value and kind. The version rises even when the value is the
  // same as before.
  void Set(std::string_view name, ShaderValue v) {
    values_[std::string(name)] = std::move(v);
    ++version_;
  }
  // Exact kind only, without conversion: a name holding another kind reads like a missing one. The
  // result is a copy, so changing it leaves the table as it was.
  template <class T>
  T Get(std::string_view name) const {
    if (const ShaderValue* v = Find(name))
      if (const T* t = std::get_if<T>(v)) return *t;
    return T{};
  }

  std::unordered_map<std::string, ShaderValue> values_;
  std::uint64_t version_ = 0;
};

// A stored int 3 reads as 3.0; vectors, colours, textures and arrays read as 0.
inline float PropertyBlock::GetFloat(std::string_view n) const {
  // An int written where a float is read (and back) converts, as shader uniforms would.
  if (const ShaderValue* v = Find(n)) {
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
  }
  return 0;
}
// The cast drops the fraction towards zero, so a stored 2.7 reads as 2 and -2.7 as -2.
inline int PropertyBlock::GetInt(std::string_view n) const {
  if (const ShaderValue* v = Find(n)) {
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* f = std::get_if<float>(v)) return static_cast<int>(*f);
  }
  return 0;
}
// A stored colour is read channel by channel, r, g, b, a into x, y, z, w, with no colour space
// change.
inline Vector4 PropertyBlock::GetVector(std::string_view n) const {
  if (const ShaderValue* v = Find(n)) {
    if (auto* x = std::get_if<Vector4>(v)) return *x;
    if (auto* c = std::get_if<Color>(v)) return {c->r, c->g, c->b, c->a};
  }
  return {0, 0, 0, 0};
}
// The reverse of GetVector: x, y, z, w become r, g, b, a, unclamped here.
inline Color PropertyBlock::GetColor(std::string_view n) const {
  if (const ShaderValue* v = Find(n)) {
    if (auto* c = std::get_if<Color>(v)) return *c;
    if (auto* x = std::get_if<Vector4>(v)) return {x->x, x->y, x->z, x->w};
  }
  return Color::clear();
}
// Null both for a missing name and for one set to a null texture; Has tells them apart.
inline std::shared_ptr<Texture> PropertyBlock::GetTexture(std::string_view n) const {
  return Get<std::shared_ptr<Texture>>(n);
}
// The array getters return an empty vector when the name is missing or holds another kind, a
// single float included. Each call copies the whole array.
inline std::vector<float> PropertyBlock::GetFloatArray(std::string_view n) const {
  return Get<std::vector<float>>(n);
}
inline std::vector<Vector4> PropertyBlock::GetVectorArray(std::string_view n) const {
  return Get<std::vector<Vector4>>(n);
}
inline std::vector<Color> PropertyBlock::GetColorArray(std::string_view n) const {
  return Get<std::vector<Color>>(n);
}

}  // namespace engine
