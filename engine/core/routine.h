// Routine: the engine's resumable routine, a C++20 coroutine.
//
// A routine body may
//   co_yield nullptr;                      // continue next frame
//   co_yield WaitForSeconds{0.5f};         // scaled seconds
//   co_yield WaitForSecondsRealtime{0.5f}; // unscaled seconds
//   co_yield WaitForFixedUpdate{};         // after the next physics step
//   co_yield WaitForEndOfFrame{};          // at the end of this frame
//   co_yield WaitUntil{pred}; co_yield WaitWhile{pred};
//   co_yield OtherRoutine();               // run it nested to its end, then continue
//   co_yield anything_else;                // kept as an opaque value
// The engine's runner honours the waits; a hand-stepped runner decides for itself what they mean.
//
// Routines start suspended: nothing of the body runs until the first MoveNext. A routine written
// as a lambda must not capture by reference anything that dies before the routine ends (and the
// lambda object itself dies at once): prefer member functions or parameters.
#pragma once

#include <any>
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

struct WaitForSeconds {
  float seconds = 0;
};
struct WaitForSecondsRealtime {
  float seconds = 0;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};
// Any yielded value the engine does not know; the engine's runner treats it as "next frame".
struct OtherValue {
  std::any value;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Empty routines (default-made or moved-from) have no body.
  explicit operator bool() const { return static_cast<bool>(handle_); }
  bool done() const;

  // Runs the body to its next co_yield. Returns false once the body has ended (and for an empty
  // routine). An exception thrown by the body is rethrown here, and the routine has then ended.
  bool MoveNext();

  // The value of the last co_yield; valid after MoveNext returned true.
  using Value = std::variant<std::nullptr_t, WaitForSeconds, WaitForSecondsRealtime,
                             WaitForFixedUpdate, WaitForEndOfFrame, WaitUntil, WaitWhile, Routine,
                             OtherValue>;
  Value& Current();

 private:
  Handle handle_;
};

template <class T>
concept KnownYield =
    std::is_same_v<std::decay_t<T>, std::nullptr_t> ||
    std::is_same_v<std::decay_t<T>, WaitForSeconds> ||
    std::is_same_v<std::decay_t<T>, WaitForSecondsRealtime> ||
    std::is_same_v<std::decay_t<T>, WaitForFixedUpdate> ||
    std::is_same_v<std::decay_t<T>, WaitForEndOfFrame> ||
    std::is_same_v<std::decay_t<T>, WaitUntil> || std::is_same_v<std::decay_t<T>, WaitWhile> ||
    std::is_same_v<std::decay_t<T>, Routine> || std::is_same_v<std::decay_t<T>, OtherValue>;

struct Routine::promise_type {
  Value current{nullptr};
  std::exception_ptr exception;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { exception = std::current_exception(); }

  template <class T>
    requires KnownYield<T>
  std::suspend_always yield_value(T&& value) {
    current = std::forward<T>(value);
    return {};
  }
  template <class T>
    requires(!KnownYield<T>)
  std::suspend_always yield_value(T&& value) {
    current = OtherValue{std::any(std::forward<T>(value))};
    return {};
  }
};

inline Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

inline Routine::~Routine() {
  if (handle_) handle_.destroy();
}

inline bool Routine::done() const { return !handle_ || handle_.done(); }

inline bool Routine::MoveNext() {
  if (!handle_ || handle_.done()) return false;
  handle_.resume();
  if (handle_.promise().exception) {
    std::exception_ptr e = std::exchange(handle_.promise().exception, nullptr);
    std::rethrow_exception(e);
  }
  return !handle_.done();
}

inline Routine::Value& Routine::Current() { return handle_.promise().current; }

}  // namespace engine
