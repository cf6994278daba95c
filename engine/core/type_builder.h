// TypeBuilder and the registration templates: what a Reflect body and a module's registration
// function use (see reflection.h for how a type declares its fields). This header brings in the
// JSON library and every field codec, so only .cpp files include it, never a header.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/serialize.h"

namespace engine {

namespace detail {
// Maps the parameter type of an event operation to the ArgKind stored in MethodInfo. Decay strips
// const and reference first, so a `const std::string&` parameter counts as String. The
// static_assert depends on A, so it fires only when an unsupported type such as double reaches
// that branch.
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, Ref<GameObject>> || std::is_same_v<D, GameObject*>)
    return ArgKind::Object;
  else
    static_assert(sizeof(A) == 0, "event operations take no argument or one of bool, int, float, string, game object");
}

// Unpacks the stored constant as the type ArgKindOf chose for the same parameter. std::get throws
// when the argument holds another alternative, so callers have to match the method's ArgKind. An
// object argument is stored as a Ref and resolved here, at call time.
template <class A>
decltype(auto) ArgFrom(const EventArg& arg) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, GameObject*>) return std::get<Ref<GameObject>>(arg).get();
  else return std::get<D>(arg);
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // The member may belong to a base C of T, but the accessors cast the void pointer straight to T.
  // Callers must therefore pass the address of the T itself, not of a base, which can differ under
  // multiple inheritance; fromComponent yields that address.
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* obj, const Json& j, ReadContext& ctx) {
      return Codec<M>::Read(static_cast<T*>(obj)->*member, j, ctx);
    };
    f.write = [member](const void* obj, WriteContext& ctx) {
      return Codec<M>::Write(static_cast<const T*>(obj)->*member, ctx);
    };
    f.copy = [member](void* dst, const void* src, CopyContext& ctx) {
      Codec<M>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An operation editor-wired events may call: no argument or one constant argument.
  template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> && (sizeof...(A) <= 1)
  TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
    MethodInfo m;
    m.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
      m.arg = ArgKind::None;
      m.call = [fn](Object& target, const EventArg&) { (Cast(target).*fn)(); };
    } else {
      // The pack holds exactly one type here, so expanding it gives a single template argument.
      m.arg = detail::ArgKindOf<A...>();
      m.call = [fn](Object& target, const EventArg& arg) {
        (Cast(target).*fn)(detail::ArgFrom<A...>(arg));
      };
    }
    info_.methods.push_back(std::move(m));
    return *this;
  }

  // The component's own field problems (see FieldProblem); a registered base's check runs first.
  TypeBuilder& Check(std::function<void(const T&, std::vector<FieldProblem>&)> fn) {
    // Assigns rather than appends: a second Check on the same type replaces the first.
    info_.check = [fn = std::move(fn)](const Component& c, std::vector<FieldProblem>& out) {
      fn(dynamic_cast<const T&>(c), out);
    };
    return *this;
  }

  // Fields and operations of a registered base type come first.
  template <class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Base() {
    // Looked up at once, so B has to be registered before T's Reflect runs.
    info_.base = TypeRegistry::Global().Find<B>();
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  // Throws std::bad_cast when the target is not a T, instead of calling through a wrong pointer.
  static T& Cast(Object& o) { return dynamic_cast<T&>(o); }
  TypeInfo& info_;
};

// Registering the same type again returns the first entry with its first name and does not run
// Reflect again, so fields and methods are not doubled.
template <class T>
TypeInfo& TypeRegistry::RegisterComponent(std::string name) {
  // Comes before the early return, so repeated requests are noted too.
  NoteComponentRequest(name);
  if (auto* existing = Find<T>()) return const_cast<TypeInfo&>(*existing);
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->type = typeid(T);
  info->isComponent = true;
  // Abstract types and those without a default constructor get no factory; test it before calling.
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info->factory = [] { return std::unique_ptr<Component>(new T()); };
  // Converts through T* before becoming void*, which is the address the field accessors cast back
  // from.
  info->fromComponent = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
  TypeInfo& added = Add(std::move(info));
  TypeBuilder<T> builder(added);
  // A type without a Reflect that accepts TypeBuilder<T> registers with no fields. That includes a
  // T that merely inherits its base's Reflect, since that one takes a builder of the base.
  if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
  return added;
}

// Like RegisterComponent, but sets neither factory nor fromComponent, and does not mark the type
// as a component.
template <class T>
TypeInfo& TypeRegistry::RegisterRecord(std::string name) {
  if (auto* existing = Find<T>()) return const_cast<TypeInfo&>(*existing);
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->type = typeid(T);
  TypeInfo& added = Add(std::move(info));
  TypeBuilder<T> builder(added);
  if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
  return added;
}

// Values are widened to long long. Unlike the type registrations above, a repeated call replaces
// the earlier table.
template <class E>
void TypeRegistry::RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
  EnumInfo info;
  info.name = std::move(name);
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<long long>(v));
  enums_[typeid(E)] = std::move(info);
}

template <class T>
T* Codec<Ref<T>>::Select(Object* target) {
  if constexpr (std::is_same_v<T, Object>) {
    return target;
  } else if constexpr (std::is_same_v<T, GameObject>) {
    return detail::AsGameObject(target);
  } else if constexpr (std::is_same_v<T, Transform>) {
    GameObject* go = detail::AsGameObject(target);
    return go ? &go->transform() : nullptr;
  } else {
    // A target that already is a T is taken as it is. Otherwise its game object is asked for a T,
    // so a reference to a component can be given as the object that carries it.
    if (auto* direct = dynamic_cast<T*>(target)) return direct;
    GameObject* go = detail::AsGameObject(target);
    return go ? go->GetComponent<T>() : nullptr;
  }
}

template <class T>
std::string Codec<Ref<T>>::TypeName() {
  if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
  else if constexpr (std::is_same_v<T, Transform>) return "Transform";
  else if (const TypeInfo* info = TypeRegistry::Global().Find<T>()) return info->name;
  else return "component of the expected type";
}

}  // namespace engine
