// The keyboard traps, the six fonts and the text mode: taken at start, given back on the way out.
#include "frame/resources.h"

#include "frame/shared_state.h"
#include "platform/platform.h"
#include "ui/font_load_error.h"

namespace {

// The font slots in load order with their file names.
struct FontSlot {
  // Address of the pointer field in shared_state, so loading or freeing through a FontSlot changes
  // the field itself.
  platform::Font** font;
  const char* file_name;
};
FontSlot font_slot(int slot) {
  switch (slot) {
    case 1: return {&shared_state.font_hlv13, "HLV13.GFT"};
    case 2: return {&shared_state.font_hlv16, "HLV16.GFT"};
    case 3: return {&shared_state.font_hlv20, "HLV20.GFT"};
    case 4: return {&shared_state.font_ssm15, "SSM15.GFT"};
    case 5: return {&shared_state.font_bit5x8, "BIT5X8.GFT"};
    // Slot 6, but also what any number outside 1 to 5 gets; the loops below stay within 1 to 6.
    default: return {&shared_state.font_bit5x7, "BIT5X7.GFT"};
  }
}

}  // namespace

void install_keyboard_traps() {
  platform::trap_break(1);
  platform::trap_print_echo(1);
  platform::trap_pause(1);
  platform::trap_print_screen(1);
  platform::trap_sysreq(1);
}

// Must name the same five traps as install_keyboard_traps, with 2 in place of 1.
void remove_keyboard_traps() {
  platform::trap_break(2);
  platform::trap_print_echo(2);
  platform::trap_pause(2);
  platform::trap_print_screen(2);
  platform::trap_sysreq(2);
}

void load_fonts() {
  for (int slot = 1; slot <= 6; ++slot) {
    FontSlot target = font_slot(slot);
    if (*target.font != nullptr) continue;
    *target.font = platform::load_font(target.file_name);
    if (*target.font == nullptr) ShowFontLoadError(slot);
  }
}

void free_fonts() {
  for (int slot : {1, 2, 3, 5, 6}) {
    FontSlot target = font_slot(slot);
    // Null means never loaded or already freed, so a second call frees nothing twice.
    if (*target.font == nullptr) continue;
    platform::free_font(*target.font);
    *target.font = nullptr;
  }
}

// The mode stays 0 until read_parameters has filled it, and also when the parameters database is
// missing.
void restore_text_mode() { platform::set_video_mode(shared_state.text_video_mode); }
