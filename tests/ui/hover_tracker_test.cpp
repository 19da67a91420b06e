// Tests of the tracker of the open mouse-help box: an area's box stays while the pointer is
// inside its area or a key waits and closes once it has left, a handler keeps its own states
// and no other, and closing restores the screen under the box.
#include <cstdlib>
#include <vector>

#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/hover_tracker.h"

namespace {

class HoverTrackerTest : public ScreenTest {
 protected:
  void TearDown() override {
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }
  static constexpr HoverArea kArea = {100, 100, 199, 139};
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
    if (!c.open_after) EXPECT_TRUE(PageUnchanged(before));  // the screen under it is back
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
  EXPECT_FALSE(hover.area_box);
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
  EXPECT_FALSE(hover.area_box);
  EXPECT_TRUE(PageUnchanged(before));
}

}  // namespace
