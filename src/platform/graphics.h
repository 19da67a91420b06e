// Graphics of the platform: two 640 x 350 pages of palette indices and a software rasterizer
// with the drawing state of the old run-time graphics library (colour, line style, fill mask,
// current position, active page). Page 0 is the one the backend shows; page 1 is off-screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kPageCount = 2;

// One page: a palette index 0..15 for each pixel, row by row.
struct Page {
  std::uint8_t pixel[kScreenHeight][kScreenWidth];
};

Page& page(int number);  // 0 shown, 1 off-screen; any other number throws std::out_of_range

// Drawing state. Every primitive draws into the active page (0 unless changed).
void set_active_page(int number);  // numbers other than 0 and 1 are ignored
int active_page();
void set_color(int color);  // 0..15 (only the low four bits are kept)
int current_color();
// Bit 15 is the first pixel of a line. Each line_to starts the pattern afresh; a rectangle
// outline runs it on once around, clockwise from the top left corner, and a polygon outline
// along the closed path from the first point. Clipped pixels still take their step.
void set_line_style(std::uint16_t pattern);
void set_fill_mask(const std::uint8_t* mask);  // eight rows, bit 7 = leftmost; nullptr = solid
                                               // (the eight bytes are copied)

enum class Shape { kOutline, kFilled };
struct Point {
  int x;
  int y;
};

// Rectangles and ellipse boxes have inclusive corners in any order. A filled shape paints the
// current colour where the fill mask has a 1 bit (anchored at screen x % 8, y % 8) and leaves
// the other pixels alone; an outline follows the line style.
void rectangle(Shape shape, int x1, int y1, int x2, int y2);
void ellipse(Shape shape, int x1, int y1, int x2, int y2);
void polygon(Shape shape, const Point* points, int count);
void move_to(int x, int y);
void line_to(int x, int y);  // draws with the line style and moves the current position
void set_pixel(int x, int y);
int get_pixel(int x, int y);  // of the active page; -1 outside the screen

// Copies the rectangle (x1, y1)-(x2, y2) of from_page to the same-sized rectangle whose top
// left is (x, y) on to_page; parts falling outside either page are skipped.
void copy_area(int x1, int y1, int x2, int y2, int from_page, int x, int y, int to_page);

// A whole screen held outside the pages (the graphics kit's virtual buffer).
struct ScreenImage {
  std::vector<std::uint8_t> pixels;  // kScreenWidth * kScreenHeight indices when filled
};
void capture_screen(ScreenImage& image);      // page 0 into the image
void show_screen(const ScreenImage& image);   // the image back onto page 0 (when it is whole)
inline constexpr int kScreenImageBytes = 112000;  // the size the kit reports for one screen

// Writes a page as an indexed PNG with the standard 16-colour palette. Returns false on failure.
bool write_png(const Page& source, const std::string& path);
// Writes the rectangle of `width` x `height` pixels at (x, y) of a page, each pixel as a block
// of scale x scale, as an RGBA PNG; pixels of colour `transparent` (0..15, or -1 for none)
// are transparent. Returns false on failure (a rectangle outside the page, a bad scale).
bool write_png_area(const Page& source, int x, int y, int width, int height, int scale,
                    int transparent, const std::string& path);
// Reads a PNG written by write_png back into palette indices (for golden comparisons).
bool read_png(const std::string& path, Page& target);

// The default 16-colour palette as 0xRRGGBB.
extern const std::uint32_t kPalette[16];

}  // namespace platform
