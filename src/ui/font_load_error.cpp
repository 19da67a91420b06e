// The font error page: which font failed and what to do about it, in text mode.
#include "ui/font_load_error.h"

#include <string>

#include "platform/console.h"
#include "platform/dos.h"

namespace {

// The font files' names without their extension, by slot.
const char* font_name(int slot) {
  switch (slot) {
    case 1: return "HLV13";
    case 2: return "HLV16";
    case 3: return "HLV20";
    case 4: return "SSM15";
    case 5: return "BIT5X8";
    default: return "BIT5X7";
  }
}

// The page comes before the organizer parameters are read, so the video mode to go back to is
// not known yet: the colour text mode is the one the module is started from.
constexpr int kColourTextMode = 3;

}  // namespace

void ShowFontLoadError(int slot) {
  platform::set_video_mode(kColourTextMode);
  platform::console_clear();
  std::string page = "\n\n\n\n\n\n" + std::string(20, ' ') + "Error Loading -- " +
                     font_name(slot) + ".GFT -- Font File";
  page += "\n\n" + std::string(18, ' ') + "Font File is either Damaged or Can't Be Found";
  page += "\n\n" + std::string(19, ' ') + "Reload Font File from the Master Diskettes";
  page += "\n\n\n\n\n\n" + std::string(28, ' ') + "Type Any Key To Continue";
  platform::console_print(page);
  platform::console_read_key();
  platform::console_clear();
  platform::exit_program(0);
}
