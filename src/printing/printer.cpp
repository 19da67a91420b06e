// Printer output: the printer check before each report, the printer windows, the printer
// keycon's two buttons, and the two commands that send a print file to LPT1 and delete it.
// The commands run through platform::run_command, which does them natively: no shell.
#include "printing/printer.h"

#include <string>

#include "frame/shared_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

// Ready: on-line and not busy, with no time-out, I/O error or paper out.
bool printer_ready(int status) {
  const int trouble =
      platform::kPrinterTimeOut | platform::kPrinterIoError | platform::kPrinterOutOfPaper;
  const int ready = platform::kPrinterNotBusy | platform::kPrinterSelected;
  return (status & trouble) == 0 && (status & ready) == ready;
}

bool paper_trouble(int status) {
  return (status & (platform::kPrinterOutOfPaper | platform::kPrinterIoError)) != 0;
}

std::string print_file_name(int program_number) {
  const char* base = report_base_name(program_number);
  return base == nullptr ? "" : std::string(base) + ".PRN";
}

// The dim printer keycon crossed out by two light blue bars: no printer.
void draw_crossed_printer_keycon(int y) {
  DrawPrinterKeycon(kKeyconDim, 300, y + 78);
  platform::set_fill_mask(nullptr);
  platform::set_color(9);
  const platform::Point falling[] = {{295, y + 66}, {300, y + 66}, {345, y + 94}, {340, y + 94}};
  const platform::Point rising[] = {{345, y + 66}, {340, y + 66}, {295, y + 94}, {300, y + 94}};
  platform::polygon(platform::Shape::kFilled, falling, 4);
  platform::polygon(platform::Shape::kFilled, rising, 4);
}

}  // namespace

const char* report_base_name(int program_number) {
  switch (program_number) {
    case 7: return "CALENDAR";
    case 8: return "TICKLER";
    case 9: return "SALESPLN";
    default: return nullptr;
  }
}

void draw_printer_window(int type) {
  const int y = 115;
  DrawWindowFrame(200, y, 40, 30, kWindowWhite);
  const bool asks = type == 2 || type == 3 || type == 26 || type == 27 || type == 28;
  DrawWindowTitle(asks ? "Action Window" : "Status Window", 321, y + 3);
  SetHeadingStyle(5);
  switch (type) {
    case 2:
    case 3:
      DrawCentredPieces(320, y + 20, {{"Make", 5}});
      DrawCentredPieces(320, y + 40, {{"Printer ", 5},
                                      {type == 2 ? "Available" : "Unavailable", 4},
                                      {" ?", 5}});
      break;
    case 10:
      SetHeadingStyle(5, platform::kAlignCentre);
      EngravedText(320, y + 20, "Printer");
      EngravedText(320, y + 41, "Available");
      DrawPrinterKeycon(kKeyconNormal, 300, y + 78);
      break;
    case 100:
      DrawCentredPieces(320, y + 20, {{"Printer", 5}});
      DrawCentredPieces(320, y + 41, {{"Not ", 5}, {"Available", 5}});
      draw_crossed_printer_keycon(y);
      break;
    case 26:
    case 27:
    case 28: {
      const std::string file = print_file_name(type - 19);
      DrawCentredPieces(320, y + 22, {{"Printing to File", 5}});
      DrawCentredPieces(320, y + 44, {{file.c_str(), 4}});
      ShowPleaseWait(y);
      ShowHourglass(4);
      break;
    }
    case 31:
      DrawCentredPieces(320, y + 16, {{"Make Sure Printer", 5}});
      DrawCentredPieces(320, y + 32, {{"is ", 5}, {"Properly Connected", 4}});
      DrawCentredPieces(320, y + 48, {{"and ", 5}, {"On-line", 4}});
      break;
    case 32:
      DrawCentredPieces(320, y + 22, {{"Printer", 5}});
      DrawCentredPieces(320, y + 44, {{"Out of Paper", 4}});
      break;
    default:
      break;  // the frame and title alone
  }
}

