// The reviewed pictures of the screens, tests/golden/NAME.png, and the one comparison every
// picture test makes with them: pixel for pixel, within the whole screen or a part of it. With
// KAVRO_UPDATE_GOLDEN=1 the picture shown becomes the reviewed one (to be looked at before it is
// committed); a picture that differs is kept as golden-actual/NAME.png in the build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/graphics.h"

namespace golden {

// The part of the screen compared, its corners included; the whole screen unless told.
struct Region {
  int x1 = 0;
  int y1 = 0;
  int x2 = platform::kScreenWidth - 1;
  int y2 = platform::kScreenHeight - 1;
};

inline bool UpdateMode() {
  const char* update = std::getenv("KAVRO_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

inline void ExpectPageMatches(const platform::Page& page, const std::string& name,
                              Region region = {}) {
  const std::filesystem::path golden =
      std::filesystem::path(KAVRO_SOURCE_DIR) / "tests/golden" / (name + ".png");
  if (UpdateMode()) {
    EXPECT_TRUE(platform::write_png(page, golden.string())) << "cannot write " << golden;
    return;
  }
  auto expected = std::make_unique<platform::Page>();
  if (!platform::read_png(golden.string(), *expected)) {
    ADD_FAILURE() << "cannot read " << golden << " (make it with KAVRO_UPDATE_GOLDEN=1)";
    return;
  }
  int changed = 0;
  int first_x = 0;
  int first_y = 0;
  for (int y = region.y1; y <= region.y2; ++y) {
    for (int x = region.x1; x <= region.x2; ++x) {
      if (page.pixel[y][x] == expected->pixel[y][x]) continue;
      if (changed++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  if (changed == 0) return;
  const std::filesystem::path kept =
      std::filesystem::path(KAVRO_BUILD_DIR) / "golden-actual" / (name + ".png");
  std::error_code ignored;
  std::filesystem::create_directories(kept.parent_path(), ignored);
  platform::write_png(page, kept.string());
  ADD_FAILURE() << "the screen differs from " << golden << " in " << changed
                << " pixels, the first at (" << first_x << "," << first_y << "): "
                << int{page.pixel[first_y][first_x]} << " for "
                << int{expected->pixel[first_y][first_x]} << "; the picture shown is kept as "
                << kept;
}

// The same for a screen shot the module wrote.
inline void ExpectShotMatches(const std::filesystem::path& shot, const std::string& name,
                              Region region = {}) {
  auto page = std::make_unique<platform::Page>();
  if (!platform::read_png(shot.string(), *page)) {
    ADD_FAILURE() << "no shot " << shot;
    return;
  }
  ExpectPageMatches(*page, name, region);
}

}  // namespace golden
