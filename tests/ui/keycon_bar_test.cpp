// Tests of the keycon bar: every layout's keycon boxes, outlines and key names, the labels of
// the list, plan and day screens, the set-up DrawKeyconBar leaves in the shared variables, the
// three looks, the press feedback of bar keycons and small keys, the keycon display switched
// off, the small keys kept by skip_letter_keys, and a reviewed picture of every bar.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"

namespace {

// One expected bar. `code` is the value put in keycon_bar_layout, and `xs` and `names` run in
// parallel from left to right, so an entry added to one needs its partner in the other. A keycon's
// box reaches from (x - 8, y - 7) to (x + 44, y + 32).
struct Layout {
  int code;
  int y;
  // True when the box edge is drawn in colour 5. Otherwise the edge has colour 15, the same as the
  // box's filling.
  bool outlined;
  std::vector<int> xs;
  std::vector<const char*> names;
};

// The table is a function-local static, so it is built on the first call and is ready when the
// test suite is instantiated during static initialisation.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {5, 306, false, {102, 234, 366, 498}, {"ESC", "F4", "F6", "F10"}},
      {6, 305, false, {41, 115, 189, 263, 337, 411, 485, 559},
       {"ESC", "1", "2", "3", "4", "5", "6", "F10"}},
      {8, 306, false, {221, 366}, {"ESC", "F10"}},
      {14, 307, true, {51, 134, 217, 300, 383, 466, 549},
       {"ESC", "F1", "F2", "F4", "F8", "F9", "F10"}},
      {16, 305, false, {51, 134, 217, 300, 383, 466, 549},
       {"ESC", "1", "2", "3", "4", "5", "F10"}},
      {20, 288, false, {105, 405, 495}, {"F9", "F10", "ESC"}},
      {23, 307, false, {68, 163, 258, 353, 448, 543}, {"ESC", "1", "2", "3", "4", "F10"}},
      {30, 307, true, {80, 190, 300, 410, 520}, {"ESC", "F2", "F8", "F9", "F10"}},
      {40, 307, true, {166, 261, 356, 451, 546}, {"ESC", "F2", "F8", "F9", "F10"}},
      {54, 307, true, {63, 158, 253, 348, 443, 538}, {"ESC", "F2", "F7", "F8", "F9", "F10"}},
      {55, 307, true, {41, 115, 189, 263, 337, 411, 485, 559},
       {"ESC", "F1", "F2", "F4", "F7", "F8", "F9", "F10"}},
  };
  return layouts;
}

// googletest finds this overload through the namespace of Layout, so it has to stay beside the
// struct. Without it a failing case would show the parameter as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << "layout " << layout.code; }

// How far right of the keycon's x + L its key name starts.
int NameOffset(const std::string& name) {
  // "F10" has to be tested before the general F case, which would otherwise give it 8. In layout 5
  // the F10 keycon has x 498, so its raised name starts at 498 + 3 + 5 = 506.
  if (name == "ESC") return 3;
  if (name == "F10") return 5;
  if (name[0] == 'F') return 8;
  return 11;
}

// The text styles a bar uses. TextInk must be given the one the bar itself used, or the two sets
// of pixels do not match.
enum class Style { kKeyName, kListLabel, kLabel, kSmallKey };

void SetStyle(Style style, int color) {
  switch (style) {
    case Style::kKeyName: SetBodyLightStyle(color); break;
    case Style::kListLabel: SetBarLabelStyle(color, 49); break;
    case Style::kLabel: SetBarLabelStyle(color, 48); break;
    case Style::kSmallKey:
      // Same style as kLabel; the text space of 2 is the one difference.
      SetBarLabelStyle(color, 48);
      platform::set_text_space(2);
      break;
  }
}

// Helpers shared by the bar tests. The bar is drawn on page 0, while page 1 serves as scratch
// space for finding the pixels of a text.
class KeyconBarTest : public ScreenTest {
 protected:
  // A bar set up by hand, as the menus, the date selection and the dialer do.
  static void SetUpBar(int layout, int last, int small_keys = -2) {
    // `last` is the index of the last keycon, one less than their number. `small_keys` is likewise
    // the index of the last small key, 15 for a to p, and -2 stands for none.
    shared_state.keycon_bar_layout = static_cast<std::int16_t>(layout);
    shared_state.keycon_last = static_cast<std::int16_t>(last);
    shared_state.keycon_bar_param_c = static_cast<std::int16_t>(small_keys);
  }

