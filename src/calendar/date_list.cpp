// The stored-date list of the Calendar and the Activity Tickler: the stored days sixteen a
// page in key order, written out ("January 5, 1994") in two columns, paged with F4, F6 and the
// scroll bar to the last stored day, chosen by letter or click.
#include "calendar/date_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "calendar/day_records.h"
#include "calendar/day_screen_parts.h"
#include "frame/shared_state.h"
#include "platform/clock.h"
#include "ui/drawing.h"
#include "ui/keycon_bar.h"
#include "ui/key_pages.h"
#include "ui/screen_input.h"
#include "ui/scroll_list.h"
#include "ui/selection_list.h"
#include "ui/windows.h"

namespace {

// Reads and draws the page of the list position; a position past the last stored day shows
// the last page.
void FillDatePage(std::int32_t count) {
  const std::int32_t last_page = std::max<std::int32_t>(0, (count - 1) / 16);
  const std::int32_t page = std::clamp<std::int32_t>(ListPage() - 1, 0, last_page);
  day_program_state.pages_readable =
      list_dates(*day_program_state.listed_book, page, &day_program_state.date_page_mark) >= 0;
  for (int entry = 0; entry < 16; ++entry) {
    ShowEntry('a' + entry, ListEntryTextX(entry), ListEntryTextY(entry));
  }
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
}

bool DateEntryEmpty(int entry) { return shared_state.customer_names[entry][kListDateOffset] == '\0'; }

void DrawDateList(bool tickler) {
  SetUpPointingHand(620, 300);
  const std::string title =
      std::string(shared_state.action_code == kActionPrint ? " Print " : " Edit ") +
      (tickler ? "Activity Tickler " : "Calendar ") + "Select Date Menu ";
  DrawListScreen(title.c_str(), 320);
}

void Leave(bool tickler) {
  SharedState& s = shared_state;
  s.transfer_count = 0;
  s.transfer_state = kTransferNone;
  s.action_code = kActionLeave;
  ClearWorkArea(3);
  ShowMessage(tickler ? 22 : 21);
}

}  // namespace

void choose_stored_date(int program) {
  SharedState& s = shared_state;
  const bool tickler = program == 1;
  const bool printing = s.action_code == kActionPrint;
  day_program_state.listed_book = &DayBookOf(program);
  DrawDateList(tickler);

  const std::int32_t count = CountDays(*day_program_state.listed_book);
  if (count >= 0) ShowFoundCount(count, 320, 80);
  DrawScrollBars(std::max<std::int32_t>(count, 0));
  day_program_state.date_page_mark = {};
  FillDatePage(std::max<std::int32_t>(count, 0));
  // No file, or one that cannot be read: there is nothing to choose.
  if (!day_program_state.pages_readable) {
    s.transfer_count = 0;
    s.transfer_state = kTransferNone;
    s.action_code = kActionLeave;
    return;
  }

  const SelectionList list = {std::max<std::int32_t>(count, 0),
                              FillDatePage,
                              DateEntryEmpty,
                              310,
                              tickler ? (printing ? "054" : "052") : (printing ? "050" : "048"),
                              321,
                              {403, 404, 405},
                              {tickler ? 3310 : 3300, 37, 35, 33}};
  const int entry = RunSelectionList(list);
  if (entry < 0) {
    Leave(tickler);
    return;
  }
  MarkEntry('a' + entry);
  if (!printing) {
    if (KeyconDisplayOn()) PressKeycon();
    platform::pause_ticks(12);
  }
  s.customer_slot = static_cast<std::int8_t>('a' + entry);
}
