// Every component the gimmick layer registers is placed by at least one level of the level tables
// (in the level itself or in a prefab it uses), so none is left without a level that shows it, and
// the catalogue in docs/content.md describes each one and names a level that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflection_types.h"
#include "engine/register.h"
#include "game/register.h"
#include "gimmicks/register.h"

namespace {

namespace fs = std::filesystem;

// Registered components no level places yet. Each line says why; a kit whose piece gains its
// level takes it off the list.
const std::set<std::string> kNotYetShown = {
    "ruvemoto.ReactionObject",  // the base of the reactions, placed only as one of them
    "TweenSetter",  // the base of the tween setters: its operations do nothing, placed only as one of them
};

struct Usage {
  fs::path assets;
  std::map<std::string, std::set<std::string>> levelsOf;  // component type -> "level_NNN"s
  std::set<std::pair<std::string, std::string>> loaded;    // (level, prefab path)
  std::vector<std::string> problems;

  void LoadTables() {
    for (const auto& table : fs::directory_iterator(assets / "LevelTables")) {
      std::ifstream in(table.path());
      for (std::string line; std::getline(in, line);) {
        line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char ch) { return std::isspace(ch); }),
                   line.end());
        if (!line.empty()) Load(line, "Levels/" + line);
      }
    }
  }
  void Load(const std::string& level, const std::string& path) {
    if (!loaded.insert({level, path}).second) return;
    std::ifstream in(assets / (path + ".prefab"));
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
      problems.push_back(path + ": missing or not valid JSON");
      return;
    }
    Walk(level, doc);
  }
  void Walk(const std::string& level, const nlohmann::json& node) {
    if (node.is_object()) {
      if (auto p = node.find("prefab"); p != node.end() && p->is_string()) Load(level, p->get<std::string>());
      if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (const auto& component : *c)
          if (component.is_object() && component.contains("type") && component["type"].is_string())
            levelsOf[component["type"].get<std::string>()].insert(level);
      for (const auto& [key, value] : node.items()) Walk(level, value);
    } else if (node.is_array()) {
      for (const auto& value : node) Walk(level, value);
    }
  }
};

// The gimmick layer's placeable components (an abstract base is never placed itself).
std::vector<const engine::TypeInfo*> PlaceableGimmickComponents() {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  auto& registry = engine::TypeRegistry::Global();
  std::vector<const engine::TypeInfo*> types;
  for (const std::string& name : registry.ComponentsRegisteredBy(RegisterGimmickTypes))
    if (const engine::TypeInfo* info = registry.Find(name); info && info->factory) types.push_back(info);
  return types;
}

Usage LevelUsage() {
  Usage usage;
  usage.assets = fs::path(STRETCHY_SOURCE_DIR) / "assets";
  usage.LoadTables();
  return usage;
}

// docs/content.md split at its "## " headings.
std::vector<std::string> ContentDocSections() {
  std::ifstream in(fs::path(STRETCHY_SOURCE_DIR) / "docs" / "content.md");
  std::vector<std::string> sections(1);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) sections.emplace_back();
    sections.back() += line + "\n";
  }
  return sections;
}

// The names in backticks in `text`.
std::vector<std::string> TickedNames(const std::string& text) {
  std::vector<std::string> names;
  for (size_t at = text.find('`'); at != std::string::npos;) {
    const size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 1, end - at - 1));
    at = text.find('`', end + 1);
  }
  return names;
}

// The names a line describes: a table row's first cell ("| `A`, `B` | ...") or a heading's names.
std::vector<std::string> DescribedNames(const std::string& line) {
  if (line.rfind("## ", 0) == 0) return TickedNames(line);
  if (line.rfind("| `", 0) == 0) return TickedNames(line.substr(1, line.find('|', 1) - 1));
  return {};
}

bool Mentions(const std::string& text, const std::string& name) {
  return text.find("`" + name + "`") != std::string::npos;
}

}  // namespace

