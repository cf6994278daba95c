/*
 * Checks the window in which the player picks a hand: the state and look of its items, choosing,
 * closing, and getting a hand by watching an advertisement. The fixture builds the window from its
 * real template and runs Open as a coroutine, whose end sets done. Tests fill Main::user and the
 * fake ads first, then open the window, step frames and act on an item or the close button.
 * Afterwards they read back the user data, the time scale and the save file.
 */
#include "game/windows/select_hand_window.h"

#include <gtest/gtest.h>

#include "engine/ui/locate.h"
#include "tests/game/windows/window_fixture.h"
#include "tests/support/log_recorder.h"

namespace {

using windows_testing::WindowFixture;
using State = SelectHandItem::State;

// The game scene's window and button, made from the real template.
struct SelectHandWindowTest : WindowFixture {
  engine::GameObject* ui = nullptr;
  SelectHandWindow* window = nullptr;
  bool done = false;

  // These checks are EXPECT because the ASSERT macros return from the function on failure, which a
  // constructor does not allow.
  SelectHandWindowTest() {
    engine::GameObject* templ = resources.LoadPrefab("UI/SelectHandUi");
    EXPECT_NE(templ, nullptr);
    ui = &scene.Instantiate(*templ);
    window = ui->GetComponentInChildren<SelectHandWindow>(true);
    EXPECT_NE(window, nullptr);
  }

