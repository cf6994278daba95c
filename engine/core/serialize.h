// Field codecs: how each kind of serialised field reads from content JSON, writes back, and is
// copied by Instantiate (references into the copied tree are remapped to the copies).
//
// Field kinds and their JSON:
//   bool, integers, float, double     true, 3, 0.5
//   std::string                       "text"
//   registered enums (Ease too)       "Name"
//   Vector2/3/4, Vector2Int/3Int      [x, y, z]
//   Quaternion                        [x, y, z] Euler degrees
//   Color                             [r, g, b] or [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA"
//   std::vector<T>, std::array<T, N>  [ ... ] (an array of exactly N)
//   registered records                { "field": value, ... }
//   Ref<GameObject/Transform/T>       null, {"id": 4}, {"id": 4, "path": "Arm/Fist"}, {"prefab": "Hands/HandCat"}
//   std::shared_ptr<asset type>       "Materials/Red" (resource path) or null
//   AnimationCurve                    {"keys": [[time, value, inTangent, outTangent], ...],
//                                      "preWrapMode": "Clamp", "postWrapMode": "Loop"}
//   PersistentEvent                   see persistent_event.h
//
// The codec templates need the whole JSON library: .cpp files include this header, never a header
// that declares a component.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/asset.h"
#include "engine/core/copy_context.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection_types.h"
#include "engine/math/math.h"

namespace engine {

class Transform;

// Collects problems while content is read; every message names the file and the place.
struct ReadContext {
  std::string file;   // resource path or file name
  std::string where;  // place in the file, e.g. "Root/Arm: Hand.speed[2]"
  std::vector<std::string>* errors = nullptr;
  // Record keys that no field matches are errors in content and skipped in saved records.
  bool unknownKeysAreErrors = true;

  // Local ids of the file being read; null when the file has no such id. Empty outside prefabs.
  std::function<Object*(long long id)> resolveId;
  // Prefab template root by resource path; null when missing or broken.
  std::function<GameObject*(const std::string& path)> loadPrefab;
  // Non-scene assets by type and resource path; null when missing.
  std::function<std::shared_ptr<Asset>(std::type_index type, const std::string& path)> loadAsset;

  void Error(std::string_view problem);
  bool ok() const { return !errors || errors->size() == errorCountAtStart; }
  std::size_t errorCountAtStart = 0;

