// What the day screens of the Calendar and of the Activity Tickler share: the date line, the
// keycons of the top row, a typed line stored into its row, a row's text cut to its box, the
// day as it was loaded (for the save question), what the day programs keep between their calls,
// and the printing run of a day's report.
#pragma once

#include <cstdint>
#include <string>

#include "calendar/day_records.h"
#include "frame/shared_state.h"
#include "ui/key_pages.h"

// The date line's text of the working date: "Friday - March 14, 1997".
std::string DayTitleText();

// The title of the day in the working record: the working date is taken from its date text.
std::string RecordDayTitle(const DayBook& book);

// The date line's box and text, centred on x 320 at y 83; its width is kept in text_width
// and title_width for the title click.
void DrawDayDateLine();

// The keycon bar of the day screens (layout 54, its keys by form), or, while the keycon
// display is off, only the layout the field editor reads.
void DrawDayKeyconBar(bool edit_form);

// The event transfer keycon at (15, 45), lit while events are being chosen.
void DrawTransferKeycon(bool lit);
// The printer keycon at (485, 58) of the edit forms, dim while the printer is not ready.
void DrawDayPrinterKeycon();
// The top row: the other programs' pop-up keycons, the transfer keycon, the printer keycon of
// the edit form, the mouse-help keycon and the display switch (or the help keycon and the
// bottom switch while the keycon display is off).
void DrawDayKeycons(bool edit_form);

// The edit buffer cleaned (no leading or trailing blanks and tabs, each run of them inside
// one blank) into row `row` of the working record, at most row_size - 1 characters.
void StoreEditedRow(const DayBook& book, int row);

// Before EditField on row current_line: the form's action_code (5 in the edit form, else by
// start_kind; 5 for a row that holds text, whose text is then in the edit buffer).
void BeginRowEdit(const DayBook& book, bool edit_form);
// After EditField: the form's action_code again, and the row keeps what its field now holds
// unless the field was left with Esc. True when the row was stored (the caller redraws it).
bool KeepRowEdit(const DayBook& book, bool edit_form);
// The moves between rows after EditField: a click into another row, back up a row, on to the
// next row (at most `rows`). True when current_line was moved and the loop edits it.
bool MoveBetweenRows(int rows);

// The Select Date Menu for a day screen's date, after the notice `notice` (0 none);
// action_code and view_mode stay as they were. False, with any transfer dropped, when it was
// left without a date.
bool SelectDayDate(int notice);

// A row's text at (x, y) in the current style, cut after the last character that keeps the
// sum of (character width + 1) within max_width pixels; the stored text stays whole.
void DrawRowText(int x, int y, const char* text, int max_width);

// The day as it was loaded: its rows, and the serial number of the stored day they are (0 for
// a day that is not stored).
struct LoadedDay {
  char rows[16][61];
  int serial;
};

// What the day programs keep from one call of their screens to the next, in one record.
struct DayProgramState {
  LoadedDay calendar_day{};  // the Calendar's day as its screen loaded it
  LoadedDay tickler_day{};   // the Activity Tickler's
  // The date list: the program whose days it shows (one list screen runs at a time), where its
  // last page began (the next page is read from there), and false once a page could not be
  // read (its failure was shown).
  const DayBook* listed_book = &calendar_days;
  KeyPageMark date_page_mark{};
  bool pages_readable = true;
};
extern DayProgramState day_program_state;
// Gives the record back its starting state (tests start every case from here).
void reset_day_program_state();
void RememberLoadedDay(const DayBook& book, LoadedDay& loaded, int serial);
// True when the rows of the working record differ from the loaded ones.
bool DayDiffersFromLoaded(const DayBook& book, const LoadedDay& loaded);

// The save of F2 and of the save question: the working record under the working date's key,
// replacing without asking only the stored day it was loaded from; a day moved to another
// date through its title leaves no copy under the earlier date. `moved` (the program's
// date_changed_by_title) is cleared. False when nothing was stored (the user kept the stored
// day, or a failure was shown); the rows in memory stay for the user to go on.
bool SaveShownDay(const DayBook& book, LoadedDay& loaded, std::int16_t& moved);
// Asks whether to save a day that differs from what was loaded (message 5, Save / Exit).
// True to go on (saved, or Exit), false to stay on the day (the save did not store).
bool SaveQuestionAnswered(const DayBook& book, LoadedDay& loaded, std::int16_t& moved);
// F1: after the question, the stored day the screen was loaded from is deleted and "Deleting"
// shown over a cleared work area; action_code is 50 then. True when it was deleted.
bool DeleteShownDay(const DayBook& book, const LoadedDay& loaded);
// "Saving" over a cleared work area, after a save that ends the day screen.
void ShowSavedNotice();
// F4 in the edit form: "Exporting" while print_day writes the export (action_code 45), then
// action_code 5 again.
void ExportShownDay(void (*print_day)());
// The printer keycon: after the printer check of the program, print_day prints the day shown
// (action_code 10); then the printer keycon is redrawn and action_code is 5 again.
void PrintShownDay(int program, void (*print_day)());

// F9 after rows were chosen for a transfer. When no chosen row holds text: the notice, the
// chosen rows drawn plain again (draw_row), the transfer keycon normal, no transfer, false.
// Otherwise, after the save question, the texts go into transfer_texts, the rows are emptied
// in memory (the stored day keeps them), the work area is cleared, action_code becomes 25 and
// transfer_state `placing`: true, and the screen returns for the target date. False, too,
// when the save question kept the user on the day.
bool EndTransferSelection(const DayBook& book, LoadedDay& loaded, std::int16_t& moved,
                          void (*draw_row)(int), TransferState placing);

// No event transfer: its state, count and chosen rows cleared.
void DropTransfer();
// F9 after rows were chosen for a transfer: their texts go into transfer_texts in the order
// they were chosen, empty rows left out. Returns how many.
int TakeTransferTexts(const DayBook& book);

// The printing run of a day's report (program 7 Calendar, 8 Activity Tickler): the text is
// written into the print file; a print from the Print action makes its printer check first
// (print_from_screen 99 marks a print from the printer keycon, whose check was made); then
// "Printing", and the file is sent to the printer or left on disk as the printout. False when
// nothing was printed (the file could not be written, or the check said not to print).
bool PrintDayReport(int program, const char* print_file, const std::string& text);
// Writes the export file; false (the user told) when it could not be written.
bool ExportDayReport(const char* export_file, const std::string& text);
