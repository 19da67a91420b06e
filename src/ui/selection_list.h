// The input loop of the list screens (the plan list and the stored-date lists): sixteen
// entries a page, chosen by letter or click, paged with F4 and F6, the keycons of the bar and
// the scroll bars, the top switches, help and the hover texts. The owner draws its screen,
// reads the pages and acts on the choice.
#pragma once

#include <cstdint>

struct SelectionList {
  std::int32_t count;                     // entries on file
  void (*fill_page)(std::int32_t count);  // reads and draws the page of the list position
  bool (*entry_empty)(int entry);         // an entry that holds nothing cannot be chosen
  int empty_message;                      // shown when one is: 309 a name list, 310 a date list
  const char* help_topic;                 // of F10 and the help keycon
  int entry_hover;                        // hover text of entry "a": 301 names, 321 dates
  int scroll_hover[3];                    // the right bar's up arrow, track and down arrow
  int bar_hover[4];                       // the bar keycons ESC, F4, F6, F10
};

// Clears the work area and draws what every list screen has: its title centred on cx, the
// mouse-help switch, the keycon bar (layout 5) and the keycon-display switch, or with the
// display off the help keycon in the switch's place and the switch at the bottom; screen_code
// 99 and the list position of a list opened anew.
void DrawListScreen(const char* title, int cx);

// Runs the list until the user chooses an entry that holds something (returns 0..15, with
// last_key its letter) or leaves with Esc or the ESC keycon (returns -1, the keycon pressed).
int RunSelectionList(const SelectionList& list);