int show_printer_window(int type) {
  SaveCentralArea();
  if (type > 5 || (type < 5 && shared_state.screen_code == kScreenLoudPrinter)) RingBells();
  draw_printer_window(type);
  int result = 0;
  switch (type) {
    case 2:
    case 3:
      // Yes to "Available" and No to "Unavailable" both want the printer.
      result = AskAnswer(kAnswerYesNo, 30) == (type == 2 ? 1 : 2) ? 1 : 0;
      break;
    case 31:
    case 32:
      AskAnswer(kAnswerAnyKey, 30);
      break;
    default:
      platform::pause_ticks(36);
      break;
  }
  RestoreCentralArea();
  return result;
}

int check_printer(int program_number) {
  if (shared_state.printer_state == 2) {
    // Not tested yet: this report goes to its file, without asking the printer.
    shared_state.printer_state = 0;
  } else {
    int status = platform::lpt1_status();
    if (paper_trouble(status)) {
      show_printer_window(32);
      status = platform::lpt1_status();
      if (paper_trouble(status)) {
        show_printer_window(32);
        shared_state.printer_state = 0;
        return 1;
      }
      shared_state.printer_state = 1;
      return 0;
    }
    if (printer_ready(status)) return 0;
    show_printer_window(100);
    shared_state.printer_state = show_printer_window(2) == 1 ? 1 : 0;
  }

  if (shared_state.printer_state == 1) {
    if (printer_ready(platform::lpt1_status())) return 0;
    show_printer_window(100);
    shared_state.printer_state = 0;
    show_printer_window(31);
    return 1;
  }
  show_printer_window(program_number + 19);
  return 0;
}

void toggle_printer() {
  RingBells();
  // A printer not tested yet counts as no printer.
  const int wish = show_printer_window(shared_state.printer_state == 1 ? 3 : 2);
  shared_state.printer_state =
      wish == 1 && printer_ready(platform::lpt1_status()) ? 1 : 0;
  show_printer_window(shared_state.printer_state == 1 ? 10 : 100);
  shared_state.printer_keycon_state = static_cast<std::int16_t>(PrinterKeyconState());
  DrawPrinterKeycon(shared_state.printer_keycon_state, 485, 58);
}

void print_from_printer_keycon() {
  if (shared_state.printer_state == 0) shared_state.printer_state = 2;
  if (shared_state.printer_state == 1) {
    DrawPrinterKeycon(kKeyconHighlighted, 485, 58);
    platform::pause_ticks(18);
  }
  shared_state.saved_action_code = shared_state.action_code;
  shared_state.action_code = kActionPrint;
  shared_state.last_key = '<';
  shared_state.print_from_screen = 99;
}

int send_print_file(int delete_file, int program_number) {
  const std::string file = print_file_name(program_number);
  if (file.empty()) return -1;
  return platform::run_command(delete_file == 1 ? "DELETE " + file : "TYPE " + file + ">LPT1");
}

int send_report(int program_number) {
  const std::string file = print_file_name(program_number);
  if (check_printer(program_number) == 1) {
    if (platform::file_exists(file)) send_print_file(1, program_number);
    return 1;
  }
  // The check may just have sent the report to its file instead: it stays there.
  if (shared_state.printer_state != 1) return 0;
  if (send_print_file(0, program_number) != 0) {
    // The printer did not take it: the file stays as the printout, and the user hears so.
    show_printer_window(100);
    show_printer_window(program_number + 19);
    return 0;
  }
  if (platform::file_exists(file)) send_print_file(1, program_number);
  return 0;
}

void ShowPrintingPanel(bool from_screen) {
  ShowBusyMessage(9);
  if (from_screen) {
    platform::pause_ticks(18);
    DrawPrinterKeycon(shared_state.printer_keycon_state, 485, 58);
  } else {
    PauseWithDots();
  }
}
