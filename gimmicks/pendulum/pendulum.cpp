/*
 * Builds the chain's solver in Start, advances it in FixedUpdate and copies its nodes onto hinges,
 * enemies and rods in Update. A failed start-up leaves the solver empty and _canSimulate false,
 * and both callbacks then return at once. The solver is handed the anchor's position once, at
 * start-up, while Update reads the anchor anew for the first rod's upper end.
 */
#include "gimmicks/pendulum/pendulum.h"

#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace {
// The chain swings in the x-y plane; turning rods about the view axis keeps their roll steady as
// they pass the vertical.
const engine::Vector3 kRodUp{0, 0, -1};
}  // namespace

void Pendulum::Section::Reflect(engine::TypeBuilder<Section>& t) {
  t.Field("joint", &Section::joint)
      .Field("jointRenderer", &Section::jointRenderer)
      .Field("hinge", &Section::hinge)
      .Field("enemy", &Section::enemy)
      .Field("enemyPosition", &Section::enemyPosition)
      .Field("cry", &Section::cry);
}

void Pendulum::Reflect(engine::TypeBuilder<Pendulum>& t) {
  t.Field("_sections", &Pendulum::_sections)
      .Field("_anchor", &Pendulum::_anchor)
      .Field("_startPosition", &Pendulum::_startPosition)
      .Field("_startAngleOffset", &Pendulum::_startAngleOffset)
      .Field("_startIndex", &Pendulum::_startIndex)
      .Field("_length", &Pendulum::_length)
      .Field("_gravity", &Pendulum::_gravity)
      .Field("_follow", &Pendulum::_follow)
      .Field("_sharedMaterial", &Pendulum::_sharedMaterial)
      .Field("_matColor", &Pendulum::_matColor);
}

void Pendulum::Start() {
  const std::string where = "Pendulum '" + transform().GetPath() + "': ";
  engine::GameObject* anchor = _anchor.get();
  if (!anchor) {
    engine::Debug::LogError(where + "_anchor is not set; the chain stays still");
    return;
  }
  // The finiteness test is needed beside the range test because NaN <= 0 is false and would pass
  // it.
  if (!std::isfinite(_length) || _length <= 0 || !std::isfinite(_startAngleOffset) || !std::isfinite(_gravity.x) ||
      !std::isfinite(_gravity.y)) {
    engine::Debug::LogError(where + "_length must be a number above 0 and _startAngleOffset and _gravity numbers; " +
                            "the chain stays still");
    return;
  }
  _pendulum.emplace(_gravity, static_cast<int32_t>(_sections.size()), _length, anchor->transform().position(),
                    _startAngleOffset, _startIndex);
  // Building a chain reseeds the shared generator; the solver itself stays free of the engine.
  scene().random().InitState(_pendulum->seed());
  transform().setLocalPosition(_startPosition);

  if (_sharedMaterial) {
    // The colour goes on a copy, so the material assigned in the level keeps its own; the whole
    // chain then shares this one copy.
    _material = std::make_shared<engine::Material>(*_sharedMaterial);
    _material->SetColor(PROPERTY, _matColor);
    for (Section& s : _sections)
      for (const engine::Ref<engine::Renderer>& r : {s.jointRenderer, s.hinge, s.cry})
        if (engine::Renderer* renderer = r.get()) renderer->setSharedMaterial(_material);
  }
  // With _follow set, this replaces the _startPosition written above before the first physics
  // step.
  FollowTarget();
  _canSimulate = true;
}

void Pendulum::FixedUpdate() {
  if (!_canSimulate) return;
  // A physics step of 0.02 s gives sub-steps of 0.00004 s, computed in double like the solver's
  // own state.
  const double dt = static_cast<double>(time().fixedDeltaTime()) / SIMULATION_SUB_STEPS * SIMULATION_SPEED;
  for (int i = 0; i < SIMULATION_SUB_STEPS; ++i) _pendulum->Simulate(dt);
  FollowTarget();
}

void Pendulum::Update() {
  if (!_pendulum) return;
  engine::GameObject* anchor = _anchor.get();
  if (!anchor) return;
  const auto nodes = _pendulum->pendulumSections();
  engine::Vector3 p = anchor->transform().position();
  // Link i ends at node i + 1, so three sections read nodes 1, 2 and 3. The second test keeps that
  // read inside the node list.
  for (std::size_t i = 0; i < _sections.size() && i + 1 < nodes.size(); ++i) {
    Section& s = _sections[i];
    engine::Renderer* hinge = s.hinge.get();
    // A link without a hinge leaves p as it was, so the next rod stretches from the last hinge
    // that was placed.
    if (!hinge) continue;
    engine::Transform& h = hinge->transform();
    h.setLocalPosition(nodes[i + 1].pos.ToVector3());
    if (engine::GameObject* enemy = s.enemy.get()) enemy->transform().setLocalPosition(s.enemyPosition);
    // Read back in world space after the local write, because the rod's position and direction are
    // worked out in world space.
    const engine::Vector3 hp = h.position();
    if (engine::GameObject* joint = s.joint.get()) {
      engine::Transform& j = joint->transform();
      const engine::Vector3 toAnchor = p - hp;
      const float length = engine::Vec3::Magnitude(toAnchor);
      j.setPosition((p + hp) * 0.5f);
      // A rod of no length has no direction; it keeps its last turn.
      if (length > 1e-6f) j.setRotation(engine::Quat::LookRotation(toAnchor, kRodUp));
      // LookRotation aims the forward axis along the rod, so the length goes into z; centred on
      // the midpoint, a unit-long rod then reaches both ends.
      j.setLocalScale({0.5f, 0.5f, length});
    }
    p = hp;
  }
}

void Pendulum::FollowTarget() {
  if (engine::GameObject* target = _follow.get()) transform().setPosition(target->transform().position());
}
