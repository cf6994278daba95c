// The mini-game pieces: the ring of enemies about the bomb, the push button, the buzzer and the
// tic-tac-toe win.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "gimmicks/machines/games.h"
#include "machine_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using machines_test::MachineScene;

// Counts the calls of an editor-wired event, and presses the button again from inside the event.
class PushCounter : public engine::Component {
 public:
  int calls = 0;
  // When it is left empty, Count only counts.
  engine::Ref<GimiicButton> again;
  // The call is counted before the button is pressed again, so a press that wrongly got through
  // from inside the event would show up in the number.
  void Count() {
    ++calls;
    if (GimiicButton* b = again.get()) b->OnPushed();
  }
  // Makes the method known by name, which is how AddCall finds it.
  static void Reflect(engine::TypeBuilder<PushCounter>& t) { t.Method("Count", &PushCounter::Count); }
};

PushCounter& MakePushCounter(MachineScene& s) {
  // The type has to be registered before AddComponent can create it.
  engine::TypeRegistry::Global().RegisterComponent<PushCounter>("Test.PushCounter");
  return s.Make("Counter").AddComponent<PushCounter>();
}

}  // namespace

TEST(CircleTest, PutsTheEnemiesEvenlyRoundTheBombAndSpinsIt) {
  struct Case {
    int enemyNum;
    float angleOffset;
  };
  // Four enemies stand 90 degrees apart, ten 36 and six 60. The offset of 90 degrees in the last
  // case puts the first enemy straight above the bomb.
  const Case cases[] = {{4, 0}, {10, 0}, {6, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemyNum);
    MachineScene s;
    s.world.setGravity({0, 0, 0});
    engine::GameObject& bomb = s.Make("Bomb", {1, 5, 2});
    bomb.AddComponent<engine::SphereCollider>();
    auto& bombBody = bomb.AddComponent<engine::Rigidbody>();
    auto& ring = s.Make("Ring").AddComponent<Circle>();
    ring.bomb = engine::Ref<engine::GameObject>(bomb);
    ring.enemyNum = c.enemyNum;
    ring.radius = 3;
    ring.offset = -1;
    ring.angleOffset = c.angleOffset;
    std::vector<engine::GameObject*> enemies;
    for (int i = 0; i < c.enemyNum; ++i) {
      enemies.push_back(&s.Make("Enemy"));
      ring.enemys.emplace_back(*enemies.back());
    }
    // The enemies are all made at the origin, so their places on the ring must come from this one
    // frame.
    s.scene.Frame();
    for (int i = 0; i < c.enemyNum; ++i) {
      // The angle in radians. With four enemies and i = 1 it is a quarter turn, which gives (1, 5
      // + 3, 1); the depth of 1 is the bomb's 2 plus the offset of -1.
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(c.enemyNum) + c.angleOffset * 3.14159265f / 180;
      machines_test::ExpectVectorNear(enemies[static_cast<std::size_t>(i)]->transform().position(),
                                      {1 + 3 * std::cos(a), 5 + 3 * std::sin(a), 1}, 1e-4f);
    }
    const Vector3 spin = bombBody.angularVelocity();
    // The spin differs from run to run, so only its limits are checked: 1 about x and y, 10 about
    // z, and not zero altogether.
    EXPECT_LE(std::abs(spin.x), 1.0f);
    EXPECT_LE(std::abs(spin.y), 1.0f);
    EXPECT_LE(std::abs(spin.z), 10.0f);
    EXPECT_GT(engine::Vec3::Magnitude(spin), 0.0f);
  }
}

TEST(CircleTest, FewerEnemiesThanItsCountAreReportedAndThoseGivenArePlaced) {
  MachineScene s;
  engine::GameObject& bomb = s.Make("Bomb");
  auto& ring = s.Make("Ring").AddComponent<Circle>();
  ring.bomb = engine::Ref<engine::GameObject>(bomb);
  // enemyNum is left at its starting value, which the message below gives as 10.
  ring.radius = 2;
  engine::GameObject& only = s.Make("Only", {9, 9, 9});
  ring.enemys.emplace_back(only);
  engine::testing::LogRecorder log;
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Ring: Circle.enemys: has 1 of the 10 enemies of enemyNum"));
  // The bomb is at the origin, so the first place, at angle 0 and radius 2, is (2, 0, 0).
  machines_test::ExpectVectorNear(only.transform().position(), {2, 0, 0}, 1e-4f);
}

