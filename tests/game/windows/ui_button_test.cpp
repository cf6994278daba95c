/*
 * Feeds a button pointer events one scene frame at a time and checks the click, down, up and held
 * flags as another component reads them from its Update. Step queues events, runs a frame and
 * returns the line the reader wrote during it. The flags have to be read inside the frame because
 * click, down and up do not outlast it; only the held state carries over until a release or until
 * the button is disabled.
 */
#include "game/windows/ui_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

namespace {

using namespace ui_testing;
using Type = PointerEvent::Type;

// Reads the button's flags in Update, as the game's routines do, one line per frame.
class FlagReader : public Component {
 public:
  Ref<UiButton> button;
  std::vector<std::string> frames;

 protected:
  void Update() override {
    const UiButton* b = button.get();
    std::string s;
    s += b->justClicked() ? 'C' : '-';
    s += b->justPointerDown() ? 'D' : '-';
    s += b->justPointerUp() ? 'U' : '-';
    s += b->pointerDown() ? 'H' : '-';
    frames.push_back(s);
  }
};

struct UiButtonTest : ::testing::Test, UiFixture {
  Canvas& canvas = AddCanvas("Canvas");
  UiButton& button = AddImage("Button", canvas.transform(), {0, 0}, {200, 200}, false).gameObject().AddComponent<UiButton>();
  FlagReader& reader = scene.CreateGameObject("Reader").AddComponent<FlagReader>();

  UiButtonTest() { reader.button = Ref<UiButton>(&button); }

  // The flags as the reader saw them in one frame with these events.
  std::string Step(std::initializer_list<PointerEvent> events = {}) {
    Frame(events);
    return reader.frames.back();
  }
};

TEST_F(UiButtonTest, PointerSequencesAsReadEachFrame) {
  struct Case {
    const char* name;
    std::vector<std::vector<PointerEvent>> frames;
    std::vector<std::string> seen;  // C clicked, D down, U up, H held
  };
  const Case cases[] = {
      {"a click lasts exactly the frame it happened in",
       {{{Type::Down, 0, Screen(0, 0)}}, {{Type::Up, 0, Screen(0, 0)}}, {}, {}},
       {"-D-H", "C-U-", "----", "----"}},
      {"press and release within one frame",
       {{{Type::Down, 0, Screen(10, 0)}, {Type::Up, 0, Screen(10, 0)}}, {}},
       {"CDU-", "----"}},
      {"press, move off and release elsewhere is no click",
       {{{Type::Down, 0, Screen(0, 0)}}, {{Type::Move, 0, Screen(400, 0)}}, {{Type::Up, 0, Screen(400, 0)}}, {}},
       {"-D-H", "---H", "--U-", "----"}},
      {"a press elsewhere does not reach the button",
       {{{Type::Down, 0, Screen(400, 0)}}, {{Type::Up, 0, Screen(0, 0)}}},
       {"----", "----"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame();  // a quiet frame ends whatever the case before left held
    std::vector<std::string> seen;
    for (const auto& events : c.frames) {
      // Events in one inner list are queued before the same frame, so a Down and an Up at (10, 0)
      // read as "CDU-", with the hold already over.
      for (const PointerEvent& e : events) input.QueuePointer(e);
      scene.Frame();
      seen.push_back(reader.frames.back());
    }
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(UiButtonTest, AClickIsGoneNextFrameEvenUnread) {
  // With its object inactive the reader gets no Update, so the click has to expire without being
  // read.
  reader.gameObject().SetActive(false);
  Frame({{Type::Down, 0, Screen(0, 0)}, {Type::Up, 0, Screen(0, 0)}});
  EXPECT_FALSE(button.justClicked());
  // Click() outside a frame sets the flag at once, and it lasts until the next frame has run.
  button.Click();
  EXPECT_TRUE(button.justClicked());
  Frame();
  EXPECT_FALSE(button.justClicked());
}

TEST_F(UiButtonTest, DisablingAHeldButtonClearsItForGood) {
  EXPECT_EQ(Step({{Type::Down, 0, Screen(0, 0)}}), "-D-H");
  // No Up event ever follows this press, so disabling itself has to drop the held state, or
  // enabling again would bring it back.
  button.SetActive(false);
  EXPECT_FALSE(button.pointerDown());
  EXPECT_FALSE(button.enabled());
  EXPECT_TRUE(button.gameObject().activeSelf());  // the component, not its object
  button.SetActive(true);
  EXPECT_FALSE(button.pointerDown());
  EXPECT_EQ(Step(), "----");
}

}  // namespace
