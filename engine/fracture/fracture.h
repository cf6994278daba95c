// Mesh fracture: shatter an object into box-shaped fragments that fly apart, from a pool that is
// reused level after level.
//
// Shatter cuts the object's render bounds into `fragmentCount` boxes (splitting the largest piece
// across its longest side until there are enough), gives each the object's material, a rigid body
// and a box collider, sends it away from the object's centre (plus an optional common push and
// the object's own velocity), tags it kFractureTag and hides the object (deactivates it).
// Fragments are taken from the pool's inactive ones first and made only when none is free;
// DeactivateAllFragments hands every fragment back. Fragments live under one root object of the
// scene ("Fracture Fragments"), outside any level, so destroying a level leaves them to the pool.
//
// Reach the pool through the scene: FracturePool::Of(scene).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_system.h"
#include "engine/math/math.h"

namespace engine {

class Scene;
class GameObject;

// The tag every fragment carries; what strikes objects can skip fragments by it.
inline constexpr std::string_view kFractureTag = "Fracture";

struct FractureSettings {
  int fragmentCount = 8;        // at least 1
  float outwardSpeed = 3;       // m/s away from the object's centre
  Vector3 impulse{0, 0, 0};     // velocity (m/s) added to every fragment, e.g. along a punch
  float mass = 1;               // total mass of the fragments when the object has no rigid body

  static void Reflect(TypeBuilder<FractureSettings>& t);
};

class FracturePool final : public SceneSystem {
 public:
  // `seed` feeds the pool's own generator for the cuts, so shattering never draws from the scene's.
  explicit FracturePool(Scene& scene, std::uint32_t seed = 0x5eed1234u);

  // The scene's pool; one is added when the scene has none yet.
  static FracturePool& Of(Scene& scene);
  static FracturePool* Find(const Scene& scene);

  // The fragments now flying, in cut order. An object that is not active in the hierarchy, or has
  // nothing rendered, is left as it is (empty result; the second case is logged).
  std::vector<GameObject*> Shatter(GameObject& target, const FractureSettings& settings = {});
  // Deactivates every fragment: all of them are free for the next shatter.
  void DeactivateAllFragments();

  // Fragments made so far (free or flying) and those flying now.
  std::size_t fragmentCount() const;
  std::size_t activeFragmentCount() const;

 private:
  GameObject& Take();
  GameObject& Root();

  Scene& scene_;
  Random random_;
  Ref<GameObject> root_;
  std::vector<Ref<GameObject>> fragments_;
};

}  // namespace engine
