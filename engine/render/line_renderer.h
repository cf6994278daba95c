// LineRenderer: a strip through its points, facing the camera, widths and colours interpolated
// from start to end.
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;  // world space, or local when !useWorldSpace
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::white(), endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int n) { positions.resize(n > 0 ? n : 0, Vector3(0)); }
  void SetPosition(int i, const Vector3& p) {
    if (i >= 0 && i < positionCount()) positions[i] = p;
  }
  Vector3 GetPosition(int i) const { return i >= 0 && i < positionCount() ? positions[i] : Vector3(0); }

  Bounds bounds() const override;
  void Collect(const ViewContext& view, std::vector<DrawItem>& out) override;

  static void Reflect(TypeBuilder<LineRenderer>& t);

 private:
  std::vector<Vector3> WorldPoints() const;
  std::shared_ptr<Mesh> strip_;
};

}  // namespace engine
