// The software rasterizer of the platform layer: two pages of 640 x 350 palette indices, the
// drawing state (colour, line style, fill mask, current position, active page) and the
// primitives the screens draw with. It is a pure library over byte arrays, the same for every
// backend; a backend only shows page 0.
//
// The rules every primitive keeps:
// - Everything is drawn into the active page and clipped to it by clip_to_page, the one
//   clipping step: a box is narrowed to the page, an empty result returns early, then the rows
//   are walked. Single pixels go through the same step as one-pixel boxes.
// - Rectangles and ellipse boxes take inclusive corners in any order.
// - The line style is a 16-bit pattern whose bit 15 is the first pixel. A line drawn with
//   line_to starts the pattern afresh at its first end point. A rectangle outline runs the
//   pattern continuously once around the rectangle, clockwise from the top left corner (along
//   the top, down the right side, back along the bottom, up the left side), each corner taking
//   one step of the pattern. A polygon outline runs it continuously along the closed path from
//   the first point. Pixels clipped away still take their step, so clipping never shifts the
//   pattern. Ellipse outlines are always solid.
// - A filled shape paints the current colour where the fill mask has a 1 bit and leaves the
//   pixel as it was where the bit is 0; the mask is anchored to the screen: row y % 8, bit
//   7 - x % 8 (bit 7 is the leftmost pixel). With no mask every pixel is painted.
#include "platform/graphics.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform {

// The default EGA palette as 0xRRGGBB.
const std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

Page pages[kPageCount];  // static storage: both pages start black

struct DrawingState {
  int active_page = 0;
  std::uint8_t color = 15;
  std::uint16_t line_style = 0xFFFF;
  bool masked = false;
  std::uint8_t mask[8] = {};
  Point position = {0, 0};
};
DrawingState state;

// A rectangle of pixels with inclusive edges, left <= right and top <= bottom when not empty.
struct Box {
  int left;
  int top;
  int right;
  int bottom;
};

Box box_of_corners(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Narrows the box to the page; false when nothing of it is on the page.
bool clip_to_page(Box& box) {
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, kScreenWidth - 1);
  box.bottom = std::min(box.bottom, kScreenHeight - 1);
  return box.left <= box.right && box.top <= box.bottom;
}

// The box moved by (dx, dy); coordinates far off the page are held at a distance that keeps
// them off it, so that no shift overflows.
Box shifted(const Box& box, long long dx, long long dy) {
  static constexpr long long kFar = 1 << 20;
  auto move = [](int value, long long by) {
    return static_cast<int>(std::clamp(value + by, -kFar, kFar));
  };
  return {move(box.left, dx), move(box.top, dy), move(box.right, dx), move(box.bottom, dy)};
}

Page& target() { return pages[state.active_page]; }

bool mask_allows(int x, int y) {
  return !state.masked || (state.mask[y & 7] & (0x80 >> (x & 7))) != 0;
}

// The one place that writes a solid pixel.
void paint(int x, int y) {
  Box box = {x, y, x, y};
  if (!clip_to_page(box)) return;
  target().pixel[y][x] = state.color;
}

// A solid run of pixels along a row or a column, in the current colour, without the fill mask
// (as outlines and lines are drawn): the run is clipped once and written whole.
void paint_row(int y, int x1, int x2) {
  Box box = box_of_corners(x1, y, x2, y);
  if (!clip_to_page(box)) return;
  std::memset(&target().pixel[y][box.left], state.color, box.right - box.left + 1);
}

void paint_column(int x, int y1, int y2) {
  Box box = box_of_corners(x, y1, x, y2);
  if (!clip_to_page(box)) return;
  Page& page = target();
  for (int y = box.top; y <= box.bottom; ++y) page.pixel[y][x] = state.color;
}

// A straight line along a row or a column in the line style, from `from` to `to` both
// included: the pattern starts at `from`, pixels clipped away still take their step, and only
// the run on the page is visited. False when the line is neither.
bool straight_line(Point from, Point to, std::uint16_t pattern) {
  if (from.x != to.x && from.y != to.y) return false;
  const bool across = from.y == to.y;
  if (pattern == 0xFFFF) {
    if (across) {
      paint_row(from.y, from.x, to.x);
    } else {
      paint_column(from.x, from.y, to.y);
    }
    return true;
  }
  Box box = box_of_corners(from.x, from.y, to.x, to.y);
  if (!clip_to_page(box)) return true;
  Page& page = target();
  const int start = across ? from.x : from.y;
  const int direction = (across ? to.x >= from.x : to.y >= from.y) ? 1 : -1;
  const int low = across ? box.left : box.top;
  const int high = across ? box.right : box.bottom;
  for (int at = low; at <= high; ++at) {
    const long long step = (static_cast<long long>(at) - start) * direction;
    if ((pattern & (0x8000 >> (step & 15))) == 0) continue;
    if (across) {
      page.pixel[from.y][at] = state.color;
    } else {
      page.pixel[at][from.x] = state.color;
    }
  }
  return true;
}

