// Whole-file reads and crash-safe whole-file writes.
//
// Small files (preferences, saves, settings) are written whole: the bytes go to a temporary file
// beside the target, are flushed to disk, and the temporary is renamed over the target. A crash at
// any point leaves either the old or the new content, never a mix.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes `bytes` to `file` atomically, creating missing parent folders. On failure the old file is
// untouched, no temporary is left behind, and `error` (if given) names the step and the path.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     std::string* error = nullptr);

// The whole file, byte for byte; nullopt (and `error`) if it cannot be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);

// The temporary a write to `file` goes through: "<name>.tmp" in the same folder.
std::filesystem::path AtomicWriteTempPath(const std::filesystem::path& file);

// The steps of WriteFileAtomic, in the order it takes them.
enum class AtomicWriteStep { CreateFolder, OpenTemp, Write, Flush, Close, Rename, SyncFolder };
inline constexpr int kAtomicWriteStepCount = 7;
// "create-folder", "open", "write", "flush", "close", "rename", "sync-folder".
const char* AtomicWriteStepName(AtomicWriteStep step);

// Removes the temporaries that writes into `folder` left when their process was killed (regular
// "*.tmp" files directly in it; subfolders are not searched). Returns the files removed. Not for a
// folder another process is writing into at the same moment.
std::vector<std::filesystem::path> RemoveUnfinishedWrites(const std::filesystem::path& folder);

namespace testing {
// Called just before (after = false) and just after (after = true) each step of every
// WriteFileAtomic with the target's path, so a crash test can stop the process at that point.
// Set it before any write starts; an empty hook (the default) is none.
using AtomicWriteHook = std::function<void(AtomicWriteStep step, bool after, const std::filesystem::path& file)>;
void SetAtomicWriteHook(AtomicWriteHook hook);

// Makes the next WriteFileAtomic stop after the temporary is written and synced but before the
// rename, as a crash there would: the temporary stays on disk, the target keeps its old content,
// and the call returns false.
void FailNextAtomicWriteBeforeRename();
}  // namespace testing

}  // namespace engine
