/*
 * Keeps the registry of described types and enums, and uses those descriptions to move values
 * between C++ objects and JSON. Records are read, written and copied field by field through their
 * TypeInfo, while references, colours and curves have their own rules here. Readers report through
 * ReadContext and return false or null, so a caller can carry on and gather further errors.
 */
#include "engine/core/type_builder.h"

#include <cstdio>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/math/ease.h"

namespace engine {

std::string_view ToString(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "a game object";
  }
  return "?";
}

// Searches the type itself before its bases, so a field redeclared in a derived type hides the one
// it inherits.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// Base fields come first. If a derived type repeats a name, both are listed, and in WriteRecord()
// the derived one overwrites the other, which agrees with FindField().
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  if (base) out = base->AllFields();
  for (const FieldInfo& f : fields) out.push_back(&f);
  return out;
}

// Returns a pointer so that a stored value of 0 can be told from "not found".
const long long* EnumInfo::Find(std::string_view valueName) const {
  for (auto& [n, v] : values)
    if (n == valueName) return &v;
  return nullptr;
}

// If several names share a value, the first one listed is returned.
const std::string* EnumInfo::NameOf(long long value) const {
  for (auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
  // Created on first use, so registrations that run during static initialisation find it ready.
  // The constructor must not call Global(), as that would re-enter this initialisation.
  static TypeRegistry registry;
  return registry;
}

TypeRegistry::TypeRegistry() {
  // Game objects are targets of editor-wired calls too.
  auto info = std::make_unique<TypeInfo>();
  info->name = "GameObject";
  info->type = typeid(GameObject);
  MethodInfo setActive;
  setActive.name = "SetActive";
  setActive.arg = ArgKind::Bool;
  // Both the cast and std::get throw on a mismatch, so the caller must pass a game object and a
  // bool.
  setActive.call = [](Object& o, const EventArg& a) {
    dynamic_cast<GameObject&>(o).SetActive(std::get<bool>(a));
  };
  info->methods.push_back(std::move(setActive));
  gameObjectType_ = &Add(std::move(info));
  RegisterEnum<Ease>("Ease", EaseNames());
}

// Takes ownership. Each TypeInfo lives in its own allocation, so the returned reference and the
// pointers in both maps stay valid as types_ grows. A repeated name is logged and then refers to
// the newer type, while the older one can still be found by its C++ type.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  TypeInfo& ref = *info;
  if (byName_.count(ref.name))
    Debug::LogError("type name '" + ref.name + "' registered twice for different types");
  byName_[ref.name] = &ref;
  byType_[ref.type] = &ref;
  types_.push_back(std::move(info));
  return ref;
}

// Points recording_ at a local list while the callback runs. The previous list is put back
// afterwards, so calls can nest, with the inner names going to the inner list only.
std::vector<std::string> TypeRegistry::ComponentsRegisteredBy(const std::function<void()>& registration) {
  std::vector<std::string> names;
  std::vector<std::string>* outer = recording_;
  recording_ = &names;
  registration();
  recording_ = outer;
  return names;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : &it->second;
}

// ---- contexts ----

void ReadContext::Error(std::string_view problem) {
  // Builds "file: where: problem", for example "a.json: Bat: name: expected a string, got null".
  // Without an error list the message goes to the log.
  std::string message = file;
  if (!where.empty()) message += ": " + where;
  message += ": ";
  message += problem;
  if (errors)
    errors->push_back(std::move(message));
  else
    Debug::LogError(message);
}

// Scalars are shown with their value; arrays and objects are only named, which keeps messages
// short however large they are.
std::string JsonKindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool (" + j.dump() + ")";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number (" + j.dump() + ")";
    case Json::value_t::string: return "a string (" + j.dump() + ")";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

