// Tests of the software rasterizer and the PNG files of pages: each case draws once into a
// freshly cleared page and checks every pixel of the page, inside and outside the shape, and
// that nothing reached the other page.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;
using platform::Point;
using platform::Shape;

// Ink, paper and the second page's filler are three different values, so a missing pixel, an extra
// one and a write to the wrong page can be told apart by value. They must stay different and
// within 0 to 15, because set_color keeps only the low four bits.
constexpr int kPaper = 15;  // page 0 before each case
constexpr int kInk = 5;     // the drawing colour
constexpr int kOther = 1;   // page 1 before each case, to see stray writes

// The high bit of a byte is the leftmost pixel and the byte is picked by the screen row. 0xAA sets
// the even columns on even rows and 0x55 the odd columns on odd rows, which is why the tests can
// write this mask as (x + y) % 2 == 0.
constexpr std::uint8_t kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// What a pixel of a page should be.
using Expected = std::function<int(int x, int y)>;

// Columns run from 0 to 639 and rows from 0 to 349. The pixel arrays have no check of their own,
// so code that computes a coordinate asks here before it indexes with it.
bool on_page(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

// The fixture holds no data itself: the pages, colour, line style, fill mask and current position
// all live in the platform module. A test that loops over cases must therefore call SetUp again
// before each drawing, or the marks and settings of the case before would leak into the next.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // memset can fill the page because a pixel is one byte, and sizeof(Page::pixel) covers the
    // whole two-dimensional array.
    std::memset(platform::page(0).pixel, kPaper, sizeof(Page::pixel));
    std::memset(platform::page(1).pixel, kOther, sizeof(Page::pixel));
    platform::set_active_page(0);
    platform::set_color(kInk);
    // All sixteen pattern bits are set, which gives an unbroken line. Tests of dotted lines change
    // this after SetUp.
    platform::set_line_style(0xFFFF);
    platform::set_fill_mask(nullptr);
    platform::move_to(0, 0);
  }

  // Reads the array directly instead of through get_pixel, so it can look at either page without
  // changing the active one. It has no range check: x and y must be on the page.
  static int pixel(int x, int y, int page_number = 0) {
    return platform::page(page_number).pixel[y][x];
  }

  // Every pixel of the page against the expectation; names the first few that differ.
  static ::testing::AssertionResult PageIs(int page_number, const Expected& expected) {
    // Every difference is counted, but only the first five are written out; a shape that is off by
    // one could otherwise fill the log with thousands of entries.
    int wrong = 0;
    std::string where;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        int want = expected(x, y);
        if (pixel(x, y, page_number) == want) continue;
        if (++wrong <= 5) {
          where += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                   std::to_string(pixel(x, y, page_number)) + " not " + std::to_string(want) + ";";
        }
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels of page " << page_number << " differ:" << where;
  }

  // Page 0 shows exactly the shape (ink where `inside`, paper elsewhere) and page 1 is untouched.
  static ::testing::AssertionResult DrawnExactly(const std::function<bool(int, int)>& inside) {
    // A mismatch on page 0 is returned at once with its own message; page 1 is looked at only when
    // page 0 is right.
    if (auto result = PageIs(0, [&](int x, int y) { return inside(x, y) ? kInk : kPaper; });
        !result) {
      return result;
    }
    return PageIs(1, [](int, int) { return kOther; });
  }

  // Page 0 shows the picture with its top left at (left, top) ('#' ink, '.' paper) and paper
  // everywhere else; page 1 is untouched. Picture rows may start off the page.
  static ::testing::AssertionResult PictureIs(int left, int top,
                                              const std::vector<std::string>& rows) {
    // The row is tested before rows[row] is read, and && stops at the first false, so pixels
    // above, below or left of the picture never index it. Past the end of a row counts as paper,
    // so rows need not be equally long.
    return DrawnExactly([&](int x, int y) {
      int row = y - top;
      int column = x - left;
      return row >= 0 && row < static_cast<int>(rows.size()) && column >= 0 &&
             column < static_cast<int>(rows[row].size()) && rows[row][column] == '#';
    });
  }

  // Returns the page by value, so the copy keeps its pixels when SetUp clears the page or
  // something else is drawn there.
  static Page snapshot(int page_number = 0) { return platform::page(page_number); }
};

