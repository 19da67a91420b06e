// The hooks of the screens (ui/screen_hooks.h), filled by the start-up with the programs above
// them: the one place where the lower floors meet what they start.
#include "ui/screen_hooks.h"

#include "calendar/day_records.h"
#include "calendar/transfer_window.h"
#include "help/help_screens.h"
#include "help/hover_help.h"
#include "menus/main_menu.h"
#include "menus/popups.h"
#include "printing/printer.h"

const ScreenHooks screen_hooks = {
    .show_help = show_help,
    .draw_word_button = DrawWordButton,
    .show_hover_help = show_hover_help,
    .update_top_icon_hover = update_top_icon_hover,
    .click_top_switches = click_top_switches,
    .update_day_hover = update_day_hover,
    .draw_prospect_field_help = draw_prospect_field_help,
    .draw_qualify_field_help = draw_qualify_field_help,
    .draw_status_help = draw_status_help,
    .toggle_printer = toggle_printer,
    .print_from_printer_keycon = print_from_printer_keycon,
    .open_transfer_window = OpenTransferWindow,
    .close_transfer_window = CloseTransferWindow,
    .ask_replace_event = AskReplaceEvent,
    .mark_current_month = [] { mark_month(CurrentDayBook()); },
    .start_popup = StartPopup,
    .redraw_keycons = RedrawKeycons,
    .change_day_date = ChangeDayDate,
    .run_main_menu = RunMainMenu,
};
