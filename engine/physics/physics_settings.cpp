/*
 * Turns a JSON document into physics settings and puts them into effect, all or nothing. Parsing
 * fills a private copy and collects every problem it meets, and the caller's object is replaced
 * when there were none. Loading then names the layers, stores the project defaults that new worlds
 * start from, and applies the settings to a running world if one is given. The defaults are a
 * single shared object without locking.
 */
#include "engine/physics/physics_settings.h"

#include "engine/core/debug.h"
#include "engine/core/json_asset.h"
#include "engine/core/resources.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
PhysicsSettings& Defaults() {
  // Built on first use, so the built-in values are there even when no settings asset was loaded.
  static PhysicsSettings settings;
  return settings;
}
}  // namespace

// Both rows are changed so the matrix stays symmetric: ignoring 6 and 7 clears bit 7 in row 6 and
// bit 6 in row 7. Equal layers touch one bit, and an index out of range changes nothing.
void PhysicsSettings::SetIgnore(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  if (ignore) {
    collisionMatrix[a] &= ~(1u << b);
    collisionMatrix[b] &= ~(1u << a);
  } else {
    collisionMatrix[a] |= 1u << b;
    collisionMatrix[b] |= 1u << a;
  }
}

const PhysicsSettings& PhysicsSettings::ProjectDefaults() { return Defaults(); }
void PhysicsSettings::SetProjectDefaults(const PhysicsSettings& settings) { Defaults() = settings; }

bool ParsePhysicsSettings(const Json& json, std::string_view file, PhysicsSettings& out, std::vector<std::string>& errors) {
  // The list may already hold messages from the caller, so success is judged by growth, not by
  // emptiness.
  const std::size_t errorsAtStart = errors.size();
  auto error = [&](const std::string& where, const std::string& what) {
    errors.push_back(std::string(file) + ": " + where + ": " + what);
  };
  if (!json.is_object()) {
    error("(root)", "expected an object, got " + JsonKindName(json));
    return false;
  }
  PhysicsSettings s;
  auto readBool = [&](const Json& v, const std::string& key, bool& dst) {
    if (v.is_boolean()) dst = v.get<bool>();
    else error(key, "expected true or false, got " + JsonKindName(v));
  };
  auto readInt = [&](const Json& v, const std::string& key, int& dst, int lo, int hi) {
    // The range is tested on the wide value before narrowing to int; otherwise 4294967302 could
    // wrap to 6 and pass.
    if (v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi) dst = v.get<int>();
    else error(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + v.dump());
  };
  // Names given in this file win over the current ones, so a file may name and use a layer.
  auto layerOf = [&](const Json& v, const std::string& key) -> int {
    // Returns -1 after reporting an error, so the caller can go on and find further problems in
    // the same file.
    if (v.is_number_integer()) {
      const long long n = v.get<long long>();
      if (n >= 0 && n < kLayerCount) return static_cast<int>(n);
      error(key, "layer " + v.dump() + " out of range 0..31");
      return -1;
    }
    if (v.is_string()) {
      const std::string name = v.get<std::string>();
      for (auto& [i, n] : s.layerNames)
        if (n == name) return i;
      const int layer = LayerMask::NameToLayer(name);
      if (layer < 0) error(key, "unknown layer '" + name + "'");
      return layer;
    }
    error(key, "expected a layer name or number, got " + JsonKindName(v));
    return -1;
  };

  // Names first: the matrix may refer to them.
  if (auto it = json.find("layerNames"); it != json.end()) {
    if (!it->is_object()) {
      error("layerNames", "expected an object of layer index to name, got " + JsonKindName(*it));
    } else {
      for (auto& [key, value] : it->items()) {
        const std::string where = "layerNames." + key;
        int index = -1;
        try {
          std::size_t used = 0;
          index = std::stoi(key, &used);
          // stoi stops at the first character that is not a digit: for "6x" it returns 6 with used
          // at 1, and the length of 2 exposes the rest.
          if (used != key.size()) index = -1;
        } catch (...) {
          // stoi throws when the key has no number or one too large for int; both end up as a bad
          // index.
          index = -1;
        }
        if (index < 0 || index >= kLayerCount) {
          error(where, "key must be a layer index 0..31");
          continue;
        }
        if (!value.is_string()) {
          error(where, "expected a string, got " + JsonKindName(value));
          continue;
        }
        s.layerNames.emplace_back(index, value.get<std::string>());
      }
    }
  }
  for (auto& [key, value] : json.items()) {
    if (key == "layerNames") continue;
    if (key == "gravity") {
      if (value.is_array() && value.size() == 3 && value[0].is_number() && value[1].is_number() && value[2].is_number())
        s.gravity = Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
      else
        error(key, "expected an array of 3 numbers, got " + value.dump());
    } else if (key == "ignoreLayerCollisions") {
      if (!value.is_array()) {
        error(key, "expected an array of layer pairs, got " + JsonKindName(value));
        continue;
      }
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string where = key + "[" + std::to_string(i) + "]";
        const Json& pair = value[i];
        if (!pair.is_array() || pair.size() != 2) {
          error(where, "expected a pair of layers, got " + pair.dump());
          continue;
        }
        // Both layers are resolved before either is tested, so a pair with two bad names gives two
        // errors.
        const int a = layerOf(pair[0], where + "[0]");
        const int b = layerOf(pair[1], where + "[1]");
        if (a >= 0 && b >= 0) s.SetIgnore(a, b, true);
      }
    } else if (key == "queriesHitTriggers") {
      readBool(value, key, s.queriesHitTriggers);
    } else if (key == "autoSyncTransforms") {
      readBool(value, key, s.autoSyncTransforms);
    } else if (key == "defaultSolverIterations") {
      readInt(value, key, s.defaultSolverIterations, 1, 255);
    } else if (key == "defaultSolverVelocityIterations") {
      readInt(value, key, s.defaultSolverVelocityIterations, 1, 255);
    } else if (key == "sleepTime") {
      if (value.is_number() && value.get<double>() >= 0 && value.get<double>() <= 60)
        s.sleepTime = value.get<float>();
      else
        error(key, "expected seconds from 0 to 60, got " + value.dump());
    } else {
      error(key, "unknown key");
    }
  }
  // One error anywhere discards the whole result and leaves out as the caller had it.
  if (errors.size() != errorsAtStart) return false;
  out = std::move(s);
  return true;
}

bool LoadPhysicsSettings(Resources& resources, PhysicsWorld* world, std::string_view path) {
  auto asset = resources.Load<JsonAsset>(path);
  if (!asset) {
    Debug::LogError("physics settings '" + std::string(path) + "' not found");
    return false;
  }
  std::vector<std::string> errors;
  PhysicsSettings settings;
  if (!ParsePhysicsSettings(asset->json, std::string(path) + ".json", settings, errors)) {
    for (const std::string& e : errors) Debug::LogError(e);
    return false;
  }
  // Nothing global is changed before this point, so the failures above leave the layer names and
  // defaults alone.
  for (auto& [index, name] : settings.layerNames) LayerMask::SetLayerName(index, name);
  PhysicsSettings::SetProjectDefaults(settings);
  // The defaults are read when a world is constructed, so one that already exists has to be given
  // the settings directly.
  if (world) world->Apply(settings);
  return true;
}

}  // namespace engine
