#include "game/autoplay/autoplay.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/autoplay/autoplay_target.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace {
constexpr int kHoldFrames = 5;   // a person's press lasts a few frames
constexpr int kWaitFrames = 45;  // the punch goes out and back in well under this
// From the release being queued to the fist reaching a body in front of the backdrop: the release
// applies next frame, then the fist's fast start covers most of the way in about two frames.
constexpr int kFlightFrames = 3;
// An enemy is pressed on about a metre above its feet, at its chest.
const engine::Vector3 kChest{0, 1.0f, 0};
}  // namespace

std::vector<Autoplay::Target> Autoplay::Targets(Level& level) {
  std::vector<Target> targets;
  const double levelTime = scene_.time().timeAsDouble() - levelStart_;
  std::vector<AutoplayTarget*> markers;
  for (AutoplayTarget* m : level.gameObject().GetComponentsInChildren<AutoplayTarget>())
    if (m->enabled() && m->strikes > struck_[m] && levelTime >= m->after) markers.push_back(m);
  std::stable_sort(markers.begin(), markers.end(),
                   [](const AutoplayTarget* a, const AutoplayTarget* b) { return a->order < b->order; });
  for (AutoplayTarget* m : markers) targets.push_back({&m->transform(), m->offset, m, m->pause});
  for (Enemy* enemy : level.gameObject().GetComponentsInChildren<Enemy>())
    if (!enemy->killed) targets.push_back({&enemy->transform(), kChest, nullptr, 0});
  return targets;
}

void Autoplay::TrackTargets(Level* level) {
  std::unordered_map<const engine::Transform*, Track> seen;
  if (level)
    for (const Target& target : Targets(*level)) {
      Track t;
      if (const auto it = tracks_.find(target.transform); it != tracks_.end()) t = it->second;
      std::rotate(t.aim.begin(), t.aim.begin() + 1, t.aim.end());
      t.aim.back() = target.transform->position() + target.offset;
      t.count = std::min(t.count + 1, kTrackFrames + 1);
      seen.emplace(target.transform, t);
    }
  tracks_.swap(seen);
}

engine::Vector3 Autoplay::Lead(const Target& target, int frames) const {
  const auto it = tracks_.find(target.transform);
  if (it == tracks_.end()) return target.transform->position() + target.offset;
  const Track& t = it->second;
  const engine::Vector3& now = t.aim.back();
  if (t.count < 2) return now;
  const int span = t.count - 1;
  const engine::Vector3 perFrame = (now - t.aim[t.aim.size() - 1 - span]) / static_cast<float>(span);
  return now + perFrame * static_cast<float>(frames);
}

void Autoplay::OnUpdate() {
  engine::Input* input = scene_.GetSystem<engine::Input>();
  if (!input || !Main::instance) return;
  Level* level = Main::instance->level.get();
  if (level != level_) {
    // A new level (or the same one again): its clock and its markers start afresh.
    level_ = level;
    levelStart_ = scene_.time().timeAsDouble();
    struck_.clear();
  }
  TrackTargets(level);
  engine::Camera* camera = engine::Camera::main(scene_);
  const engine::Vector2 screen = input->screenSize();
  auto onScreen = [&](const engine::Vector3& p) {
    return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y;
  };
  switch (state_) {
    case State::Idle: {
      if (windows_.Step(*input)) return;  // the hand windows come first, as for a person
      if (!level || !camera || level->Completed() || level->Dead()) return;
      if (scene_.time().timeAsDouble() < resumeAt_) return;
      for (const Target& target : Targets(*level)) {
        const engine::Vector3 at = camera->WorldToScreenPoint(Lead(target, kHoldFrames + kFlightFrames));
        // A target swung off the screen cannot be pressed on; another one may be.
        if (!onScreen(at)) continue;
        x_ = at.x;
        y_ = at.y;
        input->QueuePointer({engine::PointerEvent::Type::Down, 0, {x_, y_}});
        state_ = State::Holding;
        frames_ = kHoldFrames;
        target_ = target;
        return;
      }
      return;
    }
    case State::Holding:
      if (--frames_ > 0) {
        // Keep the aim on a moving target; the last move before the release sets the marker.
        if (camera && tracks_.count(target_.transform)) {
          const engine::Vector3 at = camera->WorldToScreenPoint(Lead(target_, frames_ + kFlightFrames));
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
      if (target_.marker) {
        ++struck_[target_.marker];
        resumeAt_ = scene_.time().timeAsDouble() + target_.pause;
      }
      state_ = State::Waiting;
      frames_ = kWaitFrames;
      target_ = {};
      return;
    case State::Waiting:
      if (--frames_ <= 0) state_ = State::Idle;
      return;
  }
}
