// Small component and record types that use every kind of serialised field, for content tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/json_asset.h"
#include "engine/core/persistent_event.h"
#include "engine/core/resources.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"

namespace testing_support {

// Content refers to these values by the names given in RegisterContentTestTypes, so a new
// enumerator needs its own entry in the list there.
enum class Mood { Calm, Angry, Sleepy };

// Spinner holds this record both as a single field and as list elements, so one type covers a
// nested record and a list of records. The defaults are non-zero, which lets a test tell an
// untouched field from one that was set to 0.
struct Stats {
  int hp = 10;
  float speed = 1.5f;
  std::vector<std::string> tags;

  static void Reflect(engine::TypeBuilder<Stats>& t) {
    t.Field("hp", &Stats::hp).Field("speed", &Stats::speed).Field("tags", &Stats::tags);
  }
};

// Counts its callbacks and its event-called operations.
class Target : public engine::Component {
 public:
  // Shared by all Targets and not owned: the test that sets it must keep the vector alive while
  // operations can run, and set it back to null before the vector goes.
  static inline std::vector<std::string>* calls = nullptr;  // where operations record, when set
  int awakeCount = 0;

  void Hit() { Note("Hit"); }
  void SetCount(int n) { Note("SetCount " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so SetSpeed(1.5f) records "SetSpeed
  // 1.500000".
  void SetSpeed(float f) { Note("SetSpeed " + std::to_string(f)); }
  void SetLabel(std::string s) { Note("SetLabel " + s); }
  void SetFlag(bool b) { Note(std::string("SetFlag ") + (b ? "true" : "false")); }
  // A null object is a valid argument and is recorded as "Attach null".
  void Attach(engine::GameObject* g) { Note("Attach " + (g ? g->name() : std::string("null"))); }

  // Only the operations are bound here; awakeCount is left out, so it is plain test state and not
  // a serialised field.
  static void Reflect(engine::TypeBuilder<Target>& t) {
    t.Method("Hit", &Target::Hit)
        .Method("SetCount", &Target::SetCount)
        .Method("SetSpeed", &Target::SetSpeed)
        .Method("SetLabel", &Target::SetLabel)
        .Method("SetFlag", &Target::SetFlag)
        .Method("Attach", &Target::Attach);
  }

 protected:
  void Awake() override { ++awakeCount; }

 private:
  // The object's name comes first, so calls on several Targets can be told apart in the one list:
  // SetCount(3) on an object named Door records "Door.SetCount 3".
  void Note(std::string s) {
    if (calls) calls->push_back(name() + "." + s);
  }
};

// Each field here is also listed in Reflect under its own name; one added without a line there
// would not be described to the type registry.
class Spinner : public engine::Component {
 public:
  bool spinning = false;
  int count = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Mood mood = Mood::Calm;
  engine::Vector3 axis{0, 1, 0};
  engine::Quaternion tilt{1, 0, 0, 0};
  engine::Color tint = engine::Color::white();
  std::vector<int> steps;
  // The length is part of the type, unlike steps, and the braces start all three elements at zero.
  std::array<float, 3> weights{};
  Stats stats;
  std::vector<Stats> history;
  engine::Ref<engine::GameObject> buddy;
  engine::Ref<engine::Transform> pivot;
  engine::Ref<Target> target;
  std::vector<engine::Ref<engine::GameObject>> crowd;
  engine::Ref<engine::GameObject> spawn;  // usually a prefab
  std::shared_ptr<engine::TextAsset> note;
  engine::AnimationCurve curve;
  engine::Ease ease = engine::Ease::Linear;
  engine::PersistentEvent onSpin;

  static void Reflect(engine::TypeBuilder<Spinner>& t) {
    t.Field("spinning", &Spinner::spinning)
        .Field("count", &Spinner::count)
        .Field("speed", &Spinner::speed)
        .Field("precise", &Spinner::precise)
        .Field("label", &Spinner::label)
        .Field("mood", &Spinner::mood)
        .Field("axis", &Spinner::axis)
        .Field("tilt", &Spinner::tilt)
        .Field("tint", &Spinner::tint)
        .Field("steps", &Spinner::steps)
        .Field("weights", &Spinner::weights)
        .Field("stats", &Spinner::stats)
        .Field("history", &Spinner::history)
        .Field("buddy", &Spinner::buddy)
        .Field("pivot", &Spinner::pivot)
        .Field("target", &Spinner::target)
        .Field("crowd", &Spinner::crowd)
        .Field("spawn", &Spinner::spawn)
        .Field("note", &Spinner::note)
        .Field("curve", &Spinner::curve)
        .Field("ease", &Spinner::ease)
        .Field("onSpin", &Spinner::onSpin);
  }
};

// Adds to the global registry, so the types stay known beyond the calling test. The enum, the
// record and Target go in before Spinner, whose fields use them.
inline void RegisterContentTestTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
  r.RegisterRecord<Stats>("Stats");
  r.RegisterComponent<Target>("Target");
  r.RegisterComponent<Spinner>("Spinner");
}

}  // namespace testing_support
