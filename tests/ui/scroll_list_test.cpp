// Tests of the scrolling selection lists: pixel facts of the scroll bars and thumbs, which bars
// a list of a given length shows, paging up and down with the turns of long lists, dragging
// the thumb with scripted pointer moves, the entry texts of each program, the mark of a chosen
// entry, the hover states, and a reviewed picture of a list page.

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/scroll_list.h"

namespace {

class ScrollListTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetListPosition();
    shared_state.keycon_display = 9;  // no keycons drawn unless a test asks for them
  }

  void TearDown() override {
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }

  // The dither of the program's fills: ink and what lay under it in a checkerboard.
  static ::testing::AssertionResult Dithered(int x1, int y1, int x2, int y2, int ink,
                                             int paper = 15) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        const int expected = (((0xAA >> (7 - x % 8)) ^ (y % 2 == 0 ? 0 : 1)) & 1) ? ink : paper;
        if (pixel(x, y) != expected) {
          return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << pixel(x, y)
                                               << ", not " << expected;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// --- Bars and thumbs ----------------------------------------------------------------------

TEST_F(ScrollListTest, ScrollBarBoxesArrowsAndTrack) {
  for (int x : {kRightScrollBarX, kLeftScrollBarX}) {
    SCOPED_TRACE(testing::Message() << "bar at " << x);
    shared_state.list_scrollbar_y = 110;
    DrawScrollBar(x);
    const int t = 110;
    EXPECT_TRUE(OutlineIs(x, t - 15, x + 21, t, 5));
    EXPECT_TRUE(OutlineIs(x, t, x + 21, t + 126, 5));
    EXPECT_TRUE(OutlineIs(x, t + 126, x + 21, t + 141, 5));
    EXPECT_TRUE(Dithered(x + 1, t + 1, x + 20, t + 125, 7));  // the track
    EXPECT_TRUE(RectangleIs(x + 8, t - 5, x + 12, t - 3, 7));  // the arrows' small bars
    EXPECT_TRUE(RectangleIs(x + 8, t + 129, x + 13, t + 131, 7));
    EXPECT_TRUE(RectangleIs(x + 10, t - 10, x + 10, t - 5, 7));  // the arrow heads' middles
    EXPECT_TRUE(RectangleIs(x + 10, t + 131, x + 10, t + 136, 7));
    EXPECT_EQ(pixel(x + 7, t - 8), 7);  // a shading pixel
    EXPECT_TRUE(Dithered(x + 1, t - 14, x + 3, t - 1, 7));  // the up box beside the arrow
    EXPECT_EQ(pixel(x - 1, t), 0);
    EXPECT_EQ(pixel(x + 22, t), 0);
  }
}

TEST_F(ScrollListTest, BarsShownByRecordCountOncePerList) {
  struct Case {
    long count;
    bool right;
    bool left;
  };
  for (const Case& c : {Case{0, false, false}, Case{16, false, false}, Case{17, true, false},
                        Case{2000, true, false}, Case{2001, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.count << " records");
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    ResetListPosition();
    DrawScrollBars(c.count);
    EXPECT_EQ(pixel(600, 110) == 5, c.right);
    EXPECT_EQ(pixel(25, 110) == 5, c.left);
    EXPECT_EQ(shared_state.bars_drawn, 1);
    // The second call of the same list draws nothing.
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    DrawScrollBars(c.count);
    EXPECT_EQ(CountColor(0, 90, 639, 260, 0), 640 * 171);
  }
}

TEST_F(ScrollListTest, ThumbStandsAtItsPositionClampedToTheTrack) {
  struct Case {
    int thumb;
    int drawn_at;
  };
  for (const Case& c : {Case{111, 111}, Case{150, 150}, Case{221, 221}, Case{230, 222},
                        Case{100, 111}}) {
    SCOPED_TRACE(testing::Message() << "thumb " << c.thumb);
    DrawScrollBar(600);
    shared_state.page_thumb = static_cast<std::int16_t>(c.thumb);
    shared_state.page_thumb_old = static_cast<std::int16_t>(c.thumb);
    EXPECT_EQ(DrawScrollThumb(0, 600), 0);
    const int y = c.drawn_at;
    EXPECT_TRUE(OutlineIs(601, y, 620, y + 14, 12));
    EXPECT_TRUE(Dithered(602, y + 1, 619, y + 13, 7));
    EXPECT_EQ(CountColor(601, 111, 620, 236, 12), 2 * 20 + 2 * 13);  // one thumb only
  }
}

TEST_F(ScrollListTest, ThumbMovesOffItsOldPlaceAndTheLeftThumbIsBlue) {
  DrawScrollBar(25);
  shared_state.coarse_thumb = 120;
  shared_state.coarse_thumb_old = 120;
  DrawScrollThumb(0, 25);
  EXPECT_TRUE(Dithered(27, 121, 44, 133, 9));
  shared_state.coarse_thumb_old = 120;
  shared_state.coarse_thumb = 190;
  DrawScrollThumb(0, 25);
  EXPECT_TRUE(Dithered(26, 111, 45, 140, 7));  // the old place is track again
  EXPECT_TRUE(OutlineIs(26, 190, 45, 204, 12));
}

TEST_F(ScrollListTest, DraggingLookReportsTheEnds) {
  DrawScrollBar(600);
  struct Case {
    int thumb;
    int at_end;
  };
  for (const Case& c : {Case{111, 1}, Case{160, 0}, Case{221, 1}}) {
    SCOPED_TRACE(testing::Message() << "thumb " << c.thumb);
    shared_state.page_thumb = static_cast<std::int16_t>(c.thumb);
    shared_state.page_thumb_old = static_cast<std::int16_t>(c.thumb);
    EXPECT_EQ(DrawScrollThumb(1, 600), c.at_end);
    // While dragging the white fill covers the outline drawn first.
    EXPECT_EQ(pixel(601, c.thumb + 7), 15);
  }
}

// --- Paging -------------------------------------------------------------------------------

struct PagingCase {
  const char* name;
  bool down;
  int px;  // in the right bar (601..620) or the left one (26..45)
  long count;
  int thumb, coarse_thumb, coarse_page;               // before
  int thumb_after, coarse_thumb_after, coarse_after;  // after
  int page_after;
};
void PrintTo(const PagingCase& c, std::ostream* out) { *out << c.name; }

class ScrollPagingTest : public ScrollListTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ScrollPagingTest, MovesTheClickedThumbByOne) {
  const PagingCase& c = GetParam();
  shared_state.page_thumb = static_cast<std::int16_t>(c.thumb);
  shared_state.coarse_thumb = static_cast<std::int16_t>(c.coarse_thumb);
  shared_state.coarse_page = static_cast<std::int16_t>(c.coarse_page);
  const int page_before = ListPage();
  // Both list boxes hold old entries, which the redraw clears.
  FilledBox(3, 80, 110, 325, 244);
  FilledBox(3, 345, 110, 580, 244);
  if (c.down) {
    ScrollPageDown(c.px, 150, 600, 25, c.count);
  } else {
    ScrollPageUp(c.px, 150, 600, 25, c.count);
  }
  EXPECT_EQ(shared_state.page_thumb, c.thumb_after);
  EXPECT_EQ(shared_state.coarse_thumb, c.coarse_thumb_after);
  EXPECT_EQ(shared_state.coarse_page, c.coarse_after);
  EXPECT_EQ(ListPage(), c.page_after) << "from page " << page_before;
  const bool right = c.px >= 600;
  EXPECT_EQ(shared_state.page_moved, right ? 1 : 0);
  EXPECT_EQ(shared_state.coarse_moved, right ? 0 : 1);
  EXPECT_TRUE(RectangleIs(80, 110, 325, 244, 15));
  EXPECT_TRUE(RectangleIs(345, 110, 580, 244, 15));
  const int thumb_x = right ? 601 : 26;
  const int thumb_y = right ? c.thumb_after : c.coarse_thumb_after;
  EXPECT_TRUE(OutlineIs(thumb_x, thumb_y, thumb_x + 19, thumb_y + 14, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ScrollPagingTest,
    ::testing::Values(
        PagingCase{"DownFromTheTop", true, 610, 100, 111, 111, 0, 112, 111, 0, 2},
        PagingCase{"UpOnTheFirstPageStays", false, 610, 100, 111, 111, 0, 111, 111, 0, 1},
        PagingCase{"UpFromPageTwo", false, 601, 100, 112, 111, 0, 111, 111, 0, 1},
        PagingCase{"DownAtTheBottomStays", true, 620, 1500, 221, 111, 0, 221, 111, 0, 111},
        PagingCase{"DownAtTheBottomOfTheFirstTurnStays", true, 610, 5000, 221, 111, 0, 221, 111,
                   0, 111},
        // On long lists the right bar carries into the next or previous turn.
        PagingCase{"DownCarriesIntoTheNextTurn", true, 610, 5000, 221, 112, 1, 111, 112, 2, 223},
        PagingCase{"UpCarriesIntoThePreviousTurn", false, 610, 5000, 111, 112, 1, 221, 112, 0,
                   111},
        PagingCase{"NoCarryOnAShortList", false, 610, 1500, 111, 111, 1, 111, 111, 1, 112},
        // The left bar moves a whole turn of 111 pages.
        PagingCase{"LeftDown", true, 30, 5000, 111, 111, 0, 111, 112, 1, 112},
        PagingCase{"LeftUp", false, 45, 5000, 150, 113, 2, 150, 112, 1, 151},
        PagingCase{"LeftUpNeverBelowTurnZero", false, 26, 5000, 150, 111, 0, 150, 111, 0, 40},
        PagingCase{"LeftDownOnAShortListKeepsTheTurn", true, 30, 1500, 150, 111, 0, 150, 112, 0,
                   40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollListTest, PagingOutsideBothBarsChangesNothing) {
  const auto saved = SavePage();
  ScrollPageDown(590, 150, 600, 25, 5000);
  ScrollPageUp(50, 150, 600, 25, 5000);
  EXPECT_EQ(ListPage(), 1);
  EXPECT_TRUE(PageUnchanged(saved));
}

TEST_F(ScrollListTest, PageKeysPressTheirKeyconOnlyWhileTheBarIsShown) {
  struct Case {
    bool down;
    int key;
    int display;
    int keycon_last_after;
  };
  for (const Case& c : {Case{false, 62, 0, 1}, Case{true, 64, 0, 2}, Case{true, 64, 9, 3},
                        Case{true, 'x', 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " display " << c.display);
    ResetListPosition();
    shared_state.keycon_display = static_cast<std::int16_t>(c.display);
    shared_state.keycon_bar_layout = 5;
    shared_state.keycon_last = 3;
    shared_state.keycon_bar_param_c = -2;
    shared_state.last_key = static_cast<unsigned char>(c.key);
    // The key moves the thumb as a click on the bar would; page_moved keeps the bar as it is.
    if (c.down) {
      ScrollPageDown(610, 150, 600, 25, 100);
    } else {
      ScrollPageUp(610, 150, 600, 25, 100);
    }
    EXPECT_EQ(shared_state.keycon_last, c.keycon_last_after);
  }
}

TEST_F(ScrollListTest, RedrawWithoutAMoveBlanksTheBarKeycons) {
  shared_state.keycon_display = 0;
  shared_state.keycon_bar_layout = 5;
  shared_state.keycon_last = 3;
  shared_state.keycon_bar_param_c = -2;
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_GT(CountColor(100, 300, 146, 331, 5), 0);  // the ESC key name and cap
  shared_state.page_redraw = 1;
  shared_state.page_moved = 0;
  RedrawListArea(600, 25);
  // The blank look shows no key name: nothing of colour 5 in the ESC keycon's box.
  EXPECT_EQ(CountColor(94, 299, 146, 338, 5), 0);
  EXPECT_EQ(shared_state.page_redraw, 0);

  // With nothing flagged nothing is drawn.
  FilledBox(3, 80, 110, 325, 244);
  RedrawListArea(600, 25);
  EXPECT_TRUE(RectangleIs(80, 110, 325, 244, 3));
}

// --- Dragging -----------------------------------------------------------------------------

struct DragCase {
  const char* name;
  int thumb_before;
  const char* script;
  int thumb_after;
  int moved;
};
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

// Each move is held for a clock tick, as a hand would, so that the loop sees every place.
class ScrollDragTest : public ScrollListTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ScrollDragTest, ThumbFollowsThePointer) {
  const DragCase& c = GetParam();
  DrawScrollBar(600);
  shared_state.page_thumb = static_cast<std::int16_t>(c.thumb_before);
  shared_state.page_thumb_old = static_cast<std::int16_t>(c.thumb_before);
  DrawScrollThumb(0, 600);
  FilledBox(3, 80, 110, 325, 244);
  Script(c.script);
  DragScrollThumb(610, c.thumb_before + 5, 600, 25);
  EXPECT_EQ(shared_state.page_thumb, c.thumb_after);
  EXPECT_EQ(ListPage(), c.thumb_after - 110);
  EXPECT_EQ(shared_state.page_moved, c.moved);
  EXPECT_TRUE(RectangleIs(80, 110, 325, 244, 15));  // the owner shows the new page there
  // The thumb stands in its resting look at its final place, once.
  EXPECT_TRUE(OutlineIs(601, c.thumb_after, 620, c.thumb_after + 14, 12));
  EXPECT_EQ(CountColor(601, 111, 620, 236, 12), 2 * 20 + 2 * 13);
  EXPECT_EQ(shared_state.drag_x, 610);
}

TEST_F(ScrollListTest, AnEarlierClicksReleaseDoesNotEndADragStillHeld) {
  DrawScrollBar(600);
  DrawScrollThumb(0, 600);
  Script("move 610 170\nwait 1\nmove 639 200");
  // A click before, whose release nobody counted, then the press on the thumb, held.
  platform::deliver_mouse_button(0, true);
  platform::deliver_mouse_button(0, false);
  platform::deliver_mouse_button(0, true);
  DragScrollThumb(610, 116, 600, 25);
  EXPECT_EQ(shared_state.page_thumb, 170);
  EXPECT_EQ(shared_state.page_moved, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ScrollDragTest,
    ::testing::Values(
        DragCase{"DownAndRelease", 111, "move 610 140\nwait 1\nmove 610 170\nwait 1\nclick 610 180",
                 180, 0},
        DragCase{"UpAndRelease", 200, "move 610 170\nwait 1\nclick 610 150", 150, 0},
        // The pointer is kept in the bar's column, 4 above the track; the thumb stops at the top.
        DragCase{"AboveTheTrackStopsAtTheTop", 180, "move 610 60", 111, 0},
        DragCase{"BelowTheTrackStopsAtTheBottom", 150, "move 610 330", 221, 0},
        // Leaving the bar sideways after being in it ends the drag where the thumb is.
        DragCase{"LeavingSideways", 111, "move 610 170\nwait 1\nmove 639 200", 170, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Entries ------------------------------------------------------------------------------

struct EntryCase {
  const char* name;
  int program_code;
  const char* key_part;      // bytes 0..73
  const char* display_part;  // bytes 74..
  const char* shown;
  int gap;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class ShowEntryTest : public ScrollListTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ShowEntryTest, DrawsTheTextOfTheProgram) {
  const EntryCase& c = GetParam();
  shared_state.program_code = static_cast<std::int16_t>(c.program_code);
  std::strncpy(shared_state.customer_names[5], c.key_part, 74);
  std::strncpy(shared_state.customer_names[5] + 74, c.display_part, 30);
  // Entry "f": right column, third row.
  FilledBox(3, 345, 140, 580, 160);
  ShowEntry('f', 350, 145);
  const auto drawn = SavePage();
  EXPECT_EQ(CountColor(350, 145, 556, 157, 3), 0) << "the row is cleared first";
  EXPECT_EQ(CountColor(557, 140, 580, 160, 3), 24 * 21) << "nothing is drawn past the cell";

  FilledBox(3, 345, 140, 580, 160);
  FilledBox(15, 350, 145, 556, 157);
  SetBodyStyle(5, c.gap);
  // A text wider than the cell is cut at the cell's right edge.
  platform::set_text_clip(350, 145, 556, 161);
  platform::draw_text(350, 145, c.shown);
  platform::clear_text_clip();
  EXPECT_TRUE(PageUnchanged(drawn)) << "expected \"" << c.shown << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ShowEntryTest,
    ::testing::Values(
        EntryCase{"PlannerNameUpToTheSeparator", 9, "Smith, John\x7f" "0001", "ignored",
                  "Smith, John", 2},
        EntryCase{"PlannerNameAtMost29", 9, "Abcdefghijklmnopqrstuvwxyz0123456789", "",
                  "Abcdefghijklmnopqrstuvwxyz012", 2},
        EntryCase{"WideNameCutAtTheCell", 9, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "",
                  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 2},
        EntryCase{"PhoneListDisplayPart", 2, "KEY", "Baxter, Ray", "Baxter, Ray", 2},
        EntryCase{"CalendarDateWrittenOut", 7, "", "01-05-94", "January 5, 1994", 1},
        EntryCase{"TicklerDateOfTheNewCentury", 8, "", "12-25-03", "December 25, 2003", 1},
        EntryCase{"EmptyDateEntry", 7, "", "", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollListTest, MarkEntrySavesTheRowAndDithersIt) {
  struct Case {
    char letter;
    int x0;
    int y0;
  };
  for (const Case& c : {Case{'a', 85, 111}, Case{'b', 350, 111}, Case{'g', 85, 162},
                        Case{'p', 350, 230}}) {
    SCOPED_TRACE(testing::Message() << "entry " << c.letter);
    std::memset(platform::page(1).pixel, 0, sizeof(platform::Page::pixel));
    FilledBox(3, 80, 110, 580, 244);
    MarkEntry(c.letter);
    EXPECT_TRUE(Dithered(c.x0, c.y0, c.x0 + 206, c.y0 + 12, 13, 3));
    EXPECT_EQ(pixel(c.x0, c.y0 - 1), 3);  // the rows beside it stay
    EXPECT_EQ(pixel(c.x0, c.y0 + 13), 3);
    // The row as it was, on the off-screen page at (x0, 0).
    for (int y = 0; y <= 12; ++y) {
      for (int x = c.x0; x <= c.x0 + 206; ++x) ASSERT_EQ(pixel(x, y, 1), 3);
    }
    EXPECT_EQ(pixel(c.x0, 13, 1), 0);
  }
}

TEST_F(ScrollListTest, EntryHoverTextNamesTheLetterAndTheKind) {
  struct Case {
    int code;
    bool dates;
  };
  const int x = 245;
  const int y = 145;
  std::vector<std::uint8_t> pictures[4];
  int n = 0;
  for (const Case& c : {Case{303, false}, Case{314, false}, Case{323, true}, Case{334, true}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    FilledBox(3, x, y, x + 150, y + 56);
    ShowEntryHoverBox(c.code, x, y);
    EXPECT_EQ(CountColor(x + 4, y + 13, x + 146, y + 53, 3), 0);  // the text area cleared
    EXPECT_GT(CountColor(x + 4, y + 14, x + 146, y + 21, 4), 0);  // the letter, line 1
    EXPECT_EQ(CountColor(x + 4, y + 22, x + 146, y + 29, 4), 0);  // line 2 has none
    EXPECT_GT(CountColor(x + 4, y + 46, x + 146, y + 53, 4), 0);  // the letter, line 5
    pictures[n++] = SavePage();
  }
  // 303 and 323 are both entry "e": they differ only in "Name"/"Date".
  std::vector<std::uint8_t>& e_name = pictures[0];
  std::vector<std::uint8_t>& e_date = pictures[2];
  int differing_above_line_4 = 0;
  for (int row = y + 13; row < y + 38; ++row) {
    for (int col = x + 4; col <= x + 146; ++col) {
      const int at = row * platform::kScreenWidth + col;
      differing_above_line_4 += e_name[at] != e_date[at];
    }
  }
  EXPECT_EQ(differing_above_line_4, 0);
  EXPECT_NE(pictures[0], pictures[1]);  // "e" and "h"
}

// --- Hover states -------------------------------------------------------------------------

TEST_F(ScrollListTest, ScrollBarHoverStates) {
  struct Case {
    int px, py, state, after;
  };
  for (const Case& c : {Case{610, 100, 0, 400}, Case{600, 110, 0, 401}, Case{621, 236, 0, 401},
                        Case{610, 240, 0, 402}, Case{599, 150, 0, 0}, Case{610, 94, 0, 0},
                        Case{610, 252, 0, 0}, Case{610, 105, 400, 400}, Case{610, 120, 400, 0},
                        Case{630, 150, 401, 0}, Case{610, 250, 402, 402},
                        Case{610, 236, 402, 0}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.px << "," << c.py << ") state " << c.state);
    EXPECT_EQ(UpdateScrollBarHover(c.px, c.py, c.state, 403, 404, 405), c.after);
  }
}

TEST_F(ScrollListTest, BarKeyconHoverStates) {
  struct Case {
    int display, px, py, state, after;
  };
  for (const Case& c : {Case{0, 120, 300, 0, 8020}, Case{0, 232, 293, 0, 8021},
                        Case{0, 408, 324, 0, 8022}, Case{0, 540, 310, 0, 8023},
                        Case{0, 150, 300, 0, 0}, Case{0, 120, 325, 0, 0},
                        Case{9, 120, 300, 0, 0}, Case{0, 130, 310, 8020, 8020},
                        Case{0, 130, 290, 8020, 0}, Case{0, 250, 300, 8020, 0}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.px << "," << c.py << ") state " << c.state);
    shared_state.keycon_display = static_cast<std::int16_t>(c.display);
    EXPECT_EQ(UpdateBarHover4(c.px, c.py, c.state, 20, 36, 32, 33), c.after);
  }
}

// --- Picture ------------------------------------------------------------------------------

TEST_F(ScrollListTest, PictureOfAListPageWithBothBars) {
  static const char* const kNames[16] = {
      "Abbott, Helen", "Baxter, Ray",     "Castillo, Ana", "Dunmore, Peter",
      "Eklund, Sara",  "Fairweather, Jo", "Garrick, Tom",  "Holloway, Mae",
      "Iverson, Carl", "Jennings, Ruth",  "Kowalski, Ed",  "Lindqvist, Ida",
      "Montrose, Ben", "Nakamura, Yuki",  "Okafor, Chidi", "Pemberton, Lou"};
  ClearWorkArea(15);
  shared_state.keycon_display = 0;
  shared_state.program_code = 2;
  for (int k = 0; k < 16; ++k) {
    std::strncpy(shared_state.customer_names[k] + 74, kNames[k], 30);
    ShowEntry('a' + k, ListEntryTextX(k), ListEntryTextY(k));
  }
  DrawScrollBars(2500);
  DrawKeyconBar(5);
  MarkEntry('f');
  ExpectMatchesGolden("list");
}

}  // namespace
