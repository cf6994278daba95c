// FingerPointerIds: gives each finger on the screen a small pointer id for as long as it is down:
// the lowest id not in use, so the first finger is 0 (the primary pointer, shared with the mouse)
// and later fingers 1, 2, ...
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class FingerPointerIds {
 public:
  // The id for a finger that went down (its existing id if it is already down).
  int Press(std::int64_t finger);
  // The id of a finger that is down, or -1.
  int Find(std::int64_t finger) const;
  // Frees the finger's id; returns it, or -1 when the finger was not down.
  int Release(std::int64_t finger);
  int downCount() const { return static_cast<int>(down_.size()); }

 private:
  struct Down {
    std::int64_t finger;
    int id;
  };
  std::vector<Down> down_;
};

}  // namespace engine
