// A scene on the fixed clock with physics, tweens, the game's root (its Start never runs), a
// touch surface, an effect pool, a level and a hand built in code: a fist at the origin on the
// "Player" layer with an arm whose rest length is 2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_manager.h"
#include "game/effects/effect_manager.h"
#include "game/hand/hand.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace hand_testing {

inline constexpr float kArmScaleZ = 0.8f;
inline constexpr float kArmLength = 2;

struct HandScene {
  engine::Scene scene;
  engine::PhysicsWorld& physics = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::TweenManager& tweens = scene.AddSystem<engine::TweenManager>(scene);
  // Inactive, so the game flow never starts; Main::instance points at it.
  engine::GameObject& mainObject = MakeInactive("Main");
  Main& main = mainObject.AddComponent<Main>();
  InputManager& input = scene.CreateGameObject("Input").AddComponent<InputManager>();
  EffectManager& effects = scene.CreateGameObject("Effects").AddComponent<EffectManager>();
  Level& level = scene.CreateGameObject("Level").AddComponent<Level>();
  Hand* hand = nullptr;
  std::vector<std::string> events;  // the hand's events in the order they were raised
  std::vector<double> eventTimes;   // scaled time of each (the fixed time inside a physics step)

  HandScene() {
    engine::LayerMask::SetLayerName(7, "Player");
    physics.setGravity({0, 0, 0});
    Main::user = UserData{};
    Main::game = GameData{};
    Main::instance = &main;
    main.input = engine::Ref<InputManager>(input);
    main.effect = engine::Ref<EffectManager>(effects);
    main.level = engine::Ref<Level>(level);
    effects.Init();
    level.Init(main);
  }
  ~HandScene() {
    Main::instance = nullptr;
    engine::LayerMask::ResetNames();
  }

  engine::GameObject& MakeInactive(const std::string& name) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.SetActive(false);
    return o;
  }

  // The hand under `parent` (a root when null), initialised for the level, its events recorded.
  Hand& BuildHand(engine::Transform* parent = nullptr) {
    engine::GameObject& root = scene.CreateGameObject("TestHand", parent);
    engine::GameObject& reset = scene.CreateGameObject("Reset", &root.transform());
    engine::GameObject& fist = scene.CreateGameObject("Fist", &root.transform());
    fist.setLayer(7);
    auto& body = fist.AddComponent<engine::Rigidbody>();
    body.setIsKinematic(true);
    body.setUseGravity(false);
    auto& sphere = fist.AddComponent<engine::SphereCollider>();
    sphere.setRadius(0.2f);
    sphere.setEnabled(false);
    engine::GameObject& arm = scene.CreateGameObject("Arm", &fist.transform());
    arm.transform().setLocalEulerAngles({0, 180, 0});
    arm.transform().setLocalScale({1, 1, kArmScaleZ});
    engine::GameObject& armEnd = scene.CreateGameObject("ArmEnd", &arm.transform());
    armEnd.transform().setLocalPosition({0, 0, kArmLength / kArmScaleZ});

    Hand& h = root.AddComponent<Hand>();
    h.rigidbody = engine::Ref<engine::Rigidbody>(body);
    h.collider = engine::Ref<engine::Collider>(sphere);
    h.resetTransform = engine::Ref<engine::Transform>(reset.transform());
    h.armTransform = engine::Ref<engine::Transform>(arm.transform());
    h.armEndTransform = engine::Ref<engine::Transform>(armEnd.transform());
    h.audioSource = engine::Ref<engine::AudioSource>(root.AddComponent<engine::AudioSource>());
    auto clip = std::make_shared<engine::AudioClip>("tick", 1, 44100, std::vector<float>(64, 0.0f));
    h.punchSe = h.hitSE = h.breakSE = clip;
    h.Init(level);
    for (auto [event, name] : {std::pair{&h.onGrab, "grab"}, {&h.onStartPunch, "start"},
                               {&h.onExtendedPunch, "extended"}, {&h.onCompletePunch, "complete"}}) {
      event->Add([this, n = std::string(name)] {
        events.push_back(n);
        eventTimes.push_back(scene.time().timeAsDouble());
      });
    }
    hand = &h;
    return h;
  }

  engine::Vector3 FistPosition() const { return hand->Rigidbody()->position(); }

  // Frames until the predicate holds (at most `limit`); false when it never did.
  template <class P>
  bool RunUntil(P predicate, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (predicate()) return true;
      scene.Frame();
    }
    return predicate();
  }
  bool RunUntilEvent(const std::string& name, int limit = 600) {
    const std::size_t seen = events.size();
    return RunUntil([&] {
      for (std::size_t i = seen; i < events.size(); ++i)
        if (events[i] == name) return true;
      return false;
    }, limit);
  }
  double Now() { return scene.time().time(); }
};

}  // namespace hand_testing
