// kavro-icon SIZE FILE.png: the organizer's desktop icon, drawn at build time with the module's
// own drawing code: the Calendar's keycon over a menu box on a framed card, 64 x 64 pixels of
// the screen, each written as a block of SIZE / 64 pixels, the page's black left transparent.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "ui/drawing.h"
#include "ui/keycons.h"

namespace {

constexpr int kIconPixels = 64;

void DrawIcon() {
  SolidDrawing();
  FilledBox(0, 0, 0, kIconPixels - 1, kIconPixels - 1);
  // The card: the menus' light and dark magenta.
  FilledBox(13, 2, 2, 61, 61);
  OutlineBox(5, 2, 2, 61, 61);
  OutlineBox(5, 3, 3, 60, 60);
  DrawCalendarKeycon(kKeyconNormal, 11, 8);
  // A menu box below it, its key and label as bars.
  FilledBox(5, 8, 42, 55, 56);
  OutlineBox(13, 9, 43, 54, 55);
  FilledBox(11, 13, 47, 17, 51);
  FilledBox(15, 21, 48, 50, 50);
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < kIconPixels || size % kIconPixels != 0) {
    std::fprintf(stderr, "usage: kavro-icon SIZE FILE.png  (SIZE a multiple of 64)\n");
    return 2;
  }
  DrawIcon();
  if (!platform::write_png_area(platform::page(0), 0, 0, kIconPixels, kIconPixels,
                                size / kIconPixels, 0, argv[2])) {
    std::fprintf(stderr, "kavro-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
