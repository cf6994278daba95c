// A component that records each lifecycle callback into a shared list, so a test asserts the
// order as a whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace testing_support {

using CallLog = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Recorder(CallLog& log, std::string label) : log_(log), label_(std::move(label)) {}

  // Optional extra work per callback, run after the record is written.
  std::function<void(const std::string& callback)> hook;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* cb) {
    log_.push_back(label_ + "." + cb);
    if (hook) hook(cb);
  }
  CallLog& log_;
  std::string label_;
};

// A scene on a fixed 1/60 s clock.
struct SceneFixture {
  CallLog log;  // declared first: the scene's teardown still records into it
  engine::Scene scene;

  Recorder& AddRecorder(engine::GameObject& go, const std::string& label) {
    return go.AddComponent<Recorder>(log, label);
  }
  // Entries of the log that start with the prefix, in order.
  CallLog Only(const std::string& prefix) const {
    CallLog out;
    for (auto& e : log)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

}  // namespace testing_support
