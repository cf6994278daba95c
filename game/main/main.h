// Main: the one component at the root of the game scene. It starts the app services, reads the
// game's tests, the hand catalogue, the saved progress and the level table, then plays levels one
// after another for ever.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/data/hand_master.h"
#include "game/data/user_data.h"

class Level;
class EffectManager;

class Main : public engine::Component {
 public:
  // The three process-wide records every part of the game reaches.
  static inline UserData user;
  static inline MasterData master;
  static inline GameData game;
  static inline Main* instance = nullptr;

  EffectManager* effect = nullptr;
  engine::Ref<Level> level;

  static void Reflect(engine::TypeBuilder<Main>&) {}

 protected:
  void OnEnable() override {
    if (!instance) instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

// The resource paths of a level table's text: trimmed, split at line feeds (blank pieces stay),
// each piece trimmed and prefixed with "Levels/".
std::vector<std::string> ParseLevelTable(const std::string& text);
