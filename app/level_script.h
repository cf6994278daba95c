// The level data tool (LevelScript) as a command: `stretchy --level-report DIR` measures every
// level template under "Levels" (mesh vertices and triangles, colliders, rigid bodies, inactive
// parts included), writes the four ranking files and a generated level order ("level.txt", a
// level table) into DIR, and nowhere else.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class Resources;
}

namespace app {

struct LevelInfo {
  std::string level;  // the template's name, as a level table names it
  int vertex = 0;
  int tris = 0;
  int colliders = 0;
  int rigidbodies = 0;
  int CalcScore() const { return colliders + 10 * rigidbodies; }
};

// The resource path of the winners' ranking: one level name per line, best first.
inline constexpr const char* kWinnerRanking = "LevelData/WinnerRanking";

// Statistics of every level template in "Levels", in path order.
std::vector<LevelInfo> GatherLevelInfos(engine::Resources& resources);
// GatherLevelInfos sorted by rigid bodies (stable).
std::vector<LevelInfo> FetchData(engine::Resources& resources);

struct RankingFile {
  std::string name;  // "VertexRanking.txt", ...
  std::string text;
};
// The four rankings, each sorted from the previous one's order (stable), so ties keep the
// earlier keys' order.
std::vector<RankingFile> Ranking(std::vector<LevelInfo> infos);

// The level order: the first 50 names of the ranking as they stand, then the other levels by score
// with the simplest and the most complex tenth (counted over the ranking's lines after its first
// 50) moved to the end. `infos` is FetchData's list. Blank ranking lines are skipped; a ranked name
// that is no level, or lines that do not match the levels left, go to `warnings`.
std::vector<std::string> Generate(const std::string& rankingText, const std::vector<LevelInfo>& infos,
                                  std::vector<std::string>* warnings = nullptr);

// The command: 0 when all five files are written into `dir`, 1 with the reason on `err`.
int WriteLevelReport(const std::filesystem::path& assetRoot, const std::filesystem::path& dir, std::ostream& out,
                     std::ostream& err);

}  // namespace app
