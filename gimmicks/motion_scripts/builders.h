// Level scripts that build their scenery from object templates at start: a stack of rings and a
// row of copies.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

// Stacks `ringNumber` copies under itself, copy i at local (0, -i, 0) turned at random about y.
// Copy i is of template 2 when i > 10 or i mod 5 = 4, else of one drawn from all but the last.
class Rings : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> rings;  // object templates
  int ringNumber = 0;

  // The template copy i takes, given a uniform draw in [0, rings - 1).
  static int TemplateFor(int i, int drawn);
  static void Reflect(engine::TypeBuilder<Rings>& t);

 protected:
  void Start() override;
};

// Places `number` copies of `prefab` under itself: copy i at world (initPos.x + i × interval,
// own y + initPos.y, own z + initPos.z), turned by `initQuaternion` (Euler degrees), at local scale
// `scale`. The x positions are absolute, whatever the factory's own x.
class TemplateFactory : public engine::Component {
 public:
  engine::Ref<engine::GameObject> prefab;  // the object template
  int number = 0;
  int interval = 0;
  engine::Vector3 initPos{0, 0, 0};
  engine::Vector3 initQuaternion{0, 0, 0};
  engine::Vector3 scale{1, 1, 1};

  static void Reflect(engine::TypeBuilder<TemplateFactory>& t);

 protected:
  void Start() override;
};