  // Appends to `where` for the life of the guard.
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string_view suffix) : ctx_(ctx), length_(ctx.where.size()) {
      ctx.where += suffix;
    }
    ~Scope() { ctx_.where.resize(length_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx_;
    std::size_t length_;
  };
};

struct WriteContext {
  // JSON of a reference: {"id": n} inside the tree being written, {"prefab": path} for templates,
  // null for anything else.
  std::function<Json(const Object* target)> refOf;
};

std::string JsonKindName(const Json& j);

namespace detail {
// Record reading and writing through the registry (records nested as fields, saved records).
bool ReadRecord(const TypeInfo& info, void* record, const Json& j, ReadContext& ctx);
Json WriteRecord(const TypeInfo& info, const void* record, WriteContext& ctx);
void CopyRecord(const TypeInfo& info, void* dst, const void* src, CopyContext& ctx);
const TypeInfo* FindRecordType(std::type_index type);
const EnumInfo* FindEnumType(std::type_index type);
Object* ResolveRef(const Json& j, ReadContext& ctx);
GameObject* AsGameObject(Object* o);
}  // namespace detail

template <class T, class Enable = void>
struct Codec {
  // Any other class type is a record that must be registered.
  static_assert(std::is_class_v<T>, "no codec for this field type");
  static bool Read(T& out, const Json& j, ReadContext& ctx) {
    const TypeInfo* info = detail::FindRecordType(typeid(T));
    if (!info) {
      ctx.Error("record type is not registered");
      return false;
    }
    return detail::ReadRecord(*info, &out, j, ctx);
  }
  static Json Write(const T& v, WriteContext& ctx) {
    const TypeInfo* info = detail::FindRecordType(typeid(T));
    return info ? detail::WriteRecord(*info, &v, ctx) : Json();
  }
  static void Copy(T& dst, const T& src, CopyContext& ctx) {
    const TypeInfo* info = detail::FindRecordType(typeid(T));
    if (info)
      detail::CopyRecord(*info, &dst, &src, ctx);
    else
      dst = src;
  }
};

// Plain values copy by assignment.
template <class T>
struct PlainCopy {
  static void Copy(T& dst, const T& src, CopyContext&) { dst = src; }
};

template <>
struct Codec<bool> : PlainCopy<bool> {
  static bool Read(bool& out, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) {
      ctx.Error("expected true or false, got " + JsonKindName(j));
      return false;
    }
    out = j.get<bool>();
    return true;
  }
  static Json Write(bool v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
  static bool Read(T& out, const Json& j, ReadContext& ctx) {
    using Limits = std::numeric_limits<T>;
    bool inRange = false;
    if (j.is_number_unsigned()) {
      inRange = j.get<unsigned long long>() <= static_cast<unsigned long long>(Limits::max());
    } else if (j.is_number_integer()) {
      const long long v = j.get<long long>();
      inRange = (Limits::is_signed ? v >= static_cast<long long>(Limits::min()) : v >= 0) &&
                (static_cast<unsigned long long>(Limits::max()) > static_cast<unsigned long long>(LLONG_MAX) ||
                 v <= static_cast<long long>(Limits::max()));
    } else if (j.is_number_float()) {
      const double d = j.get<double>();
      if (std::floor(d) != d) {
        ctx.Error("expected a whole number, got " + j.dump());
        return false;
      }
      inRange = d >= static_cast<double>(Limits::min()) && d <= static_cast<double>(Limits::max());
      if (inRange) {
        out = static_cast<T>(d);
        return true;
      }
    } else {
      ctx.Error("expected a whole number, got " + JsonKindName(j));
      return false;
    }
    if (!inRange) {
      ctx.Error("number " + j.dump() + " out of range");
      return false;
    }
    out = j.is_number_unsigned() ? static_cast<T>(j.get<unsigned long long>())
                                 : static_cast<T>(j.get<long long>());
    return true;
  }
  static Json Write(T v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
  static bool Read(T& out, const Json& j, ReadContext& ctx) {
    if (!j.is_number()) {
      ctx.Error("expected a number, got " + JsonKindName(j));
      return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(static_cast<T>(d))) {
      ctx.Error("number " + j.dump() + " out of range");
      return false;
    }
    out = static_cast<T>(d);
    return true;
  }
  static Json Write(T v, WriteContext&) { return v; }
};

template <>
struct Codec<std::string> : PlainCopy<std::string> {
  static bool Read(std::string& out, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) {
      ctx.Error("expected a string, got " + JsonKindName(j));
      return false;
    }
    out = j.get<std::string>();
    return true;
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static bool Read(E& out, const Json& j, ReadContext& ctx) {
    const EnumInfo* info = detail::FindEnumType(typeid(E));
    if (!info) {
      ctx.Error("enum type is not registered");
      return false;
    }
    if (j.is_string())
      if (const long long* v = info->Find(j.get<std::string>())) {
        out = static_cast<E>(*v);
        return true;
      }
    std::string names;
    for (auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
    ctx.Error("expected one of " + info->name + " (" + names + "), got " + j.dump());
    return false;
  }
  static Json Write(E v, WriteContext&) {
    const EnumInfo* info = detail::FindEnumType(typeid(E));
    const std::string* name = info ? info->NameOf(static_cast<long long>(v)) : nullptr;
    return name ? Json(*name) : Json(static_cast<long long>(v));
  }
};

template <glm::length_t N, class T, glm::qualifier Q>
struct Codec<glm::vec<N, T, Q>> : PlainCopy<glm::vec<N, T, Q>> {
  using V = glm::vec<N, T, Q>;
  static bool Read(V& out, const Json& j, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
      ctx.Error("expected an array of " + std::to_string(N) + " numbers, got " + JsonKindName(j));
      return false;
    }
    V v;
    for (int i = 0; i < N; ++i) {
      ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
      if (!Codec<T>::Read(v[i], j[i], ctx)) return false;
    }
    out = v;
    return true;
  }
  static Json Write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct Codec<Quaternion> : PlainCopy<Quaternion> {
  static bool Read(Quaternion& out, const Json& j, ReadContext& ctx) {
    Vector3 e;
    if (!Codec<Vector3>::Read(e, j, ctx)) return false;
    out = Quat::Euler(e);
    return true;
  }
  static Json Write(const Quaternion& q, WriteContext& ctx) {
    return Codec<Vector3>::Write(Quat::ToEuler(q), ctx);
  }
};

template <>
struct Codec<Color> : PlainCopy<Color> {
  static bool Read(Color& out, const Json& j, ReadContext& ctx);
  static Json Write(const Color& c, WriteContext&);
};

template <class T>
struct Codec<std::vector<T>> {
  static bool Read(std::vector<T>& out, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected an array, got " + JsonKindName(j));
      return false;
    }
    std::vector<T> v(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
      ok = Codec<T>::Read(v[i], j[i], ctx) && ok;
    }
    if (ok) out = std::move(v);
    return ok;
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e, ctx));
    return a;
  }
  static void Copy(std::vector<T>& dst, const std::vector<T>& src, CopyContext& ctx) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) Codec<T>::Copy(dst[i], src[i], ctx);
  }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static bool Read(std::array<T, N>& out, const Json& j, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
      ctx.Error("expected an array of exactly " + std::to_string(N) + " values, got " +
                (j.is_array() ? std::to_string(j.size()) : JsonKindName(j)));
      return false;
    }
    std::array<T, N> v{};
    bool ok = true;
    for (std::size_t i = 0; i < N; ++i) {
      ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
      ok = Codec<T>::Read(v[i], j[i], ctx) && ok;
    }
    if (ok) out = std::move(v);
    return ok;
  }
  static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e, ctx));
    return a;
  }
  static void Copy(std::array<T, N>& dst, const std::array<T, N>& src, CopyContext& ctx) {
    for (std::size_t i = 0; i < N; ++i) Codec<T>::Copy(dst[i], src[i], ctx);
  }
};

