/*
 * Opens the reward window on a coroutine, presses its buttons and checks what the offer did to the
 * user's hands, the save file, the ad counters and the HUD. A test puts an offer in
 * Main::game.rewardData, calls Open, and runs frames until the routine sets done. Main's records
 * are static, so the fixtures set them up and reset them around each test. Further tests cover the
 * two-second wait before an ad offer can be declined, a window without buttons, and the showroom
 * that displays the offered hand.
 */
#include "game/windows/ui_reward_hand_window.h"
#include "game/windows/hand_showroom.h"

#include <gtest/gtest.h>

#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/camera/register.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "game/hud/kill_count.h"
#include "game/hud/main_ui.h"
#include "tests/game/windows/window_fixture.h"
#include "tests/support/log_recorder.h"

namespace {

using windows_testing::WindowFixture;
using Names = std::vector<std::string>;

// The reward window from its template under a HUD with a level text and a kill counter.
struct UiRewardHandWindowTest : WindowFixture {
  engine::testing::LogRecorder logs;
  engine::GameObject& mainObject = scene.CreateGameObject("Main");
  MainUi& hud = scene.CreateGameObject("MainUi", &canvas.transform()).AddComponent<MainUi>();
  engine::GameObject& levelText = scene.CreateGameObject("LevelText", &hud.transform());
  engine::GameObject& killCount = scene.CreateGameObject("KillCount", &hud.transform());
  // Usable only until the window destroys itself; windowObject is the one to test after that,
  // since it turns false.
  UiRewardHandWindow* window = nullptr;
  engine::Ref<engine::GameObject> windowObject;
  bool done = false;

  UiRewardHandWindowTest() {
    // Main stays inactive: only its references are used, the game loop never starts.
    mainObject.SetActive(false);
    Main& main = mainObject.AddComponent<Main>();
    Main::instance = &main;
    hud.levelText = engine::Ref<engine::Text>(&levelText.AddComponent<engine::Text>());
    hud.killCountUi = engine::Ref<KillCount>(&killCount.AddComponent<KillCount>());
    main.mainUi = engine::Ref<MainUi>(&hud);
  }
  // The static pointer refers to a component this scene owns, so it is cleared before the scene
  // goes.
  ~UiRewardHandWindowTest() override { Main::instance = nullptr; }

