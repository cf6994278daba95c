// Asset: a non-scene resource (text, data, material, texture, clip) shared between its users and
// the resource cache, which drops it once nothing else holds it.
#pragma once

#include <string>

namespace engine {

class Asset {
 public:
  virtual ~Asset() = default;
  // The resource path it was loaded from ("Materials/Red"); empty for assets made in code.
  const std::string& resourcePath() const { return resourcePath_; }
  void setResourcePath(std::string path) { resourcePath_ = std::move(path); }

 private:
  std::string resourcePath_;
};

}  // namespace engine
