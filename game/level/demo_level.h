// DemoLevel: turns a level into a self-playing demonstration. A recording of the pointer and the
// aim marker, one sample a frame, is replayed in a loop into the game's InputManager, so the worn
// hand punches as it did; each loop re-creates the demonstration's enemies from templates kept in
// the level. The level finds it on its own object at Init and steps it every frame before the
// player.
//
// There is no editor: a development window run started with --record-demo stands in for it
// (Main::overrides.demoRecordFile). It records from the first press and writes the samples into the
// level file's `inputs` when the level goes, with the crash-safe write. Any other run only plays.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "game/routines/manual_coroutine.h"

class Enemy;
class Level;

class DemoLevel : public engine::Component {
 public:
  struct InputData {
    float time = 0;                  // seconds since the first press of the recording
    engine::Vector3 pos{0, 0, 0};    // world position of the player's aim marker
    bool pointerDown = false;        // the input manager's pointerDown

    static void Reflect(engine::TypeBuilder<InputData>& t);
  };

  engine::Ref<Level> level;
  float timeScale = 1;      // written to the global time scale every frame
  float handTimeScale = 1;  // playback speed relative to game time
  std::vector<engine::Ref<Enemy>> enemyTemplates;  // deactivated at Init; each loop spawns copies
  std::vector<InputData> inputs;
  bool record = false;      // cleared at Init unless this run records
  // Resource path of the level the inputs were recorded on; a copy of the component in another
  // level refuses to play them.
  std::string recordedLevel;
  int inputIndex = 0;
  float time = 0;           // playback (or recording) clock
  std::vector<engine::Ref<Enemy>> enemies;  // spawned by the current loop

  // `levelPath` is the resource path the level was loaded from ("" when unknown), for messages.
  void Init(const std::string& levelPath = "");
  void ManualUpdate();
  // Destroys the spawned enemies and starts the demonstration over on the next step.
  void Reset();
  // False after a bad recording: the level then plays as an ordinary one, templates included.
  bool playable() const { return playable_; }

  // Writes `inputs` into the DemoLevel of the level file's root object, keeping the rest of the
  // file as it is. False with the reason in `error`.
  static bool WriteRecording(const std::filesystem::path& levelFile, const std::string& levelPath,
                             const std::vector<InputData>& inputs, std::string* error);
  // Why a recording cannot be written into this level file ("" when it can).
  static std::string CheckRecordingTarget(const std::filesystem::path& levelFile);
  // Why these samples cannot be played ("" when they can), naming the first bad place.
  static std::string CheckInputs(const std::vector<InputData>& inputs, float playbackStep);

  static void Reflect(engine::TypeBuilder<DemoLevel>& t);

 protected:
  void OnDestroy() override;

 private:
  engine::Routine CoPlay();
  engine::Routine CoRecord();
  void StartLoop();
  void SpawnEnemies();
  void DestroyEnemies();
  void SaveRecording();

  std::optional<ManualCoroutine> coPlay;
  std::optional<ManualCoroutine> coRecord;
  std::string levelPath_;
  bool playable_ = true;
  bool recording_ = false;  // this run records into levelFile_
  std::filesystem::path levelFile_;
};

