// The wait of the screens' input loops.
#include "ui/screen_input.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "frame/shared_state.h"
#include "platform/code_page.h"
#include "platform/platform.h"
#include "ui/keys.h"

// Gives a screen its next key or mouse press as a ScreenInput, and gets the window title and the
// pointer ready for it. Each wait first brings the title in line with shared_state, shows the
// pointer and polls until something comes, then hides the pointer and turns what came into a key
// code or a press. A window being closed comes back as Esc, so the caller's loop ends by its
// ordinary way out. The title is set only when its text differs from the one in place.
void ShowProgramInWindowTitle() {
  std::string title = "Sales KAVRO Organizer";
  const char* program = nullptr;
  switch (shared_state.program_code) {
    case kProgramPhoneList: program = "Phone List"; break;
    case kProgramCalendar: program = "Calendar"; break;
    case kProgramTickler: program = "Activity Tickler"; break;
    case kProgramPlanner: program = "Sales Cycle Planner"; break;
    default: break;
  }
  if (program != nullptr) title += std::string(" \u2014 ") + program;
  if (shared_state.program_code == kProgramPlanner) {
    // The plan's key begins with the customer's name, up to the byte before its number.
    const char* key = shared_state.plan_record;
    // strcspn stops at the terminating NUL too, so a key without the separator byte is taken
    // whole.
    const std::string customer(key, std::strcspn(key, "\x7f"));
    if (!customer.empty()) title += " \u2014 " + platform::cp437_to_utf8(customer);
  }
  if (title != platform::window_title()) platform::set_window_title(title);
}

ScreenInput WaitForScreenInput(bool take_right, const std::function<void(int x, int y)>& hover) {
  ShowProgramInWindowTitle();
  ScreenInput input;
  platform::mouse_show();
  while (true) {
    if (platform::key_waiting() || platform::window_close_requested()) break;
    input.press = platform::mouse_presses(0);
    // Read before a left press can end the loop, so that right presses are dropped on that pass as
    // well.
    if (!take_right) platform::mouse_presses(1);
    if (input.press.count > 0) break;
    if (take_right) {
      const platform::ButtonEvents right = platform::mouse_presses(1);
      if (right.count > 0) {
        input.press = right;
        input.right_button = true;
        break;
      }
    }
    if (shared_state.hover_help_on == 1) {
      const platform::MouseState mouse = platform::mouse_state();
      hover(mouse.x, mouse.y);
    }
  }
  platform::mouse_hide();
  if (input.press.count == 0 && !platform::window_close_requested()) {
    const int first = platform::read_key();
    // An extended key comes as a 0 and then its scan code, so F4 is read as 0, 62 and returned as
    // 0x13E.
    const int scan = first == 0 ? platform::read_key() : 0;
    input.key = first != 0                          ? first
                : scan == platform::kScanNoCodePage ? kCharacterWithoutCodePage
                                                    : 0x100 | scan;
  }
  // Once the window is closed every menu and list is left as with Esc.
  if (platform::window_close_requested()) input = ScreenInput{kEsc};
  return input;
}

namespace {

// The pointing hand, hot spot at the fingertip (5, 0).
constexpr std::uint16_t kHandScreenMask[16] = {0xE1FF, 0xE1FF, 0xE1FF, 0xE1FF, 0xE000, 0xE000,
                                               0xE000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
                                               0x0000, 0x0000, 0x0000, 0x0000};
constexpr std::uint16_t kHandPointerMask[16] = {0x1E00, 0x1200, 0x1200, 0x1200, 0x1200, 0x13FF,
                                                0x1249, 0x1249, 0xF249, 0x9001, 0x9001, 0x9001,
                                                0x8001, 0x8001, 0x8001, 0xFFFF};

}  // namespace

void SetUpPointingHand(int x, int y) {
  platform::mouse_reset();
  if (shared_state.pointer_style != 1) {
    platform::mouse_set_pointer_shape(5, 0, kHandScreenMask, kHandPointerMask);
  }
  // DragScrollThumb narrows this range and puts the same four limits back, so the two places must
  // agree.
  platform::mouse_set_range(10, 40, 630, 340);
  platform::mouse_set_position(x, y);
}
