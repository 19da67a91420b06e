// The module's way in: the launch vector read into the shared record, the planner's run
// sequence, the refusal page, and the platform prepared for the window or a headless run.
#include "frame/start.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "frame/resources.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "frame/way_out.h"
#include "menus/main_menu.h"
#include "menus/popups.h"
#include "planner/plan_printing.h"
#include "planner/plan_records.h"
#include "planner/plan_screens.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {

// An entry of customer_names holds 104 characters and its NUL.
constexpr int kEntryCharacters = sizeof(shared_state.customer_names[0]) - 1;

// Copies at most `limit` characters of the text and a NUL; the bytes after the NUL stay.
void copy_text(char* target, const char* text, int limit) {
  int length = 0;
  while (length < limit && text[length] != '\0') ++length;
  std::memcpy(target, text, length);
  target[length] = '\0';
}

// The current customer's text goes into the key field of the plan record.
void take_customer_into_plan() {
  copy_text(shared_state.plan_record, shared_state.customer_names[shared_state.customer_slot],
            kPlanKeyLength - 1);
}

// A new plan's key begins with its customer's name, and the plan list chooses plans by it:
// an entry that is empty or blank names no customer.
bool names_a_customer(int slot) {
  if (slot < 0 || slot >= static_cast<int>(std::size(shared_state.customer_names))) return false;
  const char* name = shared_state.customer_names[slot];
  for (int i = 0; i < kEntryCharacters && name[i] != '\0'; ++i) {
    if (name[i] != ' ') return true;
  }
  return false;
}

// The shell asked for a new plan without naming its customer: nothing can be stored.
void show_missing_customer() {
  SaveCentralArea();
  RingBells();
  DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
  DrawWindowTitle("Status Window", 321, 118);
  SetBodyStyle(5, 3);
  DrawCentredPieces(320, 131, {{"Error ", 4}, {"Starting", 5}});
  DrawCentredPieces(320, 148, {{"New Plan Without", 4}});
  DrawCentredPieces(320, 165, {{"a Customer Name", 5}});
  AskAnswer(kAnswerAnyKey, 30);
  RestoreCentralArea();
}

// The phase screen of the phase digit; false when the digit names no phase.
bool run_phase_screen(unsigned char digit) {
  if (digit == '1') {
    RunProspectScreen();
    return true;
  }
  if (digit < '2' || digit > '5') return false;
  RunPhaseScreen(digit - '1');
  return true;
}

void delete_planner_scratch_files() {
  if (platform::file_exists("PLANTMP.KDB")) platform::delete_file("plantmp.kdb");
  if (platform::file_exists("PLANTMP.KDX")) platform::delete_file("plantmp.kdx");
}

// What a headless run names when its input script is used up.
std::string describe_wait() {
  char text[160];
  std::snprintf(text, sizeof(text),
                "screen_code %d, program_code %d, help_topic \"%.3s\", keycon_bar_layout %d",
                shared_state.screen_code, shared_state.program_code, shared_state.help_topic,
                shared_state.keycon_bar_layout);
  return text;
}

}  // namespace

