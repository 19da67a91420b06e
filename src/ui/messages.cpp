// The numbered messages of ShowMessage, the question whether to edit an existing schedule or
// events list, and the start notices. They all cover the central window (200, 115) ..
// (440, 225), kept on the off-screen page at the same place (the area-code panel at (0, 0)).
#include "ui/windows.h"

#include <cstdint>
#include <vector>

#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "ui/drawing.h"

void SaveCentralArea() { copy_screen_area(200, 115, 440, 225, 0, 200, 115, 1); }
void RestoreCentralArea() { copy_screen_area(200, 115, 440, 225, 1, 200, 115, 0); }

namespace {

// True while a "Please Wait" message holds the area it saved; the picture it left on screen,
// to tell whether the screen still shows it.
bool please_wait_open = false;
std::vector<std::uint8_t> please_wait_picture;

std::vector<std::uint8_t> CentralPixels() {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(241 * 111);
  for (int y = 115; y <= 225; ++y) {
    const std::uint8_t* row = platform::page(0).pixel[y];
    pixels.insert(pixels.end(), row + 200, row + 441);
  }
  return pixels;
}

// The "Please Wait" message is still on screen. A screen drawn over it since (the list that
// follows "Loading", say) has made its saved area stale: putting that back would leave a hole
// of the screen from before.
bool PleaseWaitShowing() { return please_wait_open && CentralPixels() == please_wait_picture; }

// Closes the "Please Wait" message: its area comes back only while the message still shows.
void ClosePleaseWait() {
  if (PleaseWaitShowing()) RestoreCentralArea();
  please_wait_open = false;
}

// A window opening at the central place while a "Please Wait" message is still up takes its
// place: the message's saved area is put back first, so closing the new window leaves the
// screen as it was before either. Otherwise the window keeps exactly what it covers.
void OpenCentralWindow() {
  ClosePleaseWait();
  SaveCentralArea();
}

bool IsPleaseWaitCode(int code) {
  switch (code) {
    case 6: case 36: case 37: case 21: case 22: case 97: case 82: case 86: case 87: case 96:
    case 403: case 404:
      return true;
    default:
      return false;
  }
}

// Three lines at y + 16, y + 32 and y + 48, the middle one (a name) in colour 4.
void DrawNameLines(int y, const char* first, const char* name, const char* last) {
  SetHeadingStyle(5);
  DrawCentredPieces(320, y + 16, {{first, 5}});
  DrawCentredPieces(320, y + 32, {{name, 4}});
  DrawCentredPieces(320, y + 48, {{last, 5}});
}

void DrawErrorHeading(int y) {
  SetLargeHeadingStyle(4, 3);
  DrawCentredPieces(320, y + 13, {{"Error", 4}});
}

void DrawMessageTexts(int code, int y) {
  switch (code) {
    case 1:
      SetLargeHeadingStyle(4, 3);
      DrawCentredPieces(320, y + 31, {{"Illegal Input", 4}});
      break;
    case 5:
      if (shared_state.screen_result == kResultYesNoQuestion) {
        SetBodyStyle(5, 3);
        DrawCentredPieces(320, y + 16, {{"Are You Sure", 5}});
        DrawCentredPieces(320, y + 33, {{"That You Want to", 5}});
        DrawCentredPieces(320, y + 50, {{"Delete ", 4}, {"This Entry ?", 5}});
      } else if (shared_state.screen_result == kResultSaveQuestion) {
        SetBodyStyle(5, 3);
        DrawCentredPieces(
            320, y + 16,
            {{shared_state.program_code == kProgramPlanner ? "This Plan Has" : "This Day Has", 5}});
        DrawCentredPieces(320, y + 33, {{"Changes Not Saved", 4}});
        DrawCentredPieces(320, y + 50, {{"Save Them ?", 5}});
      }
      break;
    case 650:
      if (shared_state.screen_result == kResultYesNoQuestion) {
        SetBodyStyle(5, 3);
        DrawCentredPieces(320, y + 16, {{"Schedule ", 4}, {"for this Date", 5}});
        DrawCentredPieces(320, y + 33, {{"Already in Database", 5}});
        DrawCentredPieces(320, y + 50, {{"Replace This ", 4}, {"Schedule ", 4}, {"?", 4}});
      }
      break;
    case 6: DrawNameLines(y, "Creating", "Sales Cycle Planner", "Database"); break;
    case 36: DrawNameLines(y, "Creating", "Calendar", "Database"); break;
    case 37: DrawNameLines(y, "Creating", "Activity Tickler", "Database"); break;
    case 21: DrawNameLines(y, "Returning To", "Calendar", "Main Menu"); break;
    case 22: DrawNameLines(y, "Returning To", "Activity Tickler", "Main Menu"); break;
    case 97: DrawNameLines(y, "Returning To", "Sales Cycle Planner", "Main Menu"); break;
    case 82: DrawNameLines(y, "Loading the", "Phone List", "Database"); break;
    case 86: DrawNameLines(y, "Loading the", "Activity Tickler", "Database"); break;
    case 87: DrawNameLines(y, "Loading the", "Calendar", "Database"); break;
    case 96:
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 16, {{"Loading ", 5}, {"Sales Cycle", 4}});
      DrawCentredPieces(320, y + 32, {{"Planner ", 4}, {"Customer", 5}});
      DrawCentredPieces(320, y + 48, {{"Selection Menu", 5}});
      break;
    case 403: DrawNameLines(y, "Loading the", "Calendar", "Select Date Menu"); break;
    case 404: DrawNameLines(y, "Loading the", "Activity Tickler", "Select Date Menu"); break;
    case 309:
    case 310:
      DrawErrorHeading(y);
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 33, {{"Select an Entry with", 5}});
      DrawCentredPieces(320, y + 50,
                        {{"a ", 5}, {code == 309 ? "Name " : "Date ", 4}, {"Displayed", 5}});
      break;
    case 365:
    case 366:
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 22,
                        {{"No ", 5}, {code == 365 ? "Calendar Dates" : "Tickler Dates", 4}});
      DrawCentredPieces(320, y + 44, {{"on File", 5}});
      break;
    case 371:
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 22, {{"No ", 5}, {"Sales Cycle Plans", 4}});
      DrawCentredPieces(320, y + 44, {{"on File", 5}});
      break;
    case 398:
    case 399: {
      const char* activity = shared_state.action_code == kActionPrint       ? "Printing"
                             : shared_state.action_code == kActionPhoneList ? "Dialing"
                                                                            : "Editing";
      DrawErrorHeading(y);
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 33, {{"No ", 5}, {code == 398 ? "Number" : "Names", 4},
                                      {" on ", 5}, {"File", 4}});
      DrawCentredPieces(320, y + 50, {{"for ", 5}, {activity, 4}});
      break;
    }
    case 397:
      // A phone number that holds more than a dial string may hold is not dialed.
      DrawErrorHeading(y);
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 33, {{"Number ", 4}, {"Not Dialed", 5}});
      DrawCentredPieces(320, y + 50, {{"Only ", 5}, {"0-9 - , * #", 4}});
      break;
    case 406:
      // Today's date of the clock lies outside the years the stored days can name.
      DrawNameLines(
          y,
          shared_state.program_code == kProgramTickler ? "The Tickler Holds" : "The Calendar Holds",
          "1994 to 2093", "Choose a Date");
      break;
    case 407:
      DrawErrorHeading(y);
      SetHeadingStyle(5);
      DrawCentredPieces(320, y + 33, {{"Cannot Write the", 5}});
      DrawCentredPieces(
          320, y + 50,
          {{shared_state.action_code == kActionExport ? "Export " : "Print ", 4}, {"File", 5}});
      break;
    default:
      break;  // the title alone (571 and any code without texts)
  }
}

}  // namespace

