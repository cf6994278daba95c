#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/core/debug.h"
#include "engine/core/type_builder.h"

namespace engine {

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  const int count = sharedMesh ? static_cast<int>(sharedMesh->blendShapes().size()) : 0;
  if (index < 0 || index >= count) {
    Debug::LogError("SkinnedMeshRenderer.SetBlendShapeWeight: no blend shape " + std::to_string(index) + " on '" +
                    name() + "'");
    return;
  }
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
  bool dirty = weightsDirty_ || !baked_ || meshVersion_ != src.version() || meshId_ != src.id() ||
               boneVersions_.size() != bones.size();
  if (!dirty)
    for (std::size_t b = 0; b < bones.size(); ++b) {
      const Transform* t = bones[b].get();
      if (t != boneSeen_[b] || (t && t->version() != boneVersions_[b])) {
        dirty = true;
        break;
      }
    }
  if (!dirty) return;

  boneVersions_.assign(bones.size(), 0);
  boneSeen_.assign(bones.size(), nullptr);
  std::vector<Matrix4x4> skin(bones.size(), transform().localToWorldMatrix());
  for (std::size_t b = 0; b < bones.size(); ++b) {
    if (const Transform* t = bones[b].get()) {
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
    const float w = weights_[s] / 100.0f;
    if (w == 0) continue;
    const BlendShape& shape = src.blendShapes()[s];
    for (std::size_t i = 0; i < v.size(); ++i) v[i] += shape.deltaVertices[i] * w;
    if (shape.deltaNormals.size() == n.size())
      for (std::size_t i = 0; i < n.size(); ++i) n[i] += shape.deltaNormals[i] * w;
  }
  const auto& boneOf = src.boneIndices();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int b = i < boneOf.size() ? boneOf[i] : -1;
    const Matrix4x4& m = b >= 0 && b < static_cast<int>(skin.size()) ? skin[b] : unskinned;
    v[i] = Vector3(m * Vector4(v[i], 1));
    if (i < n.size()) n[i] = Vec3::Normalized(glm::mat3(m) * n[i]);
  }
  if (!baked_) baked_ = std::make_shared<Mesh>();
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

void SkinnedMeshRenderer::RefreshBoneBoxes() const {
  const Mesh& src = *sharedMesh;
  if (boxesId_ == src.id() && boxesVersion_ == src.version() && boxesBones_ == bones.size() && !boneBoxes_.empty())
    return;
  const std::size_t shapes = src.blendShapes().size();
  boneBoxes_.assign(bones.size() + 1, BoneBox{});
  std::vector<Vector3> lo(boneBoxes_.size(), Vector3(std::numeric_limits<float>::max()));
  std::vector<Vector3> hi(boneBoxes_.size(), Vector3(-std::numeric_limits<float>::max()));
  for (BoneBox& b : boneBoxes_) {
    b.shapeMin.assign(shapes, Vector3(std::numeric_limits<float>::max()));
    b.shapeMax.assign(shapes, Vector3(-std::numeric_limits<float>::max()));
  }
  const auto& v = src.vertices();
  const auto& boneOf = src.boneIndices();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int b = i < boneOf.size() ? boneOf[i] : -1;
    const bool skinned = b >= 0 && b < static_cast<int>(bones.size());
    const std::size_t slot = skinned ? static_cast<std::size_t>(b) : bones.size();
    // Unskinned vertices stay in the renderer's space.
    const Matrix4x4 bind = skinned && static_cast<std::size_t>(b) < src.bindposes().size()
                               ? src.bindposes()[b]
                               : Matrix4x4(1.0f);
    const Vector3 p = Vector3(bind * Vector4(v[i], 1));
    lo[slot] = glm::min(lo[slot], p);
    hi[slot] = glm::max(hi[slot], p);
    boneBoxes_[slot].any = true;
    for (std::size_t s = 0; s < shapes; ++s) {
      const auto& deltas = src.blendShapes()[s].deltaVertices;
      const Vector3 d = i < deltas.size() ? glm::mat3(bind) * deltas[i] : Vector3(0);
      boneBoxes_[slot].shapeMin[s] = glm::min(boneBoxes_[slot].shapeMin[s], d);
      boneBoxes_[slot].shapeMax[s] = glm::max(boneBoxes_[slot].shapeMax[s], d);
    }
  }
  for (std::size_t b = 0; b < boneBoxes_.size(); ++b)
    if (boneBoxes_[b].any) boneBoxes_[b].box = Bounds::FromMinMax(lo[b], hi[b]);
  boxesId_ = src.id();
  boxesVersion_ = src.version();
  boxesBones_ = bones.size();
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!sharedMesh || sharedMesh->vertexCount() == 0) return Renderer::bounds();
  RefreshBoneBoxes();
  const Matrix4x4 unskinned = transform().localToWorldMatrix();
  Bounds all;
  bool any = false;
  for (std::size_t b = 0; b < boneBoxes_.size(); ++b) {
    const BoneBox& box = boneBoxes_[b];
    if (!box.any) continue;
    // A vertex lies in its bind box plus each shape's delta range scaled by the weight.
    Vector3 lo = box.box.min(), hi = box.box.max();
    for (std::size_t s = 0; s < box.shapeMin.size() && s < weights_.size(); ++s) {
      const float w = weights_[s] / 100.0f;
      if (w == 0) continue;
      lo += glm::min(box.shapeMin[s] * w, box.shapeMax[s] * w);
      hi += glm::max(box.shapeMin[s] * w, box.shapeMax[s] * w);
    }
    const Transform* bone = b < bones.size() ? bones[b].get() : nullptr;
    const Bounds world = Bounds::FromMinMax(lo, hi).Transformed(bone ? bone->localToWorldMatrix() : unskinned);
    if (any) {
      all.Encapsulate(world);
    } else {
      all = world;
      any = true;
    }
  }
  return any ? all : Renderer::bounds();
}