  void Open() {
    done = false;
    // The lambda captures nothing and takes the window and the flag as parameters. Captures would
    // live in the lambda object, which is gone at the end of this statement while the coroutine
    // still runs; the parameters are kept in the coroutine itself and refer to fixture members
    // that outlive it.
    host.StartCoroutine([](SelectHandWindow& w, bool& finished) -> engine::Routine {
      co_yield w.Open();
      finished = true;
    }(*window, done));
  }
  std::vector<SelectHandItem*> Items() const { return window->contentRoot->gameObject().GetComponentsInChildren<SelectHandItem>(); }
  // Returns null when no item has the name, for instance after the window has closed and its items
  // are gone.
  SelectHandItem* Item(const std::string& name) const {
    for (SelectHandItem* item : Items())
      if (item->handMaster->name == name) return item;
    return nullptr;
  }
  // A free-standing item from the item template, initialised for one entry.
  SelectHandItem& ItemFor(HandMaster entry) {
    engine::GameObject& copy = scene.Instantiate(*resources.LoadPrefab("UI/SelectHandItem"), &canvas.transform());
    auto& item = *copy.GetComponent<SelectHandItem>();
    // Main::user has to be filled in before this, since the tests check the item's state straight
    // after it without running a frame.
    item.Initialize(*window, std::make_shared<HandMaster>(entry));
    return item;
  }
};

TEST_F(SelectHandWindowTest, ItemStatesFromTheUserData) {
  struct Case {
    const char* name;
    HandMaster entry;
    int userLevel;
    bool owned, skipped;
    State state;
    const char* label;  // "" when hidden
  };
  // In each entry the first number is the level of the free offer, the second that of the
  // advertisement, and -1 means there is none. The advertisement level has to be exceeded: 51
  // passes 50, but 50 does not. Passing the free level, as level 10 does with 5, does not unlock
  // the hand, and the label then shows 50; the free level is shown when it is the one that exists.
  const Case cases[] = {
      {"owned", {"HandCat", -1, 100}, 0, true, false, State::Owned, ""},
      {"owned, even skipped before", {"HandCat", -1, 100}, 0, true, true, State::Owned, ""},
      {"skipped", {"HandCat", -1, 100}, 0, false, true, State::Obtainable, ""},
      {"advertisement level passed", {"HandCat", -1, 50}, 51, false, false, State::Obtainable, ""},
      {"at the advertisement level it is still locked", {"HandCat", -1, 50}, 50, false, false, State::Locked, "Lv.50"},
      {"below it", {"HandCat", 5, 50}, 10, false, false, State::Locked, "Lv.50"},
      {"a free-only hand waits for its free offer", {"HandCat", 20, -1}, 10, false, false, State::Locked, "Lv.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main::user.level = c.userLevel;
    // Main::user is shared by all the cases, so the lists are reset before each one.
    Main::user.handNames = {"HandPunch"};
    Main::user.skippedHandNames.clear();
    if (c.owned) Main::user.handNames.push_back("HandCat");
    if (c.skipped) Main::user.skippedHandNames.push_back("HandCat");
    SelectHandItem& item = ItemFor(c.entry);
    EXPECT_EQ(item.state(), c.state);
    // This flag follows the state and not the saved list: it is true for a hand obtainable by
    // level alone, and false for an owned one that is still listed as skipped.
    EXPECT_EQ(item.skipped, c.state == State::Obtainable);
    EXPECT_EQ(item.handImage->color(), c.state == State::Locked ? engine::Color(0.3f, 0.3f, 0.3f, 1) : engine::Color::white());
    EXPECT_EQ(item.unlockLevelObject->activeSelf(), c.state == State::Locked);
    // An empty label stands for a hidden one, so its text is not compared.
    if (*c.label) {
      EXPECT_EQ(item.unlockLevelText->text(), c.label);
    }
    EXPECT_EQ(item.getButtonImage->gameObject().activeSelf(), c.state == State::Obtainable);
    EXPECT_NE(item.handImage->sprite(), nullptr) << "no picture HandImages/Big/HandCat";
    // What is drawn, not only the setting.
    scene.Frame();
    ASSERT_FALSE(item.handImage->mesh().vertices.empty());
    EXPECT_EQ(item.handImage->mesh().vertices[0].color, item.handImage->color());
  }
}

TEST_F(SelectHandWindowTest, GetButtonIsHalfGreyUntilAnAdvertisementIsReady) {
  Main::user.skippedHandNames = {"HandCat"};
  SelectHandItem& item = ItemFor({"HandCat", -1, 100});
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(item.getButtonImage->color(), grey);
  Frames(2);
  EXPECT_EQ(item.getButtonImage->color(), grey);

  // Pressing it while none is ready does nothing.
  item.OnGetButtonClicked();
  Frames(5);
  EXPECT_EQ(ads.shows, 0);

  ads.ready = true;
  // One frame is enough for the button to follow the advertisement in both directions, so the
  // colour is refreshed while the item lives and not just when it is made.
  Frames(1);
  EXPECT_EQ(item.getButtonImage->color(), engine::Color::white());
  ads.ready = false;
  Frames(1);
  EXPECT_EQ(item.getButtonImage->color(), grey);
}

TEST_F(SelectHandWindowTest, ChoosingAnOwnedHandClosesWithItWornButNotSaved) {
  Main::user.handNames = {"HandPunch", "HandCat"};
  Open();
  Frames(1);
  EXPECT_TRUE(window->gameObject().activeSelf());
  EXPECT_EQ(Items().size(), Main::master.hands.size());
  // The game stands still while the window is open, so nothing the window waits for may depend on
  // scaled time.
  EXPECT_EQ(scene.time().timeScale(), 0);
  // Catalogue order.
  EXPECT_EQ(Items().front()->handMaster->name, "HandPunch");
  EXPECT_EQ(Items().back()->handMaster->name, "HandTattoo");

  EXPECT_TRUE(Item("HandPunch")->wornObject->activeSelf());
  EXPECT_FALSE(Item("HandCat")->wornObject->activeSelf());

  // A locked hand cannot be chosen.
  Item("HandSpike")->OnSelected();
  // Two frames give a wrongly accepted choice time to close the window, so that done still being
  // false means something.
  Frames(2);
  EXPECT_FALSE(done);
  EXPECT_EQ(Main::user.handName, "HandPunch");

  // A real tap on the item, through the template's wiring.
  Frames(1);  // the grid has placed the items
  const std::optional<engine::Vector2> at = engine::LocateUiObject(scene, "HandItem_HandCat");
  ASSERT_TRUE(at);
  // Press and release come in two separate frames at the same point with the same pointer, which
  // together make a click on the item.
  Frame({{engine::PointerEvent::Type::Down, 0, *at}});
  Frame({{engine::PointerEvent::Type::Up, 0, *at}});
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(Main::user.handName, "HandCat");
  EXPECT_FALSE(window->gameObject().activeSelf());
  EXPECT_EQ(scene.time().timeScale(), 1);
  EXPECT_TRUE(window->contentRoot->children().empty());
  // Starts as true, so the check below passes because Saved has cleared it and not because of its
  // initial value.
  bool saved = true;
  Saved(&saved);
  EXPECT_FALSE(saved);
}

TEST_F(SelectHandWindowTest, CloseDestroysTheItemsAndReopeningRebuildsThem) {
  Open();
  Frames(2);
  EXPECT_EQ(Item("HandCat")->state(), State::Locked);
  window->closeButton->Click();
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_TRUE(window->contentRoot->children().empty());
  EXPECT_EQ(Main::user.handName, "HandPunch");

  // Changed between the two openings: the item was locked before and is obtainable now, which
  // shows that reopening reads the user data again.
  Main::user.skippedHandNames = {"HandCat"};
  Open();
  Frames(1);
  EXPECT_EQ(Items().size(), Main::master.hands.size());
  EXPECT_EQ(Item("HandCat")->state(), State::Obtainable);
}

TEST_F(SelectHandWindowTest, GettingAHandByAdvertisement) {
  struct Case {
    const char* name;
    bool reward;
  };
  for (const Case c : {Case{"rewarded: unlocked, worn, saved, closed", true}, Case{"closed early: nothing changes", false}}) {
    SCOPED_TRACE(c.name);
    Main::user.handName = "HandPunch";
    Main::user.handNames = {"HandPunch"};
    Main::user.skippedHandNames = {"HandCat"};
    // Resets the counters along with the flags, so the counts of one show and one load below
    // belong to this case alone.
    ads = {};
    ads.ready = true;
    ads.reward = c.reward;
    Open();
    Frames(1);
    SelectHandItem* item = Item("HandCat");
    ASSERT_NE(item, nullptr);
    item->OnGetButtonClicked();
    item->OnGetButtonClicked();  // a second press while it plays starts nothing
    Frames(1);
    EXPECT_TRUE(ads.playing);
    item->OnGetButtonClicked();
    window->closeButton->Click();  // under the advertisement: it must not throw the reward away
    // Lets the advertisement play to its end and adds two frames for the window to react to the
    // result.
    Frames(ads.showFrames + 2);
    EXPECT_EQ(ads.shows, 1);
    EXPECT_EQ(ads.loads, 1);
    bool saved = false;
    const UserData file = Saved(&saved);
    // With the reward the hand moves from the skipped list to the owned one, is worn and is
    // written to the file. Without it the lists stay as they were, nothing is saved, and the
    // window is still open for another try.
    if (c.reward) {
      EXPECT_TRUE(done);
      EXPECT_EQ(Main::user.handName, "HandCat");
      EXPECT_EQ(Main::user.handNames, (std::vector<std::string>{"HandPunch", "HandCat"}));
      EXPECT_TRUE(Main::user.skippedHandNames.empty());
      ASSERT_TRUE(saved);
      EXPECT_EQ(file.handName, "HandCat");
      EXPECT_EQ(file.handNames, Main::user.handNames);
    } else {
      EXPECT_FALSE(done);
      EXPECT_EQ(Main::user.handName, "HandPunch");
      EXPECT_EQ(Main::user.skippedHandNames, std::vector<std::string>{"HandCat"});
      EXPECT_EQ(Item("HandCat")->state(), State::Obtainable);
      EXPECT_FALSE(saved);
      // The window is still open in this branch, so it is closed here to let the pending Open
      // coroutine finish.
      window->closeButton->Click();
      Frames(2);
    }
    // Removes the file saved by the rewarded case; if it stayed, the next case would find it and
    // report a save that it did not make.
    std::filesystem::remove(saveDir.root() / UserData::_fileName);
  }
}

}  // namespace

namespace {

TEST_F(SelectHandWindowTest, AWindowMissingItsPartsStaysShutInsteadOfFreezingTheGame) {
  engine::testing::LogRecorder logs;
  // Replaces the fixture's window with a component that has no item template or content root
  // assigned.
  window = &scene.CreateGameObject("Bare", &canvas.transform()).AddComponent<SelectHandWindow>();
  Open();
  Frames(1);
  // Open has to end by itself within a frame. If it waited for a choice with no items to choose
  // from, the time scale would stay at 0 and the game would hang.
  EXPECT_TRUE(done);
  EXPECT_FALSE(window->gameObject().activeSelf());
  EXPECT_EQ(scene.time().timeScale(), 1);
  EXPECT_TRUE(logs.contains(engine::LogType::Error, "SelectHandWindow: no item template"));
}

}  // namespace
