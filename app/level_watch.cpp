/*
 * Watches the files of one level prefab and of the prefabs it nests, and has the level played
 * again when their bytes change. OnUpdate limits how often Poll runs; Poll compares the files with
 * the contents kept in `seen_`, reloads them, and then either puts the errors on an overlay or
 * asks the running level for a retry. The list of files is worked out anew at each poll, so a
 * prefab that an edit brings in is watched from then on.
 */
#include "app/level_watch.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/json_fwd.h"
#include "engine/core/json_read.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/level.h"
#include "game/main/main.h"

namespace app {

namespace {

// Each poll reads the watched files in full, so there are at most four a second.
constexpr auto kPollPeriod = std::chrono::milliseconds(250);

std::filesystem::path FileOf(const engine::Resources& resources, const std::string& path) {
  return resources.root() / (path + ".prefab");
}

// Every {"prefab": path} of a prefab's JSON: nested instances and template references.
void CollectPrefabs(const nlohmann::ordered_json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // The search goes on below a match as well. A path may be collected more than once; the
      // visit in Watched drops repeats.
      if (it.key() == "prefab" && it->is_string()) out.push_back(it->get<std::string>());
      CollectPrefabs(*it, out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectPrefabs(e, out);
  }
}

}  // namespace

LevelWatch::LevelWatch(engine::Scene& scene, engine::Resources& resources, std::string levelPath)
    : scene_(scene), resources_(resources), levelPath_(std::move(levelPath)), nextPoll_(std::chrono::steady_clock::now()) {
  // The contents at the start are the base of comparison, so the first poll reloads nothing unless
  // a file has changed since. A file that cannot be read gets an entry too, so it is not taken for
  // a new one later.
  for (const std::string& path : Watched()) seen_[path] = engine::ReadFile(FileOf(resources_, path)).value_or("");
}

std::vector<std::string> LevelWatch::Watched() const {
  std::vector<std::string> order;
  std::set<std::string> visited;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const std::string&)> visit = [&](const std::string& path) {
    // The path is marked before its nested ones are visited, so prefabs that nest each other in a
    // circle do not recurse without end.
    if (!visited.insert(path).second) return;
    std::vector<std::string> nested;
    // A file that cannot be read or parsed adds no nested paths but stays in the list itself, so
    // its repair is noticed.
    if (auto text = engine::ReadFile(FileOf(resources_, path)))
      if (auto json = engine::ReadJson(*text)) CollectPrefabs(*json, nested);
    // CheckPath answers with what is wrong with a path, so an empty answer lets it through; other
    // paths never become file names.
    for (const std::string& n : nested)
      if (engine::Resources::CheckPath(n).empty()) visit(n);
    order.push_back(path);  // after what it nests
  };
  // If the level nests B and B nests C, the order is C, B, level.
  visit(levelPath_);
  return order;
}

void LevelWatch::OnUpdate() {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextPoll_) return;
  // Counted from now and not from the missed time, so a long pause is followed by one poll and not
  // by a burst.
  nextPoll_ = now + kPollPeriod;
  Poll();
}

bool LevelWatch::Poll() {
  bool changed = false;
  const std::vector<std::string> watched = Watched();
  for (const std::string& path : watched) {
    std::string bytes = engine::ReadFile(FileOf(resources_, path)).value_or("");
    auto it = seen_.find(path);
    // Contents are compared and not file times, so saving a file unchanged does nothing. The loop
    // does not stop at the first difference: the other entries have to be brought up to date too,
    // or the next poll would report them again.
    if (it == seen_.end() || it->second != bytes) changed = true;
    seen_[path] = std::move(bytes);
  }
  if (!changed) return false;

  // Nested prefabs first, so the level is built from their new versions.
  std::vector<std::string> problems;
  // The whole list is reloaded and not just the files that differ, as a level's own file does not
  // change when a prefab it nests does.
  for (const std::string& path : watched) {
    std::vector<std::string> p;
    if (!resources_.ReloadPrefab(path, &p)) problems.insert(problems.end(), p.begin(), p.end());
  }
  // Set before ShowProblems, which reads it; a clean reload thereby hides the overlay of an
  // earlier failure.
  problems_ = problems;
  ShowProblems();
  // `seen_` already holds the faulty bytes, so the same errors are not logged at each poll, and
  // the next attempt waits for another edit.
  if (!problems_.empty()) {
    for (const std::string& p : problems_) engine::Debug::LogError(p);
    engine::Debug::LogWarning("watch: " + levelPath_ + " has problems; the last good version plays on");
    return false;
  }
  engine::Debug::Log("watch: " + levelPath_ + " changed on disk; playing the new version");
  // The game loop plays the level again from the new template, with the same hand and camera.
  if (Level* level = Main::instance ? Main::instance->level.get() : nullptr) level->SetRetry(true);
  // True tells that a new version was loaded, even when no level was running to be played again.
  return true;
}

void LevelWatch::ShowProblems() {
  if (problems_.empty()) {
    if (engine::GameObject* o = overlay_.get()) o->SetActive(false);
    return;
  }
  // The overlay is built when the first problem turns up; afterwards the kept object is only
  // switched on and off and given new text.
  if (!overlay_) {
    engine::GameObject& o = scene_.CreateGameObject("WatchProblems");
    engine::Canvas& canvas = o.AddComponent<engine::Canvas>();
    canvas.sortingOrder = 2000;  // above the game and its windows
    o.AddComponent<engine::CanvasScaler>();
    engine::GameObject& label = scene_.CreateGameObject("Text", &o.transform());
    engine::RectTransform& rect = label.AddComponent<engine::RectTransform>();
    // The anchors span the full width and half the height of the canvas, and the negative size
    // below draws the box in from there.
    rect.SetAnchors({0, 0.5f}, {1, 1});
    rect.sizeDelta = {-20, -20};
    engine::Text& text = label.AddComponent<engine::Text>();
    text.setFontSize(20);
    text.setAlignment(engine::TextAnchor::UpperLeft);
    text.setColor({1, 0.2f, 0.2f, 1});
    // The text lies above the game, so it must not catch input meant for what is under it.
    text.setRaycastTarget(false);
    overlay_ = engine::Ref<engine::GameObject>(o);
    overlayText_ = engine::Ref<engine::Text>(text);
  }
  overlay_->SetActive(true);
  std::string all;
  for (const std::string& p : problems_) all += (all.empty() ? "" : "\n") + p;
  if (engine::Text* text = overlayText_.get()) text->setText(all);
}

}  // namespace app
