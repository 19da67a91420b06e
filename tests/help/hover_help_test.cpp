// Tests of the hover help boxes: the frame and the exact restore of what lay under a box,
// also when a second box opens or a close names another place; the texts that depend on the
// screen; the day screens' handler (rows, columns, bar keycons, the display switched off);
// the top switches' handler; the click handler keeping the user's choice; reviewed boxes.
#include <cstring>
#include <filesystem>

#include "frame/parameters.h"
#include "help/hover_help.h"
#include "help_test_support.h"
#include "ui/drawing.h"

namespace {

class HoverTest : public HelpTest {
 protected:
  // The box's 151 x 57 pixels at (x, y) of page 0.
  static std::vector<std::uint8_t> BoxPixels(int x, int y) {
    std::vector<std::uint8_t> pixels;
    for (int row = y; row < y + 57; ++row) {
      for (int column = x; column < x + 151; ++column) pixels.push_back(pixel(column, row));
    }
    return pixels;
  }

  // The pixels of the box that opens for the code at (x, y) on the busy screen.
  static std::vector<std::uint8_t> BoxOf(int code, int x, int y) {
    PaintBusyScreen();
    show_hover_help(code, x, y);
    auto pixels = BoxPixels(x, y);
    show_hover_help(kHoverClose, x, y);
    return pixels;
  }

  // A box's line reads as its text: the same pixels are inked as for the text drawn whole in
  // the boxes' small fixed face, centred on the box (at 5 pixels a letter when it is too long).
  static ::testing::AssertionResult BoxLineReads(int x, int line_y, const char* text) {
    std::vector<bool> inked;
    for (int y = line_y; y < line_y + 8; ++y) {
      for (int column = x + 4; column <= x + 146; ++column) inked.push_back(pixel(column, y) != 15);
    }
    const auto shown = SavePage();
    FilledBox(15, x + 4, line_y, x + 146, line_y + 7);
    SetKeyLabelStyle(5);
    if (platform::text_width(text) > 142) platform::set_text_space(5);
    platform::draw_text(x + 75 - platform::text_width(text) / 2, line_y, text);
    std::size_t i = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = line_y; y < line_y + 8 && result; ++y) {
      for (int column = x + 4; column <= x + 146; ++column, ++i) {
        if (inked[i] != (pixel(column, y) != 15)) {
          result = ::testing::AssertionFailure() << "(" << column << "," << y << ") differs from \""
                                                 << text << "\"";
          break;
        }
      }
    }
    std::memcpy(platform::page(0).pixel, shown.data(), shown.size());
    return result;
  }
};

TEST_F(HoverTest, ClosingGivesBackExactlyWhatLayUnderTheBox) {
  struct PlaceCase {
    int code;
    int x, y;
  };
  // Over keycons and text of the busy screen, at the right edge, and the empty box codes.
  for (const PlaceCase& c : {PlaceCase{8, 101, 240}, PlaceCase{46, 490, 81},
                             PlaceCase{60, 245, 145}, PlaceCase{45, 0, 0},
                             PlaceCase{3310, 0, 240}}) {
    SCOPED_TRACE(c.code);
    PaintBusyScreen();
    const auto before = SavePage();
    show_hover_help(c.code, c.x, c.y);
    EXPECT_EQ(shared_state.help_box_x, c.x);
    EXPECT_EQ(shared_state.help_box_y, c.y);
    EXPECT_EQ(pixel(c.x, c.y), 5);
    EXPECT_EQ(pixel(c.x, c.y + 56), 5);
    show_hover_help(kHoverClose, c.x, c.y);
    EXPECT_TRUE(PageUnchanged(before));
  }
  // A second box opening gives the first one's place back first; a close that names another
  // place still gives back the pixels where the box was.
  PaintBusyScreen();
  const auto before = SavePage();
  show_hover_help(46, 490, 81);
  show_hover_help(47, 460, 81);
  show_hover_help(kHoverClose, 100, 100);
  EXPECT_TRUE(PageUnchanged(before));
  // Other windows keep their areas on the off-screen page: a box leaves it alone.
  std::memset(platform::page(1).pixel, 9, sizeof(platform::Page::pixel));
  show_hover_help(8, 0, 0);
  show_hover_help(kHoverClose, 0, 0);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(platform::page(1).pixel[y][x], 9);
  }
}

