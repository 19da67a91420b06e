// The event-transfer windows: small action windows over the day screen, each keeping the area
// it covers and giving it back when it closes.
#include "calendar/transfer_window.h"

#include <initializer_list>
#include <string>

#include "frame/shared_state.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {

// A two-line action window at the central place; returns the answer of AskAnswer.
int TransferWindow(std::initializer_list<TextPiece> first, std::initializer_list<TextPiece> second,
                   int answer_kind) {
  SaveCentralArea();
  RingBells();
  DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
  DrawWindowTitle("Action Window", 321, 118);
  SetHeadingStyle(5);
  DrawCentredPieces(320, 137, first);
  DrawCentredPieces(320, 159, second);
  const int answer = AskAnswer(answer_kind, 30);
  RestoreCentralArea();
  return answer;
}

}  // namespace

const char* SlotHourText(int slot) {
  static const char* const kHours[16] = {
      "5:00 AM", "6:00 AM", "7:00 AM", "8:00 AM", "9:00 AM", "10:00 AM", "11:00 AM", "12:00 PM",
      "1:00 PM", "2:00 PM", "3:00 PM", "4:00 PM", "5:00 PM", "6:00 PM",  "7:00 PM",  "8:00 PM"};
  return slot >= 0 && slot < 16 ? kHours[slot] : "";
}

void OpenTransferWindow() {
  TransferWindow({{"Select Events", 5}}, {{"to Transfer", 4}}, kAnswerAnyKey);
}

void CloseTransferWindow() {
  TransferWindow({{"No Events", 4}}, {{"Selected", 5}}, kAnswerAnyKey);
}

void ShowEmptyTransferNotice() {
  TransferWindow({{"Selected Events", 5}}, {{"Contain No Information", 4}}, kAnswerAnyKey);
}

void AskReplaceEvent(int row) {
  const bool calendar = shared_state.transfer_state == kTransferCalendarPlacing;
  const std::string event =
      calendar ? std::string(SlotHourText(row - 1)) + " Event Entry ?"
               : "Event " + std::to_string(row) + " Entry ?";
  const int answer =
      TransferWindow({{"Replace Existing", 5}}, {{event.c_str(), 4}}, kAnswerYesNo);
  shared_state.screen_result = answer == 1 ? kResultYes : kResultReplaceRefused;
}
