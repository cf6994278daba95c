// The bot strikes what a level marks, in the marked order and at the marked times, before any
// enemy.
#include "game/autoplay/autoplay_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/autoplay/autoplay.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace {

// A level seen by a camera at the origin looking along +z, markers placed in front of it, and the
// bot; each press the bot makes is named by the marker under it.
struct BotScene {
  engine::Scene scene;
  engine::Input& input = scene.AddSystem<engine::Input>();
  engine::GameObject& mainObject = Inactive("Main");
  Main& main = mainObject.AddComponent<Main>();
  engine::GameObject& levelObject = scene.CreateGameObject("Level");
  Level& level = levelObject.AddComponent<Level>();
  engine::Camera* camera = nullptr;
  std::vector<AutoplayTarget*> markers;

  BotScene() {
    input.SetScreenSize({540, 960});
    engine::GameObject& cam = scene.CreateGameObject("Camera");
    cam.setTag("MainCamera");
    camera = &cam.AddComponent<engine::Camera>();
    Main::user = UserData{};
    Main::game = GameData{};
    Main::instance = &main;
    main.level = engine::Ref<Level>(level);
    scene.AddSystem<Autoplay>(scene);
  }
  ~BotScene() { Main::instance = nullptr; }

  engine::GameObject& Inactive(const std::string& name) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.SetActive(false);
    return o;
  }
  AutoplayTarget& Mark(const std::string& name, float x, int order = 0) {
    engine::GameObject& o = scene.CreateGameObject(name, &levelObject.transform());
    o.transform().setPosition({x, 0, 6});
    AutoplayTarget& m = o.AddComponent<AutoplayTarget>();
    m.order = order;
    markers.push_back(&m);
    return m;
  }
  // The name of the marker nearest each press made over `frames` frames, with its time.
  std::vector<std::string> Presses(int frames, std::vector<double>* times = nullptr) {
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i) {
      scene.Frame();
      for (const engine::PointerEvent& e : input.frameEvents()) {
        if (e.type != engine::PointerEvent::Type::Down) continue;
        std::string best = "?";
        float bestDistance = 10;
        for (AutoplayTarget* m : markers) {
          const engine::Vector3 at = camera->WorldToScreenPoint(m->transform().position() + m->offset);
          const float d = glm::length(engine::Vector2(at.x, at.y) - e.position);
          if (d < bestDistance) {
            best = m->name();
            bestDistance = d;
          }
        }
        names.push_back(best);
        if (times) times->push_back(scene.time().timeAsDouble());
      }
    }
    return names;
  }
};

}  // namespace

TEST(AutoplayTargetTest, MarkersAreStruckByOrderThenHierarchyAsOftenAsMarked) {
  BotScene s;
  s.Mark("Late", -1, 2);
  s.Mark("FirstA", 0, 1).strikes = 2;
  s.Mark("FirstB", 1, 1);
  s.Mark("Never", 2, 0).strikes = 0;
  AutoplayTarget& off = s.Mark("Disabled", -2, 0);
  off.setEnabled(false);
  s.Mark("Hidden", 0.5f, 0).gameObject().SetActive(false);
  EXPECT_EQ(s.Presses(600), (std::vector<std::string>{"FirstA", "FirstA", "FirstB", "Late"}));
}

TEST(AutoplayTargetTest, AfterDelaysTheFirstStrikeAndPauseHoldsTheNext) {
  BotScene s;
  AutoplayTarget& bomb = s.Mark("Bomb", 0);
  bomb.after = 2;
  bomb.pause = 3;
  s.Mark("Button", 1).after = 2.5f;
  std::vector<double> times;
  EXPECT_EQ(s.Presses(600, &times), (std::vector<std::string>{"Bomb", "Button"}));
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[0], 2.0);
  EXPECT_LT(times[0], 2.1);
  EXPECT_GE(times[1], times[0] + 3) << "the bomb's pause comes before the button";
}

TEST(AutoplayTargetTest, AMarkerOffTheScreenWaitsUntilItComesIntoView) {
  BotScene s;
  AutoplayTarget& far = s.Mark("Away", 40);  // off the screen to the right
  std::vector<std::string> presses = s.Presses(120);
  EXPECT_TRUE(presses.empty());
  far.transform().setPosition({0, 0, 6});
  presses = s.Presses(120);
  EXPECT_EQ(presses, (std::vector<std::string>{"Away"}));
}