// Both corners belong to the box. If left is greater than right, or top greater than bottom, the
// box is empty and the answer is false; the outline test relies on this for rectangles that have
// no inside.
bool in_box(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// ---- Rectangles --------------------------------------------------------------------------

struct RectangleCase {
  const char* name;
  int x1, y1, x2, y2;          // as passed
  int left, top, right, bottom;  // the rectangle meant
};

const RectangleCase kRectangles[] = {
    {"corners in order", 10, 20, 30, 40, 10, 20, 30, 40},
    {"corners reversed", 30, 40, 10, 20, 10, 20, 30, 40},
    {"x reversed", 30, 20, 10, 40, 10, 20, 30, 40},
    {"y reversed", 10, 40, 30, 20, 10, 20, 30, 40},
    {"one pixel", 7, 9, 7, 9, 7, 9, 7, 9},
    {"one row", 50, 3, 40, 3, 40, 3, 50, 3},
    {"one column", 2, 60, 2, 50, 2, 50, 2, 60},
    {"two by two", 4, 4, 5, 5, 4, 4, 5, 5},
};

TEST_F(GraphicsTest, FilledRectangleCoversItsInclusiveCorners) {
  for (const RectangleCase& c : kRectangles) {
    SCOPED_TRACE(c.name);
    // Clears the pages again for this case, since gtest runs SetUp only once for the whole test.
    SetUp();
    platform::rectangle(Shape::kFilled, c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(DrawnExactly(
        [&](int x, int y) { return in_box(x, y, c.left, c.top, c.right, c.bottom); }));
  }
}

TEST_F(GraphicsTest, OutlineRectangleDrawsOnlyTheFourSides) {
  for (const RectangleCase& c : kRectangles) {
    SCOPED_TRACE(c.name);
    SetUp();
    platform::rectangle(Shape::kOutline, c.x1, c.y1, c.x2, c.y2);
    // The outline is the box less the same box shrunk by one pixel on each side. For corners 10,20
    // and 30,40 the removed part is 11..29 by 21..39. For the two by two case it would be 5..4,
    // which is empty, so all four pixels are expected.
    EXPECT_TRUE(DrawnExactly([&](int x, int y) {
      return in_box(x, y, c.left, c.top, c.right, c.bottom) &&
             !in_box(x, y, c.left + 1, c.top + 1, c.right - 1, c.bottom - 1);
    }));
  }
}

// 0x9999 is on, off, off, on, repeated; the pattern starts at the top left corner and runs on
// clockwise round the corners, whichever way the corners are given.
TEST_F(GraphicsTest, DottedOutlineRunsThePatternOnceAroundTheRectangle) {
  // For the box 3..9 by 2..5 the top row takes steps 0 to 6, the right side 7 to 9, the bottom row
  // 10 to 15 going left, and the left side 16 and 17 going up. Step 16 starts the pattern again,
  // so (3,4) is ink and (3,3) is paper.
  struct Case {
    int x1, y1, x2, y2;
  };
  for (Case c : {Case{3, 2, 9, 5}, Case{9, 5, 3, 2}, Case{3, 5, 9, 2}}) {
    SetUp();
    platform::set_line_style(0x9999);
    platform::rectangle(Shape::kOutline, c.x1, c.y1, c.x2, c.y2);
    // Perimeter of 18 pixels: the pattern passes its 16th step on the left side.
    EXPECT_TRUE(PictureIs(3, 2,
                          {"#..##..",
                           "......#",
                           "#.....#",
                           "#..##.."}));
  }
}

// The top side starts at x = -2, so steps 0 and 1 fall off the page and x = 0 takes step 2, an off
// bit: the row reads .##..# from there. Starting the pattern at the first visible pixel would give
// #..##. instead. The left side, at x = -2, is never seen.
TEST_F(GraphicsTest, PatternIsNotShiftedWhenTheStartIsClippedAway) {
  platform::set_line_style(0x9999);
  platform::rectangle(Shape::kOutline, -2, 0, 5, 3);
  EXPECT_TRUE(PictureIs(0, 0,
                        {".##..#",
                         ".....#",
                         "......",
                         "#..##."}));
}

// ---- Fill mask -----------------------------------------------------------------------------

TEST_F(GraphicsTest, FillMaskPaintsOneBitsAndLeavesTheBackgroundUnderZeroBits) {
  struct Case {
    const char* name;
    std::uint8_t mask[8];
    std::function<bool(int, int)> bit_set;  // at screen (x, y)
  };
  // The two single-bit masks pin down the bit order and the anchor. With 0x80 in row 0, ink is
  // expected at x 8, 16 and 24 on rows 8 and 16; a mask anchored to the rectangle's corner would
  // ink (3,5). The checkerboard could not show that, since 3 + 5 is even and both anchors give the
  // same picture.
  const Case cases[] = {
      {"checkerboard", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
       [](int x, int y) { return (x + y) % 2 == 0; }},
      {"leftmost bit of row 0", {0x80, 0, 0, 0, 0, 0, 0, 0},
       [](int x, int y) { return x % 8 == 0 && y % 8 == 0; }},
      {"rightmost bit of row 3", {0, 0, 0, 0x01, 0, 0, 0, 0},
       [](int x, int y) { return x % 8 == 7 && y % 8 == 3; }},
  };
  // A value other than paper, ink or the filler of page 1, so that a zero bit which painted some
  // fixed colour, rather than leaving the pixel alone, would be noticed.
  constexpr int kBackground = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Has to come after SetUp, which paints the page with kPaper.
    std::memset(platform::page(0).pixel, kBackground, sizeof(Page::pixel));
    platform::set_fill_mask(c.mask);
    // An odd corner shows that the mask is anchored to the screen, not to the rectangle.
    platform::rectangle(Shape::kFilled, 3, 5, 29, 21);
    EXPECT_TRUE(PageIs(0, [&](int x, int y) {
      return in_box(x, y, 3, 5, 29, 21) && c.bit_set(x, y) ? kInk : kBackground;
    }));
  }
}

TEST_F(GraphicsTest, FillMaskIsKeptAsItWasSetAndNullMeansSolid) {
  std::uint8_t mask[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  platform::set_fill_mask(mask);
  // If set_fill_mask kept only the pointer, the first rectangle would now come out solid instead
  // of chequered.
  std::memset(mask, 0xFF, sizeof mask);  // the caller reuses its array
  platform::rectangle(Shape::kFilled, 0, 0, 9, 9);
  platform::set_fill_mask(nullptr);
  platform::rectangle(Shape::kFilled, 20, 0, 29, 9);
  EXPECT_TRUE(DrawnExactly([](int x, int y) {
    return (in_box(x, y, 0, 0, 9, 9) && (x + y) % 2 == 0) || in_box(x, y, 20, 0, 29, 9);
  }));
}

// ---- Ellipses ------------------------------------------------------------------------------

struct Box {
  int left, top, right, bottom;
};

// The pixels of page 0 that are not paper, with their extent.
struct Drawn {
  std::vector<std::vector<bool>> on;
  int count = 0;
  // The extents start inside out, so the first drawn pixel replaces all four of them. With nothing
  // drawn, left stays greater than right and top greater than bottom.
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  // Off the page the answer is false, so callers can ask about neighbours of edge pixels without a
  // range test. The vector must already have its full size, which drawn_pixels sees to.
  bool at(int x, int y) const { return on_page(x, y) && on[y][x]; }
};

// Anything that differs from paper counts as drawn, whatever its colour, so this is meaningful
// only on a page that SetUp cleared to kPaper. It looks at page 0 alone.
Drawn drawn_pixels() {
  Drawn d;
  d.on.assign(kScreenHeight, std::vector<bool>(kScreenWidth, false));
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (platform::page(0).pixel[y][x] == kPaper) continue;
      d.on[y][x] = true;
      ++d.count;
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}

// All drawn pixels reach one another through their eight neighbours.
bool connected(const Drawn& d) {
  // With no pixels there is no start for the search, and the extents would lie outside the page.
  if (d.count == 0) return true;
  std::vector<std::vector<bool>> seen(kScreenHeight, std::vector<bool>(kScreenWidth, false));
  // The corner of the extent need not be drawn itself. The walk to the right along the top row
  // must stop, because that row holds at least one drawn pixel and none lies left of d.left.
  std::vector<Point> stack = {{d.left, d.top}};
  while (!d.on[stack[0].y][stack[0].x]) ++stack[0].x;
  seen[stack[0].y][stack[0].x] = true;
  int reached = 0;
  while (!stack.empty()) {
    Point p = stack.back();
    stack.pop_back();
    ++reached;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        int x = p.x + dx;
        int y = p.y + dy;
        if (d.at(x, y) && !seen[y][x]) {
          // A pixel is marked when it is pushed, not when it is popped. It therefore enters the
          // stack once even if several neighbours find it, and reached can be compared with the
          // exact pixel count.
          seen[y][x] = true;
          stack.push_back({x, y});
        }
      }
    }
  }
  return reached == d.count;
}

