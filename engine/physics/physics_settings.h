// The project's physics settings: layer names, the layer collision matrix, gravity and query and
// solver defaults, read from a JSON data asset (assets/Settings/Physics.json):
//
//   {
//     "gravity": [0, -9.81, 0],
//     "layerNames": {"6": "RagDoll", "7": "Player"},
//     "ignoreLayerCollisions": [["RagDoll", "Player"], [9, 9]],
//     "queriesHitTriggers": true,
//     "autoSyncTransforms": false,
//     "defaultSolverIterations": 6,
//     "defaultSolverVelocityIterations": 1,
//     "sleepTime": 0.4
//   }
//
// Every key is optional; an unknown key, a bad value or an unknown layer is an error naming the
// file and the key, and nothing is applied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json_fwd.h"
#include "engine/core/layers.h"
#include "engine/math/math.h"
#include "engine/physics/fwd.h"

namespace engine {

class Resources;

struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  // Names to give layers, by index; layers not listed keep their names.
  std::vector<std::pair<int, std::string>> layerNames;
  // Row i: the layers that layer i collides with. All by default.
  std::array<std::uint32_t, kLayerCount> collisionMatrix = AllCollide();
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = false;
  int defaultSolverIterations = 6;
  int defaultSolverVelocityIterations = 1;
  // Seconds a body must stay slow before it sleeps; 0 keeps bodies awake.
  float sleepTime = 0.4f;

  static std::array<std::uint32_t, kLayerCount> AllCollide() {
    std::array<std::uint32_t, kLayerCount> m{};
    m.fill(0xFFFFFFFFu);
    return m;
  }
  void SetIgnore(int a, int b, bool ignore);

  // What new worlds start from; set by LoadPhysicsSettings. Main thread only.
  static const PhysicsSettings& ProjectDefaults();
  static void SetProjectDefaults(const PhysicsSettings& settings);
};

// Parses settings JSON. Layer names in "ignoreLayerCollisions" resolve against "layerNames" first,
// then against the current layer names. Errors read "<file>: <key>: <problem>".
bool ParsePhysicsSettings(const Json& json, std::string_view file, PhysicsSettings& out,
                          std::vector<std::string>& errors);

// Loads the settings asset (default "Settings/Physics"), names the layers, makes the settings the
// project defaults and applies them to `world` when given. Logs each problem and returns false
// (changing nothing) when the asset is missing or broken.
bool LoadPhysicsSettings(Resources& resources, PhysicsWorld* world = nullptr,
                         std::string_view path = "Settings/Physics");

}  // namespace engine
