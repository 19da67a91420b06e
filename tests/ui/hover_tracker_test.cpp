// Tests of the tracker of the open mouse-help box: an area's box stays while the pointer is
// inside its area or a key waits and closes once it has left, a handler keeps its own states
// and no other, a help code's box follows the code under the pointer whatever waits and is no
// area's or handler's to close, the day screens' handler gets back every box it opens, a key
// closes any box and moves the pointer away, and closing restores the screen under the box.
#include <cstdlib>
#include <vector>

#include "frame/shared_state.h"
#include "help/hover_help.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"

namespace {

class HoverTrackerTest : public ScreenTest {
 protected:
  void TearDown() override {
    show_hover_help(kHoverClose, 0, 0);  // a box a failed case left open stays in this test
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }
  static constexpr HoverArea kArea = {100, 100, 199, 139};

  // The codes whose boxes a help code's turn opened, in order; each opens an empty box.
  static std::vector<int>& Opened() {
    static std::vector<int> opened;
    return opened;
  }
  static void OpenEmptyBox(int code, int box_x, int box_y) {
    Opened().push_back(code);
    show_hover_help(kHoverEmptyBox, box_x, box_y);
  }
  void SetUp() override {
    ScreenTest::SetUp();
    Opened().clear();
  }
};

TEST_F(HoverTrackerTest, AnAreasBoxClosesOnceThePointerHasLeftTheArea) {
  struct Case {
    const char* name;
    int px, py;
    const char* script;  // input waiting when the pointer is there
    bool open_after;
  };
  const Case cases[] = {
      {"InsideTheArea", 150, 120, "", true},
      {"OnItsLastCorner", 199, 139, "", true},
      {"JustRightOfIt", 200, 120, "", false},
      {"JustBelowIt", 150, 140, "", false},
      {"OutsideWithAKeyWaiting", 300, 300, "key x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    FilledBox(7, 0, 40, 639, 349);
    const std::vector<std::uint8_t> before = SavePage();
    HoverTracker hover;
    OpenHoverBox(hover, 990, 340, 97, kArea);
    EXPECT_FALSE(PageUnchanged(before)) << "no box drawn";
    CloseHoverBoxOffArea(hover, c.px, c.py);
    EXPECT_EQ(hover.state != 0, c.open_after);
    if (!c.open_after) {
      EXPECT_TRUE(PageUnchanged(before));  // the screen under it is back
    }
  }
}

TEST_F(HoverTrackerTest, AHandlerKeepsItsOwnStatesAndNoOthers) {
  HoverTracker hover;
  int calls = 0;
  const auto handler = [&calls](int state) {
    ++calls;
    return state == 0 ? 401 : state;
  };
  EXPECT_FALSE(HoverHandlerTurn(hover, 400, 402, handler));  // it opens its box
  EXPECT_EQ(hover.state, 401);
  EXPECT_EQ(hover.kind, HoverBoxKind::kHandler);
  EXPECT_FALSE(HoverHandlerTurn(hover, 8020, 8023, handler));  // another's box is open
  EXPECT_EQ(calls, 1);
  // The pointer far off: a handler's box is the handler's to close, not the area rule's.
  CloseHoverBoxOffArea(hover, 600, 340);
  EXPECT_EQ(hover.state, 401);
  const auto closing = [](int) { return 0; };
  EXPECT_TRUE(HoverHandlerTurn(hover, 400, 402, closing));
  EXPECT_EQ(hover.state, 0);

  OpenHoverBox(hover, 990, 340, 97, kArea);
  EXPECT_FALSE(HoverHandlerTurn(hover, 400, 402, handler));  // an area's box is open
  EXPECT_EQ(hover.state, 990);
  EXPECT_EQ(calls, 1);
}

TEST_F(HoverTrackerTest, ClosingClosesWhicheverBoxIsOpen) {
  FilledBox(7, 0, 40, 639, 349);
  const std::vector<std::uint8_t> before = SavePage();
  HoverTracker hover;
  CloseHoverBox(hover);  // none open: nothing happens
  EXPECT_TRUE(PageUnchanged(before));
  OpenHoverBox(hover, 990, 340, 97, kArea);
  CloseHoverBox(hover);
  EXPECT_EQ(hover.state, 0);
  EXPECT_EQ(hover.kind, HoverBoxKind::kNone);
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_F(HoverTrackerTest, AHelpCodesBoxFollowsTheCodeUnderThePointerWhateverWaits) {
  struct Case {
    const char* name;
    const char* script;  // input waiting when the pointer has moved
    int next_code;       // under the pointer then, after 401 opened
    int state_after;
    std::vector<int> opened;
  };
  const Case cases[] = {
      {"TheSameCodeKeepsItsBoxUndrawn", "", 401, 401, {401}},
      {"AnotherCodeOpensItsOwn", "", 402, 402, {401, 402}},
      {"NoCodeClosesIt", "", 0, 0, {401}},
      {"NoCodeClosesItWithAKeyWaiting", "key x", 0, 0, {401}},
      {"AnotherCodeOpensWithAKeyWaiting", "key x", 402, 402, {401, 402}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    Opened().clear();
    FilledBox(7, 0, 40, 639, 349);
    const std::vector<std::uint8_t> before = SavePage();
    HoverTracker hover;
    EXPECT_TRUE(HoverHelpCodeTurn(hover, 0, 100, 100, OpenEmptyBox));  // nothing under it yet
    EXPECT_TRUE(PageUnchanged(before));
    EXPECT_FALSE(HoverHelpCodeTurn(hover, 401, 100, 100, OpenEmptyBox));
    EXPECT_EQ(hover.kind, HoverBoxKind::kHelpCode);
    EXPECT_EQ(HoverHelpCodeTurn(hover, c.next_code, 300, 200, OpenEmptyBox), c.state_after == 0);
    EXPECT_EQ(hover.state, c.state_after);
    EXPECT_EQ(Opened(), c.opened);
    if (c.state_after == 0) {
      EXPECT_TRUE(PageUnchanged(before));
    } else {
      EXPECT_EQ(shared_state.help_box_x, c.next_code == 401 ? 100 : 300);
    }
    CloseHoverBox(hover);
    EXPECT_TRUE(PageUnchanged(before));  // one box at a time: the first gave its place back
  }
}

TEST_F(HoverTrackerTest, AHelpCodesBoxIsNoAreasAndNoHandlersToClose) {
  int calls = 0;
  const auto handler = [&calls](int state) {
    ++calls;
    return state == 0 ? 8001 : 0;
  };
  HoverTracker hover;
  HoverHelpCodeTurn(hover, 401, 100, 100, OpenEmptyBox);
  CloseHoverBoxOffArea(hover, 600, 340);  // far off, no key: still not the area rule's
  EXPECT_EQ(hover.state, 401);
  // 401 lies among the handler's states, and still the box is not its own.
  EXPECT_FALSE(HoverHandlerTurn(hover, 160, 8017, handler));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(hover.state, 401);
  HoverHelpCodeTurn(hover, 0, 0, 0, OpenEmptyBox);

  // Nor does a help code's turn open over, or close, a handler's or an area's box.
  EXPECT_FALSE(HoverHandlerTurn(hover, 160, 8017, handler));
  EXPECT_FALSE(HoverHelpCodeTurn(hover, 402, 100, 100, OpenEmptyBox));
  EXPECT_FALSE(HoverHelpCodeTurn(hover, 0, 100, 100, OpenEmptyBox));
  EXPECT_EQ(hover.state, 8001);
  EXPECT_EQ(hover.kind, HoverBoxKind::kHandler);
  CloseHoverBox(hover);
  OpenHoverBox(hover, 990, 340, 97, kArea);
  EXPECT_FALSE(HoverHelpCodeTurn(hover, 0, 100, 100, OpenEmptyBox));
  EXPECT_EQ(hover.state, 990);
  EXPECT_EQ(Opened(), std::vector<int>{401});
}

// The day screens' handler gets its turn back for every box it opens, and closes each once the
// pointer has gone; a help code's box open over the same place keeps it from opening any.
TEST_F(HoverTrackerTest, TheDayScreensTurnClosesEveryBoxItOpens) {
  struct Case {
    const char* name;
    int px, py;
    int state;
  };
  const Case cases[] = {
      {"TheTransferKeycon", 50, 60, 2090}, {"TheDateTitle", 320, 90, 4999},
      {"ASlot", 100, 120, 160},            {"TheEscKeycon", 50, 300, 8010},
      {"TheF10Keycon", 570, 300, 8017},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    shared_state.screen_code = kScreenCalendarEditDay;
    shared_state.program_code = kProgramCalendar;
    shared_state.keycon_bar_layout = 55;
    shared_state.title_width = 200;
    FilledBox(7, 0, 40, 639, 349);
    const std::vector<std::uint8_t> before = SavePage();
    HoverTracker hover;
    EXPECT_FALSE(HoverDayScreenTurn(hover, c.px, c.py));
    EXPECT_EQ(hover.state, c.state);
    EXPECT_FALSE(HoverDayScreenTurn(hover, c.px, c.py));  // it stays while the pointer does
    EXPECT_EQ(hover.state, c.state);
    EXPECT_TRUE(HoverDayScreenTurn(hover, 620, 100));
    EXPECT_TRUE(PageUnchanged(before));

    HoverHelpCodeTurn(hover, 401, 0, 200, OpenEmptyBox);
    const std::vector<std::uint8_t> with_code_box = SavePage();
    EXPECT_FALSE(HoverDayScreenTurn(hover, c.px, c.py));
    EXPECT_EQ(hover.state, 401);
    EXPECT_TRUE(PageUnchanged(with_code_box));
    CloseHoverBox(hover);
  }
}

// Before a key: whichever box is open closes and the pointer goes out of the way; with none
// open the pointer stays where the user left it.
TEST_F(HoverTrackerTest, AKeyClosesTheOpenBoxAndPutsThePointerOutOfTheWay) {
  struct Case {
    const char* name;
    HoverBoxKind open;
  };
  const Case cases[] = {{"NoBox", HoverBoxKind::kNone},
                        {"AnAreasBox", HoverBoxKind::kArea},
                        {"AHandlersBox", HoverBoxKind::kHandler},
                        {"AHelpCodesBox", HoverBoxKind::kHelpCode}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilledBox(7, 0, 40, 639, 349);
    const std::vector<std::uint8_t> before = SavePage();
    HoverTracker hover;
    switch (c.open) {
      case HoverBoxKind::kArea:
        OpenHoverBox(hover, 990, 340, 97, kArea);
        break;
      case HoverBoxKind::kHandler:
        HoverHandlerTurn(hover, 400, 402, [](int) {
          show_hover_help(401, 440, 161);
          return 401;
        });
        break;
      case HoverBoxKind::kHelpCode:
        HoverHelpCodeTurn(hover, 401, 100, 100, OpenEmptyBox);
        break;
      case HoverBoxKind::kNone:
        break;
    }
    platform::mouse_set_position(150, 120);
    CloseHoverBoxForKey(hover);
    EXPECT_EQ(hover.state, 0);
    EXPECT_TRUE(PageUnchanged(before));
    const platform::MouseState mouse = platform::mouse_state();
    const bool moved = c.open != HoverBoxKind::kNone;
    EXPECT_EQ(mouse.x, moved ? 620 : 150);
    EXPECT_EQ(mouse.y, moved ? 300 : 120);
  }
}

}  // namespace