int decimal_conversion(const char* text) {
  const char* at = text;
  while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f') {
    ++at;
  }
  bool negative = false;
  if (*at == '+' || *at == '-') {
    negative = *at == '-';
    ++at;
  }
  long long value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (value <= INT_MAX) value = value * 10 + (*at - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

const char* launch_argument(int argc, char** argv, int position) {
  if (position < 0 || position >= argc || argv[position] == nullptr) return "";
  return argv[position];
}

bool started_by_shell(int argc, char** argv) {
  return std::strcmp(launch_argument(argc, argv, 1), kModuleFileName) == 0;
}

bool straight_back_to_shell(int argc, char** argv) {
  return std::strcmp(launch_argument(argc, argv, 2), "49") == 0;
}

void read_launch_arguments(int argc, char** argv) {
  shared_state.action_code = static_cast<std::int16_t>(decimal_conversion(launch_argument(argc, argv, 3)));
  shared_state.hover_help_on = static_cast<std::int16_t>(decimal_conversion(launch_argument(argc, argv, 4)));
  shared_state.printer_state = static_cast<std::int16_t>(decimal_conversion(launch_argument(argc, argv, 5)));
  shared_state.pointer_style = static_cast<std::int16_t>(decimal_conversion(launch_argument(argc, argv, 8)));

  if (shared_state.action_code == kActionNew) shared_state.planner_phase_set = 1;
  if (shared_state.action_code == kActionEdit) shared_state.planner_phase_set = 2;

  if (shared_state.action_code == kActionNew) {
    int number = decimal_conversion(launch_argument(argc, argv, 7));
    if (number < 1 || number > 16) number = 1;
    shared_state.customer_slot = static_cast<std::int8_t>(number - 1);
    char* entry = shared_state.customer_names[shared_state.customer_slot];
    copy_text(entry, launch_argument(argc, argv, 6), kEntryCharacters);
    // The shell writes spaces as 0x1F so that a name stays one argument.
    for (int i = 0; i <= 78; ++i) {
      if (entry[i] == 0x1F) entry[i] = ' ';
    }
  }
}

void show_direct_start_screen(int module_number) {
  platform::console_clear();
  std::string page = "\n\n\n" + std::string(34, ' ') + "You Can't Run";
  page += "\n\n" + std::string(34, ' ');
  if (module_number <= 9) page += " ";
  page += "\"KAVRO" + std::to_string(module_number) + ".EXE\"";
  page += "\n\n" + std::string(37, ' ') + "Directly";
  page += "\n\n\n\n\n" + std::string(39, ' ') + "Run";
  page += "\n\n" + std::string(35, ' ') + "\"KAVRO.EXE\"";
  page += "\n\n" + std::string(24, ' ') + "To Start the " + "Sales " + "KAVRO Organizer";
  page += "\n\n\n\n\n" + std::string(29, ' ') + "Type Any Key to Continue";
  platform::console_print(page);
  platform::console_read_key();
  platform::console_clear();
  platform::exit_program(0);
}

void run_planner_sequence() {
  if (shared_state.action_code == kActionNew && !names_a_customer(shared_state.customer_slot)) {
    show_missing_customer();
    return;
  }
  if (shared_state.action_code == kActionNew) take_customer_into_plan();

  if (shared_state.action_code != kActionNew && shared_state.action_code != kActionPhoneList) {
    if (platform::file_exists("SALESPLN.KDB")) ShowMessage(96);
    RunPlanList();
    if (shared_state.action_code == kActionLeave) return;
    take_customer_into_plan();
  }

  RunMainMenu();
  shared_state.last_key = shared_state.menu_choice;
  if (shared_state.last_key == 255) return;

  // The chosen plan is read before it is printed as well: a report of the bare key would
  // print every answer empty.
  if (shared_state.action_code != kActionNew) LoadPlan();

  if (shared_state.action_code == kActionPrint) {
    PrintPlan();
    delete_planner_scratch_files();
    return;
  }

  // The phase screens hand over to one another (F8, F9) until one ends the planner.
  RememberPlanAsLoaded();
  while (shared_state.action_code != kActionPrint) {
    if (!run_phase_screen(shared_state.last_key)) return;
    if (shared_state.screen_result != kResultNextPhase &&
        shared_state.screen_result != kResultPreviousPhase)
      return;
    if (shared_state.last_key == '6') shared_state.last_key = '1';
  }
}

int program_of_launch_mode(int launch_mode) {
  switch (launch_mode) {
    case kActionLaunchCalendar: return kPopupCalendar;
    case kActionLaunchTickler: return kPopupTickler;
    case kActionLaunchPhoneList: return kPopupPhone;
    default: return 0;
  }
}

void run_program_on_its_own(int n) {
  // The shell learns from the return vector which program the user comes back from.
  set_returning_program(n == kPopupCalendar  ? kProgramCalendar
                        : n == kPopupTickler ? kProgramTickler
                                             : kProgramPhoneList);
  ClearWorkArea(3);
  // The program saves the empty work area as a pop-up saves the screen it starts over, and the
  // programs it starts in turn save its screens, as they do over the planner.
  const bool installed = screen_store(0, kStorePrepare) == 1;
  StartPopup(n);
  if (installed) screen_store(0, kStoreRelease);
}

void start_module_graphics() {
  platform::start_graphics();
  platform::set_wait_description(describe_wait);
}
