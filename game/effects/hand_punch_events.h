// HandPunchEvents: what the toy hand needs of the hand it animates. The hand derives from it and
// raises onUpdatePunch at every arm update.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

class HandPunchEvents : public engine::Component {
 public:
  // The arm's extension in world units: 0 at a grab, then the fist's distance from its rest point.
  engine::Event<float> onUpdatePunch;
};