// Every box is at least three pixels wide and high, so its outline can leave the centre open.
// Boxes of one or two pixels across behave differently and have their own test.
const Box kEllipseBoxes[] = {
    {10, 10, 20, 20},    // odd square
    {10, 10, 21, 15},    // even width and height
    {100, 50, 300, 200}, // large
    {100, 100, 160, 103},  // flat
    {100, 100, 103, 160},  // tall and narrow
    {5, 5, 7, 7},        // smallest with an inside
    {224, 210, 232, 216},  // a progress dot
};

TEST_F(GraphicsTest, EllipseOutlineIsAClosedSymmetricCurveTouchingTheBox) {
  for (Box b : kEllipseBoxes) {
    SCOPED_TRACE(::testing::Message() << b.left << "," << b.top << " " << b.right << "," << b.bottom);
    SetUp();
    platform::ellipse(Shape::kOutline, b.left, b.top, b.right, b.bottom);
    Drawn d = drawn_pixels();
    EXPECT_EQ(d.left, b.left);
    EXPECT_EQ(d.right, b.right);
    EXPECT_EQ(d.top, b.top);
    EXPECT_EQ(d.bottom, b.bottom);
    EXPECT_TRUE(connected(d));
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) {
        // The mirror of x is left + right - x: in the box 10..21, 10 goes with 21 and 15 with 16,
        // which also works for an even width with no middle column. ASSERT ends the test at the
        // first unequal pair rather than reporting thousands.
        ASSERT_EQ(d.at(x, y), d.at(b.left + b.right - x, y)) << "left-right at " << x << "," << y;
        ASSERT_EQ(d.at(x, y), d.at(x, b.top + b.bottom - y)) << "top-bottom at " << x << "," << y;
      }
    }
    // A curve, not a filled shape: its centre stays paper.
    int middle = (b.top + b.bottom) / 2;
    // Integer division takes the left or upper of two middle pixels, such as column 15 of 10..21,
    // and that one is inside the curve as well.
    EXPECT_FALSE(d.at((b.left + b.right) / 2, middle));
    EXPECT_TRUE(PageIs(1, [](int, int) { return kOther; }));
  }
}

// The outline serves as the measure for the filled shape, so the two drawings must agree on the
// curve. It is read into a Drawn before the second SetUp wipes it.
TEST_F(GraphicsTest, FilledEllipseIsEveryPixelOnOrInsideTheCurve) {
  for (Box b : kEllipseBoxes) {
    SCOPED_TRACE(::testing::Message() << b.left << "," << b.top << " " << b.right << "," << b.bottom);
    SetUp();
    platform::ellipse(Shape::kOutline, b.left, b.top, b.right, b.bottom);
    Drawn curve = drawn_pixels();
    SetUp();
    platform::ellipse(Shape::kFilled, b.right, b.bottom, b.left, b.top);  // reversed corners
    // Rows the curve does not touch keep first = 640 and last = -1, a span that holds no pixel, so
    // nothing is expected there. On other rows one span is enough because an ellipse has no dents.
    std::vector<int> first(kScreenHeight, kScreenWidth);  // the curve's ends on each row
    std::vector<int> last(kScreenHeight, -1);
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) {
        if (!curve.at(x, y)) continue;
        first[y] = std::min(first[y], x);
        last[y] = std::max(last[y], x);
      }
    }
    EXPECT_TRUE(DrawnExactly([&](int x, int y) { return x >= first[y] && x <= last[y]; }));
  }
}

// Exact pictures complement the general rules above, which several slightly different curves would
// satisfy. They cover an odd box of 7 by 5, an even outline of 6 by 6 and a filled 8 by 8.
TEST_F(GraphicsTest, SmallEllipsesHaveTheirExactShape) {
  platform::ellipse(Shape::kOutline, 2, 1, 8, 5);
  EXPECT_TRUE(PictureIs(2, 1,
                        {"..###..",
                         ".#...#.",
                         "#.....#",
                         ".#...#.",
                         "..###.."}));
  SetUp();
  platform::ellipse(Shape::kOutline, 0, 0, 5, 5);
  EXPECT_TRUE(PictureIs(0, 0,
                        {"..##..",
                         ".#..#.",
                         "#....#",
                         "#....#",
                         ".#..#.",
                         "..##.."}));
  SetUp();
  platform::ellipse(Shape::kFilled, 0, 0, 7, 7);
  EXPECT_TRUE(PictureIs(0, 0,
                        {"..####..",
                         ".######.",
                         "########",
                         "########",
                         "########",
                         "########",
                         ".######.",
                         "..####.."}));
}

// A box one or two pixels across has no room for an inside, so outline and filled ellipses must
// both cover it completely, without gaps at the ends.
TEST_F(GraphicsTest, NarrowEllipseBoxesGiveTheWholeBoxAsALine) {
  const Box boxes[] = {
      {10, 5, 10, 30},  // one column
      {5, 10, 30, 10},  // one row
      {10, 5, 11, 30},  // two columns
      {5, 10, 30, 11},  // two rows
      {8, 8, 8, 8},     // one pixel
  };
  for (Shape shape : {Shape::kOutline, Shape::kFilled}) {
    for (Box b : boxes) {
      SCOPED_TRACE(::testing::Message() << b.left << "," << b.top << " " << b.right << ","
                                        << b.bottom << (shape == Shape::kFilled ? " filled" : ""));
      SetUp();
      platform::ellipse(shape, b.left, b.top, b.right, b.bottom);
      EXPECT_TRUE(
          DrawnExactly([&](int x, int y) { return in_box(x, y, b.left, b.top, b.right, b.bottom); }));
    }
  }
}

