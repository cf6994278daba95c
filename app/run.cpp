/*
 * Carries out one run of the program from parsed options to exit status. Run settles paths and
 * option combinations first, hands over to a one-shot tool if one was asked for, and otherwise
 * builds a scene with its engine, services and game and steps it until a limit, a stop request or
 * a fatal error. Saving and reporting come after the loop, so a run stopped by a signal still
 * reaches them. Status 2 stands for options or settings that can't be used, 1 for a run that
 * failed, 0 for success.
 */
#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

#include "app/content_references.h"
#include "app/engine_setup.h"
#include "app/game_scene.h"
#include "app/hand_pictures.h"
#include "app/level_script.h"
#include "app/level_watch.h"
#include "app/showcase.h"
#include "engine/core/debug.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/core/player_prefs.h"
#include "engine/core/resources.h"
#include "engine/core/file_io.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/haptics.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "game/autoplay/autoplay.h"
#include "game/main/ab_tests.h"
#include "game/cinema/cursor.h"
#include "game/input/input_manager.h"
#include "game/level/demo_level.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/main/state_hash.h"
#include "services/ab_test.h"
#include "services/app_platform.h"
#include "services/build_config.h"
#include "services/sdk/local_firebase_sdk.h"
#include "services/services_host.h"

namespace app {

// Set from the signal handlers and polled by the frame loop. Run doesn't clear it, so once set it
// also ends a later Run in the same process before its first frame.
std::atomic<bool> gStopRequested{false};

namespace {

// Gives "a, b" for two names and "none" for an empty list, so an error message never ends in a
// blank.
std::string JoinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

// Tested before each frame. When both limits are given, the one reached first ends the run. The
// 1e-9 absorbs rounding: steps of 1/60 s can add up to a hair less than a whole second, which
// would otherwise cost one more frame.
bool LimitReached(const Options& o, const engine::Time& time) {
  if (o.frames && time.frameCount() >= *o.frames) return true;
  if (o.seconds && time.unscaledTimeAsDouble() + 1e-9 >= *o.seconds) return true;
  return false;
}

// A self-playing level touches the game's input manager, not the mouse: the cursor shows those
// touches while its demonstration plays.
std::function<bool(Cinema::Cursor::Pointer&)> FollowDemoTouches() {
  // The closure remembers whether the pointer was held at the last call, since the input manager
  // is read here only for its present state. The level is looked up afresh on each call, because
  // it can change during the run.
  return [wasHeld = false](Cinema::Cursor::Pointer& p) mutable {
    Level* level = Main::instance ? Main::instance->level.get() : nullptr;
    const DemoLevel* demo = level ? level->demoLevel() : nullptr;
    const InputManager* input = Main::instance ? Main::instance->input.get() : nullptr;
    if (!demo || !demo->playable() || demo->record || !input) {
      // Forgetting the hold when no demonstration plays keeps the next one from starting with a
      // release that belongs to the last.
      wasHeld = false;
      return false;
    }
    p.position = {input->pointerDownPos.x, input->pointerDownPos.y};
    p.held = input->pointerDown;
    // Press and release are the edges of held: false then true gives pressed for one call, true
    // then false gives released for one call. wasHeld has to be updated after both are worked out.
    p.pressed = p.held && !wasHeld;
    p.released = !p.held && wasHeld;
    wasHeld = p.held;
    return true;
  };
}

}  // namespace

// Problems go to out, one a line, and the summary goes to err, so the list can be piped to another
// tool by itself. Returns 1 for a missing folder or any problem, otherwise 0.
int ValidateAssets(const std::filesystem::path& root, std::ostream& out, std::ostream& err) {
  // The overload with an error code doesn't throw, so an unreadable root ends in the message
  // below.
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    err << "stretchy: no asset folder at " << root << "\n";
    return 1;
  }
  RegisterAllTypes();
  engine::Resources resources(root);
  // Layer names come from the project settings; content names layers by them.
  engine::LoadPhysicsSettings(resources);
  auto problems = resources.ValidateAll();
  const auto named = CheckNamedReferences(resources);
  // Both checks feed one list, so a single call reports the loading problems and the bad names
  // together.
  problems.insert(problems.end(), named.begin(), named.end());
  for (const std::string& p : problems) out << p << "\n";
  if (!problems.empty()) {
    err << "stretchy: " << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << " in " << root << "\n";
    return 1;
  }
  err << "stretchy: assets under " << root << " load without problems\n";
  return 0;
}

