#include "game/autoplay/autoplay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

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

// The level's living-or-dead enemies on active objects, in hierarchy order, from the scene's
// list of enemies rather than a walk of the level's ragdolls.
std::vector<Enemy*> EnemiesOf(const Level& level) {
  std::vector<Enemy*> out;
  for (Enemy* enemy : level.scene().FindObjectsOfType<Enemy>())
    if (enemy->transform().IsChildOf(level.transform())) out.push_back(enemy);
  return out;
}

// An enemy is pressed on about a metre above its feet, at its chest.
const engine::Vector3 kChest{0, 1.0f, 0};
}  // namespace

std::optional<HumanAim> LoadHumanAim(const std::filesystem::path& file, std::string* error) {
  const std::string name = file.string();
  std::ifstream in(file);
  if (!in) {
    *error = name + ": cannot be read";
    return std::nullopt;
  }
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    *error = name + ": not a JSON object";
    return std::nullopt;
  }
  HumanAim aim;
  struct Number {
    const char* key;
    float* value;
    float lo, hi;
  };
  const Number numbers[] = {{"spread", &aim.spread, 0, 1},
                            {"missRate", &aim.missRate, 0, 1},
                            {"missDistance", &aim.missDistance, 0, 2}};
  struct Whole {
    const char* key;
    int* value;
  };
  const Whole wholes[] = {{"reactionMinFrames", &aim.reactionMinFrames}, {"reactionMaxFrames", &aim.reactionMaxFrames}};
  for (const auto& [key, value] : j.items()) {
    if (key == "comment") continue;
    bool known = false;
    for (const Number& n : numbers)
      if (key == n.key) {
        known = true;
        if (!value.is_number() || value.get<double>() < n.lo || value.get<double>() > n.hi) {
          *error = name + ": \"" + key + "\" must be a number from " + std::to_string(n.lo) + " to " + std::to_string(n.hi);
          return std::nullopt;
        }
        *n.value = value.get<float>();
      }
    for (const Whole& w : wholes)
      if (key == w.key) {
        known = true;
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 600) {
          *error = name + ": \"" + key + "\" must be a whole number from 0 to 600";
          return std::nullopt;
        }
        *w.value = value.get<int>();
      }
    if (!known) {
      *error = name + ": unknown key \"" + key + "\"";
      return std::nullopt;
    }
  }
  if (aim.reactionMinFrames > aim.reactionMaxFrames) {
    *error = name + ": \"reactionMinFrames\" is above \"reactionMaxFrames\"";
    return std::nullopt;
  }
  return aim;
}

engine::Vector2 Autoplay::DrawError(float screenHeight) {
  std::normal_distribution<float> spread(0.0f, aim_->spread * screenHeight);
  engine::Vector2 e(spread(random_), spread(random_));
  if (std::uniform_real_distribution<float>(0, 1)(random_) < aim_->missRate) {
    const float angle = std::uniform_real_distribution<float>(0, 6.2831853f)(random_);
    e += engine::Vector2(std::cos(angle), std::sin(angle)) * (aim_->missDistance * screenHeight);
  }
  return e;
}


std::vector<Autoplay::Target> Autoplay::Targets(Level& level) {
  std::vector<Target> targets;
  const double levelTime = scene_.time().timeAsDouble() - levelStart_;
  std::vector<AutoplayTarget*> markers;
  for (AutoplayTarget* m : level.gameObject().GetComponentsInChildren<AutoplayTarget>())
    if (m->enabled() && m->strikes > struck_[m] && levelTime >= m->after) markers.push_back(m);
  std::stable_sort(markers.begin(), markers.end(),
                   [](const AutoplayTarget* a, const AutoplayTarget* b) { return a->order < b->order; });
  for (AutoplayTarget* m : markers) targets.push_back({&m->transform(), m->offset, m, m->pause});
  for (Enemy* enemy : EnemiesOf(level))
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
        if (aim_) {
          // A player takes a moment to react, then presses near the aim, not on it.
          if (reaction_ < 0)
            reaction_ = std::uniform_int_distribution<int>(aim_->reactionMinFrames, aim_->reactionMaxFrames)(random_);
          if (reaction_-- > 0) return;
          error_ = DrawError(screen.y);
        }
        x_ = at.x + error_.x;
        y_ = at.y + error_.y;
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
          if (onScreen(at) && (at.x + error_.x != x_ || at.y + error_.y != y_)) {
            x_ = at.x + error_.x;
            y_ = at.y + error_.y;
            input->QueuePointer({engine::PointerEvent::Type::Move, 0, {x_, y_}});
          }
        }
        return;
      }
      input->QueuePointer({engine::PointerEvent::Type::Up, 0, {x_, y_}});
      ++punches_;
      reaction_ = -1;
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
