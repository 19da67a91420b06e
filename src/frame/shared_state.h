// The one program-wide record of the module: launch values, program and screen codes, the last
// key, result codes, parameters, fonts, the list table, the working date and the state of the
// shared screen furniture. Every screen reads and writes its fields directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/text.h"

// One whole-screen save slot: the screen held in memory ("XMS") or in a swap file of VIDEOBUF.
struct ScreenSlot {
  int store = 0;                 // 0 empty, 1 memory, 2 swap file
  platform::ScreenImage memory;  // the screen while it lives in memory
  std::string swap_file;         // eight upper-case letters, inside VIDEOBUF
};

struct SharedState {
  // Launch and identity.
  std::int16_t action_code = 0;
  std::int16_t program_code = 0;
  std::int16_t hover_help_on = 0;
  std::int16_t printer_state = 0;
  std::int16_t pointer_style = 0;
  char customer_names[16][105] = {};
  std::int8_t customer_slot = 0;
  char plan_record[1192] = {};
  std::int16_t planner_phase_set = 0;
  std::int16_t saved_action_code = 0;
  std::int16_t popup_tickler_active = 0;
  std::int16_t popup_calendar_active = 0;
  std::int16_t popup_phone_active = 0;
  std::int16_t phone_menu_left = 0;
  // The Calendar's date_changed_by_title is below; the Activity Tickler keeps its own.
  std::int16_t tickler_date_changed_by_title = 0;

  // Screen and input.
  std::int16_t screen_code = 0;
  unsigned char last_key = 0;
  unsigned char menu_choice = 0;
  std::int16_t screen_result = 0;
  char help_topic[4] = {};
  std::int16_t text_width = 0;
  std::int16_t title_width = 0;
  std::int16_t view_mode = 0;
  std::int16_t tickler_menu_left = 0;
  std::int16_t calendar_menu_left = 0;
  std::int16_t keycon_display = 0;
  std::int16_t keycon_bar_layout = 0;
  std::int16_t keycon_last = 0;
  std::int16_t toggle_states[7] = {};  // the first four are keycon_shows_key
  std::int16_t printer_keycon_state = 0;
  std::int16_t help_box_x = 0;
  std::int16_t help_box_y = 0;
  std::int16_t hover_row = 0;  // the day screen's row whose text stands in the open hover box
  std::int32_t progress_count = 0;
  std::uint8_t fill_pattern[8] = {};
  // Position of the scrolling selection list (ResetListPosition gives the values of a list
  // opened anew): the thumbs of the right bar (pages) and of the left bar (turns of 111 pages).
  std::int16_t list_scrollbar_y = 0;  // top of the scroll-bar track
  std::int16_t page_thumb = 0;        // y of the right bar's thumb
  std::int16_t page_thumb_old = 0;
  std::int16_t coarse_thumb = 0;      // y of the left bar's thumb
  std::int16_t coarse_thumb_old = 0;
  std::int16_t coarse_page = 0;       // full turns of the right bar
  std::int16_t page_moved = 0;
  std::int16_t coarse_moved = 0;
  std::int16_t page_redraw = 0;
  std::int16_t coarse_redraw = 0;
  std::int16_t bars_drawn = 0;
  std::int16_t drag_y = 0;            // last pointer position seen while dragging a thumb
  std::int16_t drag_x = 0;
  std::int16_t coarse_drag_y = 0;
  std::int16_t coarse_drag_x = 0;
  platform::Font* font_hlv13 = nullptr;
  platform::Font* font_hlv16 = nullptr;
  platform::Font* font_hlv20 = nullptr;
  platform::Font* font_ssm15 = nullptr;
  platform::Font* font_bit5x8 = nullptr;
  platform::Font* font_bit5x7 = nullptr;
  std::FILE* print_stream = nullptr;

  // Date selection.
  std::int16_t date_year_index = 0;  // 1 = 1994 ... 100 = 2093
  std::int16_t date_month = 0;
  std::int16_t date_day = 0;
  std::int16_t date_day_of_year = 0;

  // Parameter mirror.
  char param_record[17] = {};
  std::int16_t text_video_mode = 0;  // bytes 4..5 of param_record, refreshed when it is read
  char local_area_code[4] = {};
  std::int16_t param_field4 = 0;
  char param_field6_text[4] = {};

  // Fields owned by the screen framework and the features.
  std::int16_t keycon_bar_param_c = 0;
  std::int16_t skip_letter_keys = 0;
  ScreenSlot screen_slots[4];
  char help_record[2554] = {};
  char edit_buffer[82] = {};
  std::int16_t field_exit = 0;
  std::int16_t field_nav = 0;
  std::int16_t field_x = 0;
  std::int16_t field_y = 0;
  std::int16_t clicked_field = 0;
  std::int16_t cursor_style = 0;
  std::int16_t field_back = 0;
  char calendar_record[670] = {};
  char tickler_record[502] = {};
  // Serial day numbers run to 36525 (2093-12-31), past what 16 bits hold.
  std::int32_t day_serial = 0;
  std::int16_t today_day_of_year = 0;
  std::int32_t today_serial = 0;  // serial day number of the clock's date, 0 outside 1994..2093
  char saved_date_text[9] = {};
  char day_marks[31] = {};
  std::int16_t current_line = 0;
  std::int16_t transfer_state = 0;
  std::int16_t transfer_count = 0;
  std::int16_t transfer_order[16] = {};
  char slot_taken[17] = {};
  char transfer_text_table[17][61] = {};  // entry n: the event with selection number n
  std::int16_t date_changed_by_title = 0;
  std::int16_t start_kind = 0;
  std::int16_t edit_opened = 0;
  std::int16_t print_from_screen = 0;
  char phone_record[175] = {};
  const char* dial_number = nullptr;
  std::int16_t dial_port = 0;
  std::int16_t dial_baud_code = 0;
};

// The one instance, zeroed at program load.
extern SharedState shared_state;

// The four keycon flip flags are the first four toggle words.
inline std::int16_t* keycon_shows_key() { return shared_state.toggle_states; }

// The texts an event transfer moves, in a table of their own: entry n (1 ... 16) holds the
// event with selection number n, at most 60 characters.
inline char (*transfer_texts())[61] { return shared_state.transfer_text_table; }

// Gives the record back its zero state (tests start every case from here).
void reset_shared_state();
