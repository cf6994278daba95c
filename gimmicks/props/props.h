// The prop kit's props and machines: a black hole, a falling cage, a clicker, the time of day and
// the lights, an elevator, rising dishes, drills, wobbling shapes, dropped weapons, eggs, peeking
// heads, fishing lines, fountains, launchers, pipes, bubbles, rainbows, turning cylinders, a
// squashing scale, a toilet roll, train doors, trampolines, turners and stomping footsteps.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/persistent_event.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"
#include "engine/render/fwd.h"

namespace vesolo_mi {

// ---- black hole ----

// Pulls every body its range registered towards its centre at `power` m/s² (mass plays no part)
// on each physics step; a BlackHoleReceiver entering its own trigger is swallowed (its root
// deactivated).
class BlackHoleOrigin : public engine::Component, public engine::TriggerListener {
 public:
  float power = 10;

  void Register(engine::Rigidbody& body);
  void Unregister(const engine::Rigidbody& body);
  bool IsPulling(const engine::Rigidbody& body) const;
  static void Reflect(engine::TypeBuilder<BlackHoleOrigin>& t);

 protected:
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  std::vector<engine::Ref<engine::Rigidbody>> bodies_;
};

// A trigger volume that hands the bodies inside it to `origin` and takes them back as they leave.
class BlackHoleRange : public engine::Component, public engine::TriggerListener {
 public:
  engine::Ref<engine::Object> origin;  // a BlackHoleOrigin

  static void Reflect(engine::TypeBuilder<BlackHoleRange>& t);

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  bool ready_ = false;
};

// What a black hole swallows: `root` (empty: its own object) is deactivated.
class BlackHoleReceiver : public engine::Component {
 public:
  engine::Ref<engine::GameObject> root;

  static void Reflect(engine::TypeBuilder<BlackHoleReceiver>& t);
};

// Fall: `main` drops to `target` over 0.2 s (ease in-circ), then its ImpulseSource shakes the screen.
class Cage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> main;
  engine::Ref<engine::GameObject> target;

  void Fall();
  static void Reflect(engine::TypeBuilder<Cage>& t);
};

// Each solid contact counts `count` down from `initialCount`; from 0 on, every contact slides the
// whole prop 10 units along world z over 0.2 s: its topmost object below the level (the hierarchy's
// root outside a level).
class Clicker : public engine::Component, public engine::CollisionListener {
 public:
  int initialCount = 100;
  int count = 100;

  static void Reflect(engine::TypeBuilder<Clicker>& t);

 protected:
  void Awake() override { count = initialCount; }
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Sets the `sun` light for a time of day at start; gives back its intensity and colour when destroyed.
class DaySetter : public engine::Component {
 public:
  enum class DayTime : int { Morning = 0, Noon = 1, Evening = 2, Night = 3 };
  engine::Ref<engine::Object> sun;  // a Light; empty: the scene's sun (a level cannot name the game scene's)
  DayTime dayTime = DayTime::Morning;

  void SetDayTime(int time);
  static void Reflect(engine::TypeBuilder<DaySetter>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Light* Sun() const;
  bool started_ = false;
  engine::Ref<engine::Light> sun_;
  engine::Color color_{1, 0.8f, 0.6f, 1};
  float intensity_ = 1;
};

// Switches the scene's lights: SetOff hides the object named "Directional Light" and darkens the
// ambient light; SetOn brings both back. With `night` the level starts dark; destroying it lights
// the scene again.
class LightSwitcher : public engine::Component {
 public:
  bool night = false;

  void SetOn();
  void SetOff();
  static void Reflect(engine::TypeBuilder<LightSwitcher>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool started_ = false;
  engine::Ref<engine::GameObject> light_;
  engine::Ref<engine::Object> settings_;
  engine::Color sky_{0.5f, 0.5f, 0.5f, 1};
  float ambient_ = 1, reflection_ = 1;
};

// Call counts the floor lamps down (last to first, one every `changePeriod`); when the first is
// lit it raises `onReached`, the floor rises to `floorTarget` over `movePeriod` and the doors slide
// to their targets over `openPeriod`.
class Elevator : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> lights;  // lamps, top floor first
  std::shared_ptr<engine::Material> onMaterial, offMaterial;
  engine::Ref<engine::GameObject> floor, floorTarget;
  std::vector<engine::Ref<engine::GameObject>> doors, doorTargets;  // pairs by index
  float openPeriod = 0.5f;
  float movePeriod = 1;
  float changePeriod = 1;
  engine::PersistentEvent onReached;

  void Call();
  bool called() const { return called_; }
  static void Reflect(engine::TypeBuilder<Elevator>& t);

 private:
  engine::Routine CoCall();
  void Light(std::size_t index, const std::shared_ptr<engine::Material>& material);
  bool called_ = false;
};

// Its first solid contact calls `elevator`.
class ElevatorButton : public engine::Component, public engine::CollisionListener {
 public:
  engine::Ref<engine::Object> elevator;  // an Elevator
  bool pushed = false;

  static void Reflect(engine::TypeBuilder<ElevatorButton>& t);

 protected:
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool ready_ = false;
};

// Rises 4 units over 1 s at start.
class Dish : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<Dish>&) {}

 protected:
  void Start() override;
};

// Its body spins about its own up axis at a rate swinging between `minSpeed` and `maxSpeed`
// (radians per second) over `duration`, back and forth.
class Drill : public engine::Component {
 public:
  float minSpeed = 10, maxSpeed = 20, duration = 1;

