// The level data tool: the generated order on made-up statistics, the measures and rankings of a
// fixture folder of levels, and the command that writes them.
#include "app/level_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/core/resources.h"
#include "engine/render/mesh.h"
#include "run_stretchy.h"
#include "tests/support/asset_dir.h"

namespace {

using app::LevelInfo;
using Names = std::vector<std::string>;

// Levels named prefix00, prefix01, ... whose scores rise with the number (colliders = 2i + 1).
std::vector<LevelInfo> Levels(const std::string& prefix, int count) {
  std::vector<LevelInfo> out;
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Two padded digits keep the names in number order when sorted as text, up to 99.
    std::snprintf(name, sizeof name, "%s%02d", prefix.c_str(), i);
    // The fourth value is the collider count, the only one that differs: level 0 has 1, level 1
    // has 3, level 19 has 39.
    out.push_back({name, 0, 0, 2 * i + 1, 0});
  }
  return out;
}

// The range is half open: from 2 to 19 gives numbers 2 to 18, seventeen names. The caller keeps it
// within the list, as nothing is checked here.
Names NamesOf(const std::vector<LevelInfo>& infos, int from, int to) {
  Names out;
  for (int i = from; i < to; ++i) out.push_back(infos[static_cast<std::size_t>(i)].level);
  return out;
}

// Every name ends in a line break, the last one too, so two such texts can be joined into one
// longer ranking.
std::string Lines(const Names& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  return text;
}

Names Concat(std::initializer_list<Names> parts) {
  Names out;
  for (const Names& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(LevelScriptTest, TheOrderPutsTheRankedFirstAndTheExtremeTenthsLast) {
  const std::vector<LevelInfo> ranked = Levels("r", 50);
  struct Case {
    const char* what;
    int others;  // levels after the 50 ranked ones; the ranking lists them all
    Names middle, last;
  };
  // Levels gives the same names for the same prefix and count, so these match the lists built
  // again inside the loop.
  const std::vector<LevelInfo> m20 = Levels("m", 20), m10 = Levels("m", 10);
  const Case cases[] = {
      // 0 and 1 are below 2.0 and 19 above 18.0; 18 is not.
      {"twenty more lines", 20, NamesOf(m20, 2, 19), Concat({NamesOf(m20, 0, 2), NamesOf(m20, 19, 20)})},
      // 9 is not above 9.0.
      {"ten more lines", 10, NamesOf(m10, 1, 10), NamesOf(m10, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LevelInfo> others = Levels("m", c.others);
    std::vector<LevelInfo> infos = others;
    infos.insert(infos.end(), ranked.begin(), ranked.end());  // the ranked ones anywhere in the data
    std::vector<std::string> warnings;
    // The ranking text holds the 50 names first and the others after them, lowest score first, so
    // a level's position among the others equals its number.
    const Names order = app::Generate(Lines(NamesOf(ranked, 0, 50)) + Lines(NamesOf(others, 0, c.others)), infos,
                                      &warnings);
    // Three blocks in a row: the ranked names as listed, the middle by score, then the extremes
    // with the low ones ahead of the high. For twenty others that is m02 to m18, then m00, m01 and
    // m19.
    EXPECT_EQ(order, Concat({NamesOf(ranked, 0, 50), c.middle, c.last}));
    EXPECT_TRUE(warnings.empty());
  }
}

TEST(LevelScriptTest, AShortRankingGoesFirstAndEveryOtherLevelFollowsByScore) {
  std::vector<LevelInfo> infos = Levels("m", 8);
  // Puts m06 and m01 in each other's place, so the expected order can only come from sorting by
  // score and not from the order of the data.
  std::swap(infos[1], infos[6]);
  infos.push_back({"tie", 0, 0, 5, 0});  // m02's score: after it, as in the data
  std::vector<std::string> warnings;
  // Blank lines, a line end from another system and a missing last line break are all read alike.
  const Names order = app::Generate("m07\r\n\nm03\nnowhere", infos, &warnings);
  // The three ranked names keep the order of the text, even the one that matches no level, and m07
  // and m03 do not turn up a second time among the rest.
  EXPECT_EQ(order, (Names{"m07", "m03", "nowhere", "m00", "m01", "m02", "tie", "m04", "m05", "m06"}))
      << "n = 0: nothing is moved to the end";
  EXPECT_EQ(warnings, (std::vector<std::string>{"the ranking names nowhere, which is not under Levels"}));
}

TEST(LevelScriptTest, RankingLinesThatDoNotMatchTheLevelsLeftNeverReachPastThem) {
  const std::vector<LevelInfo> ranked = Levels("r", 50), others = Levels("m", 3);
  std::vector<LevelInfo> infos = ranked;
  infos.insert(infos.end(), others.begin(), others.end());
  std::vector<std::string> warnings;
  // 20 lines after the first 50 but 3 levels: positions 0 and 1 of 20 are extremes, 2 is not.
  const Names order =
      app::Generate(Lines(NamesOf(ranked, 0, 50)) + Lines(NamesOf(Levels("x", 20), 0, 20)), infos, &warnings);
  // By score the three are m00, m01, m02. The first two count as extremes and move behind m02, and
  // the seventeen positions with no level add nothing.
  EXPECT_EQ(order, Concat({NamesOf(ranked, 0, 50), {"m02", "m00", "m01"}}));
  // Exactly one warning: the unknown x names after the first 50 are reported as a mismatch of
  // counts, not one by one.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("20 lines after its first 50 but 3 other levels"), std::string::npos) << warnings[0];
}

namespace {

// Two boxes and a crate body with a part switched off; a plain box; a figure with nothing to count.
struct LevelScriptFolderTest : ::testing::Test {
  testing_support::AssetDir assets;
  // The test framework builds a new fixture for each test, so one test may delete files from the
  // folder without affecting the other.
  LevelScriptFolderTest() {
    app::RegisterAllTypes();
    assets.Write("Meshes/Box.mesh", R"({"primitive": "Box"})");
    assets.Write("Levels/b_crates.prefab", R"({"name": "b_crates", "children": [
      {"name": "Crate", "components": [{"type": "MeshFilter", "fields": {"mesh": "Meshes/Box"}},
                                       {"type": "BoxCollider"}, {"type": "Rigidbody"}],
       "children": [{"name": "Lid", "active": false,
                     "components": [{"type": "MeshFilter", "fields": {"mesh": "Meshes/Box"}},
                                    {"type": "BoxCollider"}, {"type": "Rigidbody"}]}]}]})");
    assets.Write("Levels/a_box.prefab", R"({"name": "a_box", "components": [
      {"type": "MeshFilter", "fields": {"mesh": "Meshes/Box"}}, {"type": "BoxCollider"}]})");
    assets.Write("Levels/c_empty.prefab", R"({"name": "c_empty"})");
    // A ranking of one line, far short of 50, so the command puts b_crates first and sorts the
    // other two by score with no extremes moved.
    assets.Write("LevelData/WinnerRanking.txt", "b_crates\n");
  }
};

}  // namespace

