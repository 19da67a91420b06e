// Tests of the drawing vocabulary: the work area, the title box, the screen title, engraved
// text, the found-records badge and the progress dots, checked pixel by pixel.
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"

namespace {

class DrawingTest : public ScreenTest {
 protected:
  // Width of a text in the body style, as the counters measure it.
  static int BodyWidth(const std::string& text) {
    SetBodyStyle(5);
    return platform::text_width(text.c_str());
  }

  // The leftmost column of the rectangle holding a pixel not of the background colour, or -1.
  static int LeftmostInk(int x1, int y1, int x2, int y2, int background) {
    for (int x = x1; x <= x2; ++x) {
      for (int y = y1; y <= y2; ++y) {
        if (pixel(x, y) != background) return x;
      }
    }
    return -1;
  }
};

TEST_F(DrawingTest, ClearWorkAreaFillsExactlyTheWorkAreaEvenAfterADitheredFill) {
  platform::set_fill_mask(shared_state.fill_pattern);
  ClearWorkArea(7);
  EXPECT_TRUE(RectangleIs(10, 42, 629, 340, 7));
  EXPECT_EQ(CountColor(0, 0, 639, 349, 7), 620 * 299);
}

TEST_F(DrawingTest, HighlightLabelDrawsItsFourRectanglesAroundTheLabelWidth) {
  // text_width 100: h = 50, x 300, y 50.
  shared_state.text_width = 100;
  HighlightLabel(300, 50);
  EXPECT_TRUE(RectangleIs(250, 50, 252, 71, 5));   // the shadow, left of the raised box
  EXPECT_TRUE(RectangleIs(250, 70, 357, 71, 5));   // and below it
  EXPECT_TRUE(OutlineIs(253, 48, 360, 69, 12));    // the raised box's outer edge
  EXPECT_TRUE(OutlineIs(254, 49, 359, 68, 13));    // its inner edge
  EXPECT_TRUE(RectangleIs(255, 50, 358, 67, 5));   // its face
  // Nothing else: the two 108 x 22 boxes overlap in 105 x 20.
  EXPECT_EQ(CountColor(0, 0, 639, 349, 0), 640 * 350 - (2 * 108 * 22 - 105 * 20));

  // An odd width rounds down: 101 gives the same box.
  const auto even = SavePage();
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
  shared_state.text_width = 101;
  HighlightLabel(300, 50);
  EXPECT_TRUE(PageUnchanged(even));
}

TEST_F(DrawingTest, ScreenTitleIsCentredInYellowOverItsBox) {
  ClearWorkArea(15);
  const char* title = " Sales Cycle Plan ";
  DrawScreenTitle(title, 310);
  SetHeadingStyle(14);
  const int width = platform::text_width(title);
  EXPECT_EQ(shared_state.text_width, width);
  // The box stands on (cx - 5 - width / 2, 50).
  EXPECT_EQ(pixel(305 - width / 2, 50), 5);
  EXPECT_EQ(pixel(305 - width / 2 - 1, 50), 15);
  // The title's yellow lies within width / 2 of the centre on both sides.
  const int yellow = CountColor(0, 50, 639, 70, 14);
  EXPECT_GT(yellow, 0);
  EXPECT_EQ(CountColor(310 - width / 2 - 1, 50, 310 + width / 2 + 1, 70, 14), yellow);
}

TEST_F(DrawingTest, EngravedTextIsTwoTransparentPassesInEveryStyle) {
  struct Case {
    const char* style;
    void (*set)();
    int light;
  };
  const Case cases[] = {
      {"body", [] { SetBodyStyle(5); }, 15},
      {"body light", [] { SetBodyLightStyle(5); }, 15},
      {"heading", [] { SetHeadingStyle(5); }, 15},
      {"large heading", [] { SetLargeHeadingStyle(5); }, 13},
      {"bar label", [] { SetBarLabelStyle(5); }, 15},
      {"bar label bold", [] { SetBarLabelStyle(5, 49); }, 13},
      {"key label", [] { SetKeyLabelStyle(5); }, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FilledBox(2, 0, 0, 199, 39);
    c.set();
    EngravedText(20, 10, "Hello World", c.light);
    const int dark = CountColor(0, 0, 199, 39, 5);
    const int light = CountColor(0, 0, 199, 39, c.light);
    const int background = CountColor(0, 0, 199, 39, 2);
    EXPECT_GT(dark, 0);
    EXPECT_GT(light, 0);
    // The paper around the letters stays as it was: an opaque pass would paint it white.
    EXPECT_GT(background, 200 * 40 * 3 / 4);
    EXPECT_EQ(dark + light + background, 200 * 40);
  }
}

TEST_F(DrawingTest, FoundCountBadgeSizesItselfToTheTextAndLeavesOutTheSForOne) {
  struct Case {
    std::int32_t count;
    const char* number;
    const char* suffix;
  };
  const Case cases[] = {
      {0, "0", " Records Found"},
      {1, "1", " Record Found"},
      {2, "2", " Records Found"},
      {40000, "40000", " Records Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::memset(platform::page(0).pixel, 15, sizeof(platform::Page::pixel));
    const int w = BodyWidth(c.number);
    const int suffix_width = BodyWidth(c.suffix);
    const int half = (w + suffix_width + 10) / 2;
    ShowFoundCount(c.count, 320, 80);

    EXPECT_EQ(shared_state.text_width, suffix_width);
    EXPECT_TRUE(OutlineIs(320 - half - 4, 80, 320 + half + 4, 96, 5));
    EXPECT_TRUE(OutlineIs(320 - half - 3, 81, 320 + half + 3, 95, 5));
    EXPECT_EQ(pixel(320 - half - 5, 88), 15);
    EXPECT_EQ(pixel(320 + half + 5, 88), 15);
    EXPECT_EQ(pixel(320 - half - 2, 82), 13);
    // The number in red left of the suffix, the suffix in ink, nothing else inside.
    const int red = CountColor(320 - half - 2, 82, 320 + half + 2, 94, 4);
    EXPECT_GT(red, 0);
    EXPECT_EQ(CountColor(320 - half - 2, 82, 320 - half + 3 + w, 94, 4), red);
    // Drawing the expected texts again over the badge changes nothing.
    const auto drawn = SavePage();
    SetBodyStyle(4);
    platform::draw_text(320 - half + 3, 82, c.number);
    SetBodyStyle(5);
    platform::draw_text(320 - half + 5 + w, 82, c.suffix);
    EXPECT_TRUE(PageUnchanged(drawn));
    EXPECT_EQ(CountColor(320 - half - 2, 82, 320 + half + 2, 94, 4) +
                  CountColor(320 - half - 2, 82, 320 + half + 2, 94, 5) +
                  CountColor(320 - half - 2, 82, 320 + half + 2, 94, 13),
              (2 * half + 5) * 13);
  }
}

TEST_F(DrawingTest, ProgressLightDotMovesAlongAClearedRow) {
  // Upper row (b 115): the row x 220..340, y 209..217 is cleared to grey for every light dot.
  EXPECT_EQ(ShowProgressTick(2), 1);
  EXPECT_EQ(ShowProgressTick(3), 2);
  EXPECT_EQ(pixel(291, 213), 13);  // the dot of index 3 fills (287, 210)..(295, 216)
  EXPECT_EQ(pixel(287, 213), 5);
  EXPECT_EQ(pixel(295, 213), 5);
  EXPECT_EQ(pixel(291, 210), 5);
  EXPECT_EQ(pixel(291, 216), 5);
  EXPECT_EQ(pixel(270, 213), 7);  // the dot of index 2 is gone
  EXPECT_EQ(pixel(220, 209), 7);
  EXPECT_EQ(pixel(340, 217), 7);
  EXPECT_EQ(pixel(219, 213), 0);
  EXPECT_EQ(pixel(341, 213), 0);

  // Lower row (b 135) with step 100 + i.
  ShowProgressTick(100);
  EXPECT_EQ(pixel(228, 233), 13);
  EXPECT_EQ(pixel(220, 229), 7);
}

TEST_F(DrawingTest, ProgressDarkDotsGrowWithoutACount) {
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ShowProgressTick(110 + k), 0);
  EXPECT_EQ(shared_state.progress_count, 3);
  // Dots of index 0, 1, 2 at 263 + 21 i on the lower line, none cleared; no grey anywhere.
  EXPECT_EQ(pixel(267, 233), 5);
  EXPECT_EQ(pixel(288, 233), 5);
  EXPECT_EQ(pixel(309, 233), 5);
  EXPECT_EQ(pixel(263, 233), 5);
  EXPECT_EQ(CountColor(0, 0, 639, 349, 7), 0);
  EXPECT_EQ(CountColor(250, 225, 330, 240, 5), CountColor(0, 0, 639, 349, 5));
}

TEST_F(DrawingTest, ProgressWithActionCode10MovesTheDotButDrawsNoCount) {
  shared_state.action_code = 10;
  for (int step = 0; step < 4; ++step) EXPECT_EQ(ShowProgressTick(step), 0);
  EXPECT_EQ(shared_state.progress_count, 4);
  EXPECT_EQ(pixel(291, 213), 13);
  // Nothing was drawn where the count and its label go.
  EXPECT_EQ(CountColor(341, 200, 639, 249, 0), 299 * 50);
}

TEST_F(DrawingTest, ProgressLabelIsRedrawnExactlyWhenTheCountGainsADigit) {
  // The count of the upper row stands at (359, 207); the label's "Loaded" line at y 221..235.
  SetBodyStyle(5);
  FilledBox(7, 0, 300, 200, 349);
  EngravedText(100, 300, "Loaded");
  const int bearing = LeftmostInk(0, 300, 200, 349, 7) - 100;
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));