// Expects options that ParseOptions accepted, and checks here what depends on several options or
// on the disk. The caller's beforeFrames, if given, gets the finished scene once, just before the
// first frame.
int Run(const Options& given, std::ostream& out, std::ostream& err,
        const std::function<void(engine::Scene&)>& beforeFrames) {
  Options options = given;  // --level FILE becomes a resource path below
  engine::Debug::SetDevelopment(options.development);
  if (options.crashAtWrite) {
    // Dies as a kill -9 would: no destructor, no flush, no exit handler runs.
    engine::testing::SetAtomicWriteHook(
        [point = *options.crashAtWrite, reached = 0LL](engine::AtomicWriteStep step, bool after,
                                                       const std::filesystem::path&) mutable {
          // The order of the tests matters: reached goes up only when step and side both match.
          // With write at 3, the first two matching writes pass and the third kills the process.
          if (step == point.step && after == point.after && ++reached == point.write) std::raise(SIGKILL);
        });
  }
  engine::Paths paths = engine::Paths::Resolve(options.dataDir, nullptr);
  // Kept before --assets can move dataPath, because the build configuration is still read from the
  // installed place further down.
  const std::filesystem::path installDataPath = paths.dataPath;
  if (options.assetsDir) {
    // The services look for their installed folders under the asset root the run plays from.
    paths.assetsPath = std::filesystem::absolute(*options.assetsDir);
    // With --assets /work/assets the data path becomes /work, so the folders beside and below the
    // asset root are looked up in the same tree.
    paths.dataPath = paths.assetsPath.parent_path();
    paths.streamingAssetsPath = paths.assetsPath / "StreamingAssets";
  }
  const std::filesystem::path assetRoot = paths.assetsPath;
  // A designer may name the level's file instead of its resource path.
  if (options.levelPath && options.levelPath->ends_with(".prefab")) {
    std::error_code ec;
    // Both paths are made canonical first, so that links and ".." parts don't make a file inside
    // the root look as if it were outside.
    const std::filesystem::path file = std::filesystem::weakly_canonical(*options.levelPath, ec);
    const std::filesystem::path root = std::filesystem::weakly_canonical(assetRoot, ec);
    std::filesystem::path relative = file.lexically_relative(root);
    // For a file outside the root the relative path begins with "..", which is how such a file is
    // told apart.
    if (ec || !std::filesystem::is_regular_file(file) || relative.empty() || *relative.begin() == "..") {
      err << "stretchy: --level " << *options.levelPath << ": not a level file under the asset root " << root.string()
          << " (or give its resource path, e.g. Levels/level_003)\n";
      return 2;
    }
    // With the root /work/assets, the file /work/assets/Levels/level_003.prefab becomes
    // Levels/level_003. generic_string keeps forward slashes on every platform, as resource paths
    // use them.
    options.levelPath = relative.replace_extension().generic_string();
  }
  // The three tools return before the data folder, the player log and the scene exist. If several
  // are asked for, the first in this order runs and the others are ignored.
  if (options.validateAssets) return ValidateAssets(assetRoot, out, err);
  if (options.levelReport) return WriteLevelReport(assetRoot, *options.levelReport, out, err);
  if (options.handPictures) return RenderHandPictures(assetRoot, *options.handPictures, out, err);

  std::vector<Orvane::HyperCasual::AbOverride> overrides;
  for (const std::string& text : options.abOverrides) {
    Orvane::HyperCasual::AbOverride o;
    // Only the form PREFIX=VALUE is judged here. Whether the test and the value exist is checked
    // once the level tables are known.
    if (std::string e = Orvane::HyperCasual::ParseAbOverride(text, o); !e.empty()) {
      err << "stretchy: " << e << "\n";
      return 2;
    }
    overrides.push_back(std::move(o));
  }

  if (options.humanAim && !options.autoplay) {
    err << "stretchy: --human-aim needs --autoplay, the bot it sets the aim of\n";
    return 2;
  }
  // The watch system is later built from *options.levelPath, so this check is what guarantees that
  // the optional holds a value there.
  if (options.watch && !options.levelPath) {
    err << "stretchy: --watch needs --level PATH, the level to watch\n";
    return 2;
  }
  // A copy, so that a recording can set a limit of its own when --levels was not given.
  std::optional<long long> levelLimit = options.levels;
  // The overrides are static and outlast a run, so the file of an earlier recording has to be
  // cleared.
  Main::overrides.demoRecordFile.reset();
  if (options.recordDemo) {
    // The development window run stands in for the editor: one level, played by hand or bot.
    if (options.headless || !options.development || !options.levelPath) {
      err << "stretchy: --record-demo records in a development window run of one level: add --development and "
             "--level PATH, without --headless\n";
      return 2;
    }
    // The path is checked before it is joined to the asset root, since the recording will write to
    // the resulting file.
    if (std::string e = engine::Resources::CheckPath(*options.levelPath); !e.empty()) {
      err << "stretchy: --level " << e << "\n";
      return 2;
    }
    const std::filesystem::path file = assetRoot / (*options.levelPath + ".prefab");
    // Asked before anything is played, so a target that can't be used doesn't cost the designer a
    // finished take.
    if (std::string e = DemoLevel::CheckRecordingTarget(file); !e.empty()) {
      err << "stretchy: --record-demo " << e << "\n";
      return 2;
    }
    Main::overrides.demoRecordFile = file;
    if (!levelLimit) levelLimit = 1;  // the recording is written when its level ends
  }

  std::error_code ec;
  // An existing folder is no error here, only one that can't be made.
  std::filesystem::create_directories(paths.persistentDataPath, ec);
  if (ec) {
    err << "stretchy: cannot create the data folder " << paths.persistentDataPath << ": " << ec.message() << "\n";
    return 1;
  }
  // A run without its log is still useful, so this failure is reported and the run goes on.
  if (!engine::Debug::OpenPlayerLog(paths.persistentDataPath / "logs" / "player.jsonl"))
    err << "stretchy: cannot open the player log under " << paths.persistentDataPath << "\n";
  // A run killed in the middle of a save leaves its temporary behind; the saved file beside it is
  // whole, so the leftover only takes space.
  for (const auto& file : engine::RemoveUnfinishedWrites(paths.persistentDataPath))
    engine::Debug::Log("removed " + file.filename().string() + ", a save an earlier run did not finish");

  RegisterAllTypes();
  // Declared before the scene, which keeps a pointer to it: locals are destroyed in reverse order,
  // so the scene goes first.
  engine::PlayerPrefs prefs(paths.persistentDataPath / "prefs.json");

  EngineSetup engineSetup;  // outlives the scene: it lends the scene its services
  engineSetup.hapticsRecord = paths.persistentDataPath / "sdk" / "haptics.jsonl";
  engine::Scene scene;
  scene.SetService(&prefs);
  scene.SetService(&paths);
  // The cast keeps all 32 bits, so large seeds turn negative and stay distinct: 4294967295 becomes
  // -1.
  if (options.seed) scene.random().InitState(static_cast<int>(*options.seed));
  // A window run follows real time unless --fps asks for the same frame clock as headless runs
  // (reproducible recordings and tests).
  if (options.headless || options.fixedClock)
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(1.0 / options.fps));
  else
    scene.time().setClock(std::make_unique<engine::RealClock>());

  if (std::string e = InstallEngine(scene, options, assetRoot, engineSetup); !e.empty()) {
    err << "stretchy: " << e << "\n";
    // The exit status hangs on the wording: an error that starts with "cannot " is a failure of
    // the machine and gives 1, any other is a bad setting and gives 2. Keep that prefix when
    // changing InstallEngine's messages.
    return e.rfind("cannot ", 0) == 0 ? 1 : 2;
  }

  if (!engineSetup.soundOff.empty()) err << "stretchy: sound is off: " << engineSetup.soundOff << "\n";

  Orvane::HyperCasual::AppPlatform platform;
  platform.refreshRateNumerator = engineSetup.device.refreshNumerator;
  platform.refreshRateDenominator = engineSetup.device.refreshDenominator;
  platform.screenWidth = engineSetup.device.screen.x;
  platform.screenHeight = engineSetup.device.screen.y;
  platform.screenDpi = engineSetup.device.dpi;
  platform.hasVibrator = engineSetup.device.vibrator || engineSetup.haptics->HasVibrator();
  engine::Haptics& haptics = *engineSetup.haptics;
  platform.vibrate = [&haptics](int milliseconds) { haptics.Vibrate(milliseconds); };
  platform.vibrateDefault = [&haptics] { haptics.Vibrate(); };
  // The service's target frame rate paces a window run that follows the real clock.
  double pacedFps = options.fps;
  // Headless and fixed-clock runs ignore the request, and so does a rate of 0 or less, which would
  // break the division in the frame loop. The loop reads pacedFps after each frame, so a change
  // takes effect at once.
  platform.setTargetFrameRate = [&pacedFps, &options](int fps) {
    if (fps <= 0 || options.headless || options.fixedClock) return;
    pacedFps = fps;
    engine::Debug::Log("frame pacing: " + std::to_string(fps) + " frames a second");
  };
  if (engineSetup.window) engineSetup.window->lowMemory.Add([&platform] { platform.lowMemory.Invoke(); });
  scene.SetService(&platform);

  // Both stay null in a showcase run, so the code after this branch tests them before use.
  std::unique_ptr<Orvane::HyperCasual::ServicesHost> services;
  Main* main = nullptr;
  if (options.showcase) {
    BuildShowcase(scene, *engineSetup.resources);
  } else {
    // --ab names a test of the game's list and one of its values.
    AbTests tests;
    // The list holds paths such as LevelTables/NAME; only the part after the first slash is kept,
    // which is the form --level-table takes.
    for (const std::string& p : engineSetup.resources->List("LevelTables", typeid(engine::TextAsset)))
      tests.levelTableNames.push_back(p.substr(p.find('/') + 1));
    if (std::string e = Orvane::HyperCasual::CheckQaOverrides(tests.CreateEntries(), overrides); !e.empty()) {
      err << "stretchy: " << e << "\n";
      return 2;
    }
    if (options.levelTable && std::find(tests.levelTableNames.begin(), tests.levelTableNames.end(),
                                        *options.levelTable) == tests.levelTableNames.end()) {
      err << "stretchy: --level-table: no level table '" << *options.levelTable << "' under " << (assetRoot / "LevelTables").string()
          << " (tables: " << JoinedNames(tests.levelTableNames) << ")\n";
      return 2;
    }
    Orvane::HyperCasual::ServicesOptions so;
    so.dataDir = paths.persistentDataPath;
    so.sdkSettingsFile = options.sdkFile;
    so.abOverrides = overrides;
    so.standInMain = false;
    std::string error;
    services = Orvane::HyperCasual::InstallServices(scene, so, &error);
    if (!services) {
      err << "stretchy: " << error << "\n";
      return 2;
    }
    // The overrides are filled in before the scene is built. They are assigned even when the
    // options are empty, which wipes the values of an earlier run.
    Main::overrides.levelTable = options.levelTable;
    Main::overrides.levelPath = options.levelPath;
    Main::overrides.buildConfigFile = Orvane::HyperCasual::DefaultBuildConfigPath(installDataPath);
    main = BuildGameScene(scene, *engineSetup.resources, &error);
    if (!main) {
      err << "stretchy: " << error << "\n";
      return 1;
    }
    if (options.autoplay && options.humanAim) {
      std::string aimError;
      const std::optional<HumanAim> aim = LoadHumanAim(*options.humanAim, &aimError);
      if (!aim) {
        err << "stretchy: --human-aim " << aimError << "\n";
        return 2;
      }
      // Without --seed the bot's aim gets the fixed seed 0.
      scene.AddSystem<Autoplay>(scene, *aim, options.seed.value_or(0));
    } else if (options.autoplay) {
      scene.AddSystem<Autoplay>(scene);
    }
    if (options.watch) scene.AddSystem<LevelWatch>(scene, *engineSetup.resources, *options.levelPath);
  }

  // Outside the branch above, so the showcase can have a cursor too.
  if (options.cursor) scene.CreateGameObject("CursorViewer").AddComponent<Cinema::Cursor>().follow = FollowDemoTouches();

  engine::Debug::Log("stretchy " STRETCHY_VERSION " started" + std::string(options.headless ? " (headless)" : ""));

  if (beforeFrames) beforeFrames(scene);

  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  auto nextFrame = Clock::now();
  // The limits and the stop flag are tested before a frame, the window, errors and level count
  // after it.
  while (!LimitReached(options, scene.time()) && !gStopRequested.load()) {
    // frameCount() + 1 is the number of the frame about to run: with --low-memory-at 5 the notice
    // comes once 4 frames are counted.
    if (options.lowMemoryAtFrame && scene.time().frameCount() + 1 == *options.lowMemoryAtFrame) {
      engine::Debug::Log("low memory: raised by --low-memory-at");
      platform.lowMemory.Invoke();
    }
    scene.Frame();
    // Headless frames take microseconds of wall time: wait for a simulated SDK answer that is due,
    // so a run of N frames reports the same whatever the thread timing.
    if (options.headless && services) services->firebaseSdk().WaitForReleasedChecks();
    if (engineSetup.window && engineSetup.window->quitRequested()) break;
    if (main && main->fatalError()) break;
    if (main && levelLimit && static_cast<long long>(main->report().size()) >= *levelLimit) break;
    if (!options.headless) {
      // Hold the frame rate in a window run instead of spinning a core.
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / pacedFps));
      std::this_thread::sleep_until(nextFrame);
    }
  }

  prefs.Save();
  int status = 0;
  // Taken once after the last frame, so the report and --state-hash give the same value.
  const std::string stateHash = StateHashText(StateHash(scene));
  if (main && options.reportFile) {
    std::string error;
    if (!WriteReport(*options.reportFile, *main, stateHash, &error)) {
      err << "stretchy: cannot write the report: " << error << "\n";
      // A failed report changes the status but doesn't return, so the remaining messages and the
      // closing of the log still follow.
      status = 1;
    }
  }
  if (const auto* renderer = scene.GetSystem<engine::RenderSystem>()) {
    for (const auto& [file, why] : renderer->screenshotsMissing()) {
      err << "stretchy: --screenshot " << file.string() << " was not written: " << why << "\n";
      status = 1;
    }
  }
  if (main && main->fatalError()) {
    const std::filesystem::path log = paths.persistentDataPath / "logs" / "player.jsonl";
    // The most specific cause comes first: a problem at the start, then the single level asked
    // for, then the level table.
    if (!main->startProblem().empty())
      err << "stretchy: stopped: " << main->startProblem() << "\n";
    else if (options.levelPath)
      err << "stretchy: stopped: the level '" << *options.levelPath << "' does not load from " << assetRoot.string()
          << " (see the log " << log.string() << ")\n";
    else
      err << "stretchy: stopped: no level of the level table '" << main->levelTableName << "' loads (see the log "
          << log.string() << ")\n";
    status = 1;
  }
 const engine::Time& t = scene.time();
  if (main && options.autoplay) {
    // Counts the final report instead of the one the loop tested against the level limit.
    const ReportTotals totals = CountReport(main->FinalReport());
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    out << "autoplay: " << totals.levels << " levels played (" << totals.completed << " won, " << totals.failed
        << " failed, " << totals.rewardLevels << " reward levels, " << totals.handChanges << " hand changes), "
        << totals.kills << " kills, " << t.frameCount() << " frames in " << wall << " s ("
        << (wall > 0 ? t.frameCount() / wall : 0.0) << " fps)\n";
    if (options.humanAim)
      if (const Autoplay* bot = scene.GetSystem<Autoplay>()) out << "autoplay: " << bot->punches() << " punches\n";
  }
  if (options.stateHash) out << "stretchy: state hash " << stateHash << "\n";
  out << "stretchy: ran " << t.frameCount() << " frames, " << t.unscaledTimeAsDouble() << " s of game clock\n";
  engine::Debug::Log("stretchy stopped after " + std::to_string(t.frameCount()) + " frames");
  // Comes after the last log line, which would otherwise miss the file.
  engine::Debug::ClosePlayerLog();
  return status;
}

}  // namespace app
