// Tests of the two-line word buttons: fill, outlines and the two word passes of each code,
// an unknown code drawing nothing, the alignment left as the other screens expect, and the
// reviewed picture of the four looks.
#include <cstring>

#include "help/help_screens.h"
#include "support/screen_fixture.h"

namespace {

class WordButtonTest : public ScreenTest {};

struct WordButtonCase {
  int code;
  int fill;
  int outline;
  int text1;
  int text2;
};

TEST_F(WordButtonTest, EachCodeHasItsColours) {
  const WordButtonCase cases[] = {
      {50, 13, 5, 15, 1}, {55, 3, 1, 1, 1}, {400, 13, 5, 15, 5}, {405, 10, 1, 1, 1}};
  for (const WordButtonCase& c : cases) {
    SCOPED_TRACE(c.code);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    platform::set_line_style(0x9999);
    platform::set_fill_mask(shared_state.fill_pattern);
    DrawWordButton(c.code, 100, 60);
    EXPECT_TRUE(OutlineIs(100, 60, 180, 88, c.outline));
    EXPECT_TRUE(OutlineIs(101, 61, 179, 87, c.outline));
    EXPECT_EQ(pixel(103, 63), c.fill);
    EXPECT_EQ(pixel(177, 86), c.fill);
    // Both passes leave ink in the words' rows; where the first colour differs from the
    // fill it shows at the left edge of a stroke.
    const int ink2 = CountColor(103, 63, 177, 86, c.text2);
    EXPECT_GT(ink2, 20);
    if (c.text1 != c.text2) {
      EXPECT_GT(CountColor(103, 63, 177, 86, c.text1), 10);
    }
    // Nothing outside the button.
    EXPECT_EQ(CountColor(0, 0, 639, 59, 0), 640 * 60);
    EXPECT_EQ(CountColor(181, 60, 639, 88, 0), (639 - 181 + 1) * 29);
  }
}

TEST_F(WordButtonTest, UnknownCodeDrawsNothingAndAlignmentIsLeft) {
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
  DrawWordButton(401, 100, 60);
  EXPECT_EQ(CountColor(0, 0, 639, 349, 0), 640 * 350);
  DrawWordButton(400, 100, 60);
  // Text drawn after the button starts at its x, as left-aligned text does.
  platform::set_text_colors(4, 15);
  platform::draw_text(300, 200, "I");
  EXPECT_EQ(CountColor(290, 200, 299, 215, 4), 0);
  EXPECT_GT(CountColor(300, 200, 310, 215, 4), 0);
}

TEST_F(WordButtonTest, Picture) {
  PaintPlainScreen();
  DrawWordButton(50, 40, 60);
  DrawWordButton(55, 140, 60);
  DrawWordButton(400, 240, 60);
  DrawWordButton(405, 340, 60);
  ExpectMatchesGolden("word-buttons");
}

}  // namespace