TEST(GimiicButtonTest, APushDipsTheTopAndBringsItBackAndRaisesTheEventOnceEvenWhenItPressesAgain) {
  MachineScene s;
  engine::GameObject& base = s.Make("Button", {0, 0, 0});
  engine::GameObject& top = s.Make("Top", {0, 0.3f, 0});
  auto& button = base.AddComponent<GimiicButton>();
  button.buttonTop = engine::Ref<engine::GameObject>(top);
  PushCounter& counter = MakePushCounter(s);
  // Makes each raised event press the button again. If that press were taken, it would raise the
  // event again and go on without end.
  counter.again = engine::Ref<GimiicButton>(button);
  ASSERT_TRUE(button.onPushed.AddCall(counter, "Count"));
  s.scene.Frame();  // start
  button.OnPushed();
  // No frame has run since the press, so the event has to be raised inside OnPushed itself.
  EXPECT_EQ(counter.calls, 1) << "the press from inside the event is ignored";
  // Starts above the top's resting height of 0.3, so the first frame already lowers it.
  float lowest = 1;
  for (int i = 0; i < 20; ++i) {
    s.scene.Frame();
    lowest = std::min(lowest, top.transform().position().y);
  }
  // The top dips by its whole 0.3 to the height of the base. The tolerance is there because the
  // height is read only once a frame and can miss the very bottom.
  EXPECT_NEAR(lowest, 0, 0.02f);
  EXPECT_NEAR(top.transform().position().y, 0.3f, 1e-4f);
  button.OnPushed();
  EXPECT_EQ(counter.calls, 2) << "presses are taken again at once";
}

TEST(BuzzerTest, TheBuzzerLightsUpAndSoundsAtItsVolume) {
  MachineScene s;
  engine::GameObject& box = s.Make("Buzzer");
  auto& renderer = box.AddComponent<engine::MeshRenderer>();
  auto& sound = box.AddComponent<engine::AudioSource>();
  auto& buzzer = box.AddComponent<Buzzer>();
  // Needs no shader, because the test only compares which material the renderer holds.
  buzzer.buzzerOn = std::make_shared<engine::Material>(nullptr);
  buzzer.buzzerSound = engine::Ref<engine::AudioSource>(sound);
  buzzer.volume = 0.4f;
  buzzer.OnBuzzer();
  // The renderer was never wired to the buzzer, so it has to be found on the buzzer's own object.
  EXPECT_EQ(renderer.sharedMaterial(), buzzer.buzzerOn);
  EXPECT_FLOAT_EQ(sound.volume, 0.4f);
}

TEST(TicTacToeTest, OnlyThePlayerLayerWinsAndShowsTheLine) {
  struct Case {
    int layer;
    bool wins;
  };
  constexpr int kPlayerLayer = 7;  // as in the game's physics settings
  const Case cases[] = {{kPlayerLayer, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    MachineScene s;
    s.world.setGravity({0, 0, 0});
    // Named in both cases, so the fist on layer 0 fails because of its layer and not because the
    // name is unknown.
    engine::LayerMask::SetLayerName(kPlayerLayer, "Player");
    engine::GameObject& board = s.Make("Board");
    board.AddComponent<engine::BoxCollider>().setIsTrigger(true);
    auto& game = board.AddComponent<TicTacToe>();
    engine::GameObject& circle = s.Make("Circle");
    engine::GameObject& line = s.Make("Line");
    circle.SetActive(false);
    line.SetActive(false);
    game.circleObj = engine::Ref<engine::GameObject>(circle);
    game.lineObj = engine::Ref<engine::GameObject>(line);
    engine::GameObject& fist = s.Make("Fist", {0, 0, -3});
    fist.setLayer(c.layer);
    fist.AddComponent<engine::SphereCollider>();
    auto& body = fist.AddComponent<engine::Rigidbody>();
    // At 10 units per second the fist covers 5 units in the half second, enough to cross from z =
    // -3 through the board at the origin.
    body.setVelocity({0, 0, 10});
    s.Seconds(0.5f);
    EXPECT_EQ(circle.activeSelf(), c.wins);
    EXPECT_EQ(line.activeSelf(), c.wins);
    // The names are global, so they are reset before the next case or test.
    engine::LayerMask::ResetNames();
  }
}
