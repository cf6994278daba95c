// Multicast callbacks: listeners are called in the order they were added. Adding or removing a
// listener while the event is being raised is safe; a listener added during a raise is first called
// by the next raise.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Add(Listener listener) {
    const ListenerId id = ++lastId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  // Removes one listener by the id Add returned; unknown ids are ignored.
  void Remove(ListenerId id) {
    for (auto& l : listeners_) {
      if (l.id == id) {
        l.id = 0;
        l.fn = nullptr;
        dirty_ = true;
      }
    }
    if (raising_ == 0) Compact();
  }
  void Clear() {
    for (auto& l : listeners_) {
      l.id = 0;
      l.fn = nullptr;
    }
    dirty_ = true;
    if (raising_ == 0) Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (listeners_[i].id == 0) continue;
      Listener fn = listeners_[i].fn;  // a copy: the listener may remove itself
      fn(args...);
    }
    --raising_;
    if (raising_ == 0 && dirty_) Compact();
  }

  std::size_t size() const {
    std::size_t n = 0;
    for (auto& l : listeners_) n += l.id != 0;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  void Compact() {
    std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    dirty_ = false;
  }

  std::vector<Entry> listeners_;
  ListenerId lastId_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
