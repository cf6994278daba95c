/*
 * Gives each Object a handle table slot for its lifetime. Freed slots are chained through nextFree
 * from gFreeHead and reused, last freed first.
 */
#include "engine/core/object.h"

#include <thread>

#include "engine/core/assert.h"

namespace engine {

namespace detail {
std::vector<HandleSlot> gHandleTable(1);  // slot 0 is "none"
namespace {
std::uint32_t gFreeHead = 0;
}
}  // namespace detail

void AssertMainThread() {
#ifndef NDEBUG
  // The first caller's thread becomes the main thread.
  static const std::thread::id mainThread = std::this_thread::get_id();
  ENGINE_ASSERT(std::this_thread::get_id() == mainThread, "engine objects are main-thread only");
#endif
}

Object::Object() {
  AssertMainThread();
  using namespace detail;
  std::uint32_t index;
  if (gFreeHead != 0) {
    index = gFreeHead;
    gFreeHead = gHandleTable[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(gHandleTable.size());
    gHandleTable.emplace_back();
  }
  // Taken after emplace_back, which may move the table.
  HandleSlot& slot = gHandleTable[index];
  slot.object = this;
  // Slot 1's first object gets generation 1, its destruction makes that 2, and the next occupant
  // gets 3.
  slot.generation += 1;
  slot.nextFree = 0;
  handle_ = {index, slot.generation};
}

Object::~Object() {
  using namespace detail;
  HandleSlot& slot = gHandleTable[handle_.index];
  slot.object = nullptr;
  slot.generation += 1;  // every outstanding handle now misses
  slot.nextFree = gFreeHead;
  gFreeHead = handle_.index;
}

}  // namespace engine