TEST_F(GraphicsTest, FilledEllipseGoesThroughTheFillMask) {
  platform::ellipse(Shape::kFilled, 40, 30, 90, 60);
  // Taken before SetUp clears the page. The masked ellipse must be exactly this solid one with the
  // odd squares of the checkerboard left as paper.
  Page solid = snapshot();
  SetUp();
  platform::set_fill_mask(kChecker);
  platform::ellipse(Shape::kFilled, 40, 30, 90, 60);
  EXPECT_TRUE(PageIs(0, [&](int x, int y) {
    return solid.pixel[y][x] == kInk && (x + y) % 2 == 0 ? kInk : kPaper;
  }));
}

// ---- Polygons ------------------------------------------------------------------------------

TEST_F(GraphicsTest, FilledTriangleIncludesItsEdges) {
  // The slanted side runs from (16,10) to (10,16), where x + y is 26, and its pixels count as
  // filled; hence <= rather than < in the expectation.
  const Point triangle[] = {{10, 10}, {16, 10}, {10, 16}};
  platform::polygon(Shape::kFilled, triangle, 3);
  EXPECT_TRUE(DrawnExactly([](int x, int y) { return x >= 10 && y >= 10 && x + y <= 26; }));
}

TEST_F(GraphicsTest, FilledConcavePolygonLeavesTheNotchOpen) {
  // A U: the notch between x 14..18 above y 16 is outside; its edges belong to the U.
  const Point u[] = {{10, 10}, {14, 10}, {14, 16}, {18, 16},
                     {18, 10}, {22, 10}, {22, 20}, {10, 20}};
  // Columns 14 and 18 and row 16 are edges and stay inked, so only columns 15 to 17 of rows 10 to
  // 15 are open.
  platform::polygon(Shape::kFilled, u, 8);
  EXPECT_TRUE(DrawnExactly([](int x, int y) {
    return in_box(x, y, 10, 10, 22, 20) && !in_box(x, y, 15, 10, 17, 15);
  }));
}

