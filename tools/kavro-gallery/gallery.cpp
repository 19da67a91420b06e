// The gallery's table of named pictures, the shot of a screen while it waits, and the small
// label that names a picture on the sheet.
#include "gallery.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/text.h"

// Pictures register themselves in one shared table, and the helpers below capture a waiting screen
// and draw labels. The table is a local static, built on first call, so static registrations in
// other files can use it whatever order they are initialised in.
std::vector<GalleryPicture>& GalleryPictures() {
  static std::vector<GalleryPicture> pictures;
  return pictures;
}

// The result is a constant true, there so that a static variable's initialiser can make the call.
bool AddGalleryPicture(const GalleryPicture& picture) {
  GalleryPictures().push_back(picture);
  return true;
}

void ShowWhileWaiting(const std::function<void()>& screen, const std::string& answers,
                      const char* what) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string stem = "kavro-gallery-" + std::to_string(getpid());
  const std::string script = (folder / (stem + ".script")).string();
  const std::string shot = (folder / (stem + ".png")).string();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the screen runs.
  std::ofstream(script) << "shot " << shot << "\n" << answers;
  setenv("KAVRO_SCRIPT", script.c_str(), 1);
  platform::stop_backend();
  platform::start_graphics();
  screen();
  const bool shown = platform::read_png(shot, platform::page(0));
  // Both files go before the result is tested, because exit below would skip any later cleanup.
  std::remove(script.c_str());
  std::remove(shot.c_str());
  if (!shown) {
    std::fprintf(stderr, "kavro-gallery: the %s took no shot\n", what);
    std::exit(1);
  }
}

void GalleryLabel(int x, int y, const char* text) {
  platform::set_text_font(shared_state.font_bit5x7);
  platform::set_text_colors(5, 15);
  platform::set_text_align(platform::kAlignCentre, platform::kAlignTop);
  platform::set_text_face(platform::kFaceTransparent | platform::kFaceFixed);
  platform::set_text_space(5);
  platform::draw_text(x, y, text);
}
