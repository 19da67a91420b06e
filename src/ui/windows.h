// Message and prompt windows: the window frame, the two-button answer prompt, the numbered
// messages, the busy and "Please Wait" notices with their hourglass, the selection prompt bar,
// and the small dialogs for editing an existing item and for start errors. Every window saves
// the area it covers on the off-screen page and gives it back when it closes.
#pragma once

#include <initializer_list>

// Fill kinds of a window's client area.
inline constexpr int kWindowWhite = 0;  // colour 15
inline constexpr int kWindowGrey = 1;   // colour 7
inline constexpr int kWindowGreen = 2;  // colour 10

// Answer kinds of AskAnswer: Yes/No, Save/Exit, Edit/Other Key, Any Key.
inline constexpr int kAnswerYesNo = 100;
inline constexpr int kAnswerSaveExit = 200;
inline constexpr int kAnswerEditOther = 400;
inline constexpr int kAnswerAnyKey = 1000;

// Two bell characters on the console, the sound that comes before every notice.
void RingBells();

// The framed window at (x, y), 200 + w wide and 80 + h high, its client area in the fill
// kind's colour. The caller writes the title (DrawWindowTitle). Leaves text left aligned.
void DrawWindowFrame(int x, int y, int w, int h, int fill);

// A window title ("Action Window", "Status Window") centred at (x, y) in the window-title
// style; windows at (200, 115) put it at (321, 118).
void DrawWindowTitle(const char* title, int x, int y);

// One piece of a line of text made of pieces in different colours: it starts `space_before`
// pixels after the end of the piece before it.
struct TextPiece {
  const char* text;
  int color;
  int space_before = 0;
};

// Draws the pieces one after another in the current font and face, the whole line centred
// on cx with its top at y. Leaves text left aligned.
void DrawCentredPieces(int cx, int y, std::initializer_list<TextPiece> pieces);

// The central window's area (200, 115)..(440, 225), kept at the same place on the off-screen
// page while a message or printer window covers it.
void SaveCentralArea();
void RestoreCentralArea();

// Numbered notices and questions. Returns 0. The "Please Wait" codes leave their window
// open until ShowMessage(100); codes 5 and 650 set screen_result from the answer. Code 406
// tells that the clock's date lies outside the years 1994 ... 2093 the day programs hold;
// code 407 that the print file (action_code 10) or export file (45) could not be written.
int ShowMessage(int code);

// Draws the answer buttons and hint into the open window and waits for the answer, by key or
// click: 1 first answer, 2 second answer, 0 Esc (only kinds 400 and 1000 take Esc).
int AskAnswer(int kind, int height);

// Message 5 about changes not saved ("This Day Has" or, in the planner, "This Plan Has" /
// "Changes Not Saved" / "Save Them ?"), answered Save or Exit. True for Save.
bool AskSaveChanges();
// The key a screen takes the window's close for: F2 when it holds changes not saved and the
// user chose to save them, otherwise Esc.
int KeyForWindowClose(bool changes_not_saved);

// The two answer buttons of a kind (plus 1..4 for the pressed and released states of the
// first and second button) with reference point (x, y).
void DrawAnswerButtons(int code, int x, int y);

// The hint line of a kind, centred on x 320 at y + 65.
void DrawAnswerHint(int kind, int y);

// The "Action Menu" busy panel: kind 1 "Saving" ("Deleting" while action_code is 50),
// 5 "Exporting", 9 "Printing". Kind 200 closes it.
void ShowBusyMessage(int kind);

// "Please Wait" centred at (320, y + 96).
void ShowPleaseWait(int y);

// Draws the hourglass and blinks it once over one to two clock seconds; it stays visible.
// Kind 4 sits in the message window, the others lower; kinds 1..3 choose the erase colour.
void ShowHourglass(int kind);

// The "Please Make a Selection" bar at (x, y), 440 x 31: kind 1 draws it, kind 200 clears it.
void ShowSelectionPrompt(int kind, int x, int y);

// "Edit Existing Schedule ?" (item kind 2, the Calendar) or "Edit Existing Events ?" (item
// kind 5, the Activity Tickler). Sets action_code to 99, or for Edit to 5 with screen_result
// 1000.
void AskEditExisting(int item_kind);

// Code 0: the notice that the organizer's main menu cannot be started (waits for a key).
// Code 196: opens the grey "Please Enter Your Local Area Code" panel and leaves it open for
// the caller's entry field; code 201 closes it.
void ShowStartNotice(int code);
