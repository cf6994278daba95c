// SkinnedMeshRenderer: draws a mesh whose vertices follow bones (one bone per vertex, as in
// segmented figures) and blend shapes.
//
// Vertex v of bone b is drawn at bones[b].localToWorld * bindposes[b] * v, after its blend-shape
// deltas (weights 0..100) are added. bounds() comes from the bones: a box per bone around its
// vertices (and their blend-shape deltas), carried by the bone's pose, so culling skins nothing.
// The deformed mesh is rebuilt only where it is drawn by a backend that reads vertices, at most
// once per bone move or weight change.
#pragma once

#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;

  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);

  // World-space box holding the deformed mesh (it may be larger than the mesh's own box when a
  // bone is turned).
  Bounds bounds() const override;
  // Local bounds of the mesh at its bind pose (the mesh's own bounds).
  Bounds localBounds() const { return sharedMesh ? sharedMesh->bounds() : Bounds{}; }
  // The deformed mesh in world space.
  std::shared_ptr<Mesh> BakeMesh() const;

  void Collect(const ViewContext& view, std::vector<DrawItem>& out) override;

  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

 private:
  void Refresh() const;
  // Per-bone boxes in bone space; rebuilt when the mesh changes.
  void RefreshBoneBoxes() const;

  struct BoneBox {
    Bounds box;                        // the bone's vertices at the bind pose
    std::vector<Vector3> shapeMin, shapeMax;  // per blend shape: range of its deltas
    bool any = false;
  };
  mutable std::vector<BoneBox> boneBoxes_;  // one per bone, then one for unskinned vertices
  mutable std::uint64_t boxesVersion_ = 0, boxesId_ = 0;
  mutable std::size_t boxesBones_ = 0;

  std::vector<float> weights_;
  mutable std::shared_ptr<Mesh> baked_;
  mutable std::vector<std::uint32_t> boneVersions_;
  mutable std::vector<const Transform*> boneSeen_;
  mutable std::uint64_t meshVersion_ = 0, meshId_ = 0;
  mutable bool weightsDirty_ = true;
};

// One part of a segmented figure: a primitive placed in its bone's space.
struct FigurePart {
  Transform* bone = nullptr;
  PrimitiveType primitive = PrimitiveType::Box;
  Vector3 position{0, 0, 0};  // in the bone's space
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  Color color = Color::white();
};

// Builds the renderer's mesh from the parts at the bones' current poses (the bind pose) and sets
// its bones: each part follows its bone from then on. Figures built from the same parts at the
// same poses relative to their renderers (copies of one prefab) share one mesh: copy it before
// changing it.
void BuildSegmentedFigure(SkinnedMeshRenderer& renderer, const std::vector<FigurePart>& parts);

}  // namespace engine