TEST_F(HoverTest, CodesWithoutTextShowAnEmptyWhiteBody) {
  for (int code : {60, 45, 160, 1, 999}) {
    SCOPED_TRACE(code);
    PaintBusyScreen();
    show_hover_help(code, 245, 145);
    EXPECT_TRUE(RectangleIs(245 + 4, 145 + 13, 245 + 146, 145 + 53, 15));
    show_hover_help(kHoverClose, 245, 145);
  }
  PaintBusyScreen();
  show_hover_help(8, 245, 145);
  EXPECT_GT(CountColor(249, 158, 391, 198, 4), 0);
  show_hover_help(kHoverClose, 245, 145);
}

TEST_F(HoverTest, TextsFollowTheScreen) {
  // The phase a switch key leads to: F8 on Qualify and F9 on Closing both name Prospect on
  // their second line; F8 on Closing names Commit.
  auto second_line = [](const std::vector<std::uint8_t>& box) {
    return std::vector<std::uint8_t>(box.begin() + 25 * 151, box.begin() + 35 * 151);
  };
  shared_state.screen_code = 921;
  const auto qualify_f8 = BoxOf(98, 245, 145);
  shared_state.screen_code = 951;
  const auto closing_f9 = BoxOf(99, 245, 145);
  const auto closing_f8 = BoxOf(98, 245, 145);
  EXPECT_EQ(second_line(qualify_f8), second_line(closing_f9));
  EXPECT_NE(second_line(closing_f8), second_line(closing_f9));
  // The Tickler edit screen's bar boxes are the Tickler's texts, not the Calendar's.
  shared_state.screen_code = 812;
  shared_state.keycon_bar_layout = 55;
  shared_state.program_code = 8;
  const auto exit_box = BoxOf(3310, 0, 240);
  const auto transfer_box = BoxOf(3002, 429, 240);
  EXPECT_NE(transfer_box, BoxOf(3012, 429, 240));
  PaintBusyScreen();
  EXPECT_EQ(update_day_hover(50, 300, 0), 8010);
  EXPECT_EQ(BoxPixels(0, 240), exit_box);
  EXPECT_EQ(update_day_hover(50, 200, 8010), 0);
  EXPECT_EQ(update_day_hover(500, 300, 0), 8016);
  EXPECT_EQ(BoxPixels(429, 240), transfer_box);
  update_day_hover(500, 200, 8016);
  // Code 231 is the Dial keycon's text, not a menu box.
  const auto dial = BoxOf(231, 50, 200);
  EXPECT_NE(dial, BoxOf(60, 50, 200));
  EXPECT_NE(dial, BoxOf(161, 50, 200));
  // "Edit " on the edit forms, "Enter " on the new ones.
  shared_state.screen_code = 711;
  PaintBusyScreen();
  show_hover_help(60, 245, 145);
  draw_slot_help(140, 245, 145);
  const auto enter = BoxPixels(245, 145);
  shared_state.screen_code = 712;
  draw_slot_help(140, 245, 145);
  EXPECT_NE(BoxPixels(245, 145), enter);
  show_hover_help(kHoverClose, 245, 145);
}

TEST_F(HoverTest, TextsSayWhatTheKeysDo) {
  struct LineCase {
    int code;
    int screen_code;
    int line_top;  // from the box's top
    const char* text;
  };
  const LineCase cases[] = {
      {990, 999, 14 + 2 * 8, "on Year Box to Choose Year"},
      {991, 999, 14 + 4 * 8, "to Choose Month"},
      // F4 exports and the screen stays for editing, on the plan and the day screens.
      {9, 912, 15 + 2 * 10, "File and go on editing"},
      {9, 812, 15 + 2 * 10, "File and go on editing"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.code);
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    PaintPlainScreen();
    show_hover_help(c.code, 245, 145);
    EXPECT_TRUE(BoxLineReads(245, 145 + c.line_top, c.text));
    show_hover_help(kHoverClose, 245, 145);
  }
}

