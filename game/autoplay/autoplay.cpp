#include "game/autoplay/autoplay.h"

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace {
constexpr int kHoldFrames = 5;   // a person's press lasts a few frames
constexpr int kWaitFrames = 45;  // the punch goes out and back in well under this
}  // namespace

void Autoplay::OnUpdate() {
  engine::Input* input = scene_.GetSystem<engine::Input>();
  if (!input || !Main::instance) return;
  switch (state_) {
    case State::Idle: {
      Level* level = Main::instance->level.get();
      engine::Camera* camera = engine::Camera::main(scene_);
      if (!level || !camera || level->Completed() || level->Dead()) return;
      for (Enemy* enemy : level->gameObject().GetComponentsInChildren<Enemy>()) {
        if (enemy->killed) continue;
        // Aim at the chest, about a metre above the feet.
        const engine::Vector3 chest = enemy->transform().position() + engine::Vector3(0, 1.0f, 0);
        const engine::Vector3 screen = camera->WorldToScreenPoint(chest);
        if (screen.z <= 0) continue;
        x_ = screen.x;
        y_ = screen.y;
        input->QueuePointer({engine::PointerEvent::Type::Down, 0, {x_, y_}});
        state_ = State::Holding;
        frames_ = kHoldFrames;
        return;
      }
      return;
    }
    case State::Holding:
      if (--frames_ > 0) return;
      input->QueuePointer({engine::PointerEvent::Type::Up, 0, {x_, y_}});
      ++punches_;
      state_ = State::Waiting;
      frames_ = kWaitFrames;
      return;
    case State::Waiting:
      if (--frames_ <= 0) state_ = State::Idle;
      return;
  }
}
