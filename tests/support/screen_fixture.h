// The fixture of the screen tests: a headless display with both pages black, the shared state
// reset, the six fonts loaded (once per test program), a scripted restart of the backend, the
// plain screen that windows open over, and helpers to check what was drawn: single pixels,
// filled rectangles and outlines, saved pages, and reviewed golden pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/golden.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KAVRO_VIDEO", "headless", 1);
    platform::start_graphics();
    for (int number = 0; number < platform::kPageCount; ++number) {
      std::memset(platform::page(number).pixel, 0, sizeof(platform::Page::pixel));
    }
    platform::set_active_page(0);
    platform::set_color(0);
    platform::set_line_style(0xFFFF);
    platform::set_fill_mask(nullptr);
    platform::clear_text_clip();
    for (int slot = 0; slot < 6; ++slot) {
      ASSERT_NE(Fonts().font[slot], nullptr)
          << "cannot load " << FontPath(slot) << " (build the kavro_fonts target)";
    }
    ResetSharedState();
  }

  // A fresh shared state as start-up leaves it: the six fonts loaded and the dither of the
  // program's fills built. A table's cases call it to start each case afresh.
  static void ResetSharedState() {
    reset_shared_state();
    reset_day_program_state();
    shared_state.font_hlv13 = Fonts().font[0];
    shared_state.font_hlv16 = Fonts().font[1];
    shared_state.font_hlv20 = Fonts().font[2];
    shared_state.font_ssm15 = Fonts().font[3];
    shared_state.font_bit5x8 = Fonts().font[4];
    shared_state.font_bit5x7 = Fonts().font[5];
    for (int row = 0; row < 8; ++row) shared_state.fill_pattern[row] = row % 2 == 0 ? 0xAA : 0x55;
  }

  // Starts the headless backend again, reading its input from these script lines. The test's
  // TearDown unsets KAVRO_SCRIPT and stops the backend.
  static void Script(const std::string& lines) {
    const std::string path =
        ::testing::TempDir() + "kavro_screen_" + std::to_string(getpid()) + ".script";
    std::ofstream(path) << lines << "\n";
    setenv("KAVRO_SCRIPT", path.c_str(), 1);
    platform::stop_backend();
    platform::start_graphics();
  }

  // The screen under the windows in the pictures: white, with a grey work area.
  static void PaintPlainScreen() {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        const bool work_area = x >= 10 && x <= 629 && y >= 42 && y <= 340;
        platform::page(0).pixel[y][x] = work_area ? 7 : 15;
      }
    }
  }

  // The checks are static and public, so that a test's own helper functions can use them.
 public:
  // The colour of a pixel of page 0 (or of another page).
  static int pixel(int x, int y, int page_number = 0) {
    if (x < 0 || y < 0 || x >= platform::kScreenWidth || y >= platform::kScreenHeight) return -1;
    return platform::page(page_number).pixel[y][x];
  }

  // Every pixel of the inclusive rectangle has the colour.
  static ::testing::AssertionResult RectangleIs(int x1, int y1, int x2, int y2, int color) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (pixel(x, y) != color) {
          return ::testing::AssertionFailure()
                 << "(" << x << "," << y << ") is " << pixel(x, y) << ", not " << color
                 << ", in rectangle (" << x1 << "," << y1 << ")..(" << x2 << "," << y2 << ")";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Every pixel on the edge of the inclusive rectangle has the colour.
  static ::testing::AssertionResult OutlineIs(int x1, int y1, int x2, int y2, int color) {
    for (int x = x1; x <= x2; ++x) {
      if (auto result = RectangleIs(x, y1, x, y1, color); !result) return result;
      if (auto result = RectangleIs(x, y2, x, y2, color); !result) return result;
    }
    for (int y = y1; y <= y2; ++y) {
      if (auto result = RectangleIs(x1, y, x1, y, color); !result) return result;
      if (auto result = RectangleIs(x2, y, x2, y, color); !result) return result;
    }
    return ::testing::AssertionSuccess();
  }

  // How many pixels of the rectangle have the colour.
  static int CountColor(int x1, int y1, int x2, int y2, int color) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) count += pixel(x, y) == color;
    }
    return count;
  }

  // A copy of page 0, to see later what a drawing changed.
  static std::vector<std::uint8_t> SavePage() {
    const auto& source = platform::page(0).pixel;
    return std::vector<std::uint8_t>(&source[0][0], &source[0][0] + sizeof(source));
  }

  // Page 0 still equals the saved copy; otherwise names the first changed pixel.
  static ::testing::AssertionResult PageUnchanged(const std::vector<std::uint8_t>& saved) {
    int changed = 0;
    int first_x = 0;
    int first_y = 0;
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        if (platform::page(0).pixel[y][x] != saved[y * platform::kScreenWidth + x]) {
          if (changed++ == 0) {
            first_x = x;
            first_y = y;
          }
        }
      }
    }
    if (changed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << changed << " pixels changed, the first at ("
                                         << first_x << "," << first_y << ")";
  }

  // Compares page 0 with tests/golden/NAME.png (support/golden.h).
  static void ExpectMatchesGolden(const std::string& name) {
    golden::ExpectPageMatches(platform::page(0), name);
  }


 private:
  struct LoadedFonts {
    platform::Font* font[6] = {};
  };

  static std::string FontPath(int slot) {
    static const char* const kNames[6] = {"HLV13.GFT", "HLV16.GFT", "HLV20.GFT",
                                          "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};
    return std::string(KAVRO_BUILD_DIR) + "/fonts/" + kNames[slot];
  }

  // Loaded on first use and kept for the whole test program, as the module keeps its fonts.
  static const LoadedFonts& Fonts() {
    static const LoadedFonts fonts = [] {
      LoadedFonts loaded;
      for (int slot = 0; slot < 6; ++slot) loaded.font[slot] = platform::load_font(FontPath(slot));
      return loaded;
    }();
    return fonts;
  }
};
