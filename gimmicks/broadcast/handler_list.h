// Handler lists of the contact broadcasters: callables bound to a receiver and one of its
// operations, called in registration order.
//
// Two handlers are equal when receiver and operation are equal, so a receiver unregisters with a
// freshly made handler for the same operation. A handler whose receiver has been destroyed is
// skipped (registrations are not removed automatically, and calling into a dead receiver would
// crash), and a handler added or removed while the list is being called takes effect from the
// next contact on.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace gimmicks {

template <class... Args>
class Handler {
 public:
  template <class R>
    requires std::is_base_of_v<engine::Object, R>
  Handler(R& receiver, void (R::*operation)(Args...))
      : receiver_(&receiver), type_(typeid(R)), call_([r = &receiver, operation](Args... args) {
          (r->*operation)(args...);
        }) {
    static_assert(sizeof(operation) <= sizeof(operation_), "operation pointer too large");
    std::memcpy(operation_.data(), &operation, sizeof(operation));
  }

  friend bool operator==(const Handler& a, const Handler& b) {
    return a.receiver_.get() == b.receiver_.get() && a.type_ == b.type_ && a.operation_ == b.operation_;
  }

  // False once the receiver has been destroyed.
  bool alive() const { return static_cast<bool>(receiver_); }
  void operator()(Args... args) const {
    if (alive()) call_(args...);
  }

 private:
  engine::Ref<engine::Object> receiver_;
  std::type_index type_;
  std::array<unsigned char, 2 * sizeof(void*)> operation_{};
  std::function<void(Args...)> call_;
};

template <class... Args>
class HandlerList {
 public:
  void Add(Handler<Args...> handler) { handlers_.push_back(std::move(handler)); }
  // Removes the first equal handler; nothing when none is registered.
  void Remove(const Handler<Args...>& handler) {
    const auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it != handlers_.end()) handlers_.erase(it);
  }
  void Invoke(Args... args) const {
    const std::vector<Handler<Args...>> snapshot = handlers_;
    for (const Handler<Args...>& h : snapshot) h(args...);
  }
  std::size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }

 private:
  std::vector<Handler<Args...>> handlers_;
};

}  // namespace gimmicks
