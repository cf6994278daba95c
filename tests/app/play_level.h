// Plays one level headless in the real executable and reads its entry of the run report.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_stretchy.h"

namespace app_test {

// The report's first level entry, with the run's output under "output"; `tag` keeps the data
// folders of different tests apart.
inline nlohmann::json PlayLevel(const std::string& tag, const std::string& level, const std::string& flags) {
  const auto dir = std::filesystem::temp_directory_path() / ("stretchy-test-" + tag + "-" +
                                                             level.substr(level.find('/') + 1) + "-" +
                                                             std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const CommandResult r = RunStretchy("--headless --level " + level + " " + flags + " --data-dir " + dir.string() +
                                      " --report " + (dir / "report.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dir / "report.json");
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::filesystem::remove_all(dir);
  if (!report.contains("levels") || report["levels"].empty()) return {{"output", r.output}};
  nlohmann::json entry = report["levels"][0];
  entry["output"] = r.output;
  return entry;
}

// Plays each level alone with the bot: each is won at the first try, and the run's output names
// none of `problems` (by default what a gimmick reports of a reference left empty or aimed at the
// wrong kind of object).
inline void ExpectAutoplayWinsEach(const std::string& tag, const std::vector<std::string>& levels,
                                   const std::vector<std::string>& problems = {"is not set", "points at"}) {
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    const nlohmann::json entry = PlayLevel(tag, level, "--development --autoplay --levels 1 --seconds 90");
    EXPECT_EQ(entry.value("result", ""), "completed") << entry.dump();
    const std::string output = entry.value("output", "");
    for (const std::string& problem : problems)
      EXPECT_EQ(output.find(problem), std::string::npos) << problem << "\n" << output;
  }
}

// A level played on its own without a punch for `seconds`, and how many enemies its gimmicks kill.
struct LeftAlone {
  const char* level;
  float seconds;
  int kills;
  const char* why;
};

inline void ExpectLeftAloneKills(const std::string& tag, const std::vector<LeftAlone>& cases) {
  for (const LeftAlone& c : cases) {
    SCOPED_TRACE(c.level);
    const nlohmann::json entry = PlayLevel(tag, c.level, "--seconds " + std::to_string(c.seconds));
    EXPECT_EQ(entry.value("kills", -1), c.kills) << c.why << "\n" << entry.dump();
  }
}

}  // namespace app_test
