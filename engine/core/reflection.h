// Reflection registry: every component type and plain record registers, in one place beside its
// class, its name, a factory, its serialised fields and the operations editor-wired events may
// call. Content loads, validates, copies and writes back through these entries.
//
// A type's header only declares its field list:
//   class MyComponent : public engine::Component {
//    public:
//     static void Reflect(engine::TypeBuilder<MyComponent>& t);
//     float speed = 1;
//     engine::Ref<Player> target;
//   };
// and its .cpp file, which includes "engine/core/type_builder.h", defines it:
//   void MyComponent::Reflect(engine::TypeBuilder<MyComponent>& t) {
//     t.Field("speed", &MyComponent::speed).Field("target", &MyComponent::target)
//      .Method("Punch", &MyComponent::Punch);
//   }
// The module's registration function calls
// TypeRegistry::Global().RegisterComponent<MyComponent>("MyComponent"). Records do the same with
// RegisterRecord<T>(name), enums with RegisterEnum<E>(name, table). Registering twice is harmless.
//
// This header is light on purpose (no JSON, no codecs): headers that declare components include
// it; the builder, the codecs and the registry's tables are in type_builder.h, serialize.h and
// reflection_types.h, which only .cpp files include.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/core/object.h"

namespace engine {

class GameObject;

// A constant argument of an editor-wired call.
using EventArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
std::string_view ToString(ArgKind kind);

struct FieldInfo;
struct MethodInfo;
struct TypeInfo;
struct EnumInfo;
class TypeRegistry;
template <class T>
class TypeBuilder;

}  // namespace engine
