// A mole that pops out of holes: it picks one of its hiding spots at random, rises out of it and
// sinks back, then picks again.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"

// Whenever it is not moving: its body is put 1.5 units behind (along +z) one of `hideObjects`,
// drawn uniformly, rises by `moveDistance` over `moveTime` and sinks back over `moveTime` (ease
// `easeType`). Only one rise is ever under way. A killed enemy on its object stops it where it is.
class mogura : public engine::Component {
 public:
  static constexpr float kSpotBehind = 1.5f;  // the spot's distance behind its hiding object, along z

  float moveTime = 1;
  float moveDistance = 0;
  std::vector<engine::Ref<engine::GameObject>> hideObjects;
  engine::Ease easeType = engine::Ease::Linear;
  bool isMoving = false;
  engine::Vector3 selectedPos{0, 0, 0};  // the spot of the current or last rise

  int rises() const { return rises_; }  // rises begun so far
  static void Reflect(engine::TypeBuilder<mogura>& t);

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void Rise();
  bool ready_ = false;
  int rises_ = 0;
};
