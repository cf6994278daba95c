// The command line of the stretchy executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_io.h"

namespace app {

// A point of the crash-safe write where a crash test has the process kill itself.
struct WriteCrashPoint {
  engine::AtomicWriteStep step = engine::AtomicWriteStep::Rename;
  bool after = false;   // just after the step instead of just before it
  long long write = 1;  // the Nth write of the run that reaches this point
};

struct Options {
  bool help = false;
  bool headless = false;
  bool development = false;
  std::optional<std::filesystem::path> dataDir;
  std::optional<long long> frames;    // stop after this many frames
  std::optional<double> seconds;      // stop after this many seconds of game clock
  double fps = 60.0;                  // headless frame rate
  bool fixedClock = false;            // --fps given: a window run also steps a fixed frame clock
  std::optional<std::uint32_t> seed;
  std::optional<std::string> selftest;  // name of a library self-test to run instead of the game
  std::optional<std::filesystem::path> assetsDir;  // asset root instead of the installed one
  bool validateAssets = false;
  std::optional<std::filesystem::path> deviceFile;  // device profile standing in for a phone
  std::optional<std::filesystem::path> inputFile;   // scripted input
  std::optional<std::filesystem::path> sdkFile;     // settings of the simulated SDKs
  std::vector<std::string> screenshots;             // FRAME:FILE, checked when the run starts
  std::vector<std::string> abOverrides;             // PREFIX=VALUE, checked against the game's tests
  bool showcase = false;
  bool autoplay = false;
  std::optional<std::filesystem::path> humanAim;   // the autoplay bot aims as this file says
  std::optional<long long> levels;                 // stop once this many levels have ended
  std::optional<std::filesystem::path> levelReport;  // measure the levels, write rankings and an order there
  bool watch = false;                              // --level: play new versions of its files as they are saved
  bool cursor = false;                             // draw the hand cursor overlay
  std::optional<std::filesystem::path> frameSequence;  // write every frame as PNG into this folder
  bool recordDemo = false;                         // record the --level's demo into its file
  bool stateHash = false;                          // print the hash of the final state at exit
  std::optional<std::string> levelTable;           // play this level table
  std::optional<std::string> levelPath;            // play only this level template, for ever
  std::optional<std::filesystem::path> reportFile; // JSON of the levels played, written at exit
  std::optional<long long> lowMemoryAtFrame;        // raise the system's low-memory notice before this frame
  std::optional<std::filesystem::path> handPictures;  // render the hand pictures into this folder and exit
  std::optional<WriteCrashPoint> crashAtWrite;     // crash test: SIGKILL at this point of a write
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success; one line naming the flag and what is wrong
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
