// Enemy doubles: a box that wraps an enemy's current body for a material to draw over it, and a
// physics-free copy of an enemy that follows its skeleton bone by bone.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/fwd.h"

class Enemy;

// Every frame the box's eight corners are set to the enemy body's world bounds, each half size
// scaled per axis by `boundsExpander`. The corners are world positions: the component's object
// stands at the world origin, unrotated and unscaled.
class PlaneCoveringEnemy : public engine::Component {
 public:
  // Corner i lies on the (x, y, z) side given by these signs.
  static constexpr int kCornerSigns[8][3] = {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                                             {-1, 1, 1},  {1, 1, 1},  {-1, -1, 1},  {1, -1, 1}};
  static constexpr std::uint32_t kTriangles[36] = {0, 1, 2, 2, 1, 3, 4, 5, 0, 0, 5, 1, 4, 0, 6, 6, 0, 2,
                                                   1, 5, 3, 3, 5, 7, 5, 4, 7, 7, 4, 6, 7, 6, 3, 3, 6, 2};

  engine::Ref<engine::Object> targetEnemy;  // an Enemy
  engine::Vector3 boundsExpander{1, 1, 1};
  // Found and built at creation.
  engine::Ref<engine::SkinnedMeshRenderer> enemySkinnedMeshRenderer;
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<engine::Vector3> vertices;

  static void Reflect(engine::TypeBuilder<PlaneCoveringEnemy>& t);

 protected:
  void Awake() override;
  void LateUpdate() override;
};

// One bone of the enemy and the double's bone of the same name (empty when the double has none).
struct TransformsPair {
  engine::Ref<engine::Transform> targetEnemyTransform;
  engine::Ref<engine::Transform> ownEnemyTransform;

  static void Reflect(engine::TypeBuilder<TransformsPair>& t);
};

// At creation pairs every object of the enemy's hierarchy with the double's object of the same
// name and strips the double of joints, bodies and colliders; every frame, after animation, each
// paired object copies its enemy object's local position, rotation and scale.
class EnemyTransformSynchronizer : public engine::Component {
 public:
  engine::Ref<engine::Object> targetEnemy;  // an Enemy
  engine::Ref<engine::Object> ownEnemy;     // the double's root object
  std::vector<engine::Ref<engine::Transform>> targetEnemyChildrenTransforms, ownEnemyChildrenTransforms;
  std::vector<TransformsPair> transformsPairs;

  static void Reflect(engine::TypeBuilder<EnemyTransformSynchronizer>& t);

 protected:
  void Awake() override;
  void LateUpdate() override;
};
