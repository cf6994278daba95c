/*
 * Shatters a game object by cutting one box into pieces and dressing a pooled fragment as each.
 * FindSource supplies the box together with the frame it lies in, Cut divides it in that frame,
 * and Shatter carries every piece to the world through the source's matrix, rotation and scale.
 * The pool keeps no free list: an inactive fragment is a free one, so Shatter has to activate each
 * fragment before it takes the next. Fragments and their root are held by Ref, and ones destroyed
 * elsewhere are dropped or made anew.
 */
#include "engine/fracture/fracture.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Below this a box has no volume for the physics world.
constexpr float kMinFragmentSize = 0.01f;

// A box in the source's frame. The volume leaves out the source's scale, which multiplies all
// pieces alike and so does not change which is largest.
struct Piece {
  Vector3 min, max;
  float volume() const {
    const Vector3 s = max - min;
    return s.x * s.y * s.z;
  }
};

// What is cut: a box in some frame (the object's own, or the world's).
struct Source {
  // The defaults are the identity frame, which is what a box already in world space needs;
  // FindSource relies on this in its second case.
  Bounds box;
  Matrix4x4 toWorld{1.0f};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  std::shared_ptr<Material> material;
};

bool FindSource(GameObject& target, Source& out) {
  // An object drawn by one mesh of its own is cut in its own frame, so pieces keep its rotation.
  if (auto* own = target.GetComponent<MeshRenderer>(); own && own->enabled())
    if (auto* filter = target.GetComponent<MeshFilter>(); filter && filter->mesh &&
                                                        target.transform().childCount() == 0) {
      out.box = filter->mesh->bounds();
      out.toWorld = target.transform().localToWorldMatrix();
      out.rotation = target.transform().rotation();
      out.scale = target.transform().lossyScale();
      out.material = own->sharedMaterial();
      return true;
    }
  // Otherwise the world bounds of all enabled renderers are merged into one box, and the frame
  // stays the identity, so the pieces are aligned with the world axes.
  bool found = false;
  for (Renderer* r : target.GetComponentsInChildren<Renderer>()) {
    if (!r->enabled()) continue;
    if (!found) {
      out.box = r->bounds();
      out.material = r->sharedMaterial();
      found = true;
    } else {
      out.box.Encapsulate(r->bounds());
      // The first renderer that has a material decides it for all fragments.
      if (!out.material) out.material = r->sharedMaterial();
    }
  }
  return found;
}

// Each round turns one piece into two that share the cut plane, so the pieces fill the box without
// gaps. A count of 8 takes 7 cuts; a count of 1 returns the whole box.
std::vector<Piece> Cut(const Bounds& box, int count, Random& random) {
  std::vector<Piece> pieces{{box.min(), box.max()}};
  while (static_cast<int>(pieces.size()) < count) {
    auto largest = std::max_element(pieces.begin(), pieces.end(),
                                    [](const Piece& a, const Piece& b) { return a.volume() < b.volume(); });
    Piece piece = *largest;
    const Vector3 size = piece.max - piece.min;
    int axis = 0;
    // The strict comparison keeps the earlier axis on a tie: sides 2, 2, 1 are cut across x.
    if (size.y > size[axis]) axis = 1;
    if (size.z > size[axis]) axis = 2;
    // Neither half gets less than 35% of the side: a side from 0 to 2 is cut somewhere between 0.7
    // and 1.3.
    const float at = piece.min[axis] + size[axis] * random.Range(0.35f, 0.65f);
    Piece second = piece;
    piece.max[axis] = at;
    second.min[axis] = at;
    *largest = piece;
    // Has to follow the write through `largest`, because push_back may reallocate and invalidate
    // that iterator.
    pieces.push_back(second);
  }
  return pieces;
}

}  // namespace

// These strings are the keys content uses; renaming one cuts it off from existing data.
void FractureSettings::Reflect(TypeBuilder<FractureSettings>& t) {
  t.Field("fragmentCount", &FractureSettings::fragmentCount)
      .Field("outwardSpeed", &FractureSettings::outwardSpeed)
      .Field("impulse", &FractureSettings::impulse)
      .Field("mass", &FractureSettings::mass);
}

FracturePool::FracturePool(Scene& scene, std::uint32_t seed) : scene_(scene), random_(seed) {}

FracturePool& FracturePool::Of(Scene& scene) {
  if (auto* p = scene.GetSystem<FracturePool>()) return *p;
  return scene.AddSystem<FracturePool>(scene);
}