  // The pixels a text would cover when drawn at (x, y) in the style, found by drawing it alone
  // on the off-screen page.
  static std::vector<platform::Point> TextInk(Style style, int x, int y, const char* text) {
    // The scratch page is wiped first, or the ink of the text measured before would be counted as
    // well. Colour 1 then stands out against the 0 of the empty page.
    std::memset(platform::page(1).pixel, 0, sizeof(platform::Page::pixel));
    platform::set_active_page(1);
    SetStyle(style, 1);
    platform::draw_text(x, y, text);
    // Drawing has to return to page 0 before the helper ends, because the tests draw and compare
    // there. The text style is not restored.
    platform::set_active_page(0);
    std::vector<platform::Point> ink;
    for (int row = 0; row < platform::kScreenHeight; ++row) {
      for (int column = 0; column < platform::kScreenWidth; ++column) {
        if (pixel(column, row, 1) == 1) ink.push_back({column, row});
      }
    }
    return ink;
  }

  // The text stands at (x, y) in the colour: every pixel of its ink has the colour, and inside
  // the area nothing else has it.
  static ::testing::AssertionResult TextAt(Style style, int x, int y, const char* text,
                                           int color, int x1, int y1, int x2, int y2) {
    const std::vector<platform::Point> ink = TextInk(style, x, y, text);
    // Without this check a text that draws nothing would pass on an area free of the colour, since
    // both counts would be 0.
    if (ink.empty()) return ::testing::AssertionFailure() << "\"" << text << "\" has no ink";
    for (const platform::Point& point : ink) {
      if (pixel(point.x, point.y) != color) {
        return ::testing::AssertionFailure()
               << "\"" << text << "\" at (" << x << "," << y << "): pixel (" << point.x << ","
               << point.y << ") is " << pixel(point.x, point.y) << ", not " << color;
      }
    }
    // The loop above has shown that the ink is present, so an equal count means that nothing else
    // in the area has the colour. The area must hold the whole text and leave out other things of
    // that colour, such as a box edge.
    const int found = CountColor(x1, y1, x2, y2, color);
    if (found != static_cast<int>(ink.size())) {
      return ::testing::AssertionFailure() << found << " pixels of colour " << color
                                           << " in the area, but \"" << text << "\" has "
                                           << ink.size();
    }
    return ::testing::AssertionSuccess();
  }

  // Takes a plain function pointer, so a lambda passed here cannot capture. The subtraction is
  // unsigned and stays right if the counter wraps during the action.
  static std::uint32_t TicksOf(void (*action)()) {
    const std::uint32_t before = platform::bios_ticks();
    action();
    return platform::bios_ticks() - before;
  }
};

// googletest wants parameter names that are unique and made of letters and digits, so two layouts
// may not share a code.
std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  return "layout" + std::to_string(info.param.code);
}

class EveryLayoutTest : public KeyconBarTest, public ::testing::WithParamInterface<Layout> {};

