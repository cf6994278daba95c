// DeadListener: once a chosen enemy has been killed, moves its own object along eased moves (a
// door swinging open, a platform dropping away). All moves start together, each after its own
// delay, so later entries with longer delays play one after another.
//
// An object with a rigid body is kinematic from the death on; each move that completes makes it
// dynamic again, so a platform falls freely once it has slid out.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/ease.h"
#include "engine/math/math.h"

namespace engine {
class Transform;
}

class DeadListener : public engine::Component {
 public:
  struct MoveSetting {
    engine::Vector3 _position{0, 0, 0};  // world end position, or an offset when relative
    float _duration = 0;
    engine::Ease _ease = engine::Ease::OutSine;
    bool _isRelative = false;  // added to the position the object has when the move begins
    float _delay = 0;

    // Plays this move on `t`.
    void Move(engine::Transform& t) const;

    static void Reflect(engine::TypeBuilder<MoveSetting>& t);
  };

  engine::Ref<engine::Object> _target;  // the enemy (or an object carrying it) whose death starts the moves
  std::vector<MoveSetting> _moveSettings;

  static void Reflect(engine::TypeBuilder<DeadListener>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool broken_ = false;
};
