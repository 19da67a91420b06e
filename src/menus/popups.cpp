// The pop-up programs over the current screen: starting one from the field editor with the
// screen saved whole and the screen's shared fields set aside, running the Tickler, the
// Calendar or the Phone List, and putting both back; the date change over a day screen; and
// redrawing the keycons of the screen that comes back.
#include "menus/popups.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "calendar/calendar_program.h"
#include "engine/schemas/database_windows.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "phone/phone_program.h"
#include "planner/plan_screens.h"
#include "tickler/tickler_program.h"
#include "ui/date_select.h"
#include "ui/dates.h"
#include "ui/drawing.h"
#include "ui/screen_input.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

// The whole-screen slot of each pop-up program is its number less one (0 Tickler, 1 Calendar,
// 2 Phone); the date change has a slot of its own, so that it never writes over a pop-up's
// saved screen, which the Phone List's slot holds when a day screen runs inside the Phone
// pop-up.
constexpr int kDateChangeSlot = 3;

// What a screen waiting in the field editor keeps in the shared state and a program running
// over it may change: its codes and bar, its day and date selection, the event transfer, the
// list table and its position, and the records it edits. The user's settings (keycon display,
// hover help, printer, keycon flips) are not in it: a change made in a pop-up stays.
struct ScreenContext {
  std::int16_t action_code, program_code, screen_code, screen_result, saved_action_code;
  unsigned char last_key, menu_choice;
  char help_topic[4];
  std::int16_t keycon_bar_layout, keycon_last, keycon_bar_param_c, skip_letter_keys;
  std::int16_t text_width, title_width, view_mode, start_kind, edit_opened, current_line;
  std::int16_t print_from_screen, planner_phase_set;
  std::int16_t date_year_index, date_month, date_day, date_day_of_year;
  std::int32_t day_serial;
  char saved_date_text[9];
  char day_marks[31];
  std::int16_t date_changed_by_title, tickler_date_changed_by_title;
  std::int16_t transfer_state, transfer_count, transfer_order[16];
  char slot_taken[17];
  char customer_names[16][105];
  std::int8_t customer_slot;
  std::int16_t list_scrollbar_y, page_thumb, page_thumb_old, coarse_thumb, coarse_thumb_old;
  std::int16_t coarse_page, page_moved, coarse_moved, page_redraw, coarse_redraw, bars_drawn;
  std::int16_t drag_y, drag_x, coarse_drag_y, coarse_drag_x;
  char edit_buffer[82];
  std::int16_t field_exit, field_nav, field_x, field_y, clicked_field, cursor_style, field_back;
  char plan_record[1192];
  char calendar_record[670];
  char tickler_record[502];
  char phone_record[175];
};

// Copies a field either way; arrays byte for byte.
struct Copier {
  bool saving;
  template <typename T>
  void operator()(T& kept, T& live) const {
    T& to = saving ? kept : live;
    T& from = saving ? live : kept;
    if constexpr (std::is_array_v<T>) {
      std::memcpy(to, from, sizeof(T));
    } else {
      to = from;
    }
  }
};

