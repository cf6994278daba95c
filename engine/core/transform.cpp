/*
 * Keeps a tree of transforms that stores local position, rotation and scale and derives world
 * values from them on request. Setters change the local values and then call MarkChanged, which
 * marks the whole subtree dirty; localToWorldMatrix rebuilds a dirty matrix when it is next read.
 * World setters first convert their input through the parent into local values. Links change
 * through DetachFromParent followed by AttachTo, with parentless transforms listed by the scene as
 * roots.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

// A transform counts as a child of itself here, which also makes SetParent refuse the transform as
// its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Debug::LogError("cannot parent '" + name() + "' under its own descendant '" + parent->name() + "'");
    return;
  }
  if (parent && &parent->gameObject().scene() != &gameObject().scene()) {
    Debug::LogError("cannot parent '" + name() + "' under an object of another scene");
    return;
  }
  // Read before the links change, because world values are computed through parent_.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  DetachFromParent();
  AttachTo(parent, -1);

  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      localRotation_ = Quat::Normalize(Quat::Inverse(parent_->rotation()) * worldRot);
      const Vector3 ps = parent_->lossyScale();
      // Where the parent's scale is 0 the local scale becomes 0 instead of infinite. Otherwise a
      // world scale of 2 under a parent scale of 4 gives 0.5.
      auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
      localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local values are kept, since the same local pose under a new parent is a
  // different world pose.
  MarkChanged();
  gameObject().scene().RefreshActive(gameObject());
}

void Transform::DetachFromParent() {
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    gameObject().scene().HierarchyChanged();
  } else {
    gameObject().scene().RemoveRoot(*this);
  }
}

// Expects a detached transform, as nothing here removes an old link. Under a parent, an index that
// is negative or not below the sibling count appends.
void Transform::AttachTo(Transform* parent, int index) {
  parent_ = parent;
  if (parent_) {
    auto& siblings = parent_->children_;
    if (index < 0 || index >= static_cast<int>(siblings.size()))
      siblings.push_back(this);
    else
      siblings.insert(siblings.begin() + index, this);
    gameObject().scene().HierarchyChanged();
  } else {
    gameObject().scene().AddRoot(*this, index);
  }
}

int Transform::GetSiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : gameObject().scene().roots();
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return static_cast<int>(it - siblings.begin());
}

// The index counts positions after removal: moving A to 1 in A, B, C first leaves B, C and then
// gives B, A, C. A negative index is raised to 0, because AttachTo would take it as last.
void Transform::SetSiblingIndex(int index) {
  Transform* parent = parent_;
  DetachFromParent();
  AttachTo(parent, std::max(0, index));
}

void Transform::SetAsLastSibling() {
  Transform* parent = parent_;
  DetachFromParent();
  AttachTo(parent, -1);
}

// Descends one direct child per path part, taking the first child with that name. Empty parts are
// skipped, so "Arm//Fist" equals "Arm/Fist", and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (c->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

std::string Transform::GetPath() const {
  std::string path = name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->name() + "/" + path;
  return path;
}

void Transform::MarkChanged() {
  // Children of an already dirty transform are dirty too, but versions must still move, so the
  // walk always goes down.
  worldDirty_ = true;
  hasChanged = true;
  ++version_;
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::setLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkChanged();
}
void Transform::setLocalRotation(const Quaternion& q) {
  localRotation_ = Quat::Normalize(q);
  MarkChanged();
}
void Transform::setLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkChanged();
}
Vector3 Transform::localEulerAngles() const { return Quat::ToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const Vector3& degrees) { setLocalRotation(Quat::Euler(degrees)); }

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    const Matrix4x4 local = TRS(localPosition_, localRotation_, localScale_);
    // The call to the parent cleans the chain above before this matrix is stored, so only dirty
    // levels are rebuilt.
    localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldDirty_ = false;
  }
  return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::setPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkChanged();
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  // Each parent multiplies on the left because the child's rotation applies first. Working from
  // the stored quaternions keeps scale out of the result.
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

void Transform::setRotation(const Quaternion& q) {
  localRotation_ = Quat::Normalize(parent_ ? Quat::Inverse(parent_->rotation()) * q : q);
  MarkChanged();
}

Vector3 Transform::eulerAngles() const { return Quat::ToEuler(rotation()); }
void Transform::setEulerAngles(const Vector3& degrees) { setRotation(Quat::Euler(degrees)); }

// A per-axis product that ignores rotations between levels, so it can differ from the scale in the
// matrix when a parent is unevenly scaled.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

// Both values are stored before a single MarkChanged, so the subtree is walked once.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = Quat::Normalize(parent_ ? Quat::Inverse(parent_->rotation()) * q : q);
  MarkChanged();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = Quat::Normalize(q);
  MarkChanged();
}

Vector3 Transform::forward() const { return rotation() * kVectorForward; }
Vector3 Transform::up() const { return rotation() * kVectorUp; }
Vector3 Transform::right() const { return rotation() * kVectorRight; }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // A w of 1 applies the translation; TransformVector passes 0 to drop it and keep rotation and
  // scale.
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return Quat::Inverse(rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled, so a delta of length 1 moves 1 world unit even at
  // scale 2.
  setPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  const Quaternion q = Quat::Euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  const Quaternion q = Quat::AngleAxis(degrees, axis);
  // Turns the offset from the point, then the orientation by the same amount. Half a turn about
  // the y axis through (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  const Vector3 dir = worldPosition - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation is kept.
  if (Vec3::SqrMagnitude(dir) < 1e-12f) return;
  setRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace engine
