// Headers that declare components stay light: neither they nor anything they include may reach the
// JSON library or a backend's headers (Bullet, SDL, OpenGL, stb). Those belong in .cpp files;
// otherwise every file that includes a component pays for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/asset_dir.h"

namespace {

namespace fs = std::filesystem;

// The angled flag decides how a target is treated: angled ones are matched against the heavy list,
// quoted ones are looked up among the tree's own headers by their path from the root.
struct Include {
  int line;
  bool angled;
  std::string target;
};

struct Header {
  std::vector<Include> includes;
  bool declaresComponent = false;
};

// The pattern must match the whole target, so nlohmann/json.hpp is heavy while
// nlohmann/json_fwd.hpp is not. A new backend has to be added here, or its headers pass unnoticed.
bool Heavy(const std::string& angledTarget) {
  static const std::regex heavy(R"(^(nlohmann/json\.hpp|bt\w*\.h|(BulletCollision|BulletDynamics|LinearMath)/.*|SDL.*|GL/.*|EGL/.*|KHR/.*|stb_.*)$)");
  return std::regex_match(angledTarget, heavy);
}

// Every header under the source layers of `root`, by its path from the root.
std::map<std::string, Header> ReadHeaders(const fs::path& root) {
  // Only white space may come before the #, so an include that is commented out with // is not
  // counted. Group 1 is the opening bracket or quote, group 2 the target.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  // A reflected type (its field list) or a direct component, outside comments.
  static const std::regex component(R"(^[^/]*(static void Reflect\(|:\s*public\s+(engine::)?Component\b))");
  std::map<std::string, Header> headers;
  for (const char* layer : {"engine", "services", "game", "sim", "gimmicks", "vfx", "app"}) {
    // A layer that does not exist is skipped, as the small planted trees below contain only the
    // folders they need.
    if (!fs::is_directory(root / layer)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
      if (entry.path().extension() != ".h") continue;
      // The entry is made even for a header without includes. generic_string gives forward
      // slashes, the form quoted includes use, and the lookup in HeavyChain depends on the two
      // being equal.
      Header& h = headers[fs::relative(entry.path(), root).generic_string()];
      std::ifstream in(entry.path());
      std::string text;
      // Every line is counted, whether or not it matches, so the number stored with an include is
      // its real place in the file.
      for (int n = 1; std::getline(in, text); ++n) {
        std::smatch m;
        if (std::regex_search(text, m, include)) h.includes.push_back({n, m[1] == "<", m[2]});
        else if (std::regex_search(text, component)) h.declaresComponent = true;
      }
    }
  }
  return headers;
}

// The chain from `path` to the first heavy header it reaches ("a.h -> b.h -> <nlohmann/json.hpp>"),
// empty when it reaches none.
std::string HeavyChain(const std::map<std::string, Header>& headers, const std::string& path,
                       std::map<std::string, std::string>& memo) {
  // The memo holds the result for each header already visited, with an empty string for none, so a
  // header shared by many others is walked once.
  if (auto it = memo.find(path); it != memo.end()) return it->second;
  memo[path] = "";  // include cycles end here
  std::string chain;
  const auto it = headers.find(path);
  // A quoted target that is not in the map, such as one outside the layers, leads nowhere and
  // leaves the chain empty.
  if (it != headers.end())
    for (const Include& inc : it->second.includes) {
      if (inc.angled) {
        if (Heavy(inc.target)) chain = "<" + inc.target + ">";
      } else if (std::string rest = HeavyChain(headers, inc.target, memo); !rest.empty()) {
        // The result starts at the included header, not at path: for game/kit/tables.h in the
        // first case below it is "engine/core/json_asset.h -> <nlohmann/json.hpp>". The caller
        // puts its own include in front.
        chain = inc.target + " -> " + rest;
      }
      // The first include that leads to a heavy header is enough, so one chain is given even when
      // several exist.
      if (!chain.empty()) break;
    }
  return memo[path] = chain;
}

// "file:line: ..." for each include of a light header that leads to a heavy one.
std::vector<std::string> HeavyIncludesOfLightHeaders(const fs::path& root) {
  const auto headers = ReadHeaders(root);
  std::set<std::string> light;
  // Light headers are those that declare a component or a reflected type, those named fwd.h, and
  // the core headers listed below. The core ones are added only if present, because headers.at
  // further down throws for an unknown path.
  for (const auto& [path, h] : headers)
    if (h.declaresComponent || fs::path(path).filename() == "fwd.h") light.insert(path);
  for (const char* core : {"engine/core/object.h", "engine/core/component.h", "engine/core/transform.h",
                           "engine/core/game_object.h", "engine/core/scene.h", "engine/core/reflection.h"})
    if (headers.count(core)) light.insert(core);

  // Shared by all light headers, so what one of them found out about an include is reused for the
  // next.
  std::map<std::string, std::string> memo;
  std::vector<std::string> problems;
  for (const std::string& path : light)
    for (const Include& inc : headers.at(path).includes) {
      const std::string where = path + ":" + std::to_string(inc.line) + ": a light header reaches ";
      if (inc.angled) {
        if (Heavy(inc.target)) problems.push_back(where + "<" + inc.target + ">");
      } else if (const std::string chain = HeavyChain(headers, inc.target, memo); !chain.empty()) {
        // The heavy header is the last link of the chain, so the text after the last arrow is
        // taken; 4 is the length of " -> ". A chain without an arrow is already the heavy header
        // itself.
        const auto lastArrow = chain.rfind(" -> ");
        const std::string heavy = lastArrow == std::string::npos ? chain : chain.substr(lastArrow + 4);
        problems.push_back(where + heavy + " through " + inc.target + " -> " + chain);
      }
    }
  return problems;
}

TEST(LightHeaders, TheSourceTreeKeepsHeavyHeadersOutOfComponentHeaders) {
  const auto problems = HeavyIncludesOfLightHeaders(STRETCHY_SOURCE_DIR);
  // All problems are joined into the failure message, so one run names every include to move.
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST(LightHeaders, APlantedHeavyIncludeIsNamedWithFileLineAndChain) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"through two of our headers",
       {{"game/kit/spinner.h",
         "#pragma once\n#include <string>\n#include \"game/kit/tables.h\"\nclass Spinner : public engine::Component {\n"
         "  static void Reflect(engine::TypeBuilder<Spinner>& t);\n};\n"},
        {"game/kit/tables.h", "#pragma once\n#include \"engine/core/json_asset.h\"\n"},
        {"engine/core/json_asset.h", "#pragma once\n#include <nlohmann/json.hpp>\n"}},
       {"game/kit/spinner.h:3: a light header reaches <nlohmann/json.hpp> through "
        "game/kit/tables.h -> engine/core/json_asset.h -> <nlohmann/json.hpp>"}},
      {"through one, a record's header",
       {{"services/kit_record.h",
         "#pragma once\nstruct KitRecord {\n  static void Reflect(engine::TypeBuilder<KitRecord>& t);\n};\n"
         "#include \"engine/physics/detail/bullet.h\"\n"},
        {"engine/physics/detail/bullet.h", "#pragma once\n#include <btBulletCollisionCommon.h>\n"}},
       {"services/kit_record.h:5: a light header reaches <btBulletCollisionCommon.h> through "
        "engine/physics/detail/bullet.h -> <btBulletCollisionCommon.h>"}},
      {"a backend header included directly, in a core header",
       {{"engine/core/scene.h", "#pragma once\n\n#include <SDL.h>\n"}},
       {"engine/core/scene.h:3: a light header reaches <SDL.h>"}},
      {"a module's fwd.h",
       {{"engine/physics/fwd.h", "#pragma once\n#include <btBulletDynamicsCommon.h>\n"}},
       {"engine/physics/fwd.h:2: a light header reaches <btBulletDynamicsCommon.h>"}},
      {"a plain header may use the JSON library, a component header may include a light one",
       {{"services/sdk/json_lines.h", "#pragma once\n#include <nlohmann/json.hpp>\n"},
        {"services/pointer/readout.h",
         "#pragma once\n#include \"engine/core/json_fwd.h\"\nclass Readout : public engine::Component {};\n"},
        {"engine/core/json_fwd.h", "#pragma once\n#include <nlohmann/json_fwd.hpp>\n"}},
       {}},
      {"an include cycle ends",
       {{"game/a.h", "#pragma once\n#include \"game/b.h\"\nclass A : public engine::Component {};\n"},
        {"game/b.h", "#pragma once\n#include \"game/a.h\"\n"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh tree; headers left from another case would be scanned as well and
    // could add problems.
    testing_support::AssetDir tree;
    for (const auto& [path, text] : c.files) tree.Write(path, text);
    EXPECT_EQ(HeavyIncludesOfLightHeaders(tree.root()), c.expected);
  }
}

}  // namespace