// References to game objects, transforms and components, by local id inside the file.
template <class T>
struct Codec<Ref<T>> {
  static bool Read(Ref<T>& out, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return true;
    }
    Object* target = detail::ResolveRef(j, ctx);
    if (!target) return false;
    T* typed = Select(target);
    if (!typed) {
      ctx.Error("reference " + j.dump() + " has no " + TypeName());
      return false;
    }
    out = Ref<T>(typed);
    return true;
  }
  static Json Write(const Ref<T>& r, WriteContext& ctx) {
    return r ? ctx.refOf(static_cast<const Object*>(r.get())) : Json();
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, CopyContext& ctx) {
    T* original = src.get();
    dst = original ? Ref<T>(dynamic_cast<T*>(ctx.Map(original))) : Ref<T>();
  }

 private:
  static T* Select(Object* target);
  static std::string TypeName();
};

// Non-scene assets (materials, textures, clips, text) by resource path; shared with the cache.
template <class T>
struct Codec<std::shared_ptr<T>> : PlainCopy<std::shared_ptr<T>> {
  static bool Read(std::shared_ptr<T>& out, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    if (!j.is_string()) {
      ctx.Error("expected a resource path, got " + JsonKindName(j));
      return false;
    }
    if (!ctx.loadAsset) {
      ctx.Error("asset references are not allowed here");
      return false;
    }
    auto asset = std::dynamic_pointer_cast<T>(ctx.loadAsset(typeid(T), j.get<std::string>()));
    if (!asset) {
      ctx.Error("asset '" + j.get<std::string>() + "' not found");
      return false;
    }
    out = std::move(asset);
    return true;
  }
  static Json Write(const std::shared_ptr<T>& a, WriteContext&) {
    return a ? Json(a->resourcePath()) : Json();
  }
};

template <>
struct Codec<AnimationCurve> : PlainCopy<AnimationCurve> {
  static bool Read(AnimationCurve& out, const Json& j, ReadContext& ctx);
  static Json Write(const AnimationCurve& c, WriteContext& ctx);
};

template <>
struct Codec<PersistentEvent> {
  static bool Read(PersistentEvent& out, const Json& j, ReadContext& ctx);
  static Json Write(const PersistentEvent& e, WriteContext& ctx);
  static void Copy(PersistentEvent& dst, const PersistentEvent& src, CopyContext& ctx);
};

}  // namespace engine