TEST_F(GraphicsTest, FilledPolygonFollowsTheEvenOddRule) {
  // The square traced twice: every inside pixel is crossed an even number of times.
  const Point twice[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20},
                         {10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // Two passes round the same square make the inside even, which counts as outside, yet the edges
  // are still drawn. What remains is a frame one pixel thick; a rule that counted windings would
  // fill the square.
  platform::polygon(Shape::kFilled, twice, 8);
  EXPECT_TRUE(DrawnExactly([](int x, int y) {
    return in_box(x, y, 10, 10, 20, 20) && !in_box(x, y, 11, 11, 19, 19);
  }));

  // A five-pointed star: the points are filled, the pentagon in the middle is not.
  SetUp();
  const Point star[] = {{100, 20}, {160, 200}, {10, 90}, {190, 90}, {40, 200}};
  platform::polygon(Shape::kFilled, star, 5);
  // Only sample points are checked here, away from the slanted edges. The same star is compared
  // pixel by pixel in FilledPolygonIsItsOutlineAndItsInside.
  EXPECT_EQ(pixel(100, 40), kInk);   // top point
  EXPECT_EQ(pixel(30, 95), kInk);    // left point
  EXPECT_EQ(pixel(156, 195), kInk);  // lower right point
  EXPECT_EQ(pixel(100, 130), kPaper);  // the middle
  EXPECT_EQ(pixel(100, 195), kPaper);  // between the two lower points
}

// Whether the centre of pixel (x, y) lies inside the polygon by the even-odd rule, counting the
// edges crossed by a ray to the right.
bool inside_polygon(const std::vector<Point>& points, int x, int y) {
  bool inside = false;
  // j follows one step behind i and begins at the last point, so the closing edge is included.
  // With no points the loop body never runs and the wrapped value of j is not used.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    Point p = points[i];
    Point q = points[j];
    // An edge counts only if one end is below row y and the other is not, so a vertex on the row
    // is not counted twice and a level edge never reaches the division by zero. For the edge
    // between (60,13) and (10,10) at y = 11 the crossing lies at about 26.7, so pixels up to x =
    // 26 flip. The double keeps that fraction.
    if ((p.y > y) != (q.y > y) &&
        x < static_cast<double>(q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) {
      inside = !inside;
    }
  }
  return inside;
}

// The filled polygon is its own outline plus every pixel whose centre is inside, so a filled
// polygon outlined afterwards shows no gap.
TEST_F(GraphicsTest, FilledPolygonIsItsOutlineAndItsInside) {
  // For the two-point shape the single edge is visited once in each direction, so a crossing flips
  // the result twice and nothing is inside; only the outline is left to expect.
  const std::vector<std::vector<Point>> shapes = {
      {{10, 10}, {60, 13}, {25, 70}},
      {{5, 100}, {200, 110}, {190, 112}},  // long shallow edges
      {{100, 20}, {160, 200}, {10, 90}, {190, 90}, {40, 200}},
      {{300, 10}, {340, 10}, {340, 60}, {380, 60}, {380, 10}, {420, 10}, {420, 100}, {300, 100}},
      {{450, 150}, {600, 170}, {470, 190}, {590, 230}, {455, 300}},  // zigzag, concave
      {{500, 50}, {600, 52}},  // two points: a line
  };
  for (const auto& points : shapes) {
    SCOPED_TRACE(::testing::Message() << points.size() << " points from " << points[0].x << ","
                                      << points[0].y);
    SetUp();
    // SetUp makes page 0 active, so the switch must follow it. The outline goes on page 1 to leave
    // page 0 clear for the fill, and only kInk is looked for in the copy because the rest of that
    // page holds kOther, not paper.
    platform::set_active_page(1);
    platform::polygon(Shape::kOutline, points.data(), static_cast<int>(points.size()));
    Page outline = snapshot(1);
    platform::set_active_page(0);
    platform::polygon(Shape::kFilled, points.data(), static_cast<int>(points.size()));
    EXPECT_TRUE(PageIs(0, [&](int x, int y) {
      return outline.pixel[y][x] == kInk || inside_polygon(points, x, y) ? kInk : kPaper;
    }));
  }
}

// Each vertex is drawn once, so the pattern steps once there and runs on along the path.
TEST_F(GraphicsTest, DottedPolygonOutlineRunsThePatternAlongThePath) {
  // The top side takes steps 0 to 7, the slanted side 8 to 14 from (6,1) to (0,7), and the left
  // side 15 to 20 going up to (0,1). Drawing (7,0) or (0,7) twice would shift everything after it:
  // (6,1) is ink because it takes step 8.
  const Point triangle[] = {{0, 0}, {7, 0}, {0, 7}};
  platform::set_line_style(0x9999);
  platform::polygon(Shape::kOutline, triangle, 3);
  EXPECT_TRUE(PictureIs(0, 0,
                        {"#..##..#",
                         "#.....#.",
                         "#.......",
                         "........",
                         "...#....",
                         "#.#.....",
                         "#.......",
                         "........"}));
}

TEST_F(GraphicsTest, PolygonWithFewPointsDrawsLittle) {
  const Point points[] = {{30, 40}, {33, 40}};
  // A count of zero with valid points and a null pointer with a count of three must both be
  // ignored. They share one check, since neither may leave a mark.
  platform::polygon(Shape::kFilled, points, 0);
  platform::polygon(Shape::kOutline, nullptr, 3);
  EXPECT_TRUE(DrawnExactly([](int, int) { return false; }));
  for (Shape shape : {Shape::kOutline, Shape::kFilled}) {
    SetUp();
    platform::polygon(shape, points, 1);
    EXPECT_TRUE(DrawnExactly([](int x, int y) { return x == 30 && y == 40; }));
    SetUp();
    platform::polygon(shape, points, 2);
    EXPECT_TRUE(DrawnExactly([](int x, int y) { return y == 40 && x >= 30 && x <= 33; }));
  }
}

// ---- Lines and pixels ----------------------------------------------------------------------

TEST_F(GraphicsTest, LineToDrawsBothEndsAndOnePixelPerStep) {
  struct Case {
    Point from, to;
  };
  const Case cases[] = {
      {{10, 10}, {40, 10}}, {{40, 12}, {10, 12}},  // horizontal both ways
      {{5, 5}, {5, 50}},    {{6, 50}, {6, 5}},     // vertical both ways
      {{10, 10}, {30, 30}}, {{30, 10}, {10, 30}},  // diagonals
      {{10, 10}, {70, 31}}, {{70, 10}, {10, 31}},  // shallow
      {{10, 10}, {31, 70}}, {{31, 10}, {10, 70}},  // steep
      {{20, 20}, {20, 20}},                        // a point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << ","
                                      << c.to.y);
    SetUp();
    platform::move_to(c.from.x, c.from.y);
    platform::line_to(c.to.x, c.to.y);
    Drawn d = drawn_pixels();
    EXPECT_TRUE(d.at(c.from.x, c.from.y));
    EXPECT_TRUE(d.at(c.to.x, c.to.y));
    EXPECT_EQ(d.left, std::min(c.from.x, c.to.x));
    EXPECT_EQ(d.right, std::max(c.from.x, c.to.x));
    EXPECT_EQ(d.top, std::min(c.from.y, c.to.y));
    EXPECT_EQ(d.bottom, std::max(c.from.y, c.to.y));
    // An exact diagonal is not steep and is checked by columns; it has one pixel in each row as
    // well, so either way would do. The single point also goes this way, with one column.
    bool steep = std::abs(c.to.y - c.from.y) > std::abs(c.to.x - c.from.x);
    // The longer distance sets the pixel count, and the one extra is the starting point: (10,10)
    // to (70,31) is 60 columns by 21 rows, so 61 pixels. A line with doubled corner pixels would
    // have more.
    EXPECT_EQ(d.count, 1 + std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
    // One pixel in each column of a shallow line, in each row of a steep one.
    if (steep) {
      for (int y = d.top; y <= d.bottom; ++y) {
        int in_row = 0;
        for (int x = d.left; x <= d.right; ++x) in_row += d.at(x, y);
        EXPECT_EQ(in_row, 1) << "row " << y;
      }
    } else {
      for (int x = d.left; x <= d.right; ++x) {
        int in_column = 0;
        for (int y = d.top; y <= d.bottom; ++y) in_column += d.at(x, y);
        EXPECT_EQ(in_column, 1) << "column " << x;
      }
    }
    EXPECT_TRUE(connected(d));
  }
}

// The current position moves to each end, and each line starts the pattern afresh.
TEST_F(GraphicsTest, LinesFollowOnAndEachStartsTheLineStyle) {
  platform::set_line_style(0x9999);
  platform::move_to(0, 0);
  // The first line uses steps 0 to 7 and ends at (7,0). The second starts there again at step 0,
  // so going down it is on, off, off, on, on, off; had the pattern run on, (7,1) would be ink.
  platform::line_to(7, 0);
  platform::line_to(7, 5);
  EXPECT_TRUE(PictureIs(0, 0,
                        {"#..##..#",
                         "........",
                         "........",
                         ".......#",
                         ".......#",
                         "........"}));
}

TEST_F(GraphicsTest, PixelsOffThePageAreNeitherWrittenNorRead) {
  platform::set_pixel(10, 20);
  // These points lie just past the edges. Rows follow one another in the array, so an unchecked
  // write at (640,0) would land on (0,1), which the later look at the whole page would show.
  // Reading gives -1, which no colour can be.
  for (Point p : {Point{-1, 0}, Point{640, 0}, Point{0, -1}, Point{0, 350}, Point{640, 349},
                  Point{-1, 350}}) {
    platform::set_pixel(p.x, p.y);
    EXPECT_EQ(platform::get_pixel(p.x, p.y), -1) << p.x << "," << p.y;
  }
  EXPECT_EQ(platform::get_pixel(10, 20), kInk);
  EXPECT_EQ(platform::get_pixel(11, 20), kPaper);
  EXPECT_TRUE(DrawnExactly([](int x, int y) { return x == 10 && y == 20; }));
  platform::set_active_page(1);
  // get_pixel reads the active page: the same position that holds ink on page 0 still has the
  // filler here.
  EXPECT_EQ(platform::get_pixel(10, 20), kOther);
}

TEST_F(GraphicsTest, DrawingGoesToTheActivePage) {
  platform::set_active_page(1);
  // An invalid number must leave the earlier choice in place rather than fall back to page 0, as
  // the next two checks on the active page and the drawing confirm.
  platform::set_active_page(7);  // no such page: ignored
  EXPECT_EQ(platform::active_page(), 1);
  platform::rectangle(Shape::kFilled, 0, 0, 3, 3);
  EXPECT_TRUE(PageIs(0, [](int, int) { return kPaper; }));
  EXPECT_TRUE(PageIs(1, [](int x, int y) { return in_box(x, y, 0, 0, 3, 3) ? kInk : kOther; }));
}

TEST_F(GraphicsTest, ColourKeepsItsLowFourBits) {
  // 28 is 11100 in binary; dropping the fifth bit leaves 1100, which is 12.
  platform::set_color(16 + 12);
  EXPECT_EQ(platform::current_color(), 12);
}

// ---- Clipping ------------------------------------------------------------------------------

// Each shape drawn across a page edge must show exactly the part of it that is on the page: the
// same pixels as the shape drawn whole further in, moved by the same distance.
TEST_F(GraphicsTest, ShapesAcrossThePageEdgesAreClippedWithoutChange) {
  struct Case {
    const char* name;
    // Each function sets the line style or fill mask it needs itself, because SetUp runs before
    // every drawing and puts both back to solid.
    std::function<void(int dx, int dy)> draw;  // the shape, moved by (dx, dy)
  };
  const Case shapes[] = {
      {"filled rectangle", [](int dx, int dy) {
         platform::rectangle(Shape::kFilled, 200 + dx, 100 + dy, 300 + dx, 180 + dy); }},
      {"dotted rectangle", [](int dx, int dy) {
         platform::set_line_style(0x9999);
         platform::rectangle(Shape::kOutline, 200 + dx, 100 + dy, 300 + dx, 180 + dy); }},
      {"ellipse", [](int dx, int dy) {
         platform::ellipse(Shape::kOutline, 200 + dx, 100 + dy, 300 + dx, 180 + dy); }},
      {"filled ellipse through the mask", [](int dx, int dy) {
         platform::set_fill_mask(kChecker);
         platform::ellipse(Shape::kFilled, 200 + dx, 100 + dy, 300 + dx, 180 + dy); }},
      {"filled star", [](int dx, int dy) {
         const Point star[] = {{250 + dx, 100 + dy}, {290 + dx, 180 + dy}, {200 + dx, 130 + dy},
                               {300 + dx, 130 + dy}, {210 + dx, 180 + dy}};
         platform::polygon(Shape::kFilled, star, 5); }},
      {"dotted star", [](int dx, int dy) {
         const Point star[] = {{250 + dx, 100 + dy}, {290 + dx, 180 + dy}, {200 + dx, 130 + dy},
                               {300 + dx, 130 + dy}, {210 + dx, 180 + dy}};
         platform::set_line_style(0x9999);
         platform::polygon(Shape::kOutline, star, 5); }},
      {"line", [](int dx, int dy) {
         platform::move_to(200 + dx, 100 + dy);
         platform::line_to(300 + dx, 180 + dy); }},
      {"solid rectangle", [](int dx, int dy) {
         platform::rectangle(Shape::kOutline, 200 + dx, 100 + dy, 300 + dx, 180 + dy); }},
      {"dotted lines along rows and columns, each way", [](int dx, int dy) {
         // The bits are 1111 0000 1100 0011, which read differently from the other end. A clipped
         // line that started at the wrong step, or ran the pattern backwards, would therefore
         // show, which the symmetric 0x9999 could hide.
         platform::set_line_style(0xF0C3);
         platform::move_to(300 + dx, 100 + dy);
         platform::line_to(200 + dx, 100 + dy);
         platform::line_to(200 + dx, 180 + dy);
         platform::line_to(300 + dx, 180 + dy);
         // Stops one row below the starting point, so (300,100) is not drawn a second time with
         // another step of the pattern.
         platform::line_to(300 + dx, 101 + dy); }},
      {"solid lines along rows and columns, each way", [](int dx, int dy) {
         platform::move_to(300 + dx, 100 + dy);
         platform::line_to(200 + dx, 100 + dy);
         platform::line_to(200 + dx, 180 + dy);
         platform::line_to(250 + dx, 180 + dy);
         platform::line_to(250 + dx, 120 + dy); }},
  };
  // Moves that put the shape across the left, top, right and bottom edges and every corner.
  const Point moves[] = {{-250, 0}, {0, -140}, {390, 0}, {0, 220}, {-250, -140}, {390, 220}};
  for (const Case& shape : shapes) {
    SetUp();
    shape.draw(0, 0);
    // At its original place the shape lies wholly on the page, so this copy is complete and can
    // stand for every moved version.
    Page whole = snapshot();
    for (Point move : moves) {
      SCOPED_TRACE(::testing::Message() << shape.name << " moved by " << move.x << "," << move.y);
      // Division rounds towards zero, so -250 becomes -248, -140 becomes -136, 390 becomes 384 and
      // 220 becomes 216. The shape still crosses the intended edge: moved by -248 its columns run
      // from -48 to 52.
      Point aligned = {move.x / 8 * 8, move.y / 8 * 8};  // so that the fill mask lines up
      SetUp();
      shape.draw(aligned.x, aligned.y);
      EXPECT_TRUE(PageIs(0, [&](int x, int y) {
        int from_x = x - aligned.x;
        int from_y = y - aligned.y;
        // Looks up where this pixel came from. A source position off the page cannot belong to the
        // shape, which was whole in the reference, so paper is expected.
        return on_page(from_x, from_y) ? whole.pixel[from_y][from_x] : kPaper;
      }));
      EXPECT_TRUE(PageIs(1, [](int, int) { return kOther; }));
    }
  }
}

// The shapes end right beside the page, at x = -1, x = 640 and y = 350, or a little further off,
// where an error of one in clipping would leave marks. The line begins a million pixels away, so
// clipping also has to cope with large coordinates.
TEST_F(GraphicsTest, ShapesFarOffThePageDrawNothing) {
  platform::rectangle(Shape::kFilled, -100, -100, -1, 400);
  platform::rectangle(Shape::kOutline, 640, 0, 700, 349);
  platform::ellipse(Shape::kFilled, 0, 350, 100, 500);
  const Point triangle[] = {{-50, -50}, {-10, -50}, {-30, -5}};
  platform::polygon(Shape::kFilled, triangle, 3);
  platform::move_to(-1000000, 10);
  platform::line_to(-5, 10);
  EXPECT_TRUE(DrawnExactly([](int, int) { return false; }));
}

// In an array stored row by row, column 640 of row 100 is column 0 of row 101, so an uncut row
// would reappear at the left edge. On row 349 there is no next row, and the excess would leave the
// pixel array altogether.
TEST_F(GraphicsTest, RowsCutAtTheRightEdgeDoNotWrapOntoTheNextRow) {
  platform::rectangle(Shape::kFilled, 630, 100, 700, 100);
  platform::move_to(635, 200);
  platform::line_to(660, 200);
  platform::rectangle(Shape::kFilled, 600, 349, 700, 360);  // the last row of page 0
  EXPECT_TRUE(DrawnExactly([](int x, int y) {
    return (y == 100 && x >= 630) || (y == 200 && x >= 635) || (y == 349 && x >= 600);
  }));
}

TEST_F(GraphicsTest, RectangleLargerThanThePageFillsItAll) {
  platform::rectangle(Shape::kFilled, -10, -10, 700, 400);
  EXPECT_TRUE(DrawnExactly([](int, int) { return true; }));
}

// ---- Copying areas -------------------------------------------------------------------------

// Page 0 with a different value at nearly every pixel, so a copy from the wrong place shows.
void fill_with_gradient(int page_number) {
  // The value changes by 1 from column to column and by 3 from row to row, so a copy shifted by
  // one either way differs; (5,2) holds 11. The remainder keeps values within 0 to 15, which
  // write_png needs.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      platform::page(page_number).pixel[y][x] = static_cast<std::uint8_t>((x + 3 * y) % 16);
}

TEST_F(GraphicsTest, CopyAreaMovesExactlyTheClippedRectangleBetweenPages) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, x, y;
  };
  const Case cases[] = {
      {"inside", 10, 20, 40, 30, 100, 200},
      {"reversed corners", 40, 30, 10, 20, 100, 200},
      {"same place", 50, 60, 90, 80, 50, 60},
      {"source off the top left", -5, -7, 10, 10, 100, 100},
      {"source off the bottom right", 630, 340, 660, 360, 10, 10},
      {"destination off the bottom right", 0, 0, 20, 20, 630, 340},
      {"destination off the top left", 30, 30, 50, 50, -10, -15},
      {"wholly off", 0, 0, 20, 20, 700, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fill_with_gradient(0);
    Page source = snapshot(0);
    platform::copy_area(c.x1, c.y1, c.x2, c.y2, 0, c.x, c.y, 1);
    // The target point receives the smaller corner even when the corners are passed in reverse, so
    // the expectation must sort them before it maps a pixel back.
    int left = std::min(c.x1, c.x2);
    int top = std::min(c.y1, c.y2);
    int right = std::max(c.x1, c.x2);
    int bottom = std::max(c.y1, c.y2);
    EXPECT_TRUE(PageIs(1, [&](int x, int y) {
      int from_x = x - c.x + left;
      int from_y = y - c.y + top;
      // Source positions off the page have nothing to copy, and their share of the target stays as
      // it was. With the source starting at (-5,-7) and the target at (100,100), page 0's (0,0)
      // arrives at (105,107) and columns 100 to 104 keep the filler.
      if (!in_box(from_x, from_y, left, top, right, bottom) || !on_page(from_x, from_y)) {
        return kOther;
      }
      // A lambda without a stated return type needs the same type in every return, and kOther
      // gives int, so the byte is converted.
      return static_cast<int>(source.pixel[from_y][from_x]);
    }));
    EXPECT_EQ(std::memcmp(&source, &platform::page(0), sizeof(Page)), 0) << "source page changed";
  }
}

