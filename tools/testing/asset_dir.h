// A throwaway asset root that a test or a benchmark fills with files, named per process so that
// two runs on one machine never share it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// "<temp>/stretchy-<name>-<pid>": this process's own scratch folder for `name`.
inline std::filesystem::path ProcessTempDir(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("stretchy-" + name + "-" + std::to_string(getpid()));
}

class AssetDir {
 public:
  AssetDir() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("stretchy-assets-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~AssetDir() { std::filesystem::remove_all(root_); }
  AssetDir(const AssetDir&) = delete;
  AssetDir& operator=(const AssetDir&) = delete;

  // Writes root/relative (folders made as needed).
  void Write(const std::string& relative, const std::string& text) const {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace testing_support
