/*
 * Awake turns each path parent into a list of waypoint positions and parks the followers. Start
 * then queues one coroutine per follower, each with a longer delay than the last by delayTime.
 * When its wait ends, a coroutine hands its follower a path and starts it. A failed field check
 * skips all of this.
 */
#include "gimmicks/tweens/path_mover.h"

#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "gimmicks/tweens/tween_base.h"
#include "gimmicks/tweens/tween_setter.h"

void PathMover::Reflect(engine::TypeBuilder<PathMover>& t) {
  t.Field("pathParents", &PathMover::pathParents)
      .Field("targets", &PathMover::targets)
      .Field("delayTime", &PathMover::delayTime)
      .Field("moveDuration", &PathMover::moveDuration)
      .Check([](const PathMover& m, std::vector<engine::FieldProblem>& out) {
        if (m.pathParents.empty()) out.push_back({"pathParents", "has no path"});
        for (std::size_t i = 0; i < m.pathParents.size(); ++i) {
          const std::string field = "pathParents[" + std::to_string(i) + "]";
          if (!m.pathParents[i]) out.push_back({field, "is not set"});
          else if (m.pathParents[i]->transform().childCount() == 0) out.push_back({field, "has no waypoints under it"});
        }
        for (std::size_t i = 0; i < m.targets.size(); ++i)
          engine::RequireRef<PathFollowTween>(m.targets[i], "targets[" + std::to_string(i) + "]", out);
      });
}

void PathMover::Awake() {
  // The check rules out an empty path list, a path without waypoints and an unusable target;
  // front().front() and the follower dereference below depend on that.
  if ((broken_ = engine::ReportFieldProblems(*this))) return;
  for (const engine::Ref<engine::GameObject>& parent : pathParents) pathes.push_back(WaypointsUnder(*parent));
  for (const engine::Ref<engine::Object>& t : targets) {
    PathFollowTween* follower = engine::As<PathFollowTween>(t);
    follower->transform().setPosition(pathes.front().front());
    follower->gameObject().SetActive(false);
  }
}

void PathMover::Start() {
  if (broken_) return;
  delayAmount = 0;
  for (const engine::Ref<engine::Object>& t : targets) {
    // With delayTime 1, three followers wait 0, 1 and 2 seconds.
    StartCoroutine(DelayDeparture(engine::Ref<PathFollowTween>(engine::As<PathFollowTween>(t)), delayAmount));
    delayAmount += delayTime;
  }
}

engine::Routine PathMover::DelayDeparture(engine::Ref<PathFollowTween> target, float delay) {
  co_yield engine::WaitForSeconds{delay};
  PathFollowTween* follower = target.get();
  if (!follower) co_return;  // destroyed while it waited
  follower->gameObject().SetActive(true);
  // SetTween reads both values as it builds the tween, so they must be in place first.
  follower->pathes = pathes[static_cast<std::size_t>(pathIndex)];
  follower->moveSpeed = moveDuration;
  follower->SetTween();
  // Advanced on release, not when queued, so a follower destroyed while waiting uses up no path.
  // With two paths the releases take 0, 1, 0 and so on.
  pathIndex = (pathIndex + 1) % static_cast<int>(pathes.size());
}
