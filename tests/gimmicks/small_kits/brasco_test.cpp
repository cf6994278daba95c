// The brasco kit: the bridge's placeholders give way to bricks once each, the deck drops, and the
// hole grows with each body until it is wide enough.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "gimmicks/small_kits/brasco.h"
#include "small_kits_scene.h"

namespace {

using small_kits_test::CollisionProbe;
using small_kits_test::Probe;
using small_kits_test::SmallKitsScene;

struct BridgeScene : SmallKitsScene {
  CollisionProbe<brasco::bs_63_bridge>& bridge = Make("Bridge").AddComponent<CollisionProbe<brasco::bs_63_bridge>>();
  std::vector<engine::GameObject*> placeholders;
  explicit BridgeScene(int count) {
    for (int i = 0; i < count; ++i) {
      placeholders.push_back(&Make("Ghost", {static_cast<float>(i), 0, 0}));
      bridge.myBricks.emplace_back(*placeholders.back());
    }
  }
  engine::Collider& Brick() {
    engine::GameObject& b = Make("Brick", {0, 3, 0});
    auto& r = b.AddComponent<engine::MeshRenderer>();
    r.setEnabled(false);
    b.AddComponent<brasco::bs_63_bricks>();
    return b.AddComponent<engine::BoxCollider>();
  }
  void Touch(engine::Collider& brick) {
    engine::Collision c;
    c.collider = &brick;
    c.gameObject = &brick.gameObject();
    bridge.OnCollisionEnter(c);
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (auto* p : placeholders) out.push_back(p->activeSelf());
    return out;
  }
};

}  // namespace

TEST(BrickBridgeTest, EachBrickTakesOnePlaceholderHowEverOftenItTouches) {
  struct Case {
    const char* steps;  // t: a new brick enters the trigger, c: a new brick lands, a: the last brick lands again
    std::vector<bool> shown;
    int index;
  };
  const Case cases[] = {
      {"c", {true, true, true, false}, 1},
      {"ca", {true, true, true, false}, 1},  // touching twice hides one, not two
      {"caa", {true, true, true, false}, 1},
      {"tt", {false, false, true, true}, 2},  // the trigger fills from the front
      {"tc", {false, true, false, true}, 2},  // a landing then hides count − index − 1
      {"cccc", {true, false, false, false}, 3},  // a landing never takes the last placeholder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    BridgeScene s(4);
    s.scene.Frame();
    engine::Collider* last = nullptr;
    for (const char* p = c.steps; *p; ++p) {
      if (*p == 'a') {
        s.Touch(*last);
        continue;
      }
      last = &s.Brick();
      s.scene.Frame();  // the brick takes its renderer at start
      if (*p == 't') s.bridge.OnTriggerEnter(last);
      else s.Touch(*last);
      EXPECT_TRUE(last->GetComponent<engine::MeshRenderer>()->enabled()) << "a brick shows once it reaches the bridge";
    }
    EXPECT_EQ(s.Shown(), c.shown);
    EXPECT_EQ(s.bridge.index, c.index);
  }
}

TEST(BrickBridgeTest, LettingGoGivesEveryDeckPieceABodyAndTheyFall) {
  BridgeScene s(0);
  engine::GameObject& deck = s.Make("Deck", {0, 2, 0});
  for (int i = 0; i < 3; ++i) s.Make("Plank", {static_cast<float>(i), 2, 0}, &deck.transform()).AddComponent<engine::BoxCollider>();
  s.bridge.bricksParent = engine::Ref<engine::GameObject>(deck);
  s.bridge.DisenabledBricks();
  s.bridge.DisenabledBricks();  // a second call adds no second body
  s.Seconds(0.5f);
  for (engine::Transform* plank : deck.transform().children()) {
    EXPECT_EQ(plank->gameObject().GetComponents<engine::Rigidbody>().size(), 1u);
    EXPECT_LT(plank->position().y, 1.5f);
  }
}

TEST(GrowingHoleTest, EachBodyGrowsTheHoleByATenthUntilItsXScaleReachesTheLimit) {
  struct Case {
    float startScale;
    float endScale;
  };
  const Case cases[] = {{1, 1.1f}, {4.2f, 4.62f}, {4.3f, 4.3f}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startScale);
    SmallKitsScene s;
    engine::GameObject& hole = s.Make("Hole");
    hole.transform().setLocalScale({c.startScale, 1, c.startScale});
    auto& grow = hole.AddComponent<Probe<brasco::bs_65_hole>>();
    grow.hole = engine::Ref<engine::GameObject>(hole);
    engine::GameObject& rock = s.Make("Rock", {0, 5, 0});
    auto& rockCollider = rock.AddComponent<engine::SphereCollider>();
    rock.AddComponent<engine::Rigidbody>();
    engine::GameObject& ledge = s.Make("Ledge", {0, 5, 0});
    auto& still = ledge.AddComponent<engine::SphereCollider>();  // no body: does not count
    s.scene.Frame();
    grow.OnTriggerEnter(&still);
    grow.OnTriggerEnter(&rockCollider);
    s.Seconds(0.2f);
    EXPECT_NEAR(hole.transform().localScale().x, c.endScale, 1e-4f);
    EXPECT_NEAR(hole.transform().localScale().y, c.endScale / c.startScale, 1e-4f) << "every axis grows";
  }
}