TEST_F(GraphicsTest, CopyAreaOnOnePageCopiesOverlappingAreasWhole) {
  // The targets lie down and right, up and left, straight right, straight up and in the same
  // place. The area is 41 by 21 pixels, so source and target overlap each time, and no single
  // fixed copying order would suit them all: going down, top rows first would overwrite rows still
  // to be read.
  const Point destinations[] = {{23, 32}, {17, 28}, {25, 30}, {20, 26}, {20, 30}};
  for (Point to : destinations) {
    SCOPED_TRACE(::testing::Message() << "to " << to.x << "," << to.y);
    SetUp();
    fill_with_gradient(0);
    Page before = snapshot(0);
    platform::copy_area(20, 30, 60, 50, 0, to.x, to.y, 0);
    EXPECT_TRUE(PageIs(0, [&](int x, int y) {
      int from_x = x - to.x + 20;
      int from_y = y - to.y + 30;
      return in_box(from_x, from_y, 20, 30, 60, 50) ? before.pixel[from_y][from_x]
                                                   : before.pixel[y][x];
    }));
  }
}

TEST_F(GraphicsTest, CopyAreaWithAnUnknownPageCopiesNothing) {
  fill_with_gradient(0);
  Page before = snapshot(0);
  // The first call has an unknown target page and the second an unknown source page; 0 and 1 are
  // the only valid numbers, and neither call may touch them.
  platform::copy_area(0, 0, 10, 10, 0, 20, 20, 2);
  platform::copy_area(0, 0, 10, 10, -1, 20, 20, 0);
  EXPECT_EQ(std::memcmp(&before, &platform::page(0), sizeof(Page)), 0);
  EXPECT_TRUE(PageIs(1, [](int, int) { return kOther; }));
}

