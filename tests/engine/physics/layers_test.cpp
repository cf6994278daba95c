// The layer collision matrix, ignored pairs, and the project's physics settings.
#include "engine/core/resources.h"
#include "engine/core/serialize.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace physics_test {
namespace {

using Layers = PhysicsFixture;

// A ball dropped onto the floor: true when the floor held it.
bool Lands(PhysicsFixture& f, GameObject& ball) {
  // Sixty steps of 0.02 s are 1.2 s. In that time a body with nothing under it drops about 7.2 m
  // (9.81 × 0.02² × 1830), so a ball let go at y 0.5 ends far below 0, while one held by the floor
  // keeps its centre a radius above the floor's top at y 0.
  f.Step(60);
  return ball.transform().position().y > 0;
}

TEST_F(Layers, MatrixAndIgnoredPairsDecideWhatCollides) {
  struct Case {
    const char* name;
    int ballLayer;
    void (*setup)(PhysicsWorld&, Collider& ball, Collider& floor);
    bool lands;
  } cases[] = {
      {"default", 0, [](PhysicsWorld&, Collider&, Collider&) {}, true},
      {"layers ignored", 9, [](PhysicsWorld& w, Collider&, Collider&) { w.IgnoreLayerCollision(9, 0); }, false},
      {"other layer pair ignored", 9, [](PhysicsWorld& w, Collider&, Collider&) { w.IgnoreLayerCollision(9, 10); },
       true},
      {"pair ignored", 0, [](PhysicsWorld& w, Collider& b, Collider& f) { w.IgnoreCollision(b, f); }, false},
      {"pair ignored then restored", 0,
       [](PhysicsWorld& w, Collider& b, Collider& f) {
         // The third argument turns the same call into its own undo, so after both calls the pair
         // must collide as if nothing had been set.
         w.IgnoreCollision(b, f);
         w.IgnoreCollision(b, f, false);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets its own scene and world, because the ignore rules are set on the world and
    // would otherwise carry over into the next row.
    Scene local;
    PhysicsWorld& w = local.AddSystem<PhysicsWorld>(local);
    GameObject& floor = local.CreateGameObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    Collider& floorCollider = floor.AddComponent<BoxCollider>();
    // The setup functions take the base Collider, so the box is cast back here to reach setSize. A
    // height of 1 around y -0.5 puts the floor's top at y 0, the line the landing check uses.
    static_cast<BoxCollider&>(floorCollider).setSize({10, 1, 10});
    GameObject& ball = local.CreateGameObject("Ball");
    ball.setLayer(c.ballLayer);
    ball.transform().setPosition({0, 1, 0});
    Collider& ballCollider = ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    // Setup needs both colliders to exist, and it runs before the first step so that the rule is
    // in force before the ball can touch the floor.
    c.setup(w, ballCollider, floorCollider);
    for (int i = 0; i < 60; ++i) w.Simulate(kStep);
    EXPECT_EQ(ball.transform().position().y > 0, c.lands);
    // Ignored layers do not count as an ignored pair: the row with layer 9 against 0 falls through
    // yet must report false here. The formula works because the only row that falls on layer 0 is
    // the one with the pair ignored, so a new row that falls on layer 0 for another reason would
    // need its own column.
    EXPECT_EQ(w.GetIgnoreCollision(ballCollider, floorCollider), !c.lands && c.ballLayer == 0);
  }
}

TEST_F(Layers, ChangingALayerRefiltersAContactInPlace) {
  Floor();
  GameObject& ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
  Listen(ball, "Ball");
  // The rule is set while the ball is still on its first layer, so it must not matter yet and the
  // ball has to land.
  world.IgnoreLayerCollision(6, 0);
  ASSERT_TRUE(Lands(*this, ball));
  ball.setLayer(6);  // a dead ragdoll part that no longer meets the floor
  Step(30);
  EXPECT_LT(ball.transform().position().y, 0);
  // The exit has to be the last entry. An Enter or Stay after it would mean that the pair still
  // collided on its new layer.
  EXPECT_EQ(Fold(Only("Ball.")).back(), "Ball.OnCollisionExit(Floor)");
  EXPECT_TRUE(world.GetIgnoreLayerCollision(0, 6)) << "the matrix is symmetric";
  // Bit n of a layer's mask tells whether it collides with layer n, so ignoring 6 against 0 clears
  // bit 0 here.
  EXPECT_EQ(world.GetLayerCollisionMask(6) & 1u, 0u);
}

TEST_F(Layers, SettingsParseAndNameTheirErrors) {
  struct Case {
    const char* json;
    const char* error;  // empty: valid
  } cases[] = {
      {R"({"layerNames": {"12": "Lava"}, "ignoreLayerCollisions": [["Lava", 0], [3, 3]], "sleepTime": 0.25})", ""},
      {R"({"gravity": [0, -1]})", "Physics.json: gravity: expected an array of 3 numbers"},
      {R"({"layerNames": {"40": "Far"}})", "Physics.json: layerNames.40: key must be a layer index"},
      {R"({"ignoreLayerCollisions": [["Nowhere", 0]]})", "Physics.json: ignoreLayerCollisions[0][0]: unknown layer 'Nowhere'"},
      {R"({"ignoreLayerCollisions": [[1]]})", "Physics.json: ignoreLayerCollisions[0]: expected a pair of layers"},
      {R"({"defaultSolverIterations": 0})", "Physics.json: defaultSolverIterations: expected a whole number"},
      {R"({"sleepTime": -1})", "Physics.json: sleepTime: expected seconds from 0 to 60"},
      {R"({"sleepTime": "soon"})", "Physics.json: sleepTime: expected seconds from 0 to 60"},
      {R"({"gravityScale": 2})", "Physics.json: gravityScale: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Settings and errors start fresh for each row, so nothing parsed earlier can satisfy a later
    // check.
    PhysicsSettings s;
    std::vector<std::string> errors;
    const bool ok = ParsePhysicsSettings(Json::parse(c.json), "Physics.json", s, errors);
    if (!*c.error) {
      ASSERT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
      // These checks are written for the one valid row. The pair "Lava" and 0 must clear bit 0 in
      // row 12 and bit 12 in row 0, and the pair 3 and 3 must clear layer 3's own bit. Bit 4 of
      // row 3 stays set, which shows that the rest of the row was left alone.
      EXPECT_EQ(s.layerNames, (std::vector<std::pair<int, std::string>>{{12, "Lava"}}));
      EXPECT_EQ(s.collisionMatrix[12] & 1u, 0u);
      EXPECT_EQ(s.collisionMatrix[0] & (1u << 12), 0u);
      EXPECT_EQ(s.collisionMatrix[3] & (1u << 3), 0u);
      EXPECT_NE(s.collisionMatrix[3] & (1u << 4), 0u);
      EXPECT_FLOAT_EQ(s.sleepTime, 0.25f);
    } else {
      EXPECT_FALSE(ok);
      // Each bad row holds a single mistake and must give a single message.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
}

TEST_F(Layers, TheProjectTableNamesTheGameLayers) {
  // The root is the project's own assets folder, so a change to its layer table has to be matched
  // in the numbers below.
  Resources& resources = scene.AddSystem<Resources>(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets");
  engine::testing::LogRecorder logs;
  ASSERT_TRUE(LoadPhysicsSettings(resources, &world));
  EXPECT_EQ(logs.problems(), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Player"), 7);
  EXPECT_EQ(LayerMask::NameToLayer("EnemyCollider"), 10);
  EXPECT_EQ(LayerMask::NameToLayer("EnemyBeforePunch"), 9);
  EXPECT_EQ(LayerMask::NameToLayer("RagDoll"), 6);
  EXPECT_FALSE(LayerMask::LayerToName(8).empty());
  struct Pair {
    int a, b;
    bool collide;
  } pairs[] = {
      {7, 9, true},    // the fist strikes living ragdoll parts
      {7, 6, true},    // and dead ones (they still get a hit effect)
      {7, 10, false},  // but passes through the enemy's body capsule
      {9, 10, false},  // an enemy's parts and its body capsule overlap by design
      {6, 10, true},   // a flying dead ragdoll can kill another enemy
      {0, 6, true},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::to_string(p.a) + "x" + std::to_string(p.b));
    EXPECT_EQ(!world.GetIgnoreLayerCollision(p.a, p.b), p.collide);
  }
  // New worlds start from the loaded table.
  Scene other;
  // This world was not handed to the load, so it can know the pair only from the project defaults
  // that the load left behind.
  PhysicsWorld& fresh = other.AddSystem<PhysicsWorld>(other);
  EXPECT_TRUE(fresh.GetIgnoreLayerCollision(9, 10));
}

TEST_F(Layers, ABrokenSettingsFileChangesNothing) {
  testing_support::AssetDir dir;
  dir.Write("Settings/Physics.json", R"({"layerNames": {"7": "Fist"}, "ignoreLayerCollisions": [[7, "Ghost"]]})");
  Resources& resources = scene.AddSystem<Resources>(dir.root());
  engine::testing::LogRecorder logs;
  EXPECT_FALSE(LoadPhysicsSettings(resources, &world));
  EXPECT_TRUE(logs.contains(LogType::Error, "Settings/Physics.json: ignoreLayerCollisions[0][1]: unknown layer 'Ghost'"));
  // The name entry is valid in itself, but the bad pair after it must keep the whole file from
  // being applied.
  EXPECT_EQ(LayerMask::NameToLayer("Fist"), -1);
  EXPECT_FALSE(world.GetIgnoreLayerCollision(7, 7));
}

}  // namespace
}  // namespace physics_test
