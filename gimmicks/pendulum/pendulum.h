// Pendulum: a chain of links swinging like a double or triple pendulum, with enemies riding on its
// hinges.
//
// The chain is solved apart from the engine's physics, in double precision, 500 sub-steps per
// physics step (sim/pendulum). The component only moves objects: every frame each hinge goes to its
// node, each enemy to its fixed place on its hinge, and each rod is stretched from the previous node
// to its hinge. The swing does not react to hits; enemies on it die as anywhere else.
//
// Node positions are written as the hinges' local positions while the anchor is read in world
// space, so a level places the hinges under an object whose frame is the world's (for example the
// component's own object at the origin, with `_startPosition` zero and no rotation).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "sim/pendulum/n_pendulum_simulator_double.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

class Pendulum : public engine::Component {
 public:
  // One link of the chain, in order from the anchor.
  struct Section {
    engine::Ref<engine::GameObject> joint;       // the rod: a unit length along its forward axis
    engine::Ref<engine::Renderer> jointRenderer;
    engine::Ref<engine::Renderer> hinge;         // its object marks the link's end node
    engine::Ref<engine::GameObject> enemy;       // optional: rides on the hinge
    engine::Vector3 enemyPosition{0, 0, 0};      // the enemy's local position, kept every frame
    engine::Ref<engine::Renderer> cry;           // a face detail in the chain's colour; optional

    static void Reflect(engine::TypeBuilder<Section>& t);
  };

  static constexpr int SIMULATION_SUB_STEPS = 500;
  static constexpr int SIMULATION_SPEED = 1;
  static constexpr const char* PROPERTY = "_DiffColor";

  std::vector<Section> _sections;
  engine::Ref<engine::GameObject> _anchor;
  engine::Vector3 _startPosition{0, 0, 0};
  float _startAngleOffset = 0;  // degrees between consecutive links in the starting pose
  int _startIndex = 0;          // even starts to the right, odd to the left; each pair lower
  float _length = 1;            // of one link
  engine::Vector2 _gravity{0, -9.81f};
  engine::Ref<engine::GameObject> _follow;
  std::shared_ptr<engine::Material> _sharedMaterial;
  engine::Color _matColor = engine::Color::white();

  // Empty until start-up has built the chain.
  const NPendulumSimulatorDouble* simulator() const { return _pendulum ? &*_pendulum : nullptr; }
  bool canSimulate() const { return _canSimulate; }
  const std::shared_ptr<engine::Material>& material() const { return _material; }

  static void Reflect(engine::TypeBuilder<Pendulum>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void FollowTarget();

  std::shared_ptr<engine::Material> _material;
  std::optional<NPendulumSimulatorDouble> _pendulum;
  bool _canSimulate = false;
};
