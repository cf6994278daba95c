// SceneSetting: the sky of each level, chosen by its index.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class SceneSetting : public engine::Component {
 public:
  int lastLevel = -1;
  // Picks the sky for the level index.
  virtual void ChangeColor(int level) { lastLevel = level; }

  static void Reflect(engine::TypeBuilder<SceneSetting>&) {}
};