  static void Reflect(engine::TypeBuilder<Drill>& t);

 protected:
  void Start() override;
};

// Every blend shape of its skinned mesh swings between 0 and 100 at its own random pace.
class Dragon : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<Dragon>&) {}

 protected:
  void Start() override;
};

// BeginDrop: `weapon` moves under `parent`, its collider comes on and its body falls.
class Drop : public engine::Component {
 public:
  engine::Ref<engine::GameObject> weapon, parent;

  void BeginDrop();
  static void Reflect(engine::TypeBuilder<Drop>& t);
};

// Break: `main` goes and every object of `cells` appears in its place under main's parent.
class Egg : public engine::Component {
 public:
  engine::Ref<engine::GameObject> main;
  std::vector<engine::Ref<engine::GameObject>> cells;

  void Break();
  static void Reflect(engine::TypeBuilder<Egg>& t);
};

// A head that peeks at the camera: at a fixed random period (0.5 to 1.5 s) it turns to face the
// main camera, or back to its first pose when `isLooking` is set.
class Chira : public engine::Component {
 public:
  engine::Ref<engine::GameObject> head;
  bool isLooking = false;

  static void Reflect(engine::TypeBuilder<Chira>& t);

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine CoPeek(float period);
  engine::Quaternion rest_{1, 0, 0, 0};
};

// Draws its line renderer from `startPoint` to `endPoint` every frame.
class Fishing : public engine::Component {
 public:
  engine::Ref<engine::GameObject> startPoint, endPoint;

  static void Reflect(engine::TypeBuilder<Fishing>& t);

 protected:
  void Update() override;
};

// Lifts every body in its trigger at `power` m/s².
class Fountain : public engine::Component, public engine::TriggerListener {
 public:
  float power = 1000;

  static void Reflect(engine::TypeBuilder<Fountain>& t);

 protected:
  void OnTriggerStay(engine::Collider* other) override;
};

// Throws its own body: an impulse along its forward or up axis, a one-step acceleration, or a
// new speed along its motion. With `startLaunch` it throws itself at start.
class Launcher : public engine::Component {
 public:
  bool startLaunch = false;
  float initialLaunchPower = 10;

  void Launch(float power);
  void LaunchUp(float power);
  void LaunchWithAcceleration(float acceleration);
  void SetSpeed(float speed);
  static void Reflect(engine::TypeBuilder<Launcher>& t);

 protected:
  void Start() override;

 private:
  engine::Rigidbody* Body() const;
};

// Every `duration` seconds gives `targetRigidbody` an upward impulse `power` and plays its sound.
class Pipe : public engine::Component {
 public:
  float duration = 3, power = 10;
  engine::Ref<engine::Object> targetRigidbody;  // a Rigidbody

  static void Reflect(engine::TypeBuilder<Pipe>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoBlow();
};

// Break: the bubble pops (its object goes).
class Puchi : public engine::Component {
 public:
  void Break();
  static void Reflect(engine::TypeBuilder<Puchi>& t);
};

// Cycles the hue of every material of its renderer at `_speed` turns a second.
class Rainbow : public engine::Component {
 public:
  float _speed = 0.1f;

  static void Reflect(engine::TypeBuilder<Rainbow>& t);

 protected:
  void FixedUpdate() override;
};

// Turns about its local `axis` at `speed` degrees a second.
class RotateCylinder : public engine::Component {
 public:
  float speed = 1;
  engine::Vector3 axis{0, 1, 0};

  static void Reflect(engine::TypeBuilder<RotateCylinder>& t);

 protected:
  void Update() override;
};

// Moves itself under `parent` at start, so it rides along with a turning cylinder.
class RotateCylinderPusher : public engine::Component {
 public:
  engine::Ref<engine::GameObject> parent;

  static void Reflect(engine::TypeBuilder<RotateCylinderPusher>& t);

 protected:
  void Start() override;
};

// Squashes and stretches for ever: x to 0.5 (in-out sine) and y to 0.5 (out-quint), 1 s each way.
class Scale : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<Scale>&) {}

 protected:
  void Start() override;
};

// A roll whose speed swings between `minSpeed` and `maxSpeed` (degrees a second) over `duration`;
// each change raises `OnSpeedChanged` with the speed ÷ 100 (calls that take a number get it).
class ToiletPaper : public engine::Component {
 public:
  float minSpeed = 10, maxSpeed = 60, duration = 1;
  float _speed = 10;
  engine::PersistentEvent OnSpeedChanged;

  static void Reflect(engine::TypeBuilder<ToiletPaper>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
};

// One second after start both doors slide 0.8 apart along world z over 1 s.
class Train : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rightDoor, leftDoor;

  static void Reflect(engine::TypeBuilder<Train>& t);

 protected:
  void Start() override;
};

// Bounces whatever body touches it with an upward impulse `power`.
class Trampoline : public engine::Component, public engine::CollisionListener {
 public:
  float power = 100;

  static void Reflect(engine::TypeBuilder<Trampoline>& t);

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

// Turn(target): faces the target.
class Turner : public engine::Component {
 public:
  void Turn(engine::GameObject* target);
  static void Reflect(engine::TypeBuilder<Turner>& t);
};

// Footsteps that shake the screen: its ImpulseSource fires every `_duration` seconds.
class WalkWithImpluse : public engine::Component {
 public:
  float _duration = 0.1f;

  static void Reflect(engine::TypeBuilder<WalkWithImpluse>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoWalk();
};

}  // namespace vesolo_mi
