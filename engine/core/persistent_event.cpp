/*
 * Binds named operations to live objects, from code through AddCall or from content through the
 * codec, and runs them in order. Both routes look the method up in the type registry and check the
 * argument with ArgFits, so Invoke works from stored pointers and does no name lookup. Targets are
 * weak handles, resolved again each time an event is raised, written or copied.
 */
#include "engine/core/persistent_event.h"

#include "engine/core/debug.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {

// The registry hands out the game object type through its own accessor; other targets are found by
// their dynamic type.
const TypeInfo* TypeOf(Object& target) {
  if (dynamic_cast<GameObject*>(&target)) return &TypeRegistry::Global().GameObjectType();
  return TypeRegistry::Global().Find(std::type_index(typeid(target)));
}

// Tells whether the argument has the kind the method takes. It may change `arg`: an int given to a
// Float method becomes a float in place, so 2 is stored as 2.0f. The reverse is refused, as is any
// argument for a method that takes none.
bool ArgFits(ArgKind kind, EventArg& arg) {
  switch (kind) {
    case ArgKind::None: return std::holds_alternative<std::monostate>(arg);
    case ArgKind::Bool: return std::holds_alternative<bool>(arg);
    case ArgKind::Int: return std::holds_alternative<int>(arg);
    case ArgKind::Float:
      if (auto* i = std::get_if<int>(&arg)) arg = static_cast<float>(*i);
      return std::holds_alternative<float>(arg);
    case ArgKind::String: return std::holds_alternative<std::string>(arg);
    case ArgKind::Object: return std::holds_alternative<Ref<GameObject>>(arg);
  }
  return false;
}

}  // namespace

void PersistentEvent::Invoke() const {
  // A copy: a call may rewire this very event.
  const std::vector<PersistentCall> calls = calls_;
  for (const PersistentCall& call : calls) {
    // Resolved just before each call, so a target destroyed by an earlier call in the same list is
    // skipped too.
    Object* target = call.target.get();
    if (!target || !call.method) continue;
    try {
      call.method->call(*target, call.arg);
    } catch (const std::exception& e) {
      Debug::LogException(e, "in the event call " + (call.type ? call.type->name : "?") + "." + call.method->name +
                                 " on '" + target->name() + "'");
    }
  }
}

bool PersistentEvent::AddCall(Object& target, std::string_view method, EventArg arg) {
  const TypeInfo* type = TypeOf(target);
  const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
  if (!m || !ArgFits(m->arg, arg)) {
    Debug::LogError("cannot wire the call '" + std::string(method) + "' on '" + target.name() + "'");
    return false;
  }
  // ArgFits has already converted the argument, so the stored value has the type the method
  // expects.
  calls_.push_back({Ref<Object>(&target), type, m, std::move(arg)});
  return true;
}