namespace detail {

const TypeInfo* FindRecordType(std::type_index type) { return TypeRegistry::Global().Find(type); }
const EnumInfo* FindEnumType(std::type_index type) { return TypeRegistry::Global().FindEnum(type); }

// Fields missing from the JSON keep their current value. Reading goes on after a failure, so on
// false the record may be partly changed.
bool ReadRecord(const TypeInfo& info, void* record, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object of " + info.name + ", got " + JsonKindName(j));
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = info.FindField(it.key());
    if (!f) {
      if (ctx.unknownKeysAreErrors) {
        ReadContext::Scope s(ctx, "." + it.key());
        ctx.Error("unknown field of " + info.name);
        ok = false;
      }
      continue;
    }
    ReadContext::Scope s(ctx, "." + it.key());
    // The read stands left of && so that it still runs after an earlier field has failed.
    ok = f->read(record, it.value(), ctx) && ok;
  }
  return ok;
}

Json WriteRecord(const TypeInfo& info, const void* record, WriteContext& ctx) {
  Json j = Json::object();
  for (const FieldInfo* f : info.AllFields()) j[f->name] = f->write(record, ctx);
  return j;
}

void CopyRecord(const TypeInfo& info, void* dst, const void* src, CopyContext& ctx) {
  for (const FieldInfo* f : info.AllFields()) f->copy(dst, src, ctx);
}

// Gives null for a null pointer and for anything that is neither a game object nor a component.
GameObject* AsGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
  return nullptr;
}

// Turns {"id": 3, "path": "Body/Head"} into an object: id 3 is looked up, then the path is
// followed from its game object. A JSON null is reported as an error here, so a caller that allows
// null must handle it first.
Object* ResolveRef(const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected a reference ({\"id\": n}, {\"prefab\": path} or null), got " + JsonKindName(j));
    return nullptr;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "id" && it.key() != "path" && it.key() != "prefab") {
      ctx.Error("unknown key '" + it.key() + "' in reference " + j.dump());
      return nullptr;
    }
  Object* target = nullptr;
  if (j.contains("prefab")) {
    if (j.contains("id") || !j["prefab"].is_string()) {
      ctx.Error("a prefab reference is {\"prefab\": \"path\"}, got " + j.dump());
      return nullptr;
    }
    const std::string path = j["prefab"].get<std::string>();
    // The target is the loaded template itself, not a copy of it.
    GameObject* root = ctx.loadPrefab ? ctx.loadPrefab(path) : nullptr;
    if (!root) {
      ctx.Error("prefab '" + path + "' not found or broken");
      return nullptr;
    }
    target = root;
  } else {
    if (!j.contains("id") || !j["id"].is_number_integer()) {
      ctx.Error("a reference needs a whole-number \"id\", got " + j.dump());
      return nullptr;
    }
    const long long id = j["id"].get<long long>();
    // Builder::Build() sets resolveId only for its second pass; where it is unset, every id is
    // reported as not found.
    target = ctx.resolveId ? ctx.resolveId(id) : nullptr;
    if (!target) {
      ctx.Error("no object or component with id " + std::to_string(id) + " in this file");
      return nullptr;
    }
  }
  if (j.contains("path")) {
    if (!j["path"].is_string()) {
      ctx.Error("reference path must be a string, got " + j.dump());
      return nullptr;
    }
    // A path starts at a game object, so an id that names a component is first taken to its owner.
    // The result is then a game object, not a component.
    GameObject* go = AsGameObject(target);
    Transform* t = go ? go->transform().Find(j["path"].get<std::string>()) : nullptr;
    if (!t) {
      ctx.Error("reference " + j.dump() + ": no object at that path");
      return nullptr;
    }
    target = &t->gameObject();
  }
  return target;
}

}  // namespace detail

// ---- colour and curves ----

bool Codec<Color>::Read(Color& out, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int used = 0;
    // %n stores how many characters were consumed and does not count towards sscanf's result, so
    // both are checked. "#12345G" still yields three numbers but stops after 6 characters and is
    // refused.
    const bool six = s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &used) == 3 && used == 7;
    const bool eight = s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x%n", &r, &g, &b, &a, &used) == 4 && used == 9;
    if (!six && !eight) {
      ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + j.dump());
      return false;
    }
    // "#FF8000" becomes about (1, 0.502, 0, 1), as alpha starts at 255.
    out = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return true;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    ctx.Error("expected a colour [r, g, b] or [r, g, b, a], got " + JsonKindName(j));
    return false;
  }
  // Alpha is 1 when only three numbers are given. `out` is assigned after the loop, so a bad
  // element leaves it unchanged.
  float v[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    if (!Codec<float>::Read(v[i], j[i], ctx)) return false;
  }
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