// ---- Whole-screen images -------------------------------------------------------------------

TEST_F(GraphicsTest, CapturedScreenComesBackOnPageZero) {
  fill_with_gradient(0);
  Page before = snapshot(0);
  platform::set_active_page(1);  // capture and show always use page 0
  platform::ScreenImage image;
  platform::capture_screen(image);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  // Wipes the page with a single value, so the comparison after show_screen can succeed only if
  // the pixels really came back from the image.
  std::memset(platform::page(0).pixel, 9, sizeof(Page::pixel));
  platform::show_screen(image);
  EXPECT_EQ(std::memcmp(&before, &platform::page(0), sizeof(Page)), 0);
  EXPECT_TRUE(PageIs(1, [](int, int) { return kOther; }));

  platform::ScreenImage empty;  // never captured
  platform::show_screen(empty);
  EXPECT_EQ(std::memcmp(&before, &platform::page(0), sizeof(Page)), 0);
  platform::ScreenImage short_image;
  // A full image has 224000 values. One of the wrong size must be ignored as a whole; copying just
  // the 1000 it has would put nines into the first two rows.
  short_image.pixels.assign(1000, 9);
  platform::show_screen(short_image);
  EXPECT_EQ(std::memcmp(&before, &platform::page(0), sizeof(Page)), 0);
}