  void Offer(const std::string& name, bool ad) {
    Main::game.rewardData = std::make_shared<RewardHandData>(RewardHandData{std::make_shared<HandMaster>(HandMaster{name, -1, 5}), ad});
  }
  void Open() {
    engine::GameObject& copy = scene.Instantiate(*resources.LoadPrefab("Windows/UiRewardHandWindow"), &canvas.transform());
    windowObject = engine::Ref<engine::GameObject>(&copy);
    window = copy.GetComponent<UiRewardHandWindow>();
    // The lambda captures nothing and takes its state as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda at the end
    // of this statement. The routine runs to its first wait inside StartCoroutine, so the window
    // has already logged and hidden the HUD texts when Open returns.
    host.StartCoroutine([](UiRewardHandWindow& w, bool& finished) -> engine::Routine {
      co_yield w.CoOpen();
      finished = true;
    }(*window, done));
  }
  // The reference is tested first, so a missing button reads as hidden instead of being
  // dereferenced.
  static bool Shown(const engine::Ref<UiButton>& b) { return b && b->gameObject().activeInHierarchy(); }
};

TEST_F(UiRewardHandWindowTest, OutcomeTable) {
  enum class Act { GetFree, PlayRewarded, PlayClosedEarly, SkipAfterTwoSeconds, None };
  struct Case {
    const char* name;
    bool offer, ad, adReady;
    Act act;
    // Whether this outcome writes the save file. A declined offer does too, because the skipped
    // list changed; an offer that could not be made does not.
    bool saved;
    Names handNames, skipped;
    const char* worn;
  };
  const Case cases[] = {
      {"free, get", true, false, false, Act::GetFree, true, {"HandPunch", "HandCat"}, {}, "HandCat"},
      {"ad, play, rewarded", true, true, true, Act::PlayRewarded, true, {"HandPunch", "HandCat"}, {}, "HandCat"},
      {"ad, play, closed early", true, true, true, Act::PlayClosedEarly, true, {"HandPunch"}, {"HandCat"}, "HandPunch"},
      {"ad, skip after 2 s", true, true, true, Act::SkipAfterTwoSeconds, true, {"HandPunch"}, {"HandCat"}, "HandPunch"},
      {"ad, none loaded", true, true, false, Act::None, false, {"HandPunch"}, {}, "HandPunch"},
      {"no offer", false, false, false, Act::None, false, {"HandPunch"}, {}, "HandPunch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main::user.handName = "HandPunch";
    Main::user.handNames = {"HandPunch"};
    Main::user.skippedHandNames.clear();
    // Removes the file the case before wrote, so that Saved reports on this case alone.
    std::filesystem::remove(saveDir.root() / UserData::_fileName);
    // Assigning in place zeroes the counters while the pointer given to RewardedAds::Install stays
    // valid.
    ads = {};
    ads.ready = c.adReady;
    ads.reward = c.act == Act::PlayRewarded;
    Main::game.rewardData.reset();
    if (c.offer) Offer("HandCat", c.ad);
    Open();
    Frames(1);
    switch (c.act) {
      case Act::GetFree:
        EXPECT_TRUE(Shown(window->getFreeButton));
        EXPECT_FALSE(Shown(window->playAdButton));
        window->getFreeButton->Click();
        break;
      case Act::PlayRewarded:
      case Act::PlayClosedEarly:
        EXPECT_TRUE(Shown(window->playAdButton));
        EXPECT_FALSE(Shown(window->getFreeButton));
        window->playAdButton->Click();
        break;
      case Act::SkipAfterTwoSeconds:
        // Carries the wait past two seconds, because a press on the skip button is ignored while
        // it is hidden.
        Frames(125);
        window->skipAdButton->Click();
        break;
      case Act::None:
        break;
    }
    // The ad holds the screen for showFrames frames, 3 here; the other 3 let the waiting routines
    // finish and the window be destroyed.
    Frames(ads.showFrames + 3);
    EXPECT_TRUE(done);
    EXPECT_FALSE(windowObject) << "the window destroys itself";
    EXPECT_EQ(Main::game.rewardData, nullptr);
    EXPECT_EQ(Main::user.handNames, c.handNames);
    EXPECT_EQ(Main::user.skippedHandNames, c.skipped);
    EXPECT_EQ(Main::user.handName, c.worn);
    bool saved = false;
    const UserData file = Saved(&saved);
    EXPECT_EQ(saved, c.saved);
    if (saved) {
      EXPECT_EQ(file.handNames, c.handNames);
    }
    const bool played = c.act == Act::PlayRewarded || c.act == Act::PlayClosedEarly;
    // A play costs one show and one load of the next ad, whether or not it paid; the other
    // outcomes touch neither counter.
    EXPECT_EQ(ads.shows, played ? 1 : 0);
    EXPECT_EQ(ads.loads, played ? 1 : 0);
    EXPECT_TRUE(levelText.activeSelf());
    EXPECT_TRUE(killCount.activeSelf());
  }
}

TEST_F(UiRewardHandWindowTest, SkipShowsOnlyOnceMoreThanTwoSecondsHavePassed) {
  // 1/64 s frames sum to exactly 2 s after 128 of them.
  scene.time().setClock(std::make_unique<engine::FixedStepClock>(1.0 / 64));
  // One frame under the new clock makes the delta that Open counts 1/64 s.
  Frames(1);
  ads.ready = true;
  Offer("HandCat", true);
  Open();  // the first step counts the last frame's delta, as inside a frame
  EXPECT_TRUE(logs.contains(engine::LogType::Log, "[UiRewardHandWindow.CoOpen] HandCat True"));
  EXPECT_FALSE(levelText.activeSelf());
  EXPECT_FALSE(killCount.activeSelf());
  window->skipAdButton->Click();  // hidden: ignored
  // Open counted one delta, so 127 more give 128 / 64 = 2 s, which is not yet more than two. The
  // next frame makes 129 / 64 and the button appears. Sixty-fourths are exact in binary, so no
  // rounding blurs the limit.
  Frames(127);
  EXPECT_FALSE(Shown(window->skipAdButton)) << "exactly 2 s";
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(Shown(window->skipAdButton));
  // A press now declines.
  window->skipAdButton->Click();
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(Main::user.skippedHandNames, Names{"HandCat"});
}

TEST_F(UiRewardHandWindowTest, AFreeOfferHasNoDeclineAndNamesAreNotAddedTwice) {
  // The offered hand is already owned, so accepting it has to leave the list at two names.
  Main::user.handNames = {"HandPunch", "HandCat"};
  Offer("HandCat", false);
  Open();
  Frames(400);
  EXPECT_FALSE(done);
  EXPECT_FALSE(Shown(window->skipAdButton));
  EXPECT_TRUE(logs.contains(engine::LogType::Log, "[UiRewardHandWindow.CoOpen] HandCat False"));
  window->getFreeButton->Click();
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(Main::user.handNames, (Names{"HandPunch", "HandCat"}));

  // The same rule for declining: a name already skipped is not added again.
  Main::user.skippedHandNames = {"HandSpike"};
  ads.ready = true;
  Offer("HandSpike", true);
  // The first window left done true, and Open does not reset it.
  done = false;
  Open();
  Frames(122);
  window->skipAdButton->Click();
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(Main::user.skippedHandNames, Names{"HandSpike"});
}

}  // namespace

namespace {

TEST_F(UiRewardHandWindowTest, TheShowroomShowsTheOfferedFistOnly) {
  // The showroom level is a whole scene: the player, its camera and hand, a stage.
  engine::RegisterPhysicsTypes();
  engine::RegisterAudioTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  RegisterGameTypes();
  engine::LoadPhysicsSettings(resources, &scene.AddSystem<engine::PhysicsWorld>(scene));  // layer names
  engine::GameObject* templ = resources.LoadPrefab("RewardLevels/RewardLevel");
  ASSERT_NE(templ, nullptr);
  Offer("HandCat", false);
  // The hand is in place as soon as Instantiate returns; the checks below run no frame first.
  engine::GameObject& room = scene.Instantiate(*templ);
  HandShowroom* showroom = room.GetComponentInChildren<HandShowroom>();
  ASSERT_NE(showroom, nullptr);
  ASSERT_NE(showroom->shown(), nullptr);
  engine::GameObject& shown = *showroom->shown();
  EXPECT_NE(shown.transform().Find("Hand"), nullptr);
  EXPECT_FALSE(shown.transform().Find("Arm")->gameObject().activeSelf());
  for (engine::Rigidbody* body : shown.GetComponentsInChildren<engine::Rigidbody>(true)) EXPECT_FALSE(body->enabled());
  // The window clearing the offer leaves the shown hand in place for the rest of the showroom.
  const engine::Quaternion before = shown.transform().rotation();
  Main::game.rewardData.reset();
  Frames(10);
  EXPECT_NE(showroom->shown(), nullptr);
  EXPECT_NE(shown.transform().rotation(), before) << "it turns";
  scene.DestroyImmediate(room);

  // The offer was cleared above, so this second copy of the room has no hand to show.
  engine::GameObject& empty = scene.Instantiate(*templ);
  EXPECT_EQ(empty.GetComponentInChildren<HandShowroom>()->shown(), nullptr);
}

}  // namespace

namespace {

TEST_F(UiRewardHandWindowTest, AWindowWithoutItsButtonDropsTheOfferInsteadOfHanging) {
  Offer("HandCat", false);
  // Built by hand instead of from the template, so its button references are unset. The routine
  // must still end: it logs an error, clears the offer and gives no hand.
  engine::GameObject& bare = scene.CreateGameObject("UiRewardHandWindow", &canvas.transform());
  host.StartCoroutine([](UiRewardHandWindow& w, bool& finished) -> engine::Routine {
    co_yield w.CoOpen();
    finished = true;
  }(bare.AddComponent<UiRewardHandWindow>(), done));
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(Main::game.rewardData, nullptr);
  EXPECT_EQ(Main::user.handNames, Names{"HandPunch"});
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "no getFreeButton"));
}

}  // namespace

// What runs after the window in the same frame (the next level loads there) draws without it.
TEST_F(UiRewardHandWindowTest, AClosedWindowIsHiddenInTheFrameItCloses) {
  Offer("HandCat", false);
  engine::GameObject& copy = scene.Instantiate(*resources.LoadPrefab("Windows/UiRewardHandWindow"), &canvas.transform());
  windowObject = engine::Ref<engine::GameObject>(&copy);
  window = copy.GetComponent<UiRewardHandWindow>();
  // Starts true, so the test also fails if the routine never gets past CoOpen.
  bool shownAfterClose = true;
  // The object comes as a Ref because it may be gone once CoOpen ends; destroyed and inactive both
  // count as hidden.
  host.StartCoroutine([](UiRewardHandWindow& w, engine::Ref<engine::GameObject> object, bool& shown) -> engine::Routine {
    co_yield w.CoOpen();
    shown = object && object->activeInHierarchy();
  }(*window, windowObject, shownAfterClose));
  Frames(1);
  window->getFreeButton->Click();
  Frames(3);
  EXPECT_FALSE(windowObject);
  EXPECT_FALSE(shownAfterClose);
}
