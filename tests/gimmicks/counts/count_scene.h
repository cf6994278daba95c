// A scene for the enemy-count kit: the fixed clock, tweens, physics without gravity, and a side of
// bare enemies under an EnemyParent whose list holds them all, shown or held back.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/register.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/register.h"
#include "gimmicks/counts/register_counts.h"
#include "tests/gimmicks/kit_scene.h"

namespace counts_test {

struct CountScene : kit_test::KitScene {
  engine::GameObject& side = scene.CreateGameObject("Enemies");
  EnemyParent& parent = side.AddComponent<EnemyParent>();

  CountScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterCountsTypes();
    world.setGravity({0, 0, 0});
  }
  engine::GameObject& Make(const char* name, engine::Vector3 at = {0, 0, 0}, engine::GameObject* under = nullptr) {
    engine::GameObject& o = scene.CreateGameObject(name);
    if (under) o.transform().SetParent(&under->transform(), false);
    o.transform().setPosition(at);
    return o;
  }
  // An enemy of the side, counted in its list.
  Enemy& AddEnemy(const char* name) {
    Enemy& e = Make(name, {0, 0, 0}, &side).AddComponent<Enemy>();
    parent.enemies.emplace_back(e);
    return e;
  }
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

}  // namespace counts_test
