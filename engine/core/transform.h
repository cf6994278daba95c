// Transform: position, rotation and scale of a game object, and its place in the hierarchy.
//
// Local values are stored; world values are derived through the parents (cached until something
// above changes). Every object has exactly one, created with it and destroyed with it.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform final : public Component {
 public:
  // Hierarchy
  Transform* parent() const { return parent_; }
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Keeps the world pose by default, like the common engines; false keeps the local values.
  // Refuses (with a logged error) to make an object its own ancestor.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself
  // Path of child names separated by '/', relative to this transform; null when not found.
  Transform* Find(std::string_view path) const;
  // "Root/Child/Leaf"
  std::string GetPath() const;

  // Local pose
  const Vector3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q);
  const Vector3& localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void setLocalEulerAngles(const Vector3& degrees);

  // World pose
  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void setEulerAngles(const Vector3& degrees);
  // World scale as far as a scale survives rotation (exact without skew).
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 up() const;
  Vector3 right() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  // Rotation only: unaffected by scale or position.
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  // Rotation and scale, no position.
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = kVectorUp);

  // Set by any change to this transform or one above it; whoever watches clears it.
  bool hasChanged = true;
  // Bumped by any change to this transform or one above it (several watchers can compare).
  std::uint32_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class Scene;
  Transform() = default;

  void MarkChanged();
  void DetachFromParent();
  void AttachTo(Transform* parent, int index);

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 localToWorld_{1.0f};
  mutable bool worldDirty_ = true;
  std::uint32_t version_ = 0;
};

}  // namespace engine