int ShowMessage(int code) {
  const int y = 115;
  if (code == 100) {
    ClosePleaseWait();
    return 0;
  }
  OpenCentralWindow();
  if ((code >= 0 && code <= 2) || (code >= 301 && code <= 399) || code == 406 || code == 407) {
    RingBells();
  }
  DrawWindowFrame(200, y, 40, 30, kWindowWhite);
  DrawWindowTitle(code == 7 || code == 8 ? "Status Window" : "Action Window", 321, y + 3);
  DrawMessageTexts(code, y);

  if (IsPleaseWaitCode(code)) {
    ShowPleaseWait(y);
    ShowHourglass(4);
    please_wait_open = true;
    please_wait_picture = CentralPixels();
    return 0;
  }
  if (code == 5 || code == 650) {
    const int kind = code == 5 && shared_state.screen_result == kResultSaveQuestion
                         ? kAnswerSaveExit
                         : kAnswerYesNo;
    const int answer = AskAnswer(kind, 30);
    if (shared_state.screen_result == kResultYesNoQuestion ||
        shared_state.screen_result == kResultSaveQuestion) {
      shared_state.screen_result = answer == 1 ? kResultYes : kResultNo;
    }
  } else {
    AskAnswer(kAnswerAnyKey, 30);
  }
  RestoreCentralArea();
  return 0;
}

void AskEditExisting(int item_kind) {
  OpenCentralWindow();
  RingBells();
  DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
  DrawWindowTitle("Action Window", 321, 118);
  SetHeadingStyle(5);
  DrawCentredPieces(320, 137, {{"Edit", 5}});
  DrawCentredPieces(320, 159, {{"Existing ", 4}, {item_kind == 5 ? "Events" : "Schedule", 4},
                               {"?", 5, 3}});
  const int answer = AskAnswer(kAnswerEditOther, 30);
  shared_state.action_code = kActionLeave;
  if (answer == 1) {
    shared_state.screen_result = kResultEditExisting;
    shared_state.action_code = kActionEdit;
  }
  RestoreCentralArea();
}

void ShowStartNotice(int code) {
  switch (code) {
    case 0:
      OpenCentralWindow();
      RingBells();
      DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
      FilledBox(15, 204, 128, 436, 221);
      OutlineBox(5, 204, 128, 436, 221);
      OutlineBox(5, 205, 129, 435, 220);
      DrawWindowTitle("Status Window", 321, 118);
      SetBodyStyle(5, 3);
      DrawCentredPieces(320, 131, {{"Error ", 4}, {"Starting the", 5, 2}});
      DrawCentredPieces(320, 148, {{"Sales KAVRO Organizer", 4}});
      DrawCentredPieces(320, 165, {{"Main Menu", 5}});
      AskAnswer(kAnswerAnyKey, 30);
      RestoreCentralArea();
      break;
    case 196:
      copy_screen_area(200, 115, 440, 225, 0, 0, 0, 1);
      RingBells();
      DrawWindowFrame(200, 115, 40, 30, kWindowGrey);
      DrawWindowTitle("Action Window", 321, 118);
      RingBells();
      SetBodyStyle(5, 3, platform::kAlignCentre);
      EngravedText(319, 137, "Please Enter Your");
      EngravedText(319, 159, "Local Area Code");
      break;
    case 201:
      copy_screen_area(0, 0, 240, 110, 1, 200, 115, 0);
      break;
    default:
      break;
  }
}
