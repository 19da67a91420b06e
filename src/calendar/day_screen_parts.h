// What the day screens of the Calendar and of the Activity Tickler share: the date line, the
// keycons of the top row, a typed line stored into its row, a row's text cut to its box, the
// day as it was loaded (for the save question), and the printing run of a day's report.
#pragma once

#include <string>

struct DayBook;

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

// A row's text at (x, y) in the current style, cut after the last character that keeps the
// sum of (character width + 1) within max_width pixels; the stored text stays whole.
void DrawRowText(int x, int y, const char* text, int max_width);

// The day as it was loaded: its rows, and the serial number of the stored day they are (0 for
// a day that is not stored).
struct LoadedDay {
  char rows[16][61];
  int serial;
};
void RememberLoadedDay(const DayBook& book, LoadedDay& loaded, int serial);
// True when the rows of the working record differ from the loaded ones.
bool DayDiffersFromLoaded(const DayBook& book, const LoadedDay& loaded);

// The printing run of a day's report (program 7 Calendar, 8 Activity Tickler): the text is
// written into the print file; a print from the Print action makes its printer check first
// (print_from_screen 99 marks a print from the printer keycon, whose check was made); then
// "Printing", and the file is sent to the printer or left on disk as the printout. False when
// nothing was printed (the file could not be written, or the check said not to print).
bool PrintDayReport(int program, const char* print_file, const std::string& text);
// Writes the export file; false (the user told) when it could not be written.
bool ExportDayReport(const char* export_file, const std::string& text);
