// The gallery's table of named pictures and the small label that names a picture on the sheet.
#include "gallery.h"

#include "platform/text.h"
#include "frame/shared_state.h"

std::vector<GalleryPicture>& GalleryPictures() {
  static std::vector<GalleryPicture> pictures;
  return pictures;
}

bool AddGalleryPicture(const GalleryPicture& picture) {
  GalleryPictures().push_back(picture);
  return true;
}

void GalleryLabel(int x, int y, const char* text) {
  platform::set_text_font(shared_state.font_bit5x7);
  platform::set_text_colors(5, 15);
  platform::set_text_align(platform::kAlignCentre, platform::kAlignTop);
  platform::set_text_face(platform::kFaceTransparent | platform::kFaceFixed);
  platform::set_text_space(5);
  platform::draw_text(x, y, text);
}
