// Field checks: the problems of a placed component's settings that leave the content loadable.
//
// A component whose reference must name a particular kind of object holds it as a loose
// `Ref<Object>` (any object or component loads) and resolves it with As<T> at start; its type's
// Check (TypeBuilder::Check) lists what is wrong. At start the component calls ReportFieldProblems
// and does nothing when there is any, so one wrong reference costs its gimmick, never the level;
// --validate-assets lists the same problems through CheckTree.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection_types.h"

namespace engine {

// The component itself when it is a T, else the first T on the game object it is or sits on; for
// T = GameObject, the object itself or the one the component sits on.
template <class T>
T* As(const Ref<Object>& ref) {
  Object* o = ref.get();
  if (!o) return nullptr;
  if (auto* direct = dynamic_cast<T*>(o)) return direct;
  if constexpr (std::is_same_v<T, GameObject>) {
    auto* c = dynamic_cast<Component*>(o);
    return c ? &c->gameObject() : nullptr;
  } else {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().GetComponent<T>();
    return nullptr;
  }
}

// The T a reference names or, when it is left empty, the first T on `own` (mostly the object of
// the component that holds the reference).
template <class T>
T* AsOrOwn(const Ref<Object>& ref, const GameObject& own) {
  return ref ? As<T>(ref) : own.GetComponent<T>();
}

namespace detail {
void AddReferenceProblem(const Ref<Object>& ref, bool resolved, bool optional, const std::type_info& type,
                         std::string field, std::vector<FieldProblem>& out);
void AddMissingOwnProblem(const std::type_info& type, std::string field, std::vector<FieldProblem>& out);
}  // namespace detail

// Adds "is not set" (unless optional) or "points at 'Path' which has no T".
template <class T>
void RequireRef(const Ref<Object>& ref, std::string field, std::vector<FieldProblem>& out, bool optional = false) {
  detail::AddReferenceProblem(ref, As<T>(ref) != nullptr, optional, typeid(T), std::move(field), out);
}

// RequireRef for a reference that may stay empty while `own` carries a T (see AsOrOwn): with
// neither, "is not set, and its object has no T".
template <class T>
void RequireRefOrOwn(const Ref<Object>& ref, const GameObject& own, std::string field, std::vector<FieldProblem>& out) {
  if (ref) RequireRef<T>(ref, std::move(field), out);
  else if (!own.GetComponent<T>()) detail::AddMissingOwnProblem(typeid(T), std::move(field), out);
}

// RequireRef for every element of a list, each named "field[i]".
template <class T>
void RequireRefs(const std::vector<Ref<Object>>& refs, const std::string& field, std::vector<FieldProblem>& out) {
  for (std::size_t i = 0; i < refs.size(); ++i) RequireRef<T>(refs[i], field + "[" + std::to_string(i) + "]", out);
}

// Adds "is not set" for an empty object reference.
inline void RequireObject(const Ref<GameObject>& ref, std::string field, std::vector<FieldProblem>& out) {
  if (!ref) out.push_back({std::move(field), "is not set"});
}

// Adds "entry N is not set" for each empty entry of a list of object references.
inline void RequireEntries(const std::vector<Ref<GameObject>>& refs, const std::string& field,
                           std::vector<FieldProblem>& out) {
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (!refs[i]) out.push_back({field, "entry " + std::to_string(i) + " is not set"});
}

// The problems of one component, its base types' checks first.
std::vector<FieldProblem> CheckFields(const Component& component);
// Logs each problem as one error "Object/Path: Type.field: problem"; true when there was any.
bool ReportFieldProblems(const Component& component);
// Every component of the tree, inactive parts too, as "file: Object/Path: Type.field: problem".
void CheckTree(const GameObject& root, const std::string& file, std::vector<std::string>& out);

}  // namespace engine