Json Codec<Color>::Write(const Color& c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }

namespace {
// "ClampForever" and "Once" are accepted as other names for Clamp. WrapName() writes "Clamp" for
// them, so a rewritten file does not keep the original word.
bool ReadWrap(WrapMode& out, const Json& j, ReadContext& ctx) {
  static const std::pair<const char*, WrapMode> names[] = {
      {"Clamp", WrapMode::Clamp}, {"ClampForever", WrapMode::Clamp}, {"Once", WrapMode::Clamp},
      {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong}};
  if (j.is_string())
    for (auto& [n, m] : names)
      if (j.get<std::string>() == n) {
        out = m;
        return true;
      }
  ctx.Error("expected a wrap mode (Clamp, Loop, PingPong), got " + j.dump());
  return false;
}
const char* WrapName(WrapMode m) {
  switch (m) {
    case WrapMode::Loop: return "Loop";
    case WrapMode::PingPong: return "PingPong";
    default: return "Clamp";
  }
}
}  // namespace

// Fills a local curve and hands it over only if everything was read, so on failure `out` keeps its
// old value. Errors do not end the loop, and the remaining keys are still checked.
bool Codec<AnimationCurve>::Read(AnimationCurve& out, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}, got " + JsonKindName(j));
    return false;
  }
  AnimationCurve curve;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, "." + it.key());
    if (it.key() == "keys") {
      if (!it->is_array()) {
        ctx.Error("expected an array of keys");
        ok = false;
        continue;
      }
      for (std::size_t i = 0; i < it->size(); ++i) {
        ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        const Json& k = (*it)[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
          ctx.Error("a key is [time, value] or [time, value, inTangent, outTangent]");
          ok = false;
          continue;
        }
        // A key given as [time, value] keeps both tangents at 0, which makes the curve flat there.
        float v[4] = {0, 0, 0, 0};
        for (std::size_t e = 0; e < k.size(); ++e) {
          // Tangents may be "inf" for stepped keys.
          if (e >= 2 && k[e].is_string() && (k[e] == "inf" || k[e] == "-inf")) {
            v[e] = k[e] == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            continue;
          }
          ok = Codec<float>::Read(v[e], k[e], ctx) && ok;
        }
        // Added even if one of its numbers failed to read; `ok` is false then and the whole curve
        // is dropped.
        curve.AddKey(Keyframe{v[0], v[1], v[2], v[3]});
      }
    } else if (it.key() == "preWrapMode") {
      ok = ReadWrap(curve.preWrapMode, *it, ctx) && ok;
    } else if (it.key() == "postWrapMode") {
      ok = ReadWrap(curve.postWrapMode, *it, ctx) && ok;
    } else {
      ctx.Error("unknown key of a curve");
      ok = false;
    }
  }
  if (ok) out = std::move(curve);
  return ok;
}

Json Codec<AnimationCurve>::Write(const AnimationCurve& c, WriteContext&) {
  Json keys = Json::array();
  // JSON has no number for infinity, so infinite tangents are written as the strings that Read()
  // accepts in the third and fourth place. A key at time 1 with value 5, a flat in-tangent and an
  // infinite out-tangent becomes [1, 5, 0, "inf"].
  auto tangent = [](float t) -> Json {
    if (std::isinf(t)) return t > 0 ? "inf" : "-inf";
    return t;
  };
  for (const Keyframe& k : c.keys()) keys.push_back(Json::array({k.time, k.value, tangent(k.inTangent), tangent(k.outTangent)}));
  Json j = Json::object();
  j["keys"] = std::move(keys);
  j["preWrapMode"] = WrapName(c.preWrapMode);
  j["postWrapMode"] = WrapName(c.postWrapMode);
  return j;
}

}  // namespace engine
