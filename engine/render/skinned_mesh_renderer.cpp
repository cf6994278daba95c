/*
 * Deforms a mesh on the CPU and hands it on as world-space draw items. Bounds, baking and
 * collecting each start with Refresh, which compares the recorded mesh and bone versions with the
 * current ones and rebuilds the cached baked_ mesh when one differs. A rebuild adds the weighted
 * blend-shape deltas first, then moves each vertex by its one bone. BuildSegmentedFigure makes a
 * mesh, bones and bind poses that fit this scheme.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/type_builder.h"

namespace engine {

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  // weights_ may be shorter than the mesh's list of shapes, as it grows only when a weight is set;
  // a shape past its end reads as 0.
  return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  // Without a mesh the count is 0 and every index is refused, so sharedMesh has to be set before
  // the weights.
  const int count = sharedMesh ? static_cast<int>(sharedMesh->blendShapes().size()) : 0;
  if (index < 0 || index >= count) {
    Debug::LogError("SkinnedMeshRenderer.SetBlendShapeWeight: no blend shape " + std::to_string(index) + " on '" +
                    name() + "'");
    return;
  }
  // Grows but never shrinks: weights left from a mesh with more shapes stay, and Refresh stops at
  // the shorter of the two lists.
  if (static_cast<int>(weights_.size()) < count) weights_.resize(count, 0);
  if (weights_[index] != weight) {
    weights_[index] = weight;
    weightsDirty_ = true;
  }
}

void SkinnedMeshRenderer::Refresh() const {
  if (!sharedMesh) {
    baked_.reset();
    return;
  }
  const Mesh& src = *sharedMesh;
  // The id is compared as well as the version, since two different meshes can carry the same
  // version number.
  bool dirty = weightsDirty_ || !baked_ || meshVersion_ != src.version() || meshId_ != src.id() ||
               boneVersions_.size() != bones.size();
  if (!dirty)
    for (std::size_t b = 0; b < bones.size(); ++b) {
      const Transform* t = bones[b].get();
      // The pointer is checked too: another transform put in this slot could happen to have the
      // version recorded for the old one.
      if (t != boneSeen_[b] || (t && t->version() != boneVersions_[b])) {
        dirty = true;
        break;
      }
    }
  if (!dirty) return;

  boneVersions_.assign(bones.size(), 0);
  boneSeen_.assign(bones.size(), nullptr);
  // Slots whose bone is null keep the renderer's own matrix, so their vertices follow the
  // renderer.
  std::vector<Matrix4x4> skin(bones.size(), transform().localToWorldMatrix());
  for (std::size_t b = 0; b < bones.size(); ++b) {
    if (const Transform* t = bones[b].get()) {
      // A bone without a bind pose gets the identity, which treats its vertices as already being
      // in bone space.
      const Matrix4x4 bind = b < src.bindposes().size() ? src.bindposes()[b] : Matrix4x4(1.0f);
      skin[b] = t->localToWorldMatrix() * bind;
      boneVersions_[b] = t->version();
      boneSeen_[b] = t;
    }
  }
  const Matrix4x4 unskinned = transform().localToWorldMatrix();

  std::vector<Vector3> v = src.vertices();
  std::vector<Vector3> n = src.normals();
  for (std::size_t s = 0; s < src.blendShapes().size() && s < weights_.size(); ++s) {
    // Weights are percentages: 50 adds half of each delta.
    const float w = weights_[s] / 100.0f;
    if (w == 0) continue;
    const BlendShape& shape = src.blendShapes()[s];
    for (std::size_t i = 0; i < v.size(); ++i) v[i] += shape.deltaVertices[i] * w;
    // Normal deltas are optional, and used only when there is one for each normal.
    if (shape.deltaNormals.size() == n.size())
      for (std::size_t i = 0; i < n.size(); ++i) n[i] += shape.deltaNormals[i] * w;
  }
  const auto& boneOf = src.boneIndices();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int b = i < boneOf.size() ? boneOf[i] : -1;
    // Vertices with no bone index, or one outside the bone list, move with the renderer.
    const Matrix4x4& m = b >= 0 && b < static_cast<int>(skin.size()) ? skin[b] : unskinned;
    v[i] = Vector3(m * Vector4(v[i], 1));
    // mat3 drops the translation, which must not affect a direction; normalizing undoes the length
    // change from scale.
    if (i < n.size()) n[i] = Vec3::Normalized(glm::mat3(m) * n[i]);
  }
  if (!baked_) baked_ = std::make_shared<Mesh>();
  // Has to be worked out before meshVersion_ and meshId_ are overwritten below. When only the pose
  // or weights changed, the UVs, colors and triangles from the last bake are kept.
  const bool sameTopology = baked_->vertexCount() == static_cast<int>(v.size()) && meshId_ == src.id() &&
                            meshVersion_ == src.version();
  baked_->SetVertices(std::move(v));
  baked_->SetNormals(std::move(n));
  if (!sameTopology) {
    baked_->name = src.name + " (Skinned)";
    baked_->SetUVs(src.uv());
    baked_->SetColors(src.colors());
    baked_->SetTriangles(src.triangles());
  }
  meshVersion_ = src.version();
  meshId_ = src.id();
  weightsDirty_ = false;
}

Bounds SkinnedMeshRenderer::bounds() const {
  Refresh();
  return baked_ ? baked_->bounds() : Renderer::bounds();
}

std::shared_ptr<Mesh> SkinnedMeshRenderer::BakeMesh() const {
  Refresh();
  return baked_ ? std::make_shared<Mesh>(*baked_) : std::make_shared<Mesh>();
}

void SkinnedMeshRenderer::Collect(const ViewContext&, std::vector<DrawItem>& out) {
  Refresh();
  if (!baked_ || baked_->triangles().empty()) return;
  // The baked vertices are already in world space, so a real object matrix would transform them
  // twice.
  AddItems(baked_, Matrix4x4(1.0f), out);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.Base<Renderer>()
      .Field("mesh", &SkinnedMeshRenderer::sharedMesh)
      .Field("bones", &SkinnedMeshRenderer::bones)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("blendShapeWeights", &SkinnedMeshRenderer::weights_);
}

void BuildSegmentedFigure(SkinnedMeshRenderer& renderer, const std::vector<FigurePart>& parts) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = renderer.name() + " figure";
  std::vector<Ref<Transform>> bones;
  std::vector<Matrix4x4> bindposes;
  const Matrix4x4 rendererToWorld = renderer.transform().localToWorldMatrix();
  const Matrix4x4 worldToRenderer = glm::inverse(rendererToWorld);
  for (const FigurePart& part : parts) {
    if (!part.bone) continue;
    auto it = std::find_if(bones.begin(), bones.end(), [&](const Ref<Transform>& r) { return r.get() == part.bone; });
    // When the bone is not in the list yet, this equals bones.size(), the slot emplace_back fills
    // next; it is taken first because growing the vector invalidates the iterator.
    int index = static_cast<int>(it - bones.begin());
    if (it == bones.end()) {
      bones.emplace_back(part.bone);
      // Parts sharing a bone share one bind pose. Refresh multiplies it by the bone's current
      // matrix, so while the bone has not moved the product is just rendererToWorld.
      bindposes.push_back(part.bone->worldToLocalMatrix() * rendererToWorld);
    }
    // From part space through bone and world into renderer space. With the bind pose above,
    // everything but the bone's current matrix and the part's TRS cancels out when skinned.
    const Matrix4x4 partToMesh =
        worldToRenderer * part.bone->localToWorldMatrix() * TRS(part.position, part.rotation, part.scale);
    mesh->Append(*SharedPrimitiveMesh(part.primitive), partToMesh, &part.color, index);
  }
  mesh->SetBindposes(std::move(bindposes));
  renderer.sharedMesh = std::move(mesh);
  renderer.bones = std::move(bones);
}

}  // namespace engine
