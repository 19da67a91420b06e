// What the screens start that stands above them. The field editor starts help, the mouse help,
// the pop-up programs, printing and the event transfer; the lists and the date selection open
// mouse-help boxes and mark the stored days; the day programs run their main menu and change
// their date through the pop-up machinery. None of them names the code it starts: each calls
// the hook of this table, which the start-up fills with the real function (frame/screen_hooks.cpp).
// A hook has the arguments and the meaning of the function it stands for, named beside it.
#pragma once

// Box code of show_hover_help that closes the box opened at (x, y), and the code of an empty box
// for the text drawers.
inline constexpr int kHoverClose = 1000;
inline constexpr int kHoverEmptyBox = 60;

struct ScreenHooks {
  // Help (help/help_screens.h): show_help, DrawWordButton.
  void (*show_help)();
  void (*draw_word_button)(int code, int x, int y);

  // Mouse help (help/hover_help.h): show_hover_help, update_top_icon_hover, click_top_switches,
  // update_day_hover, draw_prospect_field_help, draw_qualify_field_help, draw_status_help.
  void (*show_hover_help)(int code, int x, int y);
  int (*update_top_icon_hover)(int px, int py, int state);
  int (*click_top_switches)(int px, int py, int state);
  int (*update_day_hover)(int px, int py, int state);
  void (*draw_prospect_field_help)(int code, int x, int y);
  void (*draw_qualify_field_help)(int code, int x, int y);
  void (*draw_status_help)(int code, int x, int y);

  // Printing (printing/printer.h): toggle_printer, print_from_printer_keycon.
  void (*toggle_printer)();
  void (*print_from_printer_keycon)();

  // The event transfer (calendar/transfer_window.h): OpenTransferWindow, CloseTransferWindow,
  // AskReplaceEvent.
  void (*open_transfer_window)();
  void (*close_transfer_window)();
  void (*ask_replace_event)(int row);

  // The stored days (calendar/day_records.h): mark_month of the current day book.
  void (*mark_current_month)();

  // The pop-ups and the main menus (menus/popups.h, menus/main_menu.h): StartPopup,
  // RedrawKeycons, ChangeDayDate, RunMainMenu.
  void (*start_popup)(int n);
  void (*redraw_keycons)(int d, int n);
  bool (*change_day_date)();
  int (*run_main_menu)();
};

extern const ScreenHooks screen_hooks;