// The one list of the context's fields, for both directions.
void Exchange(ScreenContext& c, const Copier& copy) {
  SharedState& s = shared_state;
  copy(c.action_code, s.action_code);
  copy(c.program_code, s.program_code);
  copy(c.screen_code, s.screen_code);
  copy(c.screen_result, s.screen_result);
  copy(c.saved_action_code, s.saved_action_code);
  copy(c.last_key, s.last_key);
  copy(c.menu_choice, s.menu_choice);
  copy(c.help_topic, s.help_topic);
  copy(c.keycon_bar_layout, s.keycon_bar_layout);
  copy(c.keycon_last, s.keycon_last);
  copy(c.keycon_bar_param_c, s.keycon_bar_param_c);
  copy(c.skip_letter_keys, s.skip_letter_keys);
  copy(c.text_width, s.text_width);
  copy(c.title_width, s.title_width);
  copy(c.view_mode, s.view_mode);
  copy(c.start_kind, s.start_kind);
  copy(c.edit_opened, s.edit_opened);
  copy(c.current_line, s.current_line);
  copy(c.print_from_screen, s.print_from_screen);
  copy(c.planner_phase_set, s.planner_phase_set);
  copy(c.date_year_index, s.date_year_index);
  copy(c.date_month, s.date_month);
  copy(c.date_day, s.date_day);
  copy(c.date_day_of_year, s.date_day_of_year);
  copy(c.day_serial, s.day_serial);
  copy(c.saved_date_text, s.saved_date_text);
  copy(c.day_marks, s.day_marks);
  copy(c.date_changed_by_title, s.date_changed_by_title);
  copy(c.tickler_date_changed_by_title, s.tickler_date_changed_by_title);
  copy(c.transfer_state, s.transfer_state);
  copy(c.transfer_count, s.transfer_count);
  copy(c.transfer_order, s.transfer_order);
  copy(c.slot_taken, s.slot_taken);
  copy(c.customer_names, s.customer_names);
  copy(c.customer_slot, s.customer_slot);
  copy(c.list_scrollbar_y, s.list_scrollbar_y);
  copy(c.page_thumb, s.page_thumb);
  copy(c.page_thumb_old, s.page_thumb_old);
  copy(c.coarse_thumb, s.coarse_thumb);
  copy(c.coarse_thumb_old, s.coarse_thumb_old);
  copy(c.coarse_page, s.coarse_page);
  copy(c.page_moved, s.page_moved);
  copy(c.coarse_moved, s.coarse_moved);
  copy(c.page_redraw, s.page_redraw);
  copy(c.coarse_redraw, s.coarse_redraw);
  copy(c.bars_drawn, s.bars_drawn);
  copy(c.drag_y, s.drag_y);
  copy(c.drag_x, s.drag_x);
  copy(c.coarse_drag_y, s.coarse_drag_y);
  copy(c.coarse_drag_x, s.coarse_drag_x);
  copy(c.edit_buffer, s.edit_buffer);
  copy(c.field_exit, s.field_exit);
  copy(c.field_nav, s.field_nav);
  copy(c.field_x, s.field_x);
  copy(c.field_y, s.field_y);
  copy(c.clicked_field, s.clicked_field);
  copy(c.cursor_style, s.cursor_style);
  copy(c.field_back, s.field_back);
  copy(c.plan_record, s.plan_record);
  copy(c.calendar_record, s.calendar_record);
  copy(c.tickler_record, s.tickler_record);
  copy(c.phone_record, s.phone_record);
}

void SaveContext(ScreenContext& c) { Exchange(c, Copier{true}); }
void RestoreContext(ScreenContext& c) { Exchange(c, Copier{false}); }

// One context per pop-up slot; a slot's context is in use while its program is active, and
// the active flag keeps a second start of that program from writing over it.
ScreenContext popup_contexts[3];

std::int16_t& ActiveFlag(int which) {
  SharedState& s = shared_state;
  return which == 0 ? s.popup_tickler_active
         : which == 1 ? s.popup_calendar_active
                      : s.popup_phone_active;
}

bool StoreInstalled() { return xms_store_installed() || disk_store_installed(); }

bool OnDayScreen() {
  const int s = shared_state.screen_code;
  return s == kScreenCalendarNewDay || s == kScreenCalendarEditDay || s == kScreenTicklerNewDay ||
         s == kScreenTicklerEditDay;
}

bool OnPlanScreen() {
  const int s = shared_state.screen_code;
  return s >= kScreenProspectNew && s <= kScreenClosingEdit && (s % 10 == 1 || s % 10 == 2);
}

// The edit screens carry the printer keycon.
bool OnPrintScreen() {
  const int s = shared_state.screen_code;
  return (OnPlanScreen() && s % 10 == 2) || s == kScreenCalendarEditDay ||
         s == kScreenTicklerEditDay;
}

bool OnProspectScreen() {
  return shared_state.screen_code == kScreenProspectNew ||
         shared_state.screen_code == kScreenProspectEdit;
}

// The bar strip, its labels above the keycons included.
void ClearBarStrip() {
  SolidDrawing();
  FilledBox(7, 11, 290, 629, 339);
}

// The bar the screen was first drawn with: the day screens', the plan screens', or the plain
// bar of a screen of another program.
void DrawScreenBar() {
  if (OnDayScreen()) {
    DrawKeyconBar(54);
  } else if (OnPlanScreen()) {
    DrawKeyconBar(11);
  } else {
    DrawKeyconBar(40);
  }
}

void DrawScreenPopupKeycons(int n) {
  for (int which = 0; which < 3; ++which) {
    if (PopupKeyconShown(which) && (n == 0 || n == which + 1)) DrawPopupKeycon(which);
  }
}

}  // namespace

void RunTicklerPopup() {
  shared_state.popup_tickler_active = 1;
  shared_state.tickler_menu_left = 0;
  run_tickler_program();
  shared_state.tickler_menu_left = 1;
}

void RunCalendarPopup() {
  shared_state.popup_calendar_active = 1;
  shared_state.calendar_menu_left = 0;
  run_calendar_program();
  shared_state.calendar_menu_left = 1;
}

