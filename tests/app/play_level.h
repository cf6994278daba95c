// Plays one level headless in the real executable and reads its entry of the run report.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

}  // namespace app_test
