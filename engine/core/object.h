// Object identity and weak handles.
//
// Every engine object (game objects, components) has a slot in one process-wide handle table.
// A handle is an index and a generation; destroying the object bumps the generation, so every
// Ref<T> to it reads as empty from then on instead of dangling.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectHandle {
  std::uint32_t index = 0;       // 0 means none
  std::uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

class Object;

namespace detail {
struct HandleSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
  std::uint32_t nextFree = 0;
};
// The one global table of live objects. Main thread only.
extern std::vector<HandleSlot> gHandleTable;

inline Object* Lookup(ObjectHandle h) {
  if (h.index == 0 || h.index >= gHandleTable.size()) return nullptr;
  const HandleSlot& s = gHandleTable[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle handle() const { return handle_; }
  // Unique for the life of the process (index and generation packed).
  std::uint64_t GetInstanceID() const {
    return (std::uint64_t(handle_.generation) << 32) | handle_.index;
  }
  // Game objects carry a name; a component answers with its object's name.
  virtual const std::string& name() const = 0;

 private:
  ObjectHandle handle_;
};

// Weak handle to an engine object: empty once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->handle() : ObjectHandle{}) {}
  Ref(T& object) : handle_(static_cast<const Object&>(object).handle()) {}
  template <class U>
    requires std::is_base_of_v<T, U> && (!std::is_same_v<T, U>)
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  // Null once the target is gone.
  T* get() const { return static_cast<T*>(detail::Lookup(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  ObjectHandle handle() const { return handle_; }
  void reset() { handle_ = {}; }

  // Handles compare by identity, so a stale handle still equals another stale copy of itself.
  template <class U>
  bool operator==(const Ref<U>& other) const { return handle_ == other.handle(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  static Ref FromHandle(ObjectHandle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  ObjectHandle handle_;
};

// Ref of a base type to a Ref of a derived type; empty when the object is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  U* p = ref.get();
  return Ref<T>(dynamic_cast<T*>(p));
}

}  // namespace engine
