/*
 * Maps SDL-style 64-bit finger values to small pointer ids through a short list of the fingers
 * that are down, searched linearly. Press adds an entry, Find reads it and Release removes it, so
 * an id stays fixed between press and release and can then be reused.
 */
#include "engine/platform/pointer_ids.h"

#include <algorithm>

namespace engine {

int FingerPointerIds::Find(std::int64_t finger) const {
  for (const Down& d : down_)
    if (d.finger == finger) return d.id;
  return -1;
}

int FingerPointerIds::Press(std::int64_t finger) {
  if (int id = Find(finger); id >= 0) return id;
  // Counts up to the first free id: with 0, 1 and 2 down, releasing 0 makes the next new finger 0
  // again, while 1 and 2 keep theirs.
  int id = 0;
  while (std::any_of(down_.begin(), down_.end(), [id](const Down& d) { return d.id == id; })) ++id;
  down_.push_back({finger, id});
  return id;
}

int FingerPointerIds::Release(std::int64_t finger) {
  for (auto it = down_.begin(); it != down_.end(); ++it)
    if (it->finger == finger) {
      // Copied before the erase, which invalidates the iterator.
      const int id = it->id;
      down_.erase(it);
      return id;
    }
  return -1;
}

}  // namespace engine
