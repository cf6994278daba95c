/*
 * Measures the level prefabs and writes five text files: four rankings by one statistic each, and
 * a level order made from a given ranking text and a complexity score. WriteLevelReport gathers
 * the statistics twice: FetchData's list, sorted by rigid bodies, feeds Generate, and a fresh one
 * in path order feeds Ranking. The sorts are stable, so the order in which a list arrives settles
 * its ties, and swapping the two lists could change the output. The files are written last, after
 * the steps that can stop the run early.
 */
#include "app/level_script.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "app/engine_setup.h"
#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace app {

namespace {

constexpr std::size_t kRankedFirst = 50;

std::string Trimmed(const std::string& s) {
  // The carriage return is cut too, so a ranking saved with Windows line ends still matches the
  // level names.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  // Both ends are kept, hence the + 1: for " ab" first is 1, the last is 2 and the length is 2.
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<LevelInfo> GatherLevelInfos(engine::Resources& resources) {
  const std::vector<engine::GameObject*> levels = resources.LoadAllPrefabs("Levels");
  engine::Debug::Log("All levels:" + std::to_string(levels.size()));
  std::vector<LevelInfo> out;
  for (engine::GameObject* level : levels) {
    LevelInfo info;
    info.level = level->name();
    // A mesh used by two filters counts twice, so the sums follow the level's parts and not its
    // distinct meshes. A filter without a mesh adds nothing.
    for (const engine::MeshFilter* filter : level->GetComponentsInChildren<engine::MeshFilter>(true))
      if (const engine::Mesh* mesh = filter->mesh.get()) {
        info.vertex += mesh->vertexCount();
        info.tris += mesh->triangleCount();
      }
    info.colliders = static_cast<int>(level->GetComponentsInChildren<engine::Collider>(true).size());
    info.rigidbodies = static_cast<int>(level->GetComponentsInChildren<engine::Rigidbody>(true).size());
    out.push_back(info);
  }
  return out;
}

std::vector<LevelInfo> FetchData(engine::Resources& resources) {
  std::vector<LevelInfo> infos = GatherLevelInfos(resources);
  std::stable_sort(infos.begin(), infos.end(),
                   [](const LevelInfo& a, const LevelInfo& b) { return a.rigidbodies < b.rigidbodies; });
  return infos;
}

std::vector<RankingFile> Ranking(std::vector<LevelInfo> infos) {
  // The pointer to member lets one loop sort and print by a different field for each file.
  struct Key {
    const char* file;
    const char* label;
    int LevelInfo::*value;
  };
  // The order of the rows matters, as each sort starts from the result of the one before. In the
  // last file, levels with equal rigid bodies stand by colliders, then by triangles, then by
  // vertices.
  const Key keys[] = {{"VertexRanking.txt", "頂点数", &LevelInfo::vertex},
                      {"TrisRanking.txt", "メッシュ数", &LevelInfo::tris},
                      {"ColliderRanking.txt", "当たり判定", &LevelInfo::colliders},
                      {"RigidbodyRanking.txt", "物理オブジェクト", &LevelInfo::rigidbodies}};
  std::vector<RankingFile> out;
  for (const Key& k : keys) {
    std::stable_sort(infos.begin(), infos.end(),
                     [&](const LevelInfo& a, const LevelInfo& b) { return a.*k.value < b.*k.value; });
    RankingFile file{k.file, ""};
    for (const LevelInfo& i : infos) file.text += i.level + " " + k.label + ":" + std::to_string(i.*k.value) + "\n";
    out.push_back(std::move(file));
  }
  return out;
}

std::vector<std::string> Generate(const std::string& rankingText, const std::vector<LevelInfo>& infos,
                                  std::vector<std::string>* warnings) {
  engine::Debug::Log(rankingText);
  std::vector<std::string> lines;
  // Running up to and including the size also reads a last line without a newline; substr at the
  // very end is valid and gives nothing. After that line, start lies past the size and the loop
  // ends.
  for (std::size_t start = 0; start <= rankingText.size();) {
    std::size_t end = rankingText.find('\n', start);
    if (end == std::string::npos) end = rankingText.size();
    if (std::string line = Trimmed(rankingText.substr(start, end - start)); !line.empty()) lines.push_back(line);
    start = end + 1;
  }
  // A ranking of 30 lines gives first = 30 and leaves nLines at 0; one of 80 lines gives 50 and
  // 30.
  const std::size_t first = std::min(kRankedFirst, lines.size());
  std::vector<std::string> order(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  // The set serves only for lookups; `order` keeps the names as the ranking lists them.
  const std::set<std::string> ranked(order.begin(), order.end());
  const std::size_t nLines = lines.size() - first;

  std::set<std::string> known;
  for (const LevelInfo& i : infos) known.insert(i.level);
  // An unknown name is reported but stays in the order.
  for (const std::string& name : order)
    if (!known.count(name) && warnings) warnings->push_back("the ranking names " + name + ", which is not under Levels");

  std::vector<LevelInfo> rest;
  for (const LevelInfo& i : infos)
    if (!ranked.count(i.level)) rest.push_back(i);
  // The score is colliders plus ten per rigid body, so 30 colliders with 2 bodies tie with 50
  // colliders and none. Ties keep the order of `infos`, and in FetchData's list the level with
  // fewer bodies comes first.
  std::stable_sort(rest.begin(), rest.end(),
                   [](const LevelInfo& a, const LevelInfo& b) { return a.CalcScore() < b.CalcScore(); });
  // The tenths are counted over the ranking's remaining lines (none: a short ranking moves no
  // level to the end); they match the remaining levels only when the ranking names every level
  // once. Positions past the remaining levels are not there to move.
  const std::size_t n = nLines;
  if (n > 0 && n != rest.size() && warnings)
    warnings->push_back("the ranking has " + std::to_string(n) + " lines after its first " + std::to_string(first) +
                        " but " + std::to_string(rest.size()) +
                        " other levels remain; the tenths to move to the end are counted from its lines");
  std::vector<std::string> middle, extremes;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const float fi = static_cast<float>(i), fn = static_cast<float>(n);
    // The comparisons are strict. With n = 25 the limits are 2.5 and 22.5, so positions 0, 1 and 2
    // and positions 23 and 24 move to the end. The test i < n keeps levels beyond the counted
    // lines in the middle.
    const bool extreme = i < n && (fi < 0.1f * fn || fi > 0.9f * fn);
    (extreme ? extremes : middle).push_back(rest[i].level);
  }
  // Both groups are still in score order, so the list closes with the simplest levels followed by
  // the most complex ones.
  order.insert(order.end(), middle.begin(), middle.end());
  order.insert(order.end(), extremes.begin(), extremes.end());
  return order;
}

int WriteLevelReport(const std::filesystem::path& assetRoot, const std::filesystem::path& dir, std::ostream& out,
                     std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::is_directory(assetRoot, ec)) {
    err << "stretchy: no asset folder at " << assetRoot << "\n";
    return 1;
  }
  RegisterAllTypes();
  engine::Resources resources(assetRoot);
  // No physics world is passed, as nothing is simulated here.
  engine::LoadPhysicsSettings(resources);
  const auto ranking = resources.Load<engine::TextAsset>(kWinnerRanking);
  if (!ranking) {
    err << "stretchy: --level-report: no ranking text " << kWinnerRanking << ".txt under " << assetRoot
        << " (one level name per line, best first)\n";
    return 1;
  }
  // The folder is made only once the ranking has been found, so a wrong asset root leaves no new
  // folder behind.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "stretchy: --level-report: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  const std::vector<LevelInfo> infos = FetchData(resources);
  std::vector<std::string> warnings;
  const std::vector<std::string> order = Generate(ranking->text, infos, &warnings);
  std::vector<RankingFile> files = Ranking(GatherLevelInfos(resources));  // afresh, in path order
  std::string table;
  // The newline goes between the names, with none after the last, while the ranking files end each
  // line with one.
  for (std::size_t i = 0; i < order.size(); ++i) table += (i ? "\n" : "") + order[i];
  files.push_back({"level.txt", table});
  for (const RankingFile& f : files) {
    std::string error;
    // The first failure ends the command; files written before it stay in the folder.
    if (!engine::WriteFileAtomic(dir / f.name, f.text, &error)) {
      err << "stretchy: --level-report: " << error << "\n";
      return 1;
    }
  }
  // Warnings are printed after the files are written and do not change the exit code.
  for (const std::string& w : warnings) err << "stretchy: --level-report: " << w << "\n";
  out << "stretchy: " << infos.size() << " levels measured; level.txt and four rankings written to " << dir.string()
      << "\n";
  return 0;
}

}  // namespace app
