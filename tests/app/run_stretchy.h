// Runs the real stretchy executable (or a shell line around it) and captures what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace app_test {

struct CommandResult {
  int exitCode;        // -1 when the process did not exit normally
  std::string output;  // stdout and stderr
};

inline CommandResult RunShell(const std::string& command) {
  CommandResult r{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `args` follow the binary's path; `env` (e.g. "SDL_VIDEODRIVER=offscreen") goes before it.
inline CommandResult RunStretchy(const std::string& args, const std::string& env = "") {
  return RunShell((env.empty() ? "" : env + " ") + STRETCHY_BINARY + " " + args);
}

}  // namespace app_test
