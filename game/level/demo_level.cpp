/*
 * Records pointer samples or replays them, one step per ManualUpdate. Init checks the samples,
 * takes the template enemies out of the level's count and prepares playback. CoPlay then advances
 * a clock, picks the pair of samples around it and writes the result into the InputManager, while
 * CoRecord fills `inputs` from the live pointer and the player's marker. Both routines share
 * `inputs`, `inputIndex` and `enemies`. A recording run saves into the level file when the
 * component is destroyed.
 */
#include "game/level/demo_level.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/json_read.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/player/player.h"

void DemoLevel::InputData::Reflect(engine::TypeBuilder<InputData>& t) {
  t.Field("time", &InputData::time).Field("pos", &InputData::pos).Field("pointerDown", &InputData::pointerDown);
}

void DemoLevel::Reflect(engine::TypeBuilder<DemoLevel>& t) {
  t.Field("level", &DemoLevel::level)
      .Field("timeScale", &DemoLevel::timeScale)
      .Field("handTimeScale", &DemoLevel::handTimeScale)
      .Field("enemyTemplates", &DemoLevel::enemyTemplates)
      .Field("inputs", &DemoLevel::inputs)
      .Field("record", &DemoLevel::record)
      .Field("recordedLevel", &DemoLevel::recordedLevel)
      .Method("Reset", &DemoLevel::Reset);
}

// Reports the first problem found: the count, then each sample in order, then the length. Equal
// neighbouring times pass, because CoPlay handles a span of zero. Init passes a step of 0, which
// only demands an end time above 0; CoPlay passes its real step.
std::string DemoLevel::CheckInputs(const std::vector<InputData>& inputs, float playbackStep) {
  if (inputs.size() < 2)
    return "inputs: " + std::to_string(inputs.size()) + " sample" + (inputs.size() == 1 ? "" : "s") +
           ", a recording needs at least 2";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const InputData& s = inputs[i];
    const std::string where = "inputs[" + std::to_string(i) + "]";
    // Tested before the order check, since a comparison with NaN is false and would let the sample
    // through.
    if (!std::isfinite(s.time) || !std::isfinite(s.pos.x) || !std::isfinite(s.pos.y) || !std::isfinite(s.pos.z))
      return where + ": time and pos must be numbers";
    if (i > 0 && s.time < inputs[i - 1].time)
      return where + ".time: " + std::to_string(s.time) + " comes before the previous sample's " +
             std::to_string(inputs[i - 1].time);
  }
  if (inputs.back().time <= playbackStep)
    return "inputs: the recording lasts " + std::to_string(inputs.back().time) +
           " s, not longer than one playback step of " + std::to_string(playbackStep) + " s";
  return "";
}

void DemoLevel::Init(const std::string& levelPath) {
  levelPath_ = levelPath;
  if (!level) level = engine::Ref<Level>(GetComponent<Level>());
  const auto& file = Main::overrides.demoRecordFile;
  recording_ = file.has_value();
  record = recording_;  // outside a recording run the level can only play
  if (recording_) levelFile_ = *file;

  // A bad recording leaves the level as it was built: its template enemies stay and count.
  const std::string where = (levelPath.empty() ? std::string("DemoLevel") : levelPath + ": DemoLevel") + ".";
  // The samples are checked only in a run that plays, because CoRecord clears them before it
  // records. The level comparison needs both paths, so samples with no stored path or a level with
  // an unknown one are not refused for it.
  std::string problem;
  if (!std::isfinite(timeScale) || timeScale < 0 || !std::isfinite(handTimeScale) || handTimeScale < 0)
    problem = "timeScale and handTimeScale must be numbers >= 0";
  else if (!recording_ && !recordedLevel.empty() && !levelPath.empty() && recordedLevel != levelPath)
    problem = "inputs: recorded for " + recordedLevel + ", not for this level";
  else if (!recording_)
    problem = CheckInputs(inputs, 0);
  if (!problem.empty()) {
    engine::Debug::LogError(where + problem + "; the level plays without its demo");
    playable_ = false;
    return;
  }

  Level* l = level.get();
  EnemyParent* parent = l ? l->enemyParent.get() : nullptr;
  for (const engine::Ref<Enemy>& t : enemyTemplates)
    if (Enemy* e = t.get()) {
      e->gameObject().SetActive(false);
      // A template is not one of the level's enemies: the level is won on the copies.
      if (parent) parent->Forget(*e);
    }
  // In a recording run ManualUpdate drops this routine before stepping it. That matters because
  // `inputs` may then be empty, and CoPlay indexes the last sample.
  coPlay.emplace(CoPlay());
}

