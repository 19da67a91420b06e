// The database error window and the "Database Doesn't Exist" window: a "Status Window" over
// the middle of the screen naming what failed, answered with any key.
#include "engine/schemas/database_windows.h"

#include <string_view>

#include "engine/error.h"
#include "frame/screen_store.h"
#include "platform/text.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {

// These windows keep what they cover at their own place of the off-screen page, apart from
// the message window's and the busy panel's, because a database failure is often reported
// while a "Please Wait" message or the busy panel is still on the screen.
constexpr int kSpotX = 0;
constexpr int kSpotY = 239;

void OpenStatusWindow() {
  copy_screen_area(200, 115, 440, 225, 0, kSpotX, kSpotY, 1);
  RingBells();
  DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
  DrawWindowTitle("Status Window", 321, 118);
}

void CloseStatusWindow() {
  AskAnswer(kAnswerAnyKey, 30);
  copy_screen_area(kSpotX, kSpotY, kSpotX + 240, kSpotY + 110, 1, 200, 115, 0);
}

// The operation word and the database name of an error code.
struct ErrorLines {
  const char* operation;
  const char* database;
};

ErrorLines LinesOfCode(int code) {
  switch (code) {
    case 2: return {"Opening", "Phone List"};
    case 7: return {"Opening", "Calendar"};
    case 8: return {"Opening", "Activity Tickler"};
    case 12: return {"Locking", "Phone List"};
    case 17: return {"Locking", "Calendar"};
    case 18: return {"Locking", "Activity Tickler"};
    case 19: return {"Locking", "Sales Cycle Planner"};
    case 32: return {"Closing", "Phone List"};
    case 37: return {"Closing", "Calendar"};
    case 38: return {"Closing", "Activity Tickler"};
    case 39: return {"Closing", "Sales Cycle Planner"};
    case 47: return {"Creating", "Calendar"};
    case 48: return {"Creating", "Activity Tickler"};
    case 49: return {"Creating", "Sales Cycle Planner"};
    case 53: return {"Inserting", ""};
    case 55: return {"Inserting", ""};
    case 61: return {"Locking", "Help"};
    case 63: return {"Closing", "Help"};
    case 70: return {"Opening", "Organizer Parameters"};
    case 71: return {"Locking", "Organizer Parameters"};
    case 73: return {"Closing", "Organizer Parameters"};
    case 100: return {"Searching", ""};
    case 250: return {"Opening", ""};
    default: return {"", ""};
  }
}

// Another program kept the database through every attempt: nothing is wrong with it, so the
// window names it as in use, not as an error.
void ShowDatabaseInUse(const char* database) {
  const int y = 115;
  OpenStatusWindow();
  SetHeadingStyle(5);
  DrawCentredPieces(320, y + 16, {{database, 4}});
  DrawCentredPieces(320, y + 33, {{"Database in Use", 5}});
  DrawCentredPieces(320, y + 50, {{"Please Try Again", 4}});
  CloseStatusWindow();
}

// What the engine's error says is wrong, beyond the operation that failed, and what the user
// can do about it; null for an error that says no more.
struct Problem {
  const char* wrong;
  const char* to_do;
};

Problem ProblemOf(int error) {
  switch (error) {
    case 28: return {"Disk Full", "Nothing Was Saved"};
    case 1:
    case 13:
    case 30: return {"Cannot Write in", "this Directory"};
    case -6:
    case -22:
    case -29:
    case -42:
    case -48:
    case -49:
    case -62: return {"Database Damaged", "Run kavro-db repair"};
    default: return {nullptr, nullptr};
  }
}

void ShowDatabaseProblem(const ErrorLines& lines, const Problem& problem) {
  const int y = 115;
  OpenStatusWindow();
  SetHeadingStyle(5);
  if (*lines.database != '\0') {
    DrawCentredPieces(320, y + 16, {{lines.database, 4}});
  } else {
    const int space = platform::text_width(" ") + 4;
    DrawCentredPieces(320, y + 16, {{"Error", 4}, {lines.operation, 5, space}});
  }
  DrawCentredPieces(320, y + 33, {{problem.wrong, 5}});
  DrawCentredPieces(320, y + 50, {{problem.to_do, 4}});
  CloseStatusWindow();
}

}  // namespace

void show_database_error(int code) {
  const int y = 115;
  const ErrorLines lines = LinesOfCode(code);
  if (engine_error == 11 && std::string_view(lines.operation) == "Locking") {
    ShowDatabaseInUse(lines.database);
    return;
  }
  if (const Problem problem = ProblemOf(engine_error); problem.wrong != nullptr && code != 250) {
    ShowDatabaseProblem(lines, problem);
    return;
  }
  OpenStatusWindow();
  SetHeadingStyle(5);
  const int space = platform::text_width(" ") + 4;
  DrawCentredPieces(320, code == 100 ? y + 22 : y + 16,
                    {{"Error", 4}, {lines.operation, 5, space}});
  if (code == 53) {
    DrawCentredPieces(320, y + 33, {{"Inserting", 4}, {"in", 5}});
  } else if (code == 55) {
    DrawCentredPieces(320, y + 33, {{"Date ", 4}, {"in", 5}});
  } else if (code == 100) {
    DrawCentredPieces(320, y + 44, {{"for Key", 5}});
  } else if (*lines.database != '\0') {
    DrawCentredPieces(320, y + 33, {{lines.database, 4}});
  }
  if (code < 85) DrawCentredPieces(320, y + 50, {{"Database", 5}});
  CloseStatusWindow();
}

void show_database_missing(int code) {
  OpenStatusWindow();
  SetBodyStyle(5, 3);
  DrawCentredPieces(320, 131, {{"Error ", 4}, {"Opening", 5}});
  DrawCentredPieces(320, 148,
                    {{code == 10 ? "Help " : code == 11 ? "Months " : "", 4}, {"Database", 4}});
  DrawCentredPieces(320, 165, {{"Database Doesn't Exist", 5}});
  CloseStatusWindow();
}
