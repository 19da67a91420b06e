// The gallery's pictures of the main menus and the selection list: the Calendar and Tickler
// main menus and the phase menu in both forms, each as it stands while it waits for a choice,
// and a list page of sixteen entries with both scroll bars.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/shared_state.h"
#include "gallery.h"
#include "menus/main_menu.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "ui/keycon_bar.h"
#include "ui/scroll_list.h"

namespace {

// Runs the menu with a script that takes a shot while it waits and then chooses entry 1, and
// puts that shot on page 0.
void MenuWhileWaiting(int program_code, int action_code) {
  shared_state.program_code = static_cast<std::int16_t>(program_code);
  shared_state.action_code = static_cast<std::int16_t>(action_code);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string stem = "kavro-gallery-menu-" + std::to_string(getpid());
  const std::string script = (folder / (stem + ".script")).string();
  const std::string shot = (folder / (stem + ".png")).string();
  std::ofstream(script) << "shot " << shot << "\nkey 1\n";
  setenv("KAVRO_SCRIPT", script.c_str(), 1);
  platform::stop_backend();
  platform::start_graphics();
  RunMainMenu();
  const bool shown = platform::read_png(shot, platform::page(0));
  std::remove(script.c_str());
  std::remove(shot.c_str());
  if (!shown) {
    std::fprintf(stderr, "kavro-gallery: the menu took no shot\n");
    std::exit(1);
  }
}

// Sixteen phone-list names in the display part of the list table.
void DrawListPage() {
  static const char* const kNames[16] = {
      "Abbott, Helen",   "Baxter, Ray",     "Castillo, Ana",  "Dunmore, Peter",
      "Eklund, Sara",    "Fairweather, Jo", "Garrick, Tom",   "Holloway, Mae",
      "Iverson, Carl",   "Jennings, Ruth",  "Kowalski, Ed",   "Lindqvist, Ida",
      "Montrose, Ben",   "Nakamura, Yuki",  "Okafor, Chidi",  "Pemberton, Lou"};
  shared_state.program_code = 2;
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
    MenuWhileWaiting(7, 0);
  } else if (form == "tickler") {
    MenuWhileWaiting(8, 0);
  } else if (form == "phase") {
    MenuWhileWaiting(9, 5);
  } else if (form == "phase-print") {
    MenuWhileWaiting(9, 10);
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
