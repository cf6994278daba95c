// Growing record files written a line at a time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Appends whole lines to a growing record file (the player log, the SDK records: JSON lines).
// A write cut short (a full disk, a kill) leaves a torn last line; the next line written starts on
// a fresh line, so a reader loses the torn record only, never the one after it.
class LineAppender {
 public:
  LineAppender() = default;
  ~LineAppender() { Close(); }
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  // Opens `file` for appending, creating it and its folders; false (and `error`) if it cannot.
  // Replaces a file already open.
  bool Open(const std::filesystem::path& file, std::string* error = nullptr);
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& file() const { return file_; }

  // Appends `line` (without its newline) and a newline in one write. False (and `error`) when the
  // file is not open or the disk took none or only part of it.
  bool Append(std::string_view line, std::string* error = nullptr);

 private:
  int fd_ = -1;
  bool mayEndInsideALine_ = true;  // just opened, or the last write failed
  std::filesystem::path file_;
};

}  // namespace engine
