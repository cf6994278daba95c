/*
 * Collects the problems of a component's settings and turns them into text. CheckFields finds the
 * component's runtime type in the registry and runs the checks along its base chain into one list.
 * ReportFieldProblems logs that list for one component and CheckTree gathers it for a whole tree,
 * both through Lines. The two detail functions word the problems found by the templates in the
 * header.
 */
#include "engine/core/field_check.h"

#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {

const TypeInfo* TypeOf(const Component& c) { return TypeRegistry::Global().Find(std::type_index(typeid(c))); }

// The recursion reaches the root type first: for C deriving from B deriving from A, the checks run
// A, B, C. A null info ends it, so an unregistered component yields no problems.
void RunChecks(const TypeInfo* info, const Component& c, std::vector<FieldProblem>& out) {
  if (!info) return;
  RunChecks(info->base, c, out);
  if (info->check) info->check(c, out);
}

std::string PathOf(const Object& o) {
  if (auto* go = dynamic_cast<const GameObject*>(&o)) return go->transform().GetPath();
  if (auto* c = dynamic_cast<const Component*>(&o)) return c->transform().GetPath();
  return o.name();
}

std::string TypeName(const std::type_info& type) {
  const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(type));
  return info ? info->name : std::string("component of the expected type");
}

std::vector<std::string> Lines(const Component& c) {
  std::vector<std::string> lines;
  const TypeInfo* info = TypeOf(c);
  for (const FieldProblem& p : CheckFields(c))
    lines.push_back(c.transform().GetPath() + ": " + (info ? info->name : std::string("component")) + "." + p.field +
                    ": " + p.problem);
  return lines;
}

}  // namespace

namespace detail {
// `optional` excuses only an empty reference; one that names an object of the wrong kind is
// reported either way.
void AddReferenceProblem(const Ref<Object>& ref, bool resolved, bool optional, const std::type_info& type,
                         std::string field, std::vector<FieldProblem>& out) {
  if (resolved) return;
  const Object* target = ref.get();
  if (!target) {
    if (!optional) out.push_back({std::move(field), "is not set"});
    return;
  }
  out.push_back({std::move(field), "points at '" + PathOf(*target) + "' which has no " + TypeName(type)});
}

void AddMissingOwnProblem(const std::type_info& type, std::string field, std::vector<FieldProblem>& out) {
  out.push_back({std::move(field), "is not set, and its object has no " + TypeName(type)});
}
}  // namespace detail

std::vector<FieldProblem> CheckFields(const Component& component) {
  std::vector<FieldProblem> out;
  RunChecks(TypeOf(component), component, out);
  return out;
}

// The lines are gathered before logging, so the result does not depend on the logger.
bool ReportFieldProblems(const Component& component) {
  const std::vector<std::string> lines = Lines(component);
  for (const std::string& line : lines) Debug::LogError(line);
  return !lines.empty();
}

void CheckTree(const GameObject& root, const std::string& file, std::vector<std::string>& out) {
  for (const GameObject* go : HierarchyOf(root))
    for (const auto& c : go->components())
      for (std::string& line : Lines(*c)) out.push_back(file + ": " + line);
}

}  // namespace engine
