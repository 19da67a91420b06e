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

// The codes the programs loop on and hand each other. The record keeps them as plain numbers
// (a value no program names passes through untouched); these are the names of the values the
// programs act on, one block per field.

// Values of action_code (and of saved_action_code, which keeps one).
enum ActionCode : std::int16_t {
  kActionNone = 0,             // nothing pending: the current menu is shown again
  kActionEdit = 5,             // edit a stored entry (plan, day); at launch phase set 2
  kActionPrint = 10,           // print: the phase menu prints the plan, the day programs their day
  kActionNew = 15,             // a new entry; at launch one customer given by the shell
  kActionPhoneList = 20,       // the Phone List pop-up dials; at launch no customer selection
  kActionTransfer = 25,        // an event transfer: its target day is being chosen and filled
  kActionLaunchCalendar = 30,  // at launch: the Calendar on its own, back to the shell after it
  kActionLaunchTickler = 31,   // at launch: the Activity Tickler on its own
  kActionLaunchPhoneList = 32,  // at launch: the Phone List on its own
  kActionExport = 45,          // export (F4) in progress
  kActionDelete = 50,          // delete (F1) in progress
  kActionDayChangeEdit = 58,   // the Calendar's day changed from the edit form (F7, F8)
  kActionDayChangeNew = 59,    // the Calendar's day changed from the new form (F7, F8)
  kActionFirstPlan = 95,       // SavePlan's new plan while the plan file is still to be made
  kActionLeave = 99,           // leave the current program now (on exit or after an error)
};

// Values of program_code: the suite program the user works in.
enum ProgramCode : std::int16_t {
  kProgramOrganizer = 0,  // the organizer's own main menu, no program of the module
  kProgramPhoneList = 2,
  kProgramCalendar = 7,
  kProgramTickler = 8,
  kProgramPlanner = 9,  // the Sales Cycle Planner, set at start
};

// Values of screen_code: the menu or screen that is active.
enum ScreenCode : std::int16_t {
  kScreenOrganizerMenu = 1,      // the organizer's own main menu
  kScreenLoudPrinter = 11,       // a screen of the suite on which every printer window rings
  kScreenCalendarMenu = 81,      // the Calendar main menu
  kScreenTicklerMenu = 91,       // the Activity Tickler main menu
  kScreenSelectionList = 99,     // a scrolling selection list (plans, phones, dates)
  kScreenDialer = 221,           // the Dial Phone Number screen
  kScreenFirstDay = 701,         // the day screens lie from here ...
  kScreenCalendarNewDay = 711,   // the Calendar's new (or transfer target) day
  kScreenCalendarEditDay = 712,  // the Calendar's edit form
  kScreenTicklerNewDay = 811,    // the Activity Tickler's new (or transfer target) day
  kScreenTicklerEditDay = 812,   // the Activity Tickler's edit form
  kScreenLastDay = 899,          // ... to here
  kScreenPhaseMenu = 901,        // the planner's phase menu
  // The phase screens: 911 + 10 p for a new plan, 912 + 10 p for its edit (phase index p).
  kScreenProspectNew = 911,
  kScreenProspectEdit = 912,
  kScreenQualifyNew = 921,
  kScreenQualifyEdit = 922,
  kScreenVerifyNew = 931,
  kScreenVerifyEdit = 932,
  kScreenCommitNew = 941,
  kScreenCommitEdit = 942,
  kScreenClosingNew = 951,
  kScreenClosingEdit = 952,
  kScreenDateSelect = 999,  // the Select Date Menu
  kScreenAreaCode = 1111,   // the local area code's entry (digits only)
};

// Values of screen_result: what a screen hands back to its caller.
enum ScreenResult : std::int16_t {
  kResultNone = 0,             // nothing to hand back
  kResultSaveQuestion = 81,    // message 5 asks whether to save the changes (Save / Exit)
  kResultYesNoQuestion = 83,   // message 5 or 650 asks its delete or replace question
  kResultReplaceRefused = 93,  // a transfer's replace question was answered No
  kResultYes = 97,             // the question's first answer: Yes (Save)
  kResultNo = 99,              // the question's second answer: No (Exit)
  kResultNextPhase = 199,      // the planner opens the next phase
  kResultPreviousPhase = 499,  // the planner opens the previous phase
  kResultEditExisting = 1000,  // the stored entry is to be edited
  kResultDateEscaped = 11111,  // the Select Date Menu was left with Esc
};

// Values of transfer_state: an event transfer to another date of the same program.
enum TransferState : std::int16_t {
  kTransferNone = 0,
  kTransferCancelled = 99,             // F9 with no event chosen
  kTransferTicklerSelecting = 6666,    // the Tickler's events are being chosen
  kTransferTicklerPlacing = 6669,      // ... and placed on the target day
  kTransferCalendarSelecting = 7777,   // the Calendar's events are being chosen
  kTransferCalendarPlacing = 7779,     // ... and placed on the target day
};

// Values of view_mode: where the Calendar's or the Tickler's working date came from.
enum ViewMode : std::int16_t {
  kViewNone = 0,            // no date source (print, Esc)
  kViewTicklerToday = 0,    // the Tickler's Today's
  kViewCalendarToday = 1,   // the Calendar's Today's
  kViewChosenDate = 2,      // the Calendar's Set: a date chosen in the Select Date Menu
  kViewDateListEdit = 3,    // the Calendar's date list, for editing
  kViewDateListPrint = 4,   // the Calendar's date list, for printing
  kViewTicklerChosen = 6,   // the Tickler's Set: a date chosen in the Select Date Menu
};

struct SharedState {
  // Launch and identity.
  std::int16_t action_code = 0;   // ActionCode
  std::int16_t program_code = 0;  // ProgramCode
  std::int16_t hover_help_on = 0;
  std::int16_t printer_state = 0;
  std::int16_t pointer_style = 0;
  char customer_names[16][105] = {};
  std::int8_t customer_slot = 0;
  char plan_record[1192] = {};
  std::int16_t planner_phase_set = 0;
  std::int16_t saved_action_code = 0;  // ActionCode
  std::int16_t popup_tickler_active = 0;
  std::int16_t popup_calendar_active = 0;
  std::int16_t popup_phone_active = 0;
  std::int16_t phone_menu_left = 0;
  // The Calendar's date_changed_by_title is below; the Activity Tickler keeps its own.
  std::int16_t tickler_date_changed_by_title = 0;

  // Screen and input.
  std::int16_t screen_code = 0;  // ScreenCode
  unsigned char last_key = 0;
  unsigned char menu_choice = 0;
  std::int16_t screen_result = 0;  // ScreenResult
  char help_topic[4] = {};
  std::int16_t text_width = 0;
  std::int16_t title_width = 0;
  std::int16_t view_mode = 0;  // ViewMode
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
  std::int16_t transfer_state = 0;  // TransferState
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
