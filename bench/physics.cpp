// Cost of a physics step: 10 ragdolls (11 bodies, 10 joints each) and 100 boxes settling on a
// floor for 600 steps of 0.02 s, through the engine's world and, side by side, through a plain
// Bullet world built from the same bodies, shapes, joints, solver and sleep settings (the baseline
// needs Bullet's own types, so this file reaches into engine/physics/detail).
//
// Settling ragdolls is chaotic: the two worlds add their contact pairs in different orders, so
// the same scene drifts apart within a few steps and when each figure falls asleep is luck. One
// layout can leave either world with half again the other's work. Each run therefore settles
// the same sixteen layouts (start rotations 1.5 degrees apart) in both worlds.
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
constexpr int kLayouts = 16;

// The scene of the benchmark, in the engine's terms.
struct EngineScene {
  Scene scene;
  PhysicsWorld& world;
  // Without sleeping every body stays awake for all 600 steps: the per-step cost of a busy scene,
  // and an overhead figure that does not hang on when each world's bodies happen to fall asleep.
  EngineScene(bool sleeping, int layout) : world(scene.AddSystem<PhysicsWorld>(scene)) {
    if (!sleeping) world.setSleepTime(0);
    GameObject& floor = scene.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().setSize({60, 1, 60});
    for (int i = 0; i < 10; ++i) {
      // Two rows of five, tipped over at different angles and dropped from up to 1.5 m; a
      // figure's limbs fall on its own body and sometimes on a neighbour's.
      GameObject& figure = scene.CreateGameObject("Figure");
      figure.transform().setPosition({static_cast<float>(i % 5) * 2.5f - 5, 1.0f + static_cast<float>(i / 5) * 0.5f,
                                      4.0f + static_cast<float>(i / 5) * 3.0f});
      figure.transform().setRotation(
          Quat::Euler(0, 0, static_cast<float>(i) * 17.0f + static_cast<float>(layout) * 1.5f));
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
  std::vector<std::pair<btRigidBody*, float>> spinLimits;  // the bodies' maxAngularVelocity

  static bool AverageMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) {
    const btCollisionObject* a = w0->getCollisionObject();
    const btCollisionObject* b = w1->getCollisionObject();
    cp.m_combinedFriction = 0.5f * (a->getFriction() + b->getFriction());
    cp.m_combinedRestitution = 0.5f * (a->getRestitution() + b->getRestitution());
    return true;
  }

  // Bullet's contact-added callback is a global: the baseline's own while it steps.
  void Step() {
    ContactAddedCallback engineCallback = gContactAddedCallback;
    gContactAddedCallback = &AverageMaterials;
    world.stepSimulation(kDt, 0, kDt);
    gContactAddedCallback = engineCallback;
  }

  // The engine caps each awake body's spin after a step; so does the baseline.
  static void CapSpin(btDynamicsWorld* w, btScalar) {
    for (auto& [body, max] : static_cast<RawScene*>(w->getWorldUserInfo())->spinLimits) {
      const btVector3 av = body->getAngularVelocity();
      if (body->isActive() && av.length2() > max * max) body->setAngularVelocity(av * (max / av.length()));
    }
  }

  explicit RawScene(physics_detail::WorldImpl& source) {
    world.setInternalTickCallback(&CapSpin, this);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = source.world.getSolverInfo().m_numIterations;
    world.getSolverInfo().m_solverMode = source.world.getSolverInfo().m_solverMode;
    // Bullet keeps the sleep delay in a global; the engine sets its own before each step.
    gDeactivationTime = source.sleepTime;
    // The engine averages the two frictions of a contact in Bullet's contact-added callback; the
    // baseline pays for the same callback so both worlds see the same 0.6.
    const float friction = 0.6f;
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
        copy->setCollisionFlags(copy->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        world.addRigidBody(copy.get());
        copies.emplace_back(o, copy.get());
        spinLimits.emplace_back(copy.get(), physics_detail::WorldImpl::BodyOf(o)->rb->maxAngularVelocity());
        objects.push_back(std::move(copy));
      } else {
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
        copy->setWorldTransform(o->getWorldTransform());
        copy->setFriction(friction);
        copy->setCollisionFlags(copy->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        world.addCollisionObject(copy.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // A plain collision object starts awake, and a static one that is awake keeps every body
        // resting on it in the narrow phase; the engine's static colliders sleep.
        copy->forceActivationState(o->getActivationState());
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

// Dynamic bodies still awake: both worlds should settle alike for the comparison to hold.
int Awake(const btDiscreteDynamicsWorld& world) {
  int n = 0;
  for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = world.getCollisionObjectArray()[i];
    if (btRigidBody::upcast(o) && !o->isStaticOrKinematicObject() && o->isActive()) ++n;
  }
  return n;
}

// Sum over the layouts and steps of the bodies awake after each step: the work a world had.
long AwakeBodySteps(bool sleeping, bool raw) {
  long sum = 0;
  for (int layout = 0; layout < kLayouts; ++layout) {
    auto engineScene = std::make_unique<EngineScene>(sleeping, layout);
    std::unique_ptr<RawScene> rawScene = raw ? std::make_unique<RawScene>(engineScene->world.impl()) : nullptr;
    for (int i = 0; i < kSteps; ++i) {
      if (rawScene) {
        rawScene->Step();
        sum += Awake(rawScene->world);
      } else {
        engineScene->world.Simulate(kDt);
        sum += Awake(engineScene->world.impl().world);
      }
    }
  }
  return sum;
}

// Times 600 steps of every layout; scenes are built and torn down off the clock.
template <class Run>
void TimeLayouts(benchmark::State& state, bool raw, Run run) {
  const bool sleeping = state.range(0) != 0;
  int awake = 0;
  for (auto _ : state) {
    awake = 0;
    for (int layout = 0; layout < kLayouts; ++layout) {
      state.PauseTiming();
      auto engineScene = std::make_unique<EngineScene>(sleeping, layout);
      std::unique_ptr<RawScene> rawScene = raw ? std::make_unique<RawScene>(engineScene->world.impl()) : nullptr;
      state.ResumeTiming();
      run(*engineScene, rawScene.get());
      benchmark::ClobberMemory();
      state.PauseTiming();
      awake += Awake(rawScene ? rawScene->world : engineScene->world.impl().world);
      rawScene.reset();
      engineScene.reset();
      state.ResumeTiming();
    }
  }
  state.counters["step_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLayouts * kSteps / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["awake_at_end"] = awake;
  const long work = AwakeBodySteps(sleeping, raw);
  state.counters["awake_body_steps"] = static_cast<double>(work);
  // Time per body awake after a step: the layer's cost per unit of work.
  state.counters["us_per_awake_body_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(work) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsEngineWorld(benchmark::State& state) {
  TimeLayouts(state, false, [](EngineScene& s, RawScene*) {
    for (int i = 0; i < kSteps; ++i) s.world.Simulate(kDt);
  });
}

void BM_PhysicsRawBullet(benchmark::State& state) {
  TimeLayouts(state, true, [](EngineScene&, RawScene* raw) {
    for (int i = 0; i < kSteps; ++i) raw->Step();
  });
}

}  // namespace

// Side by side: both worlds as shipped (bodies sleep), then both kept awake.
BENCHMARK(BM_PhysicsEngineWorld)->ArgName("sleeping")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsRawBullet)->ArgName("sleeping")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsEngineWorld)->ArgName("sleeping")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsRawBullet)->ArgName("sleeping")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