// Builds the calls in a local event and moves it to `out` only if every one binds. A bad call is
// reported and the loop goes on, so one load names the problems of all the calls, while `out`
// keeps its old value.
bool Codec<PersistentEvent>::Read(PersistentEvent& out, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected an array of calls, got " + JsonKindName(j));
    return false;
  }
  PersistentEvent event;
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string()) {
      ctx.Error("a call is {\"target\": ref, \"method\": name} with optional \"component\" and \"arg\", got " + c.dump());
      ok = false;
      continue;
    }
    bool keysOk = true;
    // A misspelt optional key such as "args" would otherwise pass unnoticed and leave the call
    // without its argument.
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
        ctx.Error("unknown key '" + it.key() + "' in a call");
        keysOk = false;
      }
    if (!keysOk) {
      ok = false;
      continue;
    }
    const std::string method = c["method"].get<std::string>();
    std::string label = method;
    Object* target = detail::ResolveRef(c["target"], ctx);
    if (!target) {
      ok = false;
      continue;
    }
    GameObject* go = detail::AsGameObject(target);
    const TypeInfo* type = nullptr;
    if (c.contains("component")) {
      if (!c["component"].is_string()) {
        ctx.Error("\"component\" must be a type name");
        ok = false;
        continue;
      }
      const std::string typeName = c["component"].get<std::string>();
      // Later errors then name the call as "Animator.Play" rather than just "Play".
      label = typeName + "." + method;
      type = TypeRegistry::Global().Find(typeName);
      if (!type || !type->isComponent) {
        ctx.Error("call '" + label + "': unknown component type '" + typeName + "'");
        ok = false;
        continue;
      }
      // The reference only leads to the game object; the call goes to the first of its components
      // that the named type accepts. With two Animators on the object, the first in component
      // order is bound.
      target = nullptr;
      for (auto& comp : go->components())
        if (type->fromComponent(*comp)) {
          target = comp.get();
          break;
        }
      if (!target) {
        ctx.Error("call '" + label + "': '" + go->name() + "' has no " + typeName);
        ok = false;
        continue;
      }
    } else {
      type = &TypeRegistry::Global().GameObjectType();
      target = go;
      label = "GameObject." + method;
    }
    const MethodInfo* m = type->FindMethod(method);
    if (!m) {
      ctx.Error("call '" + label + "' on '" + go->name() + "': " + type->name + " has no operation '" + method + "'");
      ok = false;
      continue;
    }
    EventArg arg;
    // A null "arg" counts the same as a missing one: `arg` keeps its default value.
    if (c.contains("arg")) {
      const Json& a = c["arg"];
      // The JSON spelling picks the type: 2 becomes an int and 2.0 a float. ArgFits below then
      // lets a Float method take either, but an Int method only the first.
      if (a.is_boolean()) arg = a.get<bool>();
      else if (a.is_number_integer()) arg = a.get<int>();
      else if (a.is_number_float()) arg = a.get<float>();
      else if (a.is_string()) arg = a.get<std::string>();
      else if (a.is_object()) {
        Object* o = detail::ResolveRef(a, ctx);
        if (!o) {
          ok = false;
          continue;
        }
        arg = Ref<GameObject>(detail::AsGameObject(o));
      } else if (!a.is_null()) {
        ctx.Error("call '" + label + "': unsupported argument " + a.dump());
        ok = false;
        continue;
      }
    }
    if (!ArgFits(m->arg, arg)) {
      ctx.Error("call '" + label + "' on '" + go->name() + "' takes " + std::string(ToString(m->arg)) +
                (c.contains("arg") ? ", got " + c["arg"].dump() : ", got no argument"));
      ok = false;
      continue;
    }
    event.calls().push_back({Ref<Object>(target), type, m, std::move(arg)});
  }
  if (ok) out = std::move(event);
  return ok;
}

// Writes the shape Read takes: a component target becomes its game object's reference plus the
// component's type name.
Json Codec<PersistentEvent>::Write(const PersistentEvent& e, WriteContext& ctx) {
  Json a = Json::array();
  for (const PersistentCall& call : e.calls()) {
    Object* target = call.target.get();
    Json c = Json::object();
    // A target that is gone is treated as an object, so its call is written with a null "target"
    // and no "component".
    const bool onObject = !target || dynamic_cast<GameObject*>(target);
    c["target"] = target ? ctx.refOf(onObject ? target : static_cast<Object*>(&dynamic_cast<Component*>(target)->gameObject())) : Json();
    if (!onObject && call.type) c["component"] = call.type->name;
    c["method"] = call.method ? call.method->name : "";
    std::visit(
        [&](auto& v) {
          using V = std::decay_t<decltype(v)>;
          // No argument writes no "arg" key, while an object argument whose target is gone writes
          // null.
          if constexpr (std::is_same_v<V, std::monostate>) {
          } else if constexpr (std::is_same_v<V, Ref<GameObject>>) {
            c["arg"] = v ? ctx.refOf(v.get()) : Json();
          } else {
            c["arg"] = v;
          }
        },
        call.arg);
    a.push_back(std::move(c));
  }
  return a;
}

// Copies the list whole, then passes each target and object argument through ctx.Map. Type, method
// and plain arguments need no mapping, as they do not depend on which object is called.
void Codec<PersistentEvent>::Copy(PersistentEvent& dst, const PersistentEvent& src, CopyContext& ctx) {
  dst.calls() = src.calls();
  for (PersistentCall& call : dst.calls()) {
    call.target = Ref<Object>(ctx.Map(call.target.get()));
    if (auto* r = std::get_if<Ref<GameObject>>(&call.arg)) *r = Ref<GameObject>(dynamic_cast<GameObject*>(ctx.Map(r->get())));
  }
}

}  // namespace engine
