// PersistentEvent: an editor-wired event. A list of calls, each a target (a game object or one of
// its components), an operation registered in the reflection registry, and an optional constant
// argument; raising the event makes the calls in order.
//
// Content JSON of the field:
//   [ {"target": {"id": 4}, "component": "Animator", "method": "Play", "arg": "Walk"},
//     {"target": {"id": 7}, "method": "SetActive", "arg": false} ]
// Without "component" the call goes to the game object itself. Every call is bound when the
// content loads; one that cannot be bound is a load error naming the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {

struct PersistentCall {
  Ref<Object> target;
  const TypeInfo* type = nullptr;  // the target's registered type
  const MethodInfo* method = nullptr;
  EventArg arg;
};

class PersistentEvent {
 public:
  // Calls whose target is gone are skipped; an exception in one call is logged and the rest go on.
  void Invoke() const;

  // For events wired in code; returns false (with a logged error) when the type has no such
  // operation or the argument does not fit.
  bool AddCall(Object& target, std::string_view method, EventArg arg = {});
  void Clear() { calls_.clear(); }

  const std::vector<PersistentCall>& calls() const { return calls_; }
  std::vector<PersistentCall>& calls() { return calls_; }
  std::size_t size() const { return calls_.size(); }

 private:
  std::vector<PersistentCall> calls_;
};

}  // namespace engine