FracturePool* FracturePool::Find(const Scene& scene) { return scene.GetSystem<FracturePool>(); }

// Makes the root on first use, and again if it was destroyed in the meantime.
GameObject& FracturePool::Root() {
  if (GameObject* root = root_.get()) return *root;
  GameObject& root = scene_.CreateGameObject("Fracture Fragments");
  root_ = root;
  return root;
}

// Returns an inactive fragment, reused or new. The caller must activate it before calling again,
// or the same one is handed out twice.
GameObject& FracturePool::Take() {
  // Drops destroyed fragments first, since the loop below dereferences every entry.
  std::erase_if(fragments_, [](const Ref<GameObject>& f) { return !f; });
  for (const Ref<GameObject>& f : fragments_)
    if (!f->activeSelf()) return *f;
  GameObject& go = scene_.CreateGameObject("Fragment", &Root().transform());
  go.SetActive(false);  // configured before it meets the physics world
  go.setTag(std::string(kFractureTag));
  go.AddComponent<MeshFilter>().mesh = SharedPrimitiveMesh(PrimitiveType::Box);
  go.AddComponent<MeshRenderer>();
  go.AddComponent<BoxCollider>();
  go.AddComponent<Rigidbody>();
  fragments_.emplace_back(go);
  return go;
}

std::vector<GameObject*> FracturePool::Shatter(GameObject& target, const FractureSettings& settings) {
  std::vector<GameObject*> out;
  if (!target.activeInHierarchy()) return out;
  Source source;
  if (!FindSource(target, source)) {
    Debug::LogWarning("Fracture: '" + target.transform().GetPath() + "' has no renderer to shatter");
    return out;
  }
  const int count = std::max(1, settings.fragmentCount);
  const Vector3 centre = Vector3(source.toWorld * Vector4(source.box.center, 1));
  Vector3 inherited{0, 0, 0};
  float totalMass = settings.mass;
  if (auto* body = target.GetComponent<Rigidbody>()) {
    inherited = body->velocity();
    totalMass = body->mass();
  }
  // A body's mass wins over settings.mass. A total of 4 over 8 fragments gives 0.5 each; a total
  // of zero or less counts as 1.
  const float mass = (totalMass > 0 ? totalMass : 1.0f) / static_cast<float>(count);
  const int layer = target.layer();

  // Frame, velocity and mass have been read by now, and the object is gone before the first
  // fragment becomes active in its place.
  target.SetActive(false);

  for (const Piece& piece : Cut(source.box, count, random_)) {
    GameObject& go = Take();
    const Vector3 localCentre = (piece.min + piece.max) * 0.5f;
    const Vector3 position = Vector3(source.toWorld * Vector4(localCentre, 1));
    go.transform().SetPositionAndRotation(position, source.rotation);
    // The piece's size becomes the scale, which takes the box mesh to be one unit wide and the
    // root unscaled. A side of 0.5 under scale 2 gives 1; a flat side of 0 is raised to 0.01.
    go.transform().setLocalScale(glm::max(Vec3::Scale(piece.max - piece.min, source.scale), Vector3(kMinFragmentSize)));
    go.setLayer(layer);
    go.GetComponent<MeshRenderer>()->setSharedMaterial(source.material);
    auto* body = go.GetComponent<Rigidbody>();
    body->setMass(mass);
    go.SetActive(true);
    // The offset is normalized, so distance from the centre affects only direction, not speed.
    // Both velocities are overwritten because a reused fragment may carry those of its last
    // flight.
    body->setVelocity(Vec3::Normalized(position - centre) * settings.outwardSpeed + settings.impulse + inherited);
    body->setAngularVelocity(kVectorZero);
    out.push_back(&go);
  }
  return out;
}

void FracturePool::DeactivateAllFragments() {
  for (const Ref<GameObject>& f : fragments_)
    if (GameObject* go = f.get()) go->SetActive(false);
}

// Destroyed fragments stay listed until the next Take, so only live references are counted.
std::size_t FracturePool::fragmentCount() const {
  return static_cast<std::size_t>(std::count_if(fragments_.begin(), fragments_.end(),
                                                [](const Ref<GameObject>& f) { return bool(f); }));
}

std::size_t FracturePool::activeFragmentCount() const {
  return static_cast<std::size_t>(std::count_if(fragments_.begin(), fragments_.end(), [](const Ref<GameObject>& f) {
    return f && f->activeSelf();
  }));
}

}  // namespace engine