// Draws a whole bar in the raised look and checks it from the outside in: box edge, the black ring
// around it, cap, name.
TEST_P(EveryLayoutTest, FullDrawPutsEachKeyconInItsBoxWithItsName) {
  const Layout& layout = GetParam();
  const int count = static_cast<int>(layout.xs.size());
  SetUpBar(layout.code, count - 1);
  DrawBarKeycons(1, kBarLookRaised);

  // After a full draw the index stands on the last keycon again, so the same bar can be drawn once
  // more without a new set-up.
  EXPECT_EQ(shared_state.keycon_last, count - 1);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(layout.names[i]);
    const int x = layout.xs[i];
    const int y = layout.y;
    // For the first keycon of layout 5, x 102 and y 306, the box runs from (94, 299) to (146,
    // 338). The second check wants a ring of colour 0 one pixel further out, which catches a box
    // drawn too large.
    EXPECT_TRUE(OutlineIs(x - 8, y - 7, x + 44, y + 32, layout.outlined ? 5 : 15));
    EXPECT_TRUE(OutlineIs(x - 9, y - 8, x + 45, y + 33, 0));
    // The raised cap sits 3 right and 3 up, white, with the name in ink.
    EXPECT_EQ(pixel(x + 3, y - 3), 7);
    // The cap's far corner lies 30 right and 22 down from its near one. For F4 of layout 5, at x
    // 234 and y 306, that is (267, 325).
    EXPECT_EQ(pixel(x + 3 + 30, y - 3 + 22), 7);
    EXPECT_EQ(pixel(x + 3 + 15, y - 3 + 2), 15);
    // The area starts one pixel inside the box edge, because outlined layouts draw that edge in 5,
    // the colour of the name.
    EXPECT_TRUE(TextAt(Style::kKeyName, x + 3 + NameOffset(layout.names[i]), y - 3 + 5,
                       layout.names[i], 5, x - 7, y - 6, x + 43, y + 31));
  }
}

// With keycon_display at 9 there are three outcomes: layout 20 keeps its caps, layout 5 shows
// empty boxes, and the others keep box and name but lose the cap.
TEST_P(EveryLayoutTest, KeyconDisplayOffLeavesTheCapsOffExceptOnTheDialer) {
  const Layout& layout = GetParam();
  shared_state.keycon_display = 9;
  SetUpBar(layout.code, static_cast<int>(layout.xs.size()) - 1);
  DrawBarKeycons(1, kBarLookRaised);

  for (size_t i = 0; i < layout.xs.size(); ++i) {
    SCOPED_TRACE(layout.names[i]);
    const int x = layout.xs[i];
    const int y = layout.y;
    // Colour 7 gives a cap away. White would not do, as the box around the cap is white too.
    const int inside_caps = CountColor(x - 7, y - 6, x + 43, y + 31, 7);
    if (layout.code == 20) {
      EXPECT_GT(inside_caps, 0);
    } else {
      EXPECT_EQ(inside_caps, 0);
    }
    if (layout.code == 5) {
      EXPECT_TRUE(RectangleIs(x - 8, y - 7, x + 44, y + 32, 15)) << "the list bar stays blank";
    } else {
      // Layout 20 comes through here as well, so its names are checked on top of its caps. The
      // name stands where it would on a raised cap, even when there is none.
      EXPECT_TRUE(OutlineIs(x - 8, y - 7, x + 44, y + 32, layout.outlined ? 5 : 15));
      EXPECT_TRUE(TextAt(Style::kKeyName, x + 3 + NameOffset(layout.names[i]), y - 3 + 5,
                         layout.names[i], 5, x - 7, y - 6, x + 43, y + 31));
    }
  }
}

// Both tests run once for each of the eleven layouts.
INSTANTIATE_TEST_SUITE_P(KeyconBar, EveryLayoutTest, ::testing::ValuesIn(Layouts()),
                         LayoutName);

