// SegmentedFigure: builds its SkinnedMeshRenderer's mesh from primitives placed on bones, so a
// figure made of simple shapes is content: each part follows its bone from then on.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/mesh.h"

namespace engine {
class SkinnedMeshRenderer;
}

// One primitive in its bone's space.
struct SegmentedFigurePart {
  engine::Ref<engine::Transform> bone;
  engine::PrimitiveType primitive = engine::PrimitiveType::Box;
  engine::Vector3 position{0, 0, 0};
  engine::Quaternion rotation{1, 0, 0, 0};
  engine::Vector3 scale{1, 1, 1};
  engine::Color color = engine::Color::white();

  static void Reflect(engine::TypeBuilder<SegmentedFigurePart>& t);
};

class SegmentedFigure : public engine::Component {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> renderer;  // the one on this object when empty
  std::vector<SegmentedFigurePart> parts;

  // Builds the mesh at the bones' current poses; parts without a bone are skipped.
  void Build();

  static void Reflect(engine::TypeBuilder<SegmentedFigure>& t);

 protected:
  void Awake() override { Build(); }
};
