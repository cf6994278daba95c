/*
 * Reads and writes files through POSIX descriptors. WriteFileAtomic calls the test hook around
 * each step and passes its errors out through SetError, removing its temporary when a real step
 * fails. LineAppender instead keeps one descriptor open and adds whole lines, first ending a line
 * that an earlier write left torn. Both send their bytes through WriteAll, and both take errno
 * before a further call can change it.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/core/line_appender.h"

namespace engine {

namespace {

std::atomic<bool> g_failBeforeRename{false};
testing::AtomicWriteHook g_writeHook;

void At(AtomicWriteStep step, bool after, const std::filesystem::path& file) {
  if (g_writeHook) g_writeHook(step, after, file);
}

void SetError(std::string* error, std::string_view what, const std::filesystem::path& path,
              std::string_view reason) {
  if (error == nullptr) return;
  *error = std::string(what) + " '" + path.string() + "': " + std::string(reason);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes everything, retrying on short writes and EINTR.
bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 4 of 10 bytes go out, the next round starts at byte 4 with 6
    // left.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Syncs the folder so the rename itself survives a power loss; best effort.
void SyncFolder(const std::filesystem::path& folder) {
  // The parent path of a bare file name is empty, which here means the current directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

const char* AtomicWriteStepName(AtomicWriteStep step) {
  switch (step) {
    case AtomicWriteStep::CreateFolder: return "create-folder";
    case AtomicWriteStep::OpenTemp: return "open";
    case AtomicWriteStep::Write: return "write";
    case AtomicWriteStep::Flush: return "flush";
    case AtomicWriteStep::Close: return "close";
    case AtomicWriteStep::Rename: return "rename";
    case AtomicWriteStep::SyncFolder: return "sync-folder";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about a step without a name.
  return "?";
}

std::filesystem::path AtomicWriteTempPath(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  // Appends to the name rather than replacing the extension: save.json becomes save.json.tmp.
  // Staying in the same folder keeps both names on one file system, which rename needs.
  temp += ".tmp";
  return temp;
}

std::vector<std::filesystem::path> RemoveUnfinishedWrites(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> removed;
  std::error_code ec;
  // An error while opening or advancing ends the loop, so a folder that does not exist gives an
  // empty list and what was removed before the error is still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    std::error_code kindError;
    // If the kind cannot be read, is_regular_file returns false and the entry is left alone.
    if (file.extension() != ".tmp" || !it->is_regular_file(kindError)) continue;
    std::error_code removeError;
    // remove returns false both on an error and when the file is already gone, so the list holds
    // only files this call deleted.
    if (fs::remove(file, removeError)) removed.push_back(file);
  }
  return removed;
}

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     std::string* error) {
  namespace fs = std::filesystem;
  // A path such as saves/ has no file name and is refused before anything is touched.
  if (file.empty() || !file.has_filename()) {
    SetError(error, "cannot write", file, "not a file path");
    return false;
  }
  const fs::path folder = file.parent_path();
  // A bare file name needs no folder, so the hook sees no create-folder step for it.
  if (!folder.empty()) {
    At(AtomicWriteStep::CreateFolder, false, file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      SetError(error, "cannot create folder", folder, ec.message());
      return false;
    }
    At(AtomicWriteStep::CreateFolder, true, file);
  }

  // A temporary left by an earlier crash is simply replaced: O_TRUNC starts it afresh.
  const fs::path temp = AtomicWriteTempPath(file);
  At(AtomicWriteStep::OpenTemp, false, file);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot create", temp, ErrnoText(errno));
    return false;
  }
  At(AtomicWriteStep::OpenTemp, true, file);
  // `err` is passed by value at the call, before close and remove can overwrite errno. Used only
  // while the descriptor is still open.
  const auto abandon = [&](std::string_view what, int err) {
    ::close(fd);
    std::error_code ignored;
    fs::remove(temp, ignored);
    SetError(error, what, temp, ErrnoText(err));
    return false;
  };
  At(AtomicWriteStep::Write, false, file);
  if (!WriteAll(fd, bytes)) return abandon("cannot write", errno);
  At(AtomicWriteStep::Write, true, file);
  At(AtomicWriteStep::Flush, false, file);
  // The data must be on disk before the rename; otherwise a power loss could leave the new name
  // pointing at incomplete content.
  if (::fsync(fd) != 0) return abandon("cannot flush", errno);
  At(AtomicWriteStep::Flush, true, file);
  At(AtomicWriteStep::Close, false, file);
  // Does not go through abandon, because that would close the same descriptor a second time.
  if (::close(fd) != 0) {
    const int err = errno;
    std::error_code ignored;
    fs::remove(temp, ignored);
    SetError(error, "cannot close", temp, ErrnoText(err));
    return false;
  }
  At(AtomicWriteStep::Close, true, file);

  // exchange clears the flag as it reads it, so one request stops exactly one write. The temporary
  // is kept on purpose, as after a real crash.
  if (g_failBeforeRename.exchange(false)) {
    SetError(error, "simulated crash before renaming", temp, "test fault");
    return false;
  }

  At(AtomicWriteStep::Rename, false, file);
  // rename replaces an existing target in one step, so a reader opening the path finds either the
  // old file or the new one.
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    std::error_code ignored;
    fs::remove(temp, ignored);
    SetError(error, "cannot replace", file, ErrnoText(err));
    return false;
  }
  At(AtomicWriteStep::Rename, true, file);
  At(AtomicWriteStep::SyncFolder, false, file);
  // The result is not checked: the new content is already in place, so the write counts as done.
  SyncFolder(folder);
  At(AtomicWriteStep::SyncFolder, true, file);
  return true;
}

// Reads until read returns 0 instead of asking for the size first. An empty file gives an empty
// string, not nullopt.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot open", file, ErrnoText(errno));
    return std::nullopt;
  }
  std::string content;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      SetError(error, "cannot read", file, ErrnoText(err));
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool LineAppender::Open(const std::filesystem::path& file, std::string* error) {
  // Drops any file opened before, so reopening does not leak its descriptor.
  Close();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Read access too: the last byte tells whether an earlier write was torn.
  fd_ = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    // A folder that could not be created is the likelier cause, so its message is preferred over
    // the one from open.
    SetError(error, "cannot open", file, ec ? ec.message() : ErrnoText(errno));
    return false;
  }
  file_ = file;
  // Nothing is known yet about how the file ends, so the first Append looks.
  mayEndInsideALine_ = true;
  return true;
}

void LineAppender::Close() {
  // Resetting the descriptor to -1 makes a second Close harmless and makes Append refuse until the
  // next Open.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_.clear();
}

bool LineAppender::Append(std::string_view line, std::string* error) {
  if (fd_ < 0) {
    SetError(error, "cannot write", file_, "not open");
    return false;
  }
  std::string bytes;
  // Room for the line, its newline and a possible newline in front.
  bytes.reserve(line.size() + 2);
  if (mayEndInsideALine_) {
    struct stat st {};
    // Starts as a newline so that an empty file, or a failed fstat or pread, adds nothing in
    // front. If the file ends in a torn "abc", appending "x" leaves "abc", newline, "x", newline,
    // so the new line stays whole.
    char last = '\n';
    if (::fstat(fd_, &st) == 0 && st.st_size > 0 && ::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n')
      bytes += '\n';
  }
  bytes.append(line);
  bytes += '\n';
  if (!WriteAll(fd_, bytes)) {
    // Part of the line may have reached the file, so the next Append must look at the last byte
    // again.
    mayEndInsideALine_ = true;
    SetError(error, "cannot write", file_, ErrnoText(errno));
    return false;
  }
  // The file now ends in a newline of our own, so later calls skip the check.
  mayEndInsideALine_ = false;
  return true;
}

namespace testing {
void FailNextAtomicWriteBeforeRename() { g_failBeforeRename = true; }
void SetAtomicWriteHook(AtomicWriteHook hook) { g_writeHook = std::move(hook); }
}  // namespace testing

}  // namespace engine
