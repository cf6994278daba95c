// A scene with a physics world and helpers to build bodies and step it exactly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using namespace engine;

// Fifty steps make one second. The tests work out their expected speeds and distances from this
// value.
inline constexpr float kStep = 0.02f;

// Records every contact and trigger callback as "label.Event(other object)".
class ContactLog : public Component, public CollisionListener, public TriggerListener {
 public:
  // The log is held by reference, so it has to outlive the component, and several listeners can
  // write to one log in call order.
  ContactLog(std::vector<std::string>& log, std::string label) : log_(log), label_(std::move(label)) {}
  std::vector<Collision> enters;  // copies without their points
  std::vector<Vector3> firstPoints, firstNormals;

  void OnCollisionEnter(const Collision& c) override {
    Note("OnCollisionEnter", c.gameObject);
    Collision copy = c;
    copy.contacts = {};
    enters.push_back(copy);
    // A contact without points adds to enters only, so an index into firstPoints or firstNormals
    // need not match the same index in enters.
    if (c.contactCount() > 0) {
      firstPoints.push_back(c.GetContact(0).point);
      firstNormals.push_back(c.GetContact(0).normal);
    }
  }
  void OnCollisionStay(const Collision& c) override { Note("OnCollisionStay", c.gameObject); }
  void OnCollisionExit(const Collision& c) override { Note("OnCollisionExit", c.gameObject); }
  void OnTriggerEnter(Collider* o) override { Note("OnTriggerEnter", o ? &o->gameObject() : nullptr); }
  void OnTriggerStay(Collider* o) override { Note("OnTriggerStay", o ? &o->gameObject() : nullptr); }
  void OnTriggerExit(Collider* o) override { Note("OnTriggerExit", o ? &o->gameObject() : nullptr); }

 private:
  void Note(const char* what, GameObject* other) {
    // A listener labelled "Ball" that leaves the floor writes "Ball.OnCollisionExit(Floor)".
    log_.push_back(label_ + "." + what + "(" + (other ? other->name() : std::string("null")) + ")");
  }
  std::vector<std::string>& log_;
  std::string label_;
};

struct PhysicsFixture : ::testing::Test {
  std::vector<std::string> log;  // before the scene: teardown may still record
  Scene scene;
  // The world belongs to the scene and is bound from it in the constructor, so it must stay
  // declared after scene.
  PhysicsWorld& world;

  PhysicsFixture() : world(scene.AddSystem<PhysicsWorld>(scene)) {}
  ~PhysicsFixture() override {
    // Layer names and project defaults are shared by the whole process. Without this reset a test
    // that loads settings would change the tests after it.
    LayerMask::ResetNames();
    PhysicsSettings::SetProjectDefaults(PhysicsSettings{});
  }

  void Step(int steps = 1) {
    // This steps the world directly and runs no scene frame.
    for (int i = 0; i < steps; ++i) world.Simulate(kStep);
  }

  // A box; mass 0 makes it static.
  GameObject& Box(const std::string& name, const Vector3& pos, const Vector3& size, float mass = 1,
                  Transform* parent = nullptr) {
    GameObject& go = scene.CreateGameObject(name, parent);
    // The position is in world space even under a parent: a box at x 1 below a body at x 0 stays
    // at x 1.
    go.transform().setPosition(pos);
    go.AddComponent<BoxCollider>().setSize(size);
    if (mass > 0) go.AddComponent<Rigidbody>().setMass(mass);
    return go;
  }
  GameObject& Ball(const std::string& name, const Vector3& pos, float radius, float mass = 1) {
    GameObject& go = scene.CreateGameObject(name);
    go.transform().setPosition(pos);
    go.AddComponent<SphereCollider>().setRadius(radius);
    if (mass > 0) go.AddComponent<Rigidbody>().setMass(mass);
    return go;
  }
  // The top lies at y 0, and the floor reaches 20 units from the origin along x and z.
  GameObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0); }
  ContactLog& Listen(GameObject& go, const std::string& label) { return go.AddComponent<ContactLog>(log, label); }

  // Entries of the log that start with the prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from index 0 can match only at the start of an entry. The tests pass the
    // dot as well, as in "Ball.", so that a longer label is not picked up.
    for (auto& e : log)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  // The log with consecutive repeats folded into one entry ("x" ×3 becomes "x").
  static std::vector<std::string> Fold(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    // Only neighbours are folded, so x, x, y, x becomes x, y, x and a contact that begins again
    // still shows.
    for (auto& e : entries)
      if (out.empty() || out.back() != e) out.push_back(e);
    return out;
  }
};

}  // namespace physics_test