TEST_F(HoverTest, CalendarRowsAndColumns) {
  shared_state.screen_code = 711;
  shared_state.program_code = 7;
  PaintBusyScreen();
  const auto before = SavePage();
  struct RowCase {
    int px, py;
    int code;
  };
  // First row left, first row right (x 316 and more), last row right; each changes the text
  // only, in the one box.
  for (const RowCase& c : {RowCase{100, 120, 140}, RowCase{316, 120, 148},
                           RowCase{400, 280, 155}, RowCase{315, 140, 141}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(update_day_hover(c.px, c.py, c.code == 140 ? 0 : 160), 160);
    EXPECT_EQ(shared_state.hover_row, c.code);
    const auto shown = BoxPixels(245, 145);
    draw_slot_help(c.code, 245, 145);
    EXPECT_EQ(BoxPixels(245, 145), shown);
  }
  // Leaving the rows closes the box; x 551..600, over the second column's boxes, opens none.
  EXPECT_EQ(update_day_hover(560, 200, 160), 0);
  EXPECT_TRUE(PageUnchanged(before));
  EXPECT_EQ(update_day_hover(560, 200, 0), 0);
  EXPECT_TRUE(PageUnchanged(before));
  EXPECT_EQ(shared_state.hover_row, 141);  // kept when the box closes
}

TEST_F(HoverTest, TicklerLinesTransferKeyconTitleAndBar) {
  shared_state.screen_code = 811;
  shared_state.program_code = 8;
  shared_state.keycon_bar_layout = 54;
  shared_state.title_width = 100;
  PaintBusyScreen();
  const auto before = SavePage();
  EXPECT_EQ(update_day_hover(200, 106, 0), 180);
  EXPECT_EQ(shared_state.hover_row, 160);
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(update_day_hover(200, 106 + 22 * i + 5, 180), 180);
    EXPECT_EQ(shared_state.hover_row, 160 + i);
  }
  EXPECT_EQ(update_day_hover(100, 200, 180), 0);
  EXPECT_TRUE(PageUnchanged(before));

  struct ElementCase {
    int px, py;
    int state;
    int leave_x, leave_y;
  };
  for (const ElementCase& c : {ElementCase{50, 60, 2080, 200, 20},   // the transfer keycon
                               ElementCase{16, 46, 2080, 100, 60},  // ... at its edges
                               ElementCase{320, 90, 4999, 320, 20},  // the date title
                               ElementCase{160, 300, 8001, 200, 300},  // the F2 keycon
                               ElementCase{550, 310, 8005, 550, 330}}) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(update_day_hover(c.px, c.py, 0), c.state);
    EXPECT_EQ(update_day_hover(c.px, c.py, c.state), c.state);
    EXPECT_EQ(update_day_hover(c.leave_x, c.leave_y, c.state), 0);
    EXPECT_TRUE(PageUnchanged(before));
  }
  // With the keycon display off no bar keycon opens a box.
  shared_state.keycon_display = 9;
  EXPECT_EQ(update_day_hover(160, 300, 0), 0);
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_F(HoverTest, TopSwitches) {
  PaintBusyScreen();
  const auto before = SavePage();
  struct SwitchCase {
    int display;
    int px, py;
    int state;
  };
  for (const SwitchCase& c : {SwitchCase{0, 580, 50, 46}, SwitchCase{0, 530, 50, 47},
                              SwitchCase{9, 580, 310, 48}, SwitchCase{9, 530, 50, 49}}) {
    SCOPED_TRACE(c.state);
    shared_state.keycon_display = static_cast<std::int16_t>(c.display);
    EXPECT_EQ(update_top_icon_hover(c.px, c.py, 0), c.state);
    EXPECT_EQ(update_top_icon_hover(c.px, c.py, c.state), c.state);
    EXPECT_EQ(update_top_icon_hover(300, 200, c.state), 0);
    EXPECT_TRUE(PageUnchanged(before));
  }
  // The switch's box closes when the display is switched under it.
  shared_state.keycon_display = 0;
  EXPECT_EQ(update_top_icon_hover(530, 50, 0), 47);
  shared_state.keycon_display = 9;
  EXPECT_EQ(update_top_icon_hover(530, 50, 47), 0);
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_F(HoverTest, ClickTopSwitchesKeepsTheChoiceEitherWay) {
  std::string output;
  {
    // A ready data directory: the parameters database to save into.
    const std::string command = std::string(KAVRO_BUILD_DIR) + "/kavro-db init . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  PaintPlainScreen();
  shared_state.keycon_display = 0;
  EXPECT_EQ(click_top_switches(540, 60, 0), 0);
  EXPECT_EQ(shared_state.keycon_display, 9);
  shared_state.keycon_display = 0;
  read_parameters();
  EXPECT_EQ(shared_state.keycon_display, 9);

  EXPECT_EQ(click_top_switches(590, 320, 0), 0);
  EXPECT_EQ(shared_state.keycon_display, 0);
  EXPECT_EQ(shared_state.skip_letter_keys, 20);
  shared_state.keycon_display = 9;
  read_parameters();
  EXPECT_EQ(shared_state.keycon_display, 0);

  // The mouse-help keycon switches hover help and closes its box.
  const auto before = SavePage();
  EXPECT_EQ(click_top_switches(590, 50, 0), 10);
  EXPECT_EQ(shared_state.hover_help_on, 1);
  show_hover_help(46, 490, 81);
  EXPECT_EQ(click_top_switches(590, 50, 10), 0);
  EXPECT_EQ(shared_state.hover_help_on, 0);
  EXPECT_TRUE(RectangleIs(490, 81, 574, 137, 7));  // the box is gone from the work area
}

// Reviewed pictures of boxes of every family: bar keycons, the Dial keycon, menu and
// phase-menu boxes, the Select Date Menu's texts, phase switches, a Calendar slot, a Prospect
// field, the printer keycon, a scroll-bar part and the event transfer keycon.
TEST_F(HoverTest, Pictures) {
  static platform::Page sheet;
  PaintPlainScreen();
  sheet = platform::page(0);
  struct BoxCase {
    int code;
    int screen_code;
    int x, y;
  };
  const BoxCase boxes[] = {{8, 911, 10, 45},    {3310, 812, 170, 45}, {37, 81, 330, 45},
                           {231, 221, 480, 45}, {165, 81, 10, 110},  {990, 999, 170, 110},
                           {912, 901, 330, 110}, {99, 951, 480, 110}, {145, 712, 10, 175},
                           {411, 912, 170, 175}, {3012, 711, 330, 175}, {44, 912, 480, 175},
                           {98, 921, 10, 240},   {992, 999, 170, 240}, {402, 99, 330, 240},
                           {2090, 711, 480, 240}};
  for (const BoxCase& b : boxes) {
    shared_state.screen_code = static_cast<std::int16_t>(b.screen_code);
    shared_state.action_code = 15;
    if (b.code == 145) {
      show_hover_help(60, b.x, b.y);
      draw_slot_help(b.code, b.x, b.y);
    } else if (b.code == 411) {
      show_hover_help(60, b.x, b.y);
      draw_prospect_field_help(b.code, b.x, b.y);
    } else {
      show_hover_help(b.code, b.x, b.y);
    }
    for (int row = b.y; row < b.y + 57; ++row) {
      std::memcpy(&sheet.pixel[row][b.x], &platform::page(0).pixel[row][b.x], 151);
    }
    show_hover_help(kHoverClose, b.x, b.y);
  }
  platform::page(0) = sheet;
  ExpectMatchesGolden("hover-boxes");
}

}  // namespace