void DemoLevel::ManualUpdate() {
  if (!playable_) return;
  scene().time().setTimeScale(timeScale);
  if (record) {
    // An empty coRecord means recording has not begun, so playback is dropped and the recorder
    // created on the first step only.
    if (!coRecord) {
      coPlay.reset();
      coRecord.emplace(CoRecord());
    }
  } else {
    if (!coPlay) coPlay.emplace(CoPlay());
    coRecord.reset();
  }
  if (coPlay) coPlay->MoveNext();
  if (coRecord) coRecord->MoveNext();
}

void DemoLevel::Reset() {
  DestroyEnemies();
  // The new routine begins with its clock at the maximum, so its first step starts a loop and
  // spawns fresh enemies.
  if (playable_) coPlay.emplace(CoPlay());
}

void DemoLevel::DestroyEnemies() {
  for (const engine::Ref<Enemy>& e : enemies)
    if (Enemy* enemy = e.get()) scene().Destroy(enemy->gameObject());
  enemies.clear();
}

void DemoLevel::SpawnEnemies() {
  Level* l = level.get();
  EnemyParent* parent = l ? l->enemyParent.get() : nullptr;
  if (!parent) return;
  for (const engine::Ref<Enemy>& t : enemyTemplates) {
    Enemy* templ = t.get();
    if (!templ) continue;
    Enemy& copy = scene().Instantiate(*templ, &parent->transform(), false);
    // The templates were deactivated at Init, so the copy is switched on explicitly. Add then
    // initialises it and makes it count towards the win.
    copy.gameObject().SetActive(true);
    parent->Add(copy);
    enemies.emplace_back(copy);
  }
}

void DemoLevel::StartLoop() {
  if (engine::Debug::isDevelopment()) engine::Debug::Log("Reset");
  inputIndex = 0;
  time = 0;
  DestroyEnemies();
  SpawnEnemies();
}

engine::Routine DemoLevel::CoPlay() {
  engine::Ref<engine::Camera> camera(engine::Camera::main(scene()));
  time = std::numeric_limits<float>::max();  // the first step starts a loop
  // CheckInputs has ensured at least two samples, so n - 1 and n - 2 are valid indices below.
  const int n = static_cast<int>(inputs.size());
  while (true) {
    const float step = scene().time().deltaTime() * handTimeScale;
    time += step;
    bool press = false, release = false;
    // Runs once in an ordinary frame and twice when a loop starts. After StartLoop the clock is 0
    // and the end time is above 0, so the second pass leaves through the break.
    while (true) {
      int i = inputIndex;
      // Cleared on each pass, so a press or release found while the old loop was ending does not
      // carry over into the new one.
      press = release = false;
      // Looks for the first sample at or after the clock, but stops early at a press or release. A
      // long frame that spans several samples therefore does not jump over a short tap.
      for (; i < n - 1; ++i) {
        // The first sample has no predecessor to compare with, so being down there counts as a
        // press.
        if (i == 0 && inputs[0].pointerDown) {
          press = true;
          break;
        }
        if (i > 0 && !inputs[i].pointerDown && inputs[i - 1].pointerDown) {
          release = true;
          break;
        }
        if (i > 0 && inputs[i].pointerDown && !inputs[i - 1].pointerDown) {
          press = true;
          break;
        }
        if (inputs[i].time >= time) break;
      }
      // When the scan reaches the last sample the index stays where it was, which keeps inputIndex
      // + 1 inside the array.
      if (i < n - 1) inputIndex = i;
      if (time < inputs[n - 1].time) break;
      // A recording no longer than one step would start a loop in every frame.
      if (inputs[n - 1].time <= step) {
        engine::Debug::LogError((levelPath_.empty() ? std::string("DemoLevel") : levelPath_ + ": DemoLevel") +
                                "." + CheckInputs(inputs, step) + "; the demo stops");
        playable_ = false;
        co_return;
      }
      // The loop's first frame replays the first sample, as the recording's first frame took it,
      // so frame k of a loop replays sample k and a loop lasts as long as the recording.
      StartLoop();
    }

    const InputData& a = inputs[static_cast<std::size_t>(inputIndex)];
    const InputData& b = inputs[static_cast<std::size_t>(inputIndex + 1)];
    const float span = b.time - a.time;
    // The clamp matters because the pair need not enclose the clock. With a at 0.5, b at 0.6 and
    // the clock at 0.4 the ratio is -1, which becomes 0 and gives a's position. Samples with equal
    // times would divide by zero, so they select a or b directly.
    const float t = span > 0 ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : (time > a.time ? 1.0f : 0.0f);
    const engine::Vector3 position = a.pos + (b.pos - a.pos) * t;

    if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::main(scene()));
    InputManager* input = Main::instance ? Main::instance->input.get() : nullptr;
    if (input && camera) {
      // Samples hold world positions while the input manager holds screen pixels, so the point is
      // projected through the current camera. These writes bypass the pointer handlers and so work
      // even when inputEnabled is false.
      input->pointerDownPos = camera->WorldToScreenPoint(position);
      input->pointerDown = a.pointerDown;
      // Only ever set here; InputManager::LateUpdate clears both flags at the end of the frame.
      if (press) input->justPointerDown = true;
      if (release) input->justPointerUp = true;
    }
    // Moves on by at least one sample a frame, but no further than n - 2 so that b exists. With
    // five samples the index goes 2, 3, 3.
    inputIndex = std::max(0, std::min(inputIndex + 1, n - 2));
    co_yield nullptr;
  }
}

