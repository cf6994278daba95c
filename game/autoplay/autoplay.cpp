#include "game/autoplay/autoplay.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace {
constexpr int kHoldFrames = 5;   // a person's press lasts a few frames
constexpr int kWaitFrames = 45;  // the punch goes out and back in well under this
// From the release being queued to the fist reaching a body in front of the backdrop: the release
// applies next frame, then the fist's fast start covers most of the way in about two frames.
constexpr int kFlightFrames = 3;

// The level's living-or-dead enemies on active objects, in hierarchy order, from the scene's
// list of enemies rather than a walk of the level's ragdolls.
std::vector<Enemy*> EnemiesOf(const Level& level) {
  std::vector<Enemy*> out;
  for (Enemy* enemy : level.scene().FindObjectsOfType<Enemy>())
    if (enemy->transform().IsChildOf(level.transform())) out.push_back(enemy);
  return out;
}

engine::Vector3 Chest(const Enemy& enemy) {
  // About a metre above the feet.
  return enemy.transform().position() + engine::Vector3(0, 1.0f, 0);
}
}  // namespace

void Autoplay::TrackEnemies() {
  std::unordered_map<const Enemy*, Track> seen;
  if (Level* level = Main::instance->level.get())
    for (Enemy* enemy : EnemiesOf(*level)) {
      if (enemy->killed) continue;
      Track t;
      if (const auto it = tracks_.find(enemy); it != tracks_.end()) t = it->second;
      std::rotate(t.chest.begin(), t.chest.begin() + 1, t.chest.end());
      t.chest.back() = Chest(*enemy);
      t.count = std::min(t.count + 1, kTrackFrames + 1);
      seen.emplace(enemy, t);
    }
  tracks_.swap(seen);
}

engine::Vector3 Autoplay::Lead(const Enemy& enemy, int frames) const {
  const auto it = tracks_.find(&enemy);
  if (it == tracks_.end()) return Chest(enemy);
  const Track& t = it->second;
  const engine::Vector3& now = t.chest.back();
  if (t.count < 2) return now;
  const int span = t.count - 1;
  const engine::Vector3 perFrame = (now - t.chest[t.chest.size() - 1 - span]) / static_cast<float>(span);
  return now + perFrame * static_cast<float>(frames);
}

void Autoplay::OnUpdate() {
  engine::Input* input = scene_.GetSystem<engine::Input>();
  if (!input || !Main::instance) return;
  TrackEnemies();
  engine::Camera* camera = engine::Camera::main(scene_);
  const engine::Vector2 screen = input->screenSize();
  auto onScreen = [&](const engine::Vector3& p) {
    return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y;
  };
  switch (state_) {
    case State::Idle: {
      if (windows_.Step(*input)) return;  // the hand windows come first, as for a person
      Level* level = Main::instance->level.get();
      if (!level || !camera || level->Completed() || level->Dead()) return;
      for (Enemy* enemy : EnemiesOf(*level)) {
        if (enemy->killed) continue;
        const engine::Vector3 at = camera->WorldToScreenPoint(Lead(*enemy, kHoldFrames + kFlightFrames));
        // An enemy swung off the screen cannot be pressed on; another one may be.
        if (!onScreen(at)) continue;
        x_ = at.x;
        y_ = at.y;
        input->QueuePointer({engine::PointerEvent::Type::Down, 0, {x_, y_}});
        state_ = State::Holding;
        frames_ = kHoldFrames;
        target_ = enemy;
        return;
      }
      return;
    }
    case State::Holding:
      if (--frames_ > 0) {
        // Keep the aim on a moving target; the last move before the release sets the marker.
        const auto it = tracks_.find(target_);
        if (camera && it != tracks_.end()) {
          const engine::Vector3 at = camera->WorldToScreenPoint(Lead(*it->first, frames_ + kFlightFrames));
          if (onScreen(at) && (at.x != x_ || at.y != y_)) {
            x_ = at.x;
            y_ = at.y;
            input->QueuePointer({engine::PointerEvent::Type::Move, 0, {x_, y_}});
          }
        }
        return;
      }
      input->QueuePointer({engine::PointerEvent::Type::Up, 0, {x_, y_}});
      ++punches_;
      state_ = State::Waiting;
      frames_ = kWaitFrames;
      target_ = nullptr;
      return;
    case State::Waiting:
      if (--frames_ <= 0) state_ = State::Idle;
      return;
  }
}