// Every pixel of the box, through the fill mask.
void fill_box(Box box) {
  if (!clip_to_page(box)) return;
  Page& page = target();
  for (int y = box.top; y <= box.bottom; ++y) {
    std::uint8_t* row = page.pixel[y];
    if (!state.masked) {
      std::memset(row + box.left, state.color, box.right - box.left + 1);
      continue;
    }
    for (int x = box.left; x <= box.right; ++x) {
      if (mask_allows(x, y)) row[x] = state.color;
    }
  }
}

// Paints one pixel after another along an outline, stepping through the line style.
struct StyledPen {
  std::uint16_t pattern;
  int step = 0;
  void operator()(int x, int y) {
    if ((pattern & (0x8000 >> (step & 15))) != 0) paint(x, y);
    ++step;
  }
};

// Visits the pixels of the Bresenham line from `from` to `to` in order, `from` first; `to` is
// visited too unless include_end is false.
template <typename Visit>
void walk_line(Point from, Point to, bool include_end, Visit&& visit) {
  long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
  long long dy = -std::llabs(static_cast<long long>(to.y) - from.y);
  int step_x = from.x < to.x ? 1 : -1;
  int step_y = from.y < to.y ? 1 : -1;
  long long error = dx + dy;
  int x = from.x;
  int y = from.y;
  for (;;) {
    bool at_end = x == to.x && y == to.y;
    if (at_end && !include_end) return;
    visit(x, y);
    if (at_end) return;
    long long doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

// Visits each pixel of the ellipse curve touching all four sides of the box exactly once. The
// box must be at least three pixels wide and high (narrower boxes are drawn as lines). This is
// the integer midpoint (Bresenham) walk for boxes of any parity: it starts at the left and right
// ends of the middle row (two middle rows when the height is even), moves outwards row by row and
// inwards column by column in the four quadrants at once, choosing each step by the sign of the
// curve's error term, so the curve is symmetric and has no gaps.
template <typename Visit>
void walk_ellipse(Box box, Visit&& visit) {
  long long a = box.right - box.left;
  long long b = box.bottom - box.top;
  long long b_odd = b & 1;
  long long dx = 4 * (1 - a) * b * b;
  long long dy = 4 * (b_odd + 1) * a * a;
  long long error = dx + dy + b_odd * a * a;
  long long a_step = 8 * a * a;
  long long b_step = 8 * b * b;
  int left = box.left;
  int right = box.right;
  int lower = box.top + static_cast<int>((b + 1) / 2);  // grows downwards
  int upper = lower - static_cast<int>(b_odd);          // grows upwards

  // The four mirrored pixels of one step, each coinciding pair visited once.
  auto visit_mirrored = [&](int x_left, int x_right, int y_lower, int y_upper) {
    visit(x_right, y_lower);
    if (x_left != x_right) visit(x_left, y_lower);
    if (y_upper != y_lower) {
      visit(x_left, y_upper);
      if (x_left != x_right) visit(x_right, y_upper);
    }
  };

  bool rows_visited = true;  // whether the rows lower and upper have had their pixels
  do {
    visit_mirrored(left, right, lower, upper);
    rows_visited = true;
    long long doubled = 2 * error;
    if (doubled <= dy) {
      ++lower;
      --upper;
      rows_visited = false;
      dy += a_step;
      error += dy;
    }
    if (doubled >= dx || 2 * error > dy) {
      ++left;
      --right;
      dx += b_step;
      error += dx;
    }
  } while (left <= right);

  // A narrow curve meets the middle column (or the two middle columns) before reaching the
  // top and bottom rows; its tips go straight on up and down there.
  if (rows_visited) {
    ++lower;
    --upper;
  }
  while (lower - upper <= b) {
    visit_mirrored(left - 1, right + 1, lower, upper);
    ++lower;
    --upper;
  }
}

// Visits the pixels of the closed path through the points once each, in order from the first
// point: one point is a pixel, two points a line; otherwise each edge leaves out its last pixel,
// which the next edge starts with, so every vertex is visited once.
template <typename Visit>
void walk_polygon(const Point* points, int count, Visit&& visit) {
  if (count == 1) {
    visit(points[0].x, points[0].y);
  } else if (count == 2) {
    walk_line(points[0], points[1], true, visit);
  } else {
    for (int i = 0; i < count; ++i) walk_line(points[i], points[(i + 1) % count], false, visit);
  }
}

}  // namespace

Page& page(int number) {
  if (number < 0 || number >= kPageCount) throw std::out_of_range("no such graphics page");
  return pages[number];
}

// A page number other than 0 or 1 is ignored: drawing stays on the page it was on.
void set_active_page(int number) {
  if (number >= 0 && number < kPageCount) state.active_page = number;
}

int active_page() { return state.active_page; }

// Only the low four bits count, as on the display: a page never holds an index above 15.
void set_color(int color) { state.color = static_cast<std::uint8_t>(color & 0x0F); }

int current_color() { return state.color; }

void set_line_style(std::uint16_t pattern) { state.line_style = pattern; }

// The mask is copied, so the caller's array need not outlive the call.
void set_fill_mask(const std::uint8_t* mask) {
  state.masked = mask != nullptr;
  if (mask != nullptr) std::memcpy(state.mask, mask, sizeof state.mask);
}

void rectangle(Shape shape, int x1, int y1, int x2, int y2) {
  Box box = box_of_corners(x1, y1, x2, y2);
  if (shape == Shape::kFilled) {
    fill_box(box);
    return;
  }
  if (box.left == box.right || box.top == box.bottom) {
    // One pixel wide or high: the outline is a single line, each pixel taken once.
    straight_line({box.left, box.top}, {box.right, box.bottom}, state.line_style);
    return;
  }
  if (state.line_style == 0xFFFF) {
    // A solid outline is two rows and two columns between them.
    paint_row(box.top, box.left, box.right);
    paint_row(box.bottom, box.left, box.right);
    if (box.bottom - box.top > 1) {
      paint_column(box.left, box.top + 1, box.bottom - 1);
      paint_column(box.right, box.top + 1, box.bottom - 1);
    }
    return;
  }
  StyledPen pen{state.line_style};
  for (int x = box.left; x <= box.right; ++x) pen(x, box.top);
  for (int y = box.top + 1; y <= box.bottom; ++y) pen(box.right, y);
  for (int x = box.right - 1; x >= box.left; --x) pen(x, box.bottom);
  for (int y = box.bottom - 1; y > box.top; --y) pen(box.left, y);
}

// Boxes less than three pixels wide or high hold no room inside a curve: every pixel of such
// a box lies on the curve, so the outline and the filled shape are both the whole box (a line
// one or two pixels thick), the filled one through the fill mask.
void ellipse(Shape shape, int x1, int y1, int x2, int y2) {
  Box box = box_of_corners(x1, y1, x2, y2);
  bool flat = box.right - box.left < 2 || box.bottom - box.top < 2;
  if (shape == Shape::kOutline) {
    if (flat) {
      for (int y = box.top; y <= box.bottom; ++y) paint_row(y, box.left, box.right);
      return;
    }
    walk_ellipse(box, paint);
    return;
  }
  if (flat) {
    fill_box(box);
    return;
  }
  // The filled shape is, row by row, the span between the curve's outermost pixels. Only rows
  // on the page are kept.
  int row_left[kScreenHeight];
  int row_right[kScreenHeight];
  std::fill(std::begin(row_left), std::end(row_left), INT_MAX);
  std::fill(std::begin(row_right), std::end(row_right), INT_MIN);
  walk_ellipse(box, [&](int x, int y) {
    if (y < 0 || y >= kScreenHeight) return;
    row_left[y] = std::min(row_left[y], x);
    row_right[y] = std::max(row_right[y], x);
  });
  for (int y = 0; y < kScreenHeight; ++y) {
    if (row_left[y] <= row_right[y]) fill_box({row_left[y], y, row_right[y], y});
  }
}

// The outline is the closed path through the points. The filled shape is every pixel of that
// path plus the pixels whose centres lie inside it by the even-odd rule, each painted once
// through the fill mask; a filled polygon therefore covers its own outline.
void polygon(Shape shape, const Point* points, int count) {
  if (points == nullptr || count < 1) return;
  if (shape == Shape::kOutline) {
    walk_polygon(points, count, StyledPen{state.line_style});
    return;
  }

  Box bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    bounds.left = std::min(bounds.left, points[i].x);
    bounds.top = std::min(bounds.top, points[i].y);
    bounds.right = std::max(bounds.right, points[i].x);
    bounds.bottom = std::max(bounds.bottom, points[i].y);
  }
  if (!clip_to_page(bounds)) return;
  int width = bounds.right - bounds.left + 1;
  int height = bounds.bottom - bounds.top + 1;
  std::vector<std::uint8_t> covered(static_cast<std::size_t>(width) * height, 0);
  auto cover = [&](int x, int y) {
    if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) return;
    covered[static_cast<std::size_t>(y - bounds.top) * width + (x - bounds.left)] = 1;
  };
  walk_polygon(points, count, cover);

  // Each non-horizontal edge crosses row y when y lies in [lower end, upper end), so a vertex
  // between two edges is counted once and a peak or valley twice. A crossing is the exact
  // fraction numerator / denominator with a positive denominator.
  struct Crossing {
    long long numerator;
    long long denominator;
  };
  std::vector<Crossing> crossings;
  for (int y = bounds.top; y <= bounds.bottom; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      Point p = points[i];
      Point q = points[(i + 1) % count];
      if (p.y == q.y) continue;
      if (p.y > q.y) std::swap(p, q);
      if (y < p.y || y >= q.y) continue;
      long long denominator = static_cast<long long>(q.y) - p.y;
      long long numerator = static_cast<long long>(p.x) * denominator +
                            (static_cast<long long>(y) - p.y) * (static_cast<long long>(q.x) - p.x);
      crossings.push_back({numerator, denominator});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& c, const Crossing& d) {
      return static_cast<__int128>(c.numerator) * d.denominator <
             static_cast<__int128>(d.numerator) * c.denominator;
    });
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const Crossing& from = crossings[k];
      const Crossing& to = crossings[k + 1];
      // Pixels from the ceiling of the first crossing to the floor of the second.
      long long first = from.numerator / from.denominator;
      if (from.numerator % from.denominator > 0) ++first;
      long long last = to.numerator / to.denominator;
      if (to.numerator % to.denominator < 0) --last;
      first = std::max<long long>(first, bounds.left);
      last = std::min<long long>(last, bounds.right);
      for (long long x = first; x <= last; ++x) cover(static_cast<int>(x), y);
    }
  }

  Page& page = target();
  for (int y = bounds.top; y <= bounds.bottom; ++y) {
    for (int x = bounds.left; x <= bounds.right; ++x) {
      if (covered[static_cast<std::size_t>(y - bounds.top) * width + (x - bounds.left)] != 0 &&
          mask_allows(x, y)) {
        page.pixel[y][x] = state.color;
      }
    }
  }
}