TEST_F(LevelScriptFolderTest, EveryPartCountsAndTheRankingsBreakTiesByTheEarlierKeys) {
  engine::Resources resources(assets.root());
  // The counts are taken from the loaded mesh, so the expectations below hold however finely the
  // box is divided.
  const int v = resources.Load<engine::Mesh>("Meshes/Box")->vertexCount();
  const int t = resources.Load<engine::Mesh>("Meshes/Box")->triangleCount();
  const std::vector<LevelInfo> infos = app::GatherLevelInfos(resources);
  ASSERT_EQ(infos.size(), 3u);
  // b_crates was written first but comes second here, between a_box and c_empty, as its name does.
  EXPECT_EQ(infos[1].level, "b_crates");
  EXPECT_EQ(infos[1].vertex, 2 * v) << "the switched-off lid counts";
  EXPECT_EQ(infos[1].tris, 2 * t);
  EXPECT_EQ(infos[1].colliders, 2);
  EXPECT_EQ(infos[1].rigidbodies, 2);
  EXPECT_EQ(infos[1].CalcScore(), 22);

  const std::vector<app::RankingFile> files = app::Ranking(infos);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "VertexRanking.txt");
  const std::string vs = std::to_string(v), v2 = std::to_string(2 * v);
  // Each ranking runs from the smallest count to the largest, one level a line with its label and
  // number.
  EXPECT_EQ(files[0].text, "c_empty 頂点数:0\na_box 頂点数:" + vs + "\nb_crates 頂点数:" + v2 + "\n");
  EXPECT_EQ(files[2].name, "ColliderRanking.txt");
  EXPECT_EQ(files[2].text, "c_empty 当たり判定:0\na_box 当たり判定:1\nb_crates 当たり判定:2\n");
  // a_box and c_empty tie on bodies: the collider order above decides.
  EXPECT_EQ(files[3].text, "c_empty 物理オブジェクト:0\na_box 物理オブジェクト:0\nb_crates 物理オブジェクト:2\n");
}

TEST_F(LevelScriptFolderTest, TheCommandWritesTheFiveFilesIntoTheGivenFolderOnly) {
  // The report goes beside the assets folder and not inside it, so the later check can tell
  // whether anything was written into the assets.
  const auto out = assets.root().parent_path() / (assets.root().filename().string() + "-report");
  const app_test::CommandResult r =
      app_test::RunStretchy("--level-report " + out.string() + " --assets " + assets.root().string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(out / "level.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "b_crates\nc_empty\na_box") << "ranked first, then by score (0, 1); no final line break";
  for (const char* f : {"VertexRanking.txt", "TrisRanking.txt", "ColliderRanking.txt", "RigidbodyRanking.txt"})
    EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
  EXPECT_FALSE(std::filesystem::exists(assets.root() / "level.txt"));
  // Cleared before the second run, or the level.txt of the first would still be there when the
  // test checks that none was written.
  std::filesystem::remove_all(out);

  // Without the ranking text the command has to fail with exit code 1 and name the file it wanted.
  std::filesystem::remove(assets.root() / "LevelData/WinnerRanking.txt");
  const app_test::CommandResult missing =
      app_test::RunStretchy("--level-report " + out.string() + " --assets " + assets.root().string());
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.output.find("no ranking text LevelData/WinnerRanking.txt"), std::string::npos) << missing.output;
  EXPECT_FALSE(std::filesystem::exists(out / "level.txt")) << "nothing half written";
  std::filesystem::remove_all(out);
}
