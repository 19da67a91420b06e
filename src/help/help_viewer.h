// What the help screens share inside the help: reading the topic's record, the window frame
// of every page, and the "Icon Help" page.
#pragma once

// How reading the help record went. Only kFound leaves a record of the topic in help_record.
enum class HelpLoad { kFound, kNoRecord, kNoDatabase, kFailed };

// Reads the record of shared_state.help_topic into shared_state.help_record. A missing
// database shows the "Database Doesn't Exist" window for Help and a failing one its database
// error window; neither touches the caller's action_code.
HelpLoad load_help_record();

// The framed help window over x 50..590, y top..bottom, titled in its tab.
void DrawHelpWindowFrame(int top, int bottom, const char* title);

// The "Icon Help" page, in the variant of the screen code the help was opened on; returns
// when the user leaves it.
void show_icon_help(int screen_code);

// How far the text of the pages shown since the help last opened reached: its right-most
// pixel column (before the page's clipping) and the lines that did not fit on their page.
struct HelpExtent {
  int right = 0;
  int lines_left_out = 0;
};
HelpExtent last_help_extent();
