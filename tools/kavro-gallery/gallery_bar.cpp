// The gallery's pictures of the keycon bar: `bar:LAYOUT` draws that bar in its raised look as
// its screen sets it up, with the labels of the screen when the bar has them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/shared_state.h"
#include "gallery.h"
#include "ui/keycon_bar.h"

namespace {

// Bars that their screens set up by hand: the phase menus, the date selection, the dialer and
// the Calendar and Tickler main menus.
void DrawBareBar(int layout, int last) {
  shared_state.keycon_bar_layout = static_cast<std::int16_t>(layout);
  shared_state.keycon_last = static_cast<std::int16_t>(last);
  shared_state.keycon_bar_param_c = -2;
  DrawBarKeycons(1, kBarLookRaised);
}

void DrawBar(const std::string& argument) {
  if (argument == "5") {
    DrawKeyconBar(5);
  } else if (argument == "6") {
    DrawBareBar(6, 7);
  } else if (argument == "8") {
    DrawBareBar(8, 1);
  } else if (argument == "14") {
    shared_state.screen_code = kScreenProspectEdit;
    DrawKeyconBar(11);
  } else if (argument == "16") {
    DrawBareBar(16, 6);
  } else if (argument == "20") {
    DrawBareBar(20, 2);
  } else if (argument == "23") {
    DrawBareBar(23, 5);
  } else if (argument == "30") {
    shared_state.screen_code = kScreenProspectNew;
    DrawKeyconBar(11);
  } else if (argument == "40") {
    DrawKeyconBar(40);
  } else if (argument == "54") {
    shared_state.screen_code = kScreenCalendarNewDay;
    DrawKeyconBar(54);
  } else if (argument == "55") {
    shared_state.screen_code = kScreenCalendarEditDay;
    DrawKeyconBar(54);
  } else {
    std::fprintf(stderr,
                 "kavro-gallery: no bar layout \"%s\" (5, 6, 8, 14, 16, 20, 23, 30, 40, 54, 55)\n",
                 argument.c_str());
    std::exit(2);
  }
}

const bool registered = AddGalleryPicture({"bar", "LAYOUT", DrawBar});

}  // namespace
