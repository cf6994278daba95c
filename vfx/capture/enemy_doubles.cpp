/*
 * Both components resolve their references in Awake and do their per-frame copying in LateUpdate.
 * PlaneCoveringEnemy builds one box mesh and then only moves its corners;
 * EnemyTransformSynchronizer builds a list of name-matched transform pairs and then only copies
 * along it. When the field check reports a problem, Awake stops before building anything, and
 * LateUpdate finds no mesh or no pairs to work on.
 */
#include "vfx/capture/enemy_doubles.h"

#include <algorithm>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace {

// The object, then its descendants in hierarchy order (inactive ones only when asked).
void Walk(engine::Transform& t, bool includeInactive, std::vector<engine::Transform*>& out) {
  out.push_back(&t);
  // Skipping an inactive child cuts off everything below it as well. The starting object is added
  // without a test of its own.
  for (engine::Transform* child : t.children())
    if (includeInactive || child->gameObject().activeInHierarchy()) Walk(*child, includeInactive, out);
}

// Switched off at once and destroyed at the end of the frame, last first.
template <class T>
void Strip(engine::GameObject& root) {
  // The list is complete before the first component is touched, so the removal does not disturb
  // the search.
  std::vector<T*> found = root.GetComponentsInChildren<T>(true);
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    (*it)->setEnabled(false);
    root.scene().Destroy(**it);
  }
}

}  // namespace

// ---- PlaneCoveringEnemy ----

void PlaneCoveringEnemy::Reflect(engine::TypeBuilder<PlaneCoveringEnemy>& t) {
  t.Field("targetEnemy", &PlaneCoveringEnemy::targetEnemy)
      .Field("boundsExpander", &PlaneCoveringEnemy::boundsExpander)
      .Check([](const PlaneCoveringEnemy& p, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(p.targetEnemy, "targetEnemy", out);
        // Awake uses the MeshFilter without a null test, so it relies on this check having passed.
        if (!p.gameObject().GetComponent<engine::MeshFilter>() || !p.gameObject().GetComponent<engine::MeshRenderer>())
          out.push_back({"targetEnemy", "the box's object needs a MeshFilter and a MeshRenderer"});
      });
}