  int previous_left = 0;
  for (std::int32_t count : {1, 10, 100, 1000, 10000}) {
    SCOPED_TRACE(count);
    if (count > 1) {
      // The tick before the new digit leaves the label's line alone.
      shared_state.progress_count = count - 2;
      FilledBox(2, 375, 221, 474, 235);
      EXPECT_EQ(ShowProgressTick(5), count - 1);
      EXPECT_TRUE(RectangleIs(375, 221, 474, 235, 2));
    }
    FilledBox(2, 375, 221, 474, 235);
    EXPECT_EQ(ShowProgressTick(5), count);
    EXPECT_EQ(CountColor(375, 221, 474, 235, 2), 0);
    const int left = LeftmostInk(375, 221, 474, 235, 7);
    EXPECT_EQ(left, 377 + BodyWidth(std::to_string(count)) + bearing);
    EXPECT_GT(left, previous_left);
    previous_left = left;
  }
}

TEST_F(DrawingTest, ProgressCountsBeyond16BitsAreShownInFull) {
  for (std::int32_t count : {32768, 65537, 1234567}) {
    SCOPED_TRACE(count);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    shared_state.progress_count = count - 1;
    EXPECT_EQ(ShowProgressTick(104), count);
    // The lower row's count equals the number drawn engraved at (359, 227) on grey.
    const auto drawn = SavePage();
    const int w = BodyWidth(std::to_string(count));
    FilledBox(7, 359, 227, 375 + w, 239);
    EngravedText(359, 227, std::to_string(count).c_str());
    EXPECT_TRUE(PageUnchanged(drawn));
    EXPECT_GT(CountColor(359, 227, 375 + w, 239, 5), 0);
  }
}

TEST_F(DrawingTest, ProgressCountLeavesNothingOfTheCountBefore) {
  // "4" has ink in its first column, at x 359; the next count must not keep it.
  for (std::int32_t before : {4, 49, 4999, 44444}) {
    SCOPED_TRACE(before);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    shared_state.progress_count = before - 1;
    ShowProgressTick(104);
    ShowProgressTick(104);
    const auto drawn = SavePage();
    const std::string after = std::to_string(before + 1);
    FilledBox(7, 359, 227, 375 + BodyWidth(after), 239);
    EngravedText(359, 227, after.c_str());
    EXPECT_TRUE(PageUnchanged(drawn));
  }
}

TEST_F(DrawingTest, PauseWithDotsDrawsSixDarkDotsOver39Ticks) {
  const std::uint32_t start = platform::bios_ticks();
  PauseWithDots();
  EXPECT_EQ(platform::bios_ticks() - start, 39u);
  EXPECT_EQ(shared_state.progress_count, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pixel(267 + 21 * k, 233), 5) << k;
  EXPECT_EQ(pixel(267 + 21 * 6, 233), 0);
}

}  // namespace