// ---- PNG files -----------------------------------------------------------------------------

class PngTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kavro-png-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so it needs writable memory, and
    // folder_ can be set only afterwards. The fresh folder keeps files of tests running at the
    // same time apart.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // A file that cannot be opened gives an empty string, not an error, so callers that compare two
  // files must also check that they got something.
  static std::string bytes_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Writes an RGB PNG of any size with libpng itself.
  static bool write_rgb(const std::string& file, int width, int height, std::uint32_t color) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // The colour is 0xRRGGBB and PNG wants red, green, blue in that order: 0x123456 becomes the
    // bytes 0x12, 0x34, 0x56.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = static_cast<std::uint8_t>(color >> 16);
      rgb[i + 1] = static_cast<std::uint8_t>(color >> 8);
      rgb[i + 2] = static_cast<std::uint8_t>(color);
    }
    png_image image = {};
    // libpng requires the version to be set and the rest of the structure zeroed before the first
    // call of its simplified interface.
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The stride of 0 tells libpng that the rows are packed without gaps, and no colour map is
    // passed because the format is plain RGB. A nonzero result means success.
    return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  }

  std::filesystem::path folder_;
};

TEST_F(PngTest, PageComesBackFromItsFileUnchanged) {
  fill_with_gradient(0);
  // Adds a large flat area to the gradient, so the file holds both kinds of content. Page 1 still
  // has its filler, so the pages can match only if read_png filled it.
  platform::ellipse(Shape::kFilled, 100, 100, 200, 150);
  ASSERT_TRUE(platform::write_png(platform::page(0), path("page.png")));
  ASSERT_TRUE(platform::read_png(path("page.png"), platform::page(1)));
  EXPECT_EQ(std::memcmp(&platform::page(0), &platform::page(1), sizeof(Page)), 0);
}

TEST_F(PngTest, FileShowsTheStandardColours) {
  const std::uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) platform::page(0).pixel[0][i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(platform::write_png(platform::page(0), path("colours.png")));

  // Read back by libpng alone, as any viewer would.
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path("colours.png").c_str()), 0);
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kScreenWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kScreenHeight));
  // Must be checked before the next assignment: at this point the format describes the file, and
  // afterwards the form in which the pixels are wanted.
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "not a palette PNG";
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE works from the format, so the buffer has to be sized after the switch to RGB,
  // at three bytes a pixel.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  for (int i = 0; i < 16; ++i) {
    // Puts the three bytes back in 0xRRGGBB order. Pixel 6 reads as 0xAA, 0x55, 0x00 and gives
    // 0xAA5500.
    std::uint32_t color = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    EXPECT_EQ(color, ega[i]) << "colour " << i;
  }
}

TEST_F(PngTest, SamePageAlwaysGivesTheSameBytes) {
  fill_with_gradient(0);
  ASSERT_TRUE(platform::write_png(platform::page(0), path("first.png")));
  // Writing a different page in between would show any state that the writer carries from one file
  // to the next.
  ASSERT_TRUE(platform::write_png(platform::page(1), path("other.png")));
  ASSERT_TRUE(platform::write_png(platform::page(0), path("again.png")));
  std::string first = bytes_of(path("first.png"));
  // Without this, two files that could not be read would both be empty and pass as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, bytes_of(path("again.png")));
  EXPECT_NE(first, bytes_of(path("other.png")));
}

TEST_F(PngTest, FilesThatAreNotAScreenAreRefusedAndLeaveThePageAlone) {
  ASSERT_TRUE(write_rgb(path("small.png"), 64, 35, 0xFFFFFF));
  // The size is right, but 0x123456 is not one of the sixteen colours, so no palette index can
  // stand for it; small.png has a fine colour and the wrong size.
  ASSERT_TRUE(write_rgb(path("odd colour.png"), kScreenWidth, kScreenHeight, 0x123456));
  ASSERT_TRUE(write_rgb(path("white.png"), kScreenWidth, kScreenHeight, 0xFFFFFF));
  std::ofstream(path("text.png")) << "not a picture";

  fill_with_gradient(1);
  Page before = snapshot(1);
  for (const char* name : {"missing.png", "small.png", "odd colour.png", "text.png"}) {
    EXPECT_FALSE(platform::read_png(path(name), platform::page(1))) << name;
    // Refusal alone is not enough: the page must not be half filled when the problem is found, for
    // instance at a pixel colour after the size has passed.
    EXPECT_EQ(std::memcmp(&before, &platform::page(1), sizeof(Page)), 0) << name;
  }
  // A screen saved by another program in plain RGB still reads by its colours.
  EXPECT_TRUE(platform::read_png(path("white.png"), platform::page(1)));
  EXPECT_TRUE(PageIs(1, [](int, int) { return 15; }));
}

TEST_F(PngTest, WriteFailuresAreReported) {
  EXPECT_FALSE(platform::write_png(platform::page(0), path("no such folder/page.png")));
  // The palette ends at 15. One such pixel must make the whole write fail, and no partial file may
  // stay behind, which the last check confirms.
  platform::page(0).pixel[10][10] = 16;  // not a palette index
  EXPECT_FALSE(platform::write_png(platform::page(0), path("bad.png")));
  EXPECT_FALSE(std::filesystem::exists(path("bad.png")));
}

}  // namespace