void PlaneCoveringEnemy::Awake() {
  if (engine::ReportFieldProblems(*this)) return;
  const Enemy* enemy = engine::As<Enemy>(targetEnemy);
  engine::SkinnedMeshRenderer* body = enemy->Mesh();
  // The enemy's own choice of body comes first, then a skinned renderer found in its hierarchy.
  // With neither, the reference stays empty and the box keeps its starting shape.
  if (!body) body = enemy->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  if (body) enemySkinnedMeshRenderer = engine::Ref<engine::SkinnedMeshRenderer>(*body);
  vertices.clear();
  // The signs double as starting positions, a cube from -1 to 1 on each axis, so the 36 triangle
  // indices (12 triangles, two per side) have eight vertices to refer to.
  for (const auto& s : kCornerSigns)
    vertices.emplace_back(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
  mesh = std::make_shared<engine::Mesh>();
  mesh->name = "PlaneCoveringEnemy";
  mesh->SetVertices(vertices);
  mesh->SetTriangles({std::begin(kTriangles), std::end(kTriangles)});
  mesh->RecalculateNormals();
  GetComponent<engine::MeshFilter>()->mesh = mesh;
}

void PlaneCoveringEnemy::LateUpdate() {
  const engine::SkinnedMeshRenderer* body = enemySkinnedMeshRenderer.get();
  if (!body || !mesh) return;
  const engine::Bounds b = body->bounds();
  // Example: centre (2, 1, 0), extents (0.5, 1, 0.5) and expander (1.2, 1, 1.2) give half sizes
  // (0.6, 1, 0.6), so corner 0 with signs (-1, 1, -1) lands at (1.4, 2, -0.6).
  const engine::Vector3 e = b.extents * boundsExpander;
  for (std::size_t i = 0; i < 8; ++i)
    vertices[i] = b.center + engine::Vector3(kCornerSigns[i][0], kCornerSigns[i][1], kCornerSigns[i][2]) * e;
  mesh->SetVertices(vertices);
  // The mesh bounds follow from the same centre and half sizes as the corners, so they must change
  // together with them.
  engine::Bounds box;
  box.center = b.center;
  box.extents = e;
  mesh->setBounds(box);
}

// ---- EnemyTransformSynchronizer ----

void TransformsPair::Reflect(engine::TypeBuilder<TransformsPair>& t) {
  t.Field("targetEnemyTransform", &TransformsPair::targetEnemyTransform)
      .Field("ownEnemyTransform", &TransformsPair::ownEnemyTransform);
}

void EnemyTransformSynchronizer::Reflect(engine::TypeBuilder<EnemyTransformSynchronizer>& t) {
  t.Field("targetEnemy", &EnemyTransformSynchronizer::targetEnemy)
      .Field("ownEnemy", &EnemyTransformSynchronizer::ownEnemy)
      .Check([](const EnemyTransformSynchronizer& s, std::vector<engine::FieldProblem>& out) {
        // Both references are required: Awake dereferences them without further tests.
        engine::RequireRef<Enemy>(s.targetEnemy, "targetEnemy", out);
        engine::RequireRef<engine::GameObject>(s.ownEnemy, "ownEnemy", out);
      });
}

void EnemyTransformSynchronizer::Awake() {
  if (engine::ReportFieldProblems(*this)) return;
  Enemy* enemy = engine::As<Enemy>(targetEnemy);
  engine::GameObject* own = engine::As<engine::GameObject>(ownEnemy);
  targetEnemyChildrenTransforms.clear();
  ownEnemyChildrenTransforms.clear();
  transformsPairs.clear();

  std::vector<engine::Transform*> targets;
  // Enemy objects that are inactive at this moment get no pair and are not followed later, since
  // the list is built only here.
  Walk(enemy->transform(), false, targets);
  for (engine::Transform* t : targets) {
    targetEnemyChildrenTransforms.emplace_back(*t);
    transformsPairs.push_back({engine::Ref<engine::Transform>(*t), {}});
  }

  // A double that could be struck or pushed would come apart from the enemy it follows.
  Strip<engine::Joint>(*own);
  Strip<engine::Rigidbody>(*own);
  Strip<engine::Collider>(*own);

  std::vector<engine::Transform*> mine;
  // The double is walked with its inactive objects included, so a part that is switched off can
  // still be paired.
  Walk(own->transform(), true, mine);
  for (engine::Transform* t : mine) {
    ownEnemyChildrenTransforms.emplace_back(*t);
    const std::string& name = t->gameObject().name();
    // Matching goes by name alone, not by place in the hierarchy, and takes the first pair with
    // that name. If the enemy has two objects called "Hand", the second pair stays empty; if the
    // double has two, the later one replaces the earlier.
    auto pair = std::find_if(transformsPairs.begin(), transformsPairs.end(), [&](const TransformsPair& p) {
      return p.targetEnemyTransform && p.targetEnemyTransform->gameObject().name() == name;
    });
    if (pair != transformsPairs.end()) pair->ownEnemyTransform = engine::Ref<engine::Transform>(*t);
  }
}

void EnemyTransformSynchronizer::LateUpdate() {
  for (const TransformsPair& p : transformsPairs) {
    const engine::Transform* from = p.targetEnemyTransform.get();
    engine::Transform* to = p.ownEnemyTransform.get();
    // Enemy objects without a namesake in the double have an empty second half and are passed
    // over.
    if (!from || !to) continue;
    // Local values are copied, so each object is placed relative to its own parent. Whatever
    // stands above the double's root still shifts the whole double.
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
  }
}
