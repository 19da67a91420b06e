// kavro-gallery: draws the module's pictures on a headless screen and writes page 0 as PNG.
//   kavro-gallery FILE.png        every keycon, state, badge and counter on one sheet
//   kavro-gallery FILE.png NAME   one named picture over a white work area
//   kavro-gallery --list          the names
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/shared_state.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "gallery.h"
#include "ui/drawing.h"

namespace {

// Turns a command line into one PNG file. The name given is looked up among the pictures that the
// other gallery sources register through static initialisers, so a new picture needs no change
// here. Arguments are checked before graphics start; then the fill pattern and fonts go into
// shared_state, the work area is cleared, and the picture's draw function runs before page 0 is
// written. Exit code 2 means a bad command line, 1 a font or output failure.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

// A font from the `fonts` folder beside the program, else from the current directory.
platform::Font* LoadGalleryFont(const char* name) {
  const std::filesystem::path beside = ProgramFolder() / "fonts" / name;
  if (platform::Font* font = platform::load_font(beside.string())) return font;
  return platform::load_font(name);
}

bool LoadFonts() {
  // Slots and names pair up by index, so both arrays must keep the same order and length.
  platform::Font** slots[6] = {&shared_state.font_hlv13, &shared_state.font_hlv16,
                               &shared_state.font_hlv20, &shared_state.font_ssm15,
                               &shared_state.font_bit5x8, &shared_state.font_bit5x7};
  const char* names[6] = {"HLV13.GFT", "HLV16.GFT", "HLV20.GFT",
                          "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};
  for (int slot = 0; slot < 6; ++slot) {
    *slots[slot] = LoadGalleryFont(names[slot]);
    if (*slots[slot] == nullptr) {
      std::fprintf(stderr, "kavro-gallery: cannot load %s (from %s or the current directory)\n",
                   names[slot], (ProgramFolder() / "fonts").c_str());
      return false;
    }
  }
  return true;
}

const GalleryPicture* FindPicture(const std::string& name) {
  for (const GalleryPicture& picture : GalleryPictures()) {
    if (name == picture.name) return &picture;
  }
  return nullptr;
}

void PrintNames(std::FILE* out) {
  for (const GalleryPicture& picture : GalleryPictures()) {
    if (picture.argument != nullptr) {
      std::fprintf(out, "%s:%s\n", picture.name, picture.argument);
    } else {
      std::fprintf(out, "%s\n", picture.name);
    }
  }
}

int Usage() {
  std::fprintf(stderr, "usage: kavro-gallery FILE.png [NAME]\n       kavro-gallery --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    PrintNames(stdout);
    return 0;
  }
  // A leading dash is refused so that a mistyped option does not become the name of the output
  // file.
  if (argc < 2 || argc > 3 || argv[1][0] == '-') return Usage();

  // A named picture is "name" or "name:argument".
  std::string name = argc == 3 ? argv[2] : "sheet";
  std::string argument;
  // Only the first colon splits: "message:5:83" gives the name "message" and the argument "5:83".
  if (const auto colon = name.find(':'); colon != std::string::npos) {
    argument = name.substr(colon + 1);
    name.resize(colon);
  }
  const GalleryPicture* picture = FindPicture(name);
  // An argument must be present exactly when the picture declares one: "bar", "bar:" and "sheet:1"
  // are all refused, while "bar:5" and "sheet" pass.
  if (picture == nullptr || (picture->argument != nullptr) != !argument.empty()) {
    std::fprintf(stderr, "kavro-gallery: no picture \"%s\"; the pictures are:\n", argv[2]);
    PrintNames(stderr);
    return 2;
  }

  // The final 0 keeps a KAVRO_VIDEO value the caller has already set.
  setenv("KAVRO_VIDEO", "headless", 0);
  platform::start_graphics();
  // 0xAA and 0x55 are complementary bit rows, which makes a one-pixel checkerboard.
  for (int row = 0; row < 8; ++row) shared_state.fill_pattern[row] = row % 2 == 0 ? 0xAA : 0x55;
  if (!LoadFonts()) return 1;

  ClearWorkArea(15);
  picture->draw(argument);

  const bool written = platform::write_png(platform::page(0), argv[1]);
  if (!written) std::fprintf(stderr, "kavro-gallery: cannot write %s\n", argv[1]);
  platform::finish_backend();
  return written ? 0 : 1;
}
