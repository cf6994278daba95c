// Type descriptions of the reflection registry (see reflection.h for how types register). Brings in
// the JSON library: .cpp files only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_fwd.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Resources;
struct ReadContext;
struct WriteContext;
struct CopyContext;

struct FieldInfo {
  std::string name;
  std::function<bool(void* object, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* object, WriteContext& ctx)> write;
  std::function<void(void* dst, const void* src, CopyContext& ctx)> copy;
};

// A problem with one field of a placed component that still lets the content load (a reference
// left empty or aimed at the wrong kind of object): the component reports it at start and then does
// nothing, and --validate-assets lists it. `field` is the field's name, with an index or a record
// field where it sits inside one ("_moveSettings[1]._ease").
struct FieldProblem {
  std::string field;
  std::string problem;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Object& target, const EventArg& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  bool isComponent = false;
  std::function<std::unique_ptr<Component>()> factory;  // components only
  std::vector<FieldInfo> fields;                       // own fields, after the base's
  std::vector<MethodInfo> methods;
  const TypeInfo* base = nullptr;
  // Components: adds the problems of a placed component's fields (FieldProblem); may be empty.
  std::function<void(const Component&, std::vector<FieldProblem>&)> check;
  // Records: cast an Object-free pointer; components: from the Component base.
  std::function<void*(Component&)> fromComponent;

  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // Base fields first, in declaration order.
  std::vector<const FieldInfo*> AllFields() const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, long long>> values;
  const long long* Find(std::string_view valueName) const;
  const std::string* NameOf(long long value) const;
};

class TypeRegistry {
 public:
  // The one registry of the process: types are program knowledge, not state.
  static TypeRegistry& Global();

  template <class T>
  TypeInfo& RegisterComponent(std::string name);
  template <class T>
  TypeInfo& RegisterRecord(std::string name);
  template <class E>
  void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  const EnumInfo* FindEnum(std::type_index type) const;
  const TypeInfo& GameObjectType() const { return *gameObjectType_; }

  // The names of the component types `registration` registers, those it finds registered
  // already included, in its order: what one layer's or kit's registration function covers.
  std::vector<std::string> ComponentsRegisteredBy(const std::function<void()>& registration);
  // Called by RegisterComponent for every request.
  void NoteComponentRequest(const std::string& name) {
    if (recording_) recording_->push_back(name);
  }

 private:
  TypeRegistry();
  TypeInfo& Add(std::unique_ptr<TypeInfo> info);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::type_index, EnumInfo> enums_;
  TypeInfo* gameObjectType_ = nullptr;
  std::vector<std::string>* recording_ = nullptr;
};

}  // namespace engine
