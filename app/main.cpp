// stretchy: the game executable. `stretchy --help` lists the options.
#include <csignal>
#include <iostream>

#include "app/options.h"
#include "app/run.h"
#include "services/statistics/self_tests.h"

int main(int argc, char** argv) {
  // argv[0], the program's own name, is skipped, so the first element is already an option.
  std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "stretchy: " << parsed.error << "\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << app::UsageText();
    return 0;
  }
  if (parsed.options.selftest) return Orvane::Statistics::RunSelfTests(std::cout) == 0 ? 0 : 1;
  // The handlers only set an atomic flag. Run reads it before each frame, so an interrupted run
  // still saves its preferences and writes its report.
  std::signal(SIGINT, [](int) { app::gStopRequested = true; });
  std::signal(SIGTERM, [](int) { app::gStopRequested = true; });
  return app::Run(parsed.options, std::cout, std::cerr);
}
