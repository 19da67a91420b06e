// The gallery's pictures of the main menus and the selection list: the Calendar and Tickler
// main menus and the phase menu in both forms, each as it stands while it waits for a choice,
// and a list page of sixteen entries with both scroll bars.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/shared_state.h"
#include "gallery.h"
#include "menus/main_menu.h"
#include "ui/keycon_bar.h"
#include "ui/scroll_list.h"

namespace {

// Runs the menu with a script that takes a shot while it waits and then chooses entry 1, and
// puts that shot on page 0.
void MenuWhileWaiting(ProgramCode program_code, ActionCode action_code) {
  shared_state.program_code = program_code;
  shared_state.action_code = action_code;
  ShowWhileWaiting([] { RunMainMenu(); }, "key 1\n", "menu");
}

// Sixteen phone-list names in the display part of the list table.
void DrawListPage() {
  static const char* const kNames[16] = {
      "Abbott, Helen",   "Baxter, Ray",     "Castillo, Ana",  "Dunmore, Peter",
      "Eklund, Sara",    "Fairweather, Jo", "Garrick, Tom",   "Holloway, Mae",
      "Iverson, Carl",   "Jennings, Ruth",  "Kowalski, Ed",   "Lindqvist, Ida",
      "Montrose, Ben",   "Nakamura, Yuki",  "Okafor, Chidi",  "Pemberton, Lou"};
  shared_state.program_code = kProgramPhoneList;
  for (int k = 0; k < 16; ++k) {
    std::strncpy(shared_state.customer_names[k] + 74, kNames[k], 30);
    ShowEntry('a' + k, ListEntryTextX(k), ListEntryTextY(k));
  }
  ResetListPosition();
  DrawScrollBars(2500);
  DrawKeyconBar(5);
}

// "calendar", "tickler", "phase" (the Sales form) or "phase-print".
void DrawMenu(const std::string& form) {
  if (form == "calendar") {
    MenuWhileWaiting(kProgramCalendar, kActionNone);
  } else if (form == "tickler") {
    MenuWhileWaiting(kProgramTickler, kActionNone);
  } else if (form == "phase") {
    MenuWhileWaiting(kProgramPlanner, kActionEdit);
  } else if (form == "phase-print") {
    MenuWhileWaiting(kProgramPlanner, kActionPrint);
  } else {
    std::fprintf(stderr, "kavro-gallery: no menu \"%s\" (calendar, tickler, phase, phase-print)\n",
                 form.c_str());
    std::exit(2);
  }
}

const bool registered[] = {
    AddGalleryPicture({"menu", "FORM", DrawMenu}),
    AddGalleryPicture({"list", nullptr, [](const std::string&) { DrawListPage(); }}),
};

}  // namespace