void move_to(int x, int y) { state.position = {x, y}; }

void line_to(int x, int y) {
  if (!straight_line(state.position, {x, y}, state.line_style))
    walk_line(state.position, {x, y}, true, StyledPen{state.line_style});
  state.position = {x, y};
}

void set_pixel(int x, int y) { paint(x, y); }

int get_pixel(int x, int y) {
  Box box = {x, y, x, y};
  if (!clip_to_page(box)) return -1;
  return target().pixel[y][x];
}

// The source is clipped to its page, the destination to its page, and only the part that
// survives both is copied. The area goes through a buffer, so overlapping areas of one page
// copy as if taken whole before any pixel is written. Unknown page numbers copy nothing.
void copy_area(int x1, int y1, int x2, int y2, int from_page, int x, int y, int to_page) {
  if (from_page < 0 || from_page >= kPageCount || to_page < 0 || to_page >= kPageCount) return;
  Box source = box_of_corners(x1, y1, x2, y2);
  long long shift_x = static_cast<long long>(x) - source.left;
  long long shift_y = static_cast<long long>(y) - source.top;
  if (!clip_to_page(source)) return;
  Box destination = shifted(source, shift_x, shift_y);
  if (!clip_to_page(destination)) return;
  source = shifted(destination, -shift_x, -shift_y);

  int width = destination.right - destination.left + 1;
  int height = destination.bottom - destination.top + 1;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height);
  const Page& from = pages[from_page];
  for (int row = 0; row < height; ++row) {
    std::memcpy(&buffer[static_cast<std::size_t>(row) * width],
                &from.pixel[source.top + row][source.left], width);
  }
  Page& to = pages[to_page];
  for (int row = 0; row < height; ++row) {
    std::memcpy(&to.pixel[destination.top + row][destination.left],
                &buffer[static_cast<std::size_t>(row) * width], width);
  }
}

void capture_screen(ScreenImage& image) {
  const std::uint8_t* first = &pages[0].pixel[0][0];
  image.pixels.assign(first, first + kScreenWidth * kScreenHeight);
}

// An image that does not hold a whole screen (never captured) leaves page 0 as it is.
void show_screen(const ScreenImage& image) {
  if (image.pixels.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return;
  std::memcpy(&pages[0].pixel[0][0], image.pixels.data(), image.pixels.size());
}

}  // namespace platform