// The argument alone does not settle the layout. With 11, screens 911 and 951 give layout 30 while
// 912 and 952 give 14; with 54, the screens ending in 11 give 54 and those ending in 12 give 55.
// Action code 25 takes the small keys off the list bar.
TEST_F(KeyconBarTest, DrawKeyconBarSetsUpTheBarOfTheScreen) {
  struct Case {
    int p;
    int screen;
    int action;
    int layout;
    int last;
    int small_keys;
  };
  const Case cases[] = {
      {5, 0, 0, 5, 3, 15},     {5, 0, 25, 5, 3, -2},    {11, 911, 0, 30, 4, -2},
      {11, 951, 0, 30, 4, -2}, {11, 912, 0, 14, 6, -2}, {11, 952, 0, 14, 6, -2},
      {54, 711, 0, 54, 5, -2}, {54, 811, 0, 54, 5, -2}, {54, 712, 0, 55, 7, -2},
      {54, 812, 0, 55, 7, -2}, {40, 0, 0, 40, 4, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("p " + std::to_string(c.p) + " screen " + std::to_string(c.screen) +
                 " action " + std::to_string(c.action));
    // googletest runs SetUp once for the whole test, so it is called again here to give each case
    // a fresh start.
    SetUp();
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    shared_state.action_code = static_cast<std::int16_t>(c.action);
    // 99 is none of the expected results, so a 15 or -2 found afterwards must have been written by
    // DrawKeyconBar.
    shared_state.keycon_bar_param_c = 99;
    DrawKeyconBar(c.p);
    EXPECT_EQ(shared_state.keycon_bar_layout, c.layout);
    EXPECT_EQ(shared_state.keycon_last, c.last);
    EXPECT_EQ(shared_state.keycon_bar_param_c, c.small_keys);
  }
}

// Drawing a digit or letter key stores its character in last_key, and ESC and the function keys do
// not. Layout 23 ends in "4", "F10" and therefore leaves '4'. A caller that needs last_key must
// set it after the full draw.
TEST_F(KeyconBarTest, FullDrawLeavesTheLastDigitOrLetterInLastKey) {
  DrawKeyconBar(5);
  EXPECT_EQ(shared_state.last_key, 'p');

  SetUpBar(23, 5);
  shared_state.last_key = 27;
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_EQ(shared_state.last_key, '4');

  SetUpBar(6, 7);
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_EQ(shared_state.last_key, '6');

  // A bar without digits or letters leaves the key alone.
  SetUpBar(30, 4);
  shared_state.last_key = 60;
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_EQ(shared_state.last_key, 60);
}

// `x` is the column where the label's text starts, and the labels share row 291. The list bar has
// its own label style and colour 5, the other bars use 13.
TEST_F(KeyconBarTest, LabelsStandOverTheirKeycons) {
  struct Case {
    int p;
    int screen;
    const char* label;
    int x;
  };
  const Case cases[] = {
      {5, 0, "Exit", 110},          {5, 0, "Previous", 229},    {5, 0, "More", 373},
      {5, 0, "Help", 504},          {11, 911, "Exit", 88},      {11, 911, "Save & Exit", 176},
      {11, 911, "Closing", 296},    {11, 911, "Qualify", 409},  {11, 911, "Help", 526},
      {11, 912, "Delete", 135},     {11, 912, "Export", 302},   {11, 912, "Closing", 379},
      {11, 912, "Qualify", 465},    {11, 912, "Help", 555},     {11, 931, "Qualify", 299},
      {11, 931, "Commit", 410},     {11, 942, "Verify", 382},   {11, 942, "Closing", 463},
      {11, 951, "Commit", 302},     {11, 951, "Prospect", 404}, {11, 952, "Prospect", 460},
      {54, 711, "Exit", 70},        {54, 711, "Save & Exit", 145},
      {54, 711, "Previous Day", 236}, {54, 711, "Next Day", 343},
      {54, 711, "Transfer", 438},   {54, 711, "Help", 544},     {54, 812, "Exit", 49},
      {54, 812, "Delete", 116},     {54, 812, "Export", 265},   {54, 812, "Previous Day", 320},
      {54, 812, "Next Day", 406},   {54, 812, "Transfer", 480}, {54, 812, "Help", 565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " on screen " + std::to_string(c.screen));
    // The state is not set up again between cases, so the page is wiped to keep the labels of the
    // previous case from satisfying this one.
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    DrawKeyconBar(c.p);
    const Style style = c.p == 5 ? Style::kListLabel : Style::kLabel;
    const int color = c.p == 5 ? 5 : 13;
    const std::vector<platform::Point> ink = TextInk(style, c.x, 291, c.label);
    // TextAt does not fit here, because neighbouring labels share the colour and the row. The
    // label's own pixels are checked instead, followed by the three columns to its left.
    for (const platform::Point& point : ink) {
      ASSERT_EQ(pixel(point.x, point.y), color) << "at (" << point.x << "," << point.y << ")";
    }
    // Nothing of the label spills left of its x.
    EXPECT_EQ(CountColor(c.x - 3, 291, c.x - 1, 298, color), 0);
  }
}

// Labels depend on argument and screen together: 11 draws them on 911 but not on 711, and 54 the
// other way round.
TEST_F(KeyconBarTest, BarsWithoutFixedLabelPlacesDrawNoLabels) {
  struct Case {
    int p;
    int screen;
  };
  // 40 is a screen of another program under a pop-up; 11 and 54 off their own screens.
  const Case cases[] = {{40, 0}, {40, 911}, {11, 711}, {11, 0}, {54, 911}, {54, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("p " + std::to_string(c.p) + " screen " + std::to_string(c.screen));
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    DrawKeyconBar(c.p);
    // The strip tested lies above the keycon boxes and covers the label row at 291 over the full
    // screen width.
    EXPECT_TRUE(RectangleIs(0, 285, 639, 298, 0));
    EXPECT_GT(CountColor(0, 299, 639, 339, 7), 0) << "the keycons are still drawn";
  }
}

// keycon_display governs the bar's caps and labels but not the small keys, which keep their caps
// and their count.
TEST_F(KeyconBarTest, ListBarWithTheDisplayOffHasBlankBoxesAndStillTheSmallKeys) {
  shared_state.keycon_display = 9;
  DrawKeyconBar(5);
  EXPECT_TRUE(RectangleIs(0, 285, 639, 298, 0)) << "no labels";
  for (int x : {102, 234, 366, 498}) EXPECT_TRUE(RectangleIs(x - 8, 299, x + 44, 338, 15));
  EXPECT_EQ(pixel(63 + 2, 112 - 2), 7) << "small key a";
  EXPECT_EQ(pixel(327 + 2 + 10, 231 - 2), 7) << "small key p";
  EXPECT_EQ(shared_state.keycon_bar_param_c, 15);
}

// The bar's own keys are ESC and function keys, so last_key staying 0 confirms that no letter was
// drawn.
TEST_F(KeyconBarTest, ListBarWithoutSmallKeysForActionCode25) {
  shared_state.action_code = 25;
  DrawKeyconBar(5);
  EXPECT_TRUE(RectangleIs(0, 100, 639, 250, 0));
  EXPECT_EQ(shared_state.last_key, 0);
}

// A single draw serves all the cases, as the checks read page 0 and TextInk writes to page 1.
TEST_F(KeyconBarTest, SmallKeysStandBesideTheListEntries) {
  struct Case {
    char letter;
    int x;
    int y;
    int letter_x;  // the narrow letters one pixel further right
  };
  // The small keys fill two columns, at x 63 and 327, in rows 17 apart from y 112. 'h' has index
  // 7, so it is in the right column of the fourth row: 112 + 3 * 17 = 163. Letters start 5 right
  // of the key's x, or 6 for the narrow ones: 68 for 'a', 69 for 'i'.
  const Case cases[] = {{'a', 63, 112, 68},  {'b', 327, 112, 332}, {'c', 63, 129, 68},
                        {'h', 327, 163, 332}, {'i', 63, 180, 69},  {'l', 327, 197, 333},
                        {'o', 63, 231, 68},  {'p', 327, 231, 332}};
  DrawKeyconBar(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    EXPECT_TRUE(OutlineIs(c.x - 4, c.y - 5, c.x + 19, c.y + 13, 15));
    // The pixels just outside the left and right edges must still be black, which fixes the width
    // of the box.
    EXPECT_EQ(pixel(c.x - 5, c.y), 0);
    EXPECT_EQ(pixel(c.x + 20, c.y), 0);
    // The raised cap sits 2 right and 2 up.
    EXPECT_EQ(pixel(c.x + 2, c.y - 2), 7);
    EXPECT_EQ(pixel(c.x + 2 + 10, c.y - 2 + 8), 7);
    // draw_text takes a C string, so the letter needs its terminating zero.
    const char text[2] = {c.letter, '\0'};
    EXPECT_TRUE(TextAt(Style::kSmallKey, c.letter_x, c.y - 1, text, 5, c.x - 4, c.y - 5,
                       c.x + 19, c.y + 13));
  }
}

// A first argument of 0 redraws just the key named by last_key, so the bar must have been drawn in
// full before.
TEST_F(KeyconBarTest, PressedLookIsTheDarkCapAtTheKeyconsPoint) {
  DrawKeyconBar(5);
  shared_state.last_key = 62;  // F4
  DrawBarKeycons(0, kBarLookPressed);
  const int x = 234;
  const int y = 306;
  EXPECT_TRUE(RectangleIs(x + 3, y + 2, x + 27, y + 4, 5)) << "dark cap";
  EXPECT_EQ(pixel(x, y), 7);
  EXPECT_EQ(pixel(x + 30, y + 22), 7);
  // The raised cap began 3 rows higher, so those rows have to be painted white again when the cap
  // goes down.
  EXPECT_TRUE(RectangleIs(x - 7, y - 7, x + 43, y - 1, 15)) << "nothing of the raised cap stays";
  // Pressed, the name is white and loses the 3-pixel shift: it starts at x + 8, not x + 11. The
  // area stays inside the cap because the box around it is white as well.
  EXPECT_TRUE(TextAt(Style::kKeyName, x + 8, y + 5, "F4", 15, x + 1, y + 1, x + 29, y + 21));
  // The partial draw leaves the index of the key it found. F4 is second on the list bar, hence 1,
  // and -2 says that no small key was meant.
  EXPECT_EQ(shared_state.keycon_last, 1);
  EXPECT_EQ(shared_state.keycon_bar_param_c, -2);
}

// The blank cap stands 5 right and 5 up of the keycon's point, higher than the raised one. The
// white rectangle covers the middle of the cap, so any trace of a name would break it.
TEST_F(KeyconBarTest, BlankLookShowsAWhiteCapWithoutAName) {
  SetUpBar(30, 4);
  DrawBarKeycons(1, kBarLookBlank);
  for (int x : {80, 190, 300, 410, 520}) {
    EXPECT_EQ(pixel(x + 5, 307 - 5), 7);
    EXPECT_TRUE(RectangleIs(x + 8, 304, x + 32, 318, 15)) << "cap at x " << x;
    EXPECT_TRUE(OutlineIs(x - 8, 300, x + 44, 339, 5));
  }
}

// The first picture, drawn with the fixture's own settings, is the reference. The second draw
// starts from a broken line style and a fill pattern and must still give the same pixels, so the
// bar has to choose its own.
TEST_F(KeyconBarTest, DrawsSolidWhateverLineStyleAndFillTheScreenLeft) {
  SetUpBar(14, 6);
  DrawBarKeycons(1, kBarLookRaised);
  const std::vector<std::uint8_t> solid = SavePage();
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
  platform::set_line_style(0x9999);
  platform::set_fill_mask(shared_state.fill_pattern);
  SetUpBar(14, 6);
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_TRUE(PageUnchanged(solid));
}

// The whole page is compared afterwards, so the raised look must come back exactly, with the dark
// cap and its white name gone.
TEST_F(KeyconBarTest, PressKeyconPressesThenRaisesTheBarKeycon) {
  DrawKeyconBar(5);
  const std::vector<std::uint8_t> raised = SavePage();
  shared_state.last_key = 62;  // F4
  // 9 ticks pressed and 5 raised again.
  EXPECT_EQ(TicksOf(PressKeycon), 14u);
  EXPECT_TRUE(PageUnchanged(raised));
  EXPECT_EQ(shared_state.keycon_last, 1);
  EXPECT_EQ(shared_state.keycon_bar_param_c, -2);
}

// The key is pressed by a direct draw first, so that the dark cap can be seen; PressKeycon by
// itself ends with the key raised again.
TEST_F(KeyconBarTest, PressKeyconOnALetterPressesOnlyItsSmallKey) {
  DrawKeyconBar(5);
  const std::vector<std::uint8_t> raised = SavePage();
  shared_state.last_key = 'c';
  DrawBarKeycons(0, kBarLookPressed);
  // Two narrow strips are tested, one on each side, leaving out the middle columns where the
  // letter goes.
  EXPECT_TRUE(RectangleIs(63 + 1, 129 + 3, 63 + 2, 129 + 6, 5)) << "dark small cap";
  EXPECT_TRUE(RectangleIs(63 + 9, 129 + 3, 63 + 9, 129 + 6, 5)) << "dark small cap";
  // SavePage holds the page row by row, 640 pixels to a row, which gives the index y * 640 + x.
  for (int y = 280; y < 340; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(pixel(x, y), raised[y * 640 + x]) << "bar changed at (" << x << "," << y << ")";
    }
  }
  // For a letter the two indexes change roles: -2 for the bar, and 2 for 'c', the third small key.
  EXPECT_EQ(shared_state.keycon_last, -2);
  EXPECT_EQ(shared_state.keycon_bar_param_c, 2);

  EXPECT_EQ(TicksOf(PressKeycon), 14u);
  EXPECT_TRUE(PageUnchanged(raised));
  EXPECT_EQ(shared_state.keycon_last, -2);
  EXPECT_EQ(shared_state.keycon_bar_param_c, 2);
}

TEST_F(KeyconBarTest, PressKeyconOnAMenuDigit) {
  SetUpBar(23, 5);
  DrawBarKeycons(1, kBarLookRaised);
  const std::vector<std::uint8_t> raised = SavePage();
  shared_state.last_key = '2';
  DrawBarKeycons(0, kBarLookPressed);
  // In layout 23 the key "2" has index 2 and x 258, and "1" beside it has x 163. The pressed cap
  // is tested without the raised shift, at (273, 309), the raised one with it, at (181, 306).
  EXPECT_EQ(pixel(258 + 15, 307 + 2), 5);
  EXPECT_EQ(pixel(163 + 3 + 15, 307 - 3 + 2), 15) << "keycon 1 stays raised";
  EXPECT_EQ(shared_state.keycon_last, 2);
  // last_key still holds '2', so this raises the same keycon that was just pressed.
  DrawBarKeycons(0, kBarLookRaised);
  EXPECT_TRUE(PageUnchanged(raised));
}

// The first draw puts up the small keys and leaves 'p' in last_key. A filled box then covers them,
// so a later draw of any small key would show as a change in the box.
TEST_F(KeyconBarTest, SkipLetterKeysLeavesTheSmallKeysAlone) {
  DrawKeyconBar(5);
  // Some other picture where the small keys stand, which a redraw must not touch.
  FilledBox(4, 50, 100, 360, 250);
  const std::vector<std::uint8_t> before = SavePage();

  shared_state.skip_letter_keys = 20;
  DrawKeyconBar(5);
  EXPECT_TRUE(RectangleIs(50, 100, 360, 250, 4));
  EXPECT_EQ(shared_state.last_key, 'p') << "the skipped small keys leave last_key alone";
  // With the skip on, pressing a letter must leave the page as it was, although 'c' belongs to the
  // list bar.
  shared_state.last_key = 'c';
  PressKeycon();
  EXPECT_TRUE(PageUnchanged(before));
}

// Layout 30 has neither F4 nor digits, and letters belong to the list bar alone. keycon_last keeps
// the 4 from the full draw, unlike a letter on the list bar, which sets it to -2.
TEST_F(KeyconBarTest, KeyNotOnTheBarDrawsNothing) {
  SetUpBar(30, 4);
  DrawBarKeycons(1, kBarLookRaised);
  const std::vector<std::uint8_t> raised = SavePage();
  for (int key : {62, int('c'), int('1'), 0}) {  // F4, a letter off the list bar, a digit
    shared_state.last_key = static_cast<unsigned char>(key);
    PressKeycon();
    EXPECT_TRUE(PageUnchanged(raised)) << "key " << key;
    EXPECT_EQ(shared_state.keycon_last, 4);
  }
}

// Layout 8 has two keycons, so an index of 7 is cut to 1. The last check looks to the right of the
// F10 box, which ends at 366 + 44 = 410, for keycons that do not belong to the bar.
TEST_F(KeyconBarTest, KeyconLastFromALongerBarStopsAtTheLastKeycon) {
  SetUpBar(8, 7);  // left from layout 55 by a screen that did not set up its bar
  DrawBarKeycons(1, kBarLookRaised);
  EXPECT_EQ(shared_state.keycon_last, 1);
  EXPECT_GT(CountColor(221, 299, 410, 338, 7), 0);
  EXPECT_TRUE(RectangleIs(420, 280, 639, 349, 0));
}

TEST_F(KeyconBarTest, KeyCapPicturesFillExactlyTheirArea) {
  struct Case {
    void (*draw)(int, int, int);
    const char* name;
    // State 5 is the dark cap; 8 and 10 both give a white one.
    int state;
    int x1, y1, x2, y2;  // the picture, relative to (x, y)
    int cap_x, cap_y;    // a point inside the cap
    int base_x, base_y;  // a point of the green base that no edge line covers
  };
  const Case cases[] = {
      {DrawBarKeyCap, "bar", 5, -7, 0, 37, 31, 15, 11, -7, 30},
      {DrawBarKeyCap, "bar", 8, -7, 0, 37, 31, 15, 11, -7, 30},
      {DrawBarKeyCap, "bar", 10, -7, 0, 37, 31, 15, 11, -7, 30},
      {DrawSmallKeyCap, "small", 5, -3, 0, 13, 12, 5, 4, -3, 11},
      {DrawSmallKeyCap, "small", 8, -3, 0, 13, 12, 5, 4, -3, 11},
      {DrawSmallKeyCap, "small", 10, -3, 0, 13, 12, 5, 4, -3, 11},
  };
  const int x = 200;
  const int y = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " state " + std::to_string(c.state));
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    c.draw(c.state, x, y);
    // The limits start inside out, so the first coloured pixel sets all four. If nothing is drawn
    // they keep these values and the checks below fail.
    int left = 9999, top = 9999, right = -1, bottom = -1;
    for (int row = 0; row < platform::kScreenHeight; ++row) {
      for (int column = 0; column < platform::kScreenWidth; ++column) {
        if (pixel(column, row) == 0) continue;
        left = std::min(left, column);
        top = std::min(top, row);
        right = std::max(right, column);
        bottom = std::max(bottom, row);
      }
    }
    // The limits are inclusive. A bar cap drawn at (200, 150) must cover columns 193 to 237 and
    // rows 150 to 181.
    EXPECT_EQ(left, x + c.x1);
    EXPECT_EQ(top, y + c.y1);
    EXPECT_EQ(right, x + c.x2);
    EXPECT_EQ(bottom, y + c.y2);
    EXPECT_EQ(pixel(x + c.cap_x, y + c.cap_y), c.state == 5 ? 5 : 15);
    EXPECT_EQ(pixel(x, y), 7) << "rounded corner";
    EXPECT_EQ(pixel(x + c.base_x, y + c.base_y), 10);
  }
}

// The reviewed picture of every bar in its raised look, set up as its screen does.
TEST_F(KeyconBarTest, EveryBarMatchesItsReviewedPicture) {
  struct Case {
    int layout;
    int p;       // DrawKeyconBar argument, or 0 for a bar set up by hand
    int screen;
    // Used when `p` is 0. In the other cases DrawKeyconBar sets the index itself, and the 0 here
    // is ignored.
    int last;
  };
  const Case cases[] = {{5, 5, 0, 0},    {6, 0, 0, 7},     {8, 0, 0, 1},    {14, 11, 912, 0},
                        {16, 0, 0, 6},   {20, 0, 0, 2},    {23, 0, 0, 5},   {30, 11, 911, 0},
                        {40, 40, 0, 0},  {54, 54, 711, 0}, {55, 54, 712, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.layout));
    SetUp();
    ClearWorkArea(15);
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    if (c.p != 0) {
      DrawKeyconBar(c.p);
    } else {
      SetUpBar(c.layout, c.last);
      DrawBarKeycons(1, kBarLookRaised);
    }
    // The picture is looked up by layout code, so a second case with the same code would be
    // compared with the same picture.
    ExpectMatchesGolden("bar-" + std::to_string(c.layout));
  }
}

}  // namespace