TEST(GimmickCatalogueTest, EveryRegisteredGimmickComponentIsPlacedByALevelOfTheTables) {
  const auto types = PlaceableGimmickComponents();
  ASSERT_FALSE(types.empty());
  const Usage usage = LevelUsage();
  EXPECT_TRUE(usage.problems.empty()) << ::testing::PrintToString(usage.problems);

  std::vector<std::string> unshown;
  for (const engine::TypeInfo* info : types)
    if (!usage.levelsOf.count(info->name) && !kNotYetShown.count(info->name)) unshown.push_back(info->name);
  EXPECT_TRUE(unshown.empty()) << "registered gimmick components no level uses: "
                               << ::testing::PrintToString(unshown);
}

// Each component has a row in a kit's table in docs/content.md, under its full name or the name
// after its kit's prefix ("ReactionProp" for "ruvemoto.ReactionProp"), and that kit's section
// names every field and operation in backticks and a level of the tables that places it.
TEST(GimmickCatalogueTest, TheContentDocDescribesEveryComponentWithItsFieldsOperationsAndLevel) {
  const auto types = PlaceableGimmickComponents();
  const Usage usage = LevelUsage();
  const std::vector<std::string> sections = ContentDocSections();
  // Where each name is described: a table row opening with it, or the heading of a section of its own.
  std::multimap<std::string, const std::string*> sectionsOf;
  for (const std::string& section : sections) {
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
      for (const std::string& name : DescribedNames(line)) sectionsOf.emplace(name, &section);
    }
  }
  // A kit's short name may recur in another kit ("GimiicButton"), and a plain name may be another
  // kit's short name ("Fountain"): every section with a row for it is a candidate.
  const auto candidates = [&](const std::string& name) {
    std::vector<const std::string*> out;
    const auto [fullFirst, fullLast] = sectionsOf.equal_range(name);
    for (auto it = fullFirst; it != fullLast; ++it) out.push_back(it->second);
    const size_t dot = name.rfind('.');
    if (!out.empty() || dot == std::string::npos) return out;
    const std::string kit = name.substr(0, name.find('.'));
    const auto [first, last] = sectionsOf.equal_range(name.substr(dot + 1));
    for (auto it = first; it != last; ++it)
      if (it->second->find(kit) != std::string::npos) return std::vector<const std::string*>{it->second};
    if (first != last) out.push_back(first->second);
    return out;
  };
  // What a section leaves out of a component's description.
  const auto gaps = [&](const engine::TypeInfo& info, const std::string& section) {
    const std::string& name = info.name;
    std::vector<std::string> out;
    for (const engine::FieldInfo* field : info.AllFields())
      if (!Mentions(section, field->name)) out.push_back(name + ": field " + field->name + " not described");
    for (const engine::TypeInfo* t = &info; t; t = t->base)
      for (const engine::MethodInfo& method : t->methods)
        if (!Mentions(section, method.name)) out.push_back(name + ": operation " + method.name + " not described");
    if (kNotYetShown.count(name)) return out;
    const auto levels = usage.levelsOf.find(name);
    const bool named = levels != usage.levelsOf.end() &&
                       std::any_of(levels->second.begin(), levels->second.end(), [&](const std::string& level) {
                         return section.find(level) != std::string::npos;
                       });
    if (!named) out.push_back(name + ": its section names no level that places it");
    return out;
  };

  std::vector<std::string> faults;
  for (const engine::TypeInfo* info : types) {
    const auto found = candidates(info->name);
    if (found.empty()) {
      faults.push_back(info->name + ": no table row");
      continue;
    }
    std::vector<std::string> best = gaps(*info, *found.front());
    for (const std::string* section : found) {
      std::vector<std::string> g = gaps(*info, *section);
      if (g.size() < best.size()) best = std::move(g);
    }
    faults.insert(faults.end(), best.begin(), best.end());
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " gaps in docs/content.md:\n" << [&] {
    std::string all;
    for (const std::string& fault : faults) all += "  " + fault + "\n";
    return all;
  }();
}

TEST(GimmickCatalogueTest, TheRegistryNamesWhatARegistrationCoversEvenWhenRegisteredBefore) {
  RegisterGimmickTypes();
  const auto names = engine::TypeRegistry::Global().ComponentsRegisteredBy(RegisterGimmickTypes);
  EXPECT_NE(std::find(names.begin(), names.end(), "Qen.KillOnTrigger"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Enemy"), names.end()) << "a game type is not the layer's";
}
