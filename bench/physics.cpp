// Cost of a physics step: 10 ragdolls (11 bodies, 10 joints each) and 100 boxes settling on a
// floor for 600 steps of 0.02 s, through the engine's world and, side by side, through a plain
// Bullet world built from the same bodies, shapes and joints (the baseline needs Bullet's own
// types, so this file reaches into engine/physics/detail).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

constexpr int kSteps = 600;
constexpr float kDt = 0.02f;

// The scene of the benchmark, in the engine's terms.
struct EngineScene {
  Scene scene;
  PhysicsWorld& world;
  EngineScene() : world(scene.AddSystem<PhysicsWorld>(scene)) {
    GameObject& floor = scene.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({60, 1, 60});
    for (int i = 0; i < 10; ++i) {
      GameObject& figure = scene.CreateGameObject("Figure");
      figure.transform().setPosition({static_cast<float>(i % 5) * 2.5f - 5, 1.0f + static_cast<float>(i / 5), 6});
      figure.transform().setRotation(Quat::Euler(0, 0, static_cast<float>(i) * 17.0f));
      figure.AddComponent<HumanoidRagdoll>();
    }
    for (int i = 0; i < 100; ++i) {
      GameObject& box = scene.CreateGameObject("Box");
      // A 10 x 10 field, dropped from up to 1.4 m; every fourth box lands on a neighbour.
      box.transform().setPosition({static_cast<float>(i % 10) * 1.5f - 7, 0.6f + static_cast<float>(i % 3) * 0.4f,
                                   static_cast<float>(i / 10) * 1.5f - 16 + (i % 4 == 0 ? 0.75f : 0.0f)});
      box.transform().setRotation(Quat::Euler(0, static_cast<float>(i) * 7.0f, 0));
      box.AddComponent<BoxCollider>().setSize({0.8f, 0.8f, 0.8f});
      box.AddComponent<Rigidbody>();
    }
    world.SyncTransforms();
  }
};

// The same bodies, shapes, joints and solver settings in a world of Bullet's own.
struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  explicit RawScene(physics_detail::WorldImpl& source) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = source.world.getSolverInfo().m_numIterations;
    // Bullet multiplies frictions; the engine averages them: same 0.6 either way.
    const float friction = std::sqrt(0.6f);
    std::vector<std::pair<const btCollisionObject*, btRigidBody*>> copies;
    const auto& array = source.world.getCollisionObjectArray();
    for (int i = 0; i < array.size(); ++i) {
      const btCollisionObject* o = array[i];
      if (const btRigidBody* b = btRigidBody::upcast(o); b && !b->isStaticObject()) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f / b->getInvMass(), nullptr,
                                                      const_cast<btCollisionShape*>(b->getCollisionShape()),
                                                      b->getLocalInertia());
        info.m_startWorldTransform = b->getWorldTransform();
        info.m_linearDamping = b->getLinearDamping();
        info.m_angularDamping = b->getAngularDamping();
        info.m_friction = friction;
        info.m_linearSleepingThreshold = b->getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = b->getAngularSleepingThreshold();
        auto copy = std::make_unique<btRigidBody>(info);
        world.addRigidBody(copy.get());
        copies.emplace_back(o, copy.get());
        objects.push_back(std::move(copy));
      } else {
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
        copy->setWorldTransform(o->getWorldTransform());
        copy->setFriction(friction);
        world.addCollisionObject(copy.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(copy));
      }
    }
    auto find = [&](const btRigidBody& b) -> btRigidBody& {
      for (auto& [from, to] : copies)
        if (from == &b) return *to;
      return btTypedConstraint::getFixedBody();
    };
    for (int i = 0; i < source.world.getNumConstraints(); ++i) {
      auto* c = static_cast<btGeneric6DofSpring2Constraint*>(source.world.getConstraint(i));
      auto copy = std::make_unique<btGeneric6DofSpring2Constraint>(find(c->getRigidBodyA()), find(c->getRigidBodyB()),
                                                                   c->getFrameOffsetA(), c->getFrameOffsetB(), RO_XYZ);
      btVector3 lo, hi;
      c->getAngularLowerLimit(lo);
      c->getAngularUpperLimit(hi);
      copy->setAngularLowerLimit(lo);
      copy->setAngularUpperLimit(hi);
      copy->setLinearLowerLimit(btVector3(0, 0, 0));
      copy->setLinearUpperLimit(btVector3(0, 0, 0));
      world.addConstraint(copy.get(), true);
      constraints.push_back(std::move(copy));
    }
  }
  ~RawScene() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

void BM_PhysicsEngineWorld(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<EngineScene>();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) s->world.Simulate(kDt);
    benchmark::ClobberMemory();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["step_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSteps / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsRawBullet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engineScene = std::make_unique<EngineScene>();
    auto raw = std::make_unique<RawScene>(engineScene->world.impl());
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) raw->world.stepSimulation(kDt, 0, kDt);
    benchmark::ClobberMemory();
    state.PauseTiming();
    raw.reset();
    engineScene.reset();
    state.ResumeTiming();
  }
  state.counters["step_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSteps / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_PhysicsEngineWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsRawBullet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