void RunPhonePopup() {
  shared_state.popup_phone_active = 1;
  shared_state.program_code = kProgramPhoneList;
  shared_state.action_code = kActionPhoneList;
  ClearWorkArea(15);
  ShowMessage(82);
  shared_state.phone_menu_left = 0;
  run_phone_program();
  shared_state.phone_menu_left = 1;
}

void StartPopup(int n) {
  if (n < kPopupTickler || n > kPopupPhone) return;
  const int which = n - 1;
  if (ActiveFlag(which) != 0) return;
  if (PopupKeyconShown(which)) DrawPopupKeycon(which, kKeyconHighlighted);
  // The screen goes whole into the program's slot, with the keycon lit; a screen that cannot
  // be kept is never left for a program that could not give it back.
  const bool day_program =
      shared_state.program_code == kProgramCalendar || shared_state.program_code == kProgramTickler;
  if ((!StoreInstalled() && !day_program) || screen_store(which, kStoreSave) != 0) {
    show_database_error(250);
    if (PopupKeyconShown(which)) DrawPopupKeycon(which);
    return;
  }
  ScreenContext& context = popup_contexts[which];
  SaveContext(context);
  const std::int16_t display = shared_state.keycon_display;
  const std::int16_t mouse_help = shared_state.hover_help_on;

  if (n == kPopupTickler) {
    RunTicklerPopup();
  } else if (n == kPopupCalendar) {
    RunCalendarPopup();
  } else {
    RunPhonePopup();
  }

  screen_store(which, kStoreRestore);
  RestoreContext(context);
  // The window's title goes back to the program underneath with its screen, which goes on
  // where it was without starting a new wait that would set the title.
  ShowProgramInWindowTitle();
  if (n == kPopupTickler) shared_state.tickler_date_changed_by_title = 0;
  if (n == kPopupCalendar) shared_state.date_changed_by_title = 0;
  ActiveFlag(which) = 0;
  RedrawKeycons(shared_state.keycon_display, shared_state.keycon_display != display ? 0 : n);
  // The screen came back as it was saved; mouse help switched inside the program shows its
  // switch as it now is (the dialer's window keeps it further left).
  if (shared_state.hover_help_on != mouse_help) {
    DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal,
                        shared_state.screen_code == kScreenAreaCode ? 575 : 585, 45);
  }
}

bool ChangeDayDate() {
  if (screen_store(kDateChangeSlot, kStoreSave) != 0) {
    show_database_error(250);
    return false;
  }
  ScreenContext context;
  SaveContext(context);
  shared_state.view_mode = kViewChosenDate;
  shared_state.saved_action_code = kActionNone;
  SelectDate();
  const bool chosen = shared_state.saved_action_code != kActionLeave;
  const PlainDate date = WorkingDate();
  RestoreContext(context);
  if (chosen) {
    SetWorkingDate(date);
    shared_state.view_mode = kViewChosenDate;
  }
  screen_store(kDateChangeSlot, kStoreRestore);
  const int w = shared_state.title_width;
  SolidDrawing();
  FilledBox(7, 315 - w / 2, 83, w / 2 + 325, 97);
  return chosen;
}

void RedrawKeycons(int d, int n) {
  SharedState& s = shared_state;
  s.printer_keycon_state = static_cast<std::int16_t>(PrinterKeyconState());
  const bool day_program = s.program_code == kProgramCalendar || s.program_code == kProgramTickler;
  SolidDrawing();
  if (d == 9) {
    if (n == 0) {
      // The day screens' titles reach close to their keycons: only the pop-up keycons are
      // cleared, the others are drawn over in their places.
      if (day_program) {
        FilledBox(7, 96, 45, 189, 73);
      } else {
        FilledBox(7, 11, 45, 165, 73);
        FilledBox(7, 465, 45, 584, 73);
      }
      if (OnProspectScreen()) FilledBox(7, 11, 45, 465, 73);
      ClearBarStrip();
      // The Prospect title moves right into the cleared row.
      if (OnProspectScreen()) DrawPhaseHeading(0);
      if (OnPrintScreen()) DrawPrinterKeycon(s.printer_keycon_state, 485, 58);
      DrawHelpKeycon(kKeyconNormal, 535, 45);
      DrawKeyKeycon(10, 585, 305);
    }
    DrawScreenPopupKeycons(n);
    return;
  }
  if (n == 0) {
    ClearBarStrip();
    DrawScreenBar();
    if (OnProspectScreen()) {
      SolidDrawing();
      FilledBox(7, 11, 45, 500, 73);
      DrawPhaseHeading(0);
    }
    if (OnPrintScreen()) DrawPrinterKeycon(s.printer_keycon_state, 485, 58);
    DrawKeyKeycon(5, 535, 45);
  }
  DrawScreenPopupKeycons(n);
}