engine::Routine DemoLevel::CoRecord() {
  if (!recording_) co_return;
  InputManager* input = Main::instance ? Main::instance->input.get() : nullptr;
  if (input) input->inputEnabled = true;
  inputs.clear();
  // The recording is made against the enemies the replay will show.
  if (enemies.empty()) SpawnEnemies();
  const engine::Input* pointer = scene().GetSystem<engine::Input>();
  while (!pointer || !pointer->GetPointerDown(0)) co_yield nullptr;
  float clock = 0;
  for (bool first = true;; first = false) {
    // The first sample is stamped 0. Unscaled time keeps the stamps in real seconds, whatever
    // timeScale is set to.
    if (!first) clock += scene().time().unscaledDeltaTime();
    InputData sample;
    sample.time = clock;
    Level* l = level.get();
    Player* player = l ? l->player.get() : nullptr;
    // Level steps this routine before the player, so the marker is read ahead of the player's step
    // for this frame. Without a player or marker the position stays at the origin.
    if (engine::Transform* marker = player ? player->Target() : nullptr) sample.pos = marker->position();
    input = Main::instance ? Main::instance->input.get() : nullptr;
    sample.pointerDown = input && input->pointerDown;
    inputs.push_back(sample);
    inputIndex = static_cast<int>(inputs.size()) - 1;
    co_yield nullptr;
  }
}

void DemoLevel::OnDestroy() { SaveRecording(); }

void DemoLevel::SaveRecording() {
  if (!recording_ || inputs.size() < 2) return;
  // Cleared before the write, so a failed write is reported once and not tried again.
  recording_ = false;  // once: the level goes or the run ends
  std::string error;
  if (WriteRecording(levelFile_, levelPath_, inputs, &error))
    engine::Debug::Log("DemoLevel: " + std::to_string(inputs.size()) + " samples (" +
                       std::to_string(inputs.back().time) + " s) recorded into " + levelFile_.string());
  else
    engine::Debug::LogError("DemoLevel: the recording is lost: " + error);
}

namespace {

// The fields of the DemoLevel on the level file's root object; null with the reason in `error`.
engine::Json* DemoFields(engine::Json& doc, const std::string& text, std::string& error) {
  std::optional<engine::Json> parsed = engine::ReadJson<engine::Json>(text, &error);
  if (!parsed) return nullptr;
  if (!parsed->is_object()) {
    error = "expected a JSON object, got " + engine::JsonKindName(*parsed);
    return nullptr;
  }
  // Moved into the caller's document before the search, because the returned pointer refers into
  // `doc` and is valid only as long as it lives.
  doc = std::move(*parsed);
  if (auto c = doc.find("components"); c != doc.end() && c->is_array())
    for (engine::Json& component : *c)
      if (component.is_object() && component.value("type", "") == "DemoLevel") {
        // Indexing adds a null entry when "fields" is absent; the next line turns that, or any
        // other non-object, into an empty object that can be filled.
        engine::Json& fields = component["fields"];
        if (!fields.is_object()) fields = engine::Json::object();
        return &fields;
      }
  error = "components: no DemoLevel on the root object";
  return nullptr;
}

}  // namespace

// Performs the same read and lookup as WriteRecording without writing, so a wrong file can be
// reported before anything is recorded.
std::string DemoLevel::CheckRecordingTarget(const std::filesystem::path& levelFile) {
  std::string error;
  const std::optional<std::string> text = engine::ReadFile(levelFile, &error);
  engine::Json doc;
  if (text) DemoFields(doc, *text, error);
  return error.empty() ? "" : levelFile.string() + ": " + error;
}

bool DemoLevel::WriteRecording(const std::filesystem::path& levelFile, const std::string& levelPath,
                               const std::vector<InputData>& inputs, std::string* error) {
  std::string why;
  const std::optional<std::string> text = engine::ReadFile(levelFile, &why);
  engine::Json doc;
  engine::Json* fields = text ? DemoFields(doc, *text, why) : nullptr;
  // `why` holds the reason from whichever step failed, the read or the lookup.
  if (!fields) {
    if (error) *error = levelFile.string() + ": " + why;
    return false;
  }
  engine::WriteContext ctx;
  (*fields)["inputs"] = engine::Codec<std::vector<InputData>>::Write(inputs, ctx);
  (*fields)["recordedLevel"] = levelPath;
  // Init sets `record` afresh on every run, so a stored value would have no effect.
  fields->erase("record");
  return engine::WriteFileAtomic(levelFile, doc.dump(2) + "\n", error);
}