std::shared_ptr<Mesh> SkinnedMeshRenderer::BakeMesh() const {
  Refresh();
  return baked_ ? std::make_shared<Mesh>(*baked_) : std::make_shared<Mesh>();
}

void SkinnedMeshRenderer::Collect(const ViewContext& view, std::vector<DrawItem>& out) {
  if (!view.readsVertices) {
    // Nothing looks at the deformed vertices: the bind-pose mesh stands in for the draw.
    if (sharedMesh && !sharedMesh->triangles().empty()) AddItems(sharedMesh, transform().localToWorldMatrix(), out);
    return;
  }
  Refresh();
  if (!baked_ || baked_->triangles().empty()) return;
  AddItems(baked_, Matrix4x4(1.0f), out);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.Base<Renderer>()
      .Field("mesh", &SkinnedMeshRenderer::sharedMesh)
      .Field("bones", &SkinnedMeshRenderer::bones)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("blendShapeWeights", &SkinnedMeshRenderer::weights_);
}

namespace {

// The bone's pose in the renderer's space, multiplied down the local transforms between them when
// the bone is below the renderer: copies of one figure then get the same numbers wherever they
// stand, so they can share one mesh.
Matrix4x4 RendererFromBone(const Transform& renderer, const Transform& bone) {
  if (!bone.IsChildOf(renderer)) return glm::inverse(renderer.localToWorldMatrix()) * bone.localToWorldMatrix();
  Matrix4x4 m(1.0f);
  for (const Transform* t = &bone; t != &renderer; t = t->parent())
    m = TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
  return m;
}

template <class T>
void AppendBytes(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Figure meshes by what they are built from; a mesh lives while a renderer holds it.
std::unordered_map<std::string, std::weak_ptr<Mesh>>& FigureMeshes() {
  static std::unordered_map<std::string, std::weak_ptr<Mesh>> meshes;
  return meshes;
}

}  // namespace

void BuildSegmentedFigure(SkinnedMeshRenderer& renderer, const std::vector<FigurePart>& parts) {
  std::vector<Ref<Transform>> bones;
  std::vector<Matrix4x4> rendererFromBone;
  struct Placed {
    const FigurePart* part;
    int bone;
    Matrix4x4 partToMesh;
  };
  std::vector<Placed> placed;
  std::string key = renderer.name();
  key.push_back('\0');
  for (const FigurePart& part : parts) {
    if (!part.bone) continue;
    auto it = std::find_if(bones.begin(), bones.end(), [&](const Ref<Transform>& r) { return r.get() == part.bone; });
    const int index = static_cast<int>(it - bones.begin());
    if (it == bones.end()) {
      bones.emplace_back(part.bone);
      rendererFromBone.push_back(RendererFromBone(renderer.transform(), *part.bone));
    }
    placed.push_back({&part, index, rendererFromBone[index] * TRS(part.position, part.rotation, part.scale)});
    AppendBytes(key, part.primitive);
    AppendBytes(key, index);
    AppendBytes(key, placed.back().partToMesh);
    AppendBytes(key, part.color);
  }
  for (const Matrix4x4& m : rendererFromBone) AppendBytes(key, m);

  auto& cache = FigureMeshes();
  std::shared_ptr<Mesh> mesh = cache[key].lock();
  if (!mesh) {
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    mesh = std::make_shared<Mesh>();
    mesh->name = renderer.name() + " figure";
    for (const Placed& p : placed) mesh->Append(*SharedPrimitiveMesh(p.part->primitive), p.partToMesh, &p.part->color, p.bone);
    std::vector<Matrix4x4> bindposes;
    for (const Matrix4x4& m : rendererFromBone) bindposes.push_back(glm::inverse(m));
    mesh->SetBindposes(std::move(bindposes));
    cache[key] = mesh;
  }
  renderer.sharedMesh = std::move(mesh);
  renderer.bones = std::move(bones);
}

}  // namespace engine
