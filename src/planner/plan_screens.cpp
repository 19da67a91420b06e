// The Sales Cycle Planner's screens: the plan list ("Sales Cycle Plan Select Customer Menu"),
// one page of sixteen plans at a time with its scroll bars, and the five phase screens with
// their labels, entry boxes and the item loop that hands every answer to the field editor.
#include "planner/plan_screens.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"
#include "frame/way_out.h"
#include "help/hover_help.h"
#include "planner/plan_printing.h"
#include "planner/plan_records.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "printing/printer.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"
#include "ui/key_pages.h"
#include "ui/keys.h"
#include "ui/screen_input.h"
#include "ui/scroll_list.h"
#include "ui/selection_list.h"
#include "ui/windows.h"

namespace {

// The printer keycon ends the entry with "<", which is F2's code as well: its action_code 10
// tells them apart.
constexpr unsigned char kPrintKey = '<';

void SetHelpTopic(const char* topic) { std::memcpy(shared_state.help_topic, topic, 4); }

// ---------------------------------------------------------------------------------------------
// The plan list.

// An entry's cell: 207 pixels from the text's start, cleared before the entry is drawn.
constexpr int kEntryCellWidth = 207;

// The text of a listed plan in the current text style: its customer name (never past the
// 0x7F byte, at most 30 characters) and, for every plan but a customer's first, "-" and the
// plan number. A name too wide for the cell is shortened so that the number stays in sight.
std::string ListedPlanText(const char* key) {
  std::string name = PlanCustomerName(key).substr(0, 30);
  const int number = PlanNumber(key);
  const std::string suffix = number != 0 && number != 1 ? "-" + std::to_string(number) : "";
  while (!name.empty() && platform::text_width((name + suffix).c_str()) > kEntryCellWidth) {
    name.pop_back();
  }
  return name + suffix;
}

// An entry is drawn inside its own cell, so that a long name of wide characters never runs
// into the other column, the scroll bar or the border.
void DrawListedPlan(int entry) {
  const int x = entry % 2 == 0 ? 85 : 350;
  const int y = 110 + 17 * (entry / 2);
  platform::set_fill_mask(nullptr);
  FilledBox(15, x, y, x + kEntryCellWidth - 1, y + 13);
  const char* key = shared_state.customer_names[entry];
  if (key[0] == '\0') return;
  SetBodyStyle(5, 2);
  platform::set_text_clip(x, y, x + kEntryCellWidth - 1, y + 16);
  platform::draw_text(x, y, ListedPlanText(key).c_str());
  platform::clear_text_clip();
}

// Where the list's last page began: the next page is read from there. A list opened anew
// starts without one.
KeyPageMark plan_page_mark;

// Opens, locks and reads the page of the list's position into the entries, draws them and
// closes the database. A position past the last plan shows the last page.
void FillPlanPage(std::int32_t count) {
  Database* plans = Database::open("SALESPLN.KDB", "r", salespln_field_count, salespln_fields);
  if (plans == nullptr) {
    // Only a missing file means there are no plans; any other failure says what is wrong.
    if (engine_error == 2) {
      ShowMessage(371);
    } else {
      show_database_error(19);
    }
    return_to_shell(1);
  }
  if (lock_with_retry(plans, 3) != 0) {
    show_database_error(19);
    return_to_shell(1);
  }
  const std::int32_t last_page = std::max<std::int32_t>(0, (count - 1) / 16);
  const std::int32_t page = std::min<std::int32_t>(ListPage() - 1, last_page);
  if (ReadListPage(plans, std::max<std::int32_t>(page, 0), shared_state.customer_names,
                   &plan_page_mark) < 0) {
    show_database_error(100);
    return_to_shell(1);
  }
  for (int entry = 0; entry < 16; ++entry) DrawListedPlan(entry);
  if (Database::close(plans) != 0) {
    show_database_error(39);
    return_to_shell(1);
  }
  platform::pause_ticks(4);
  ShowSelectionPrompt(1, 100, 255);
}

// Only an entry without a name is refused: a name may well begin with a blank.
bool PlanEntryEmpty(int entry) {
  return PlanCustomerName(shared_state.customer_names[entry]).empty();
}

void DrawPlanList() {
  const std::string title =
      std::string(shared_state.action_code == kActionPrint ? " Print " : " Edit ") +
      "Sales Cycle Plan Select Customer Menu ";
  DrawListScreen(title.c_str(), 310);
}

// ---------------------------------------------------------------------------------------------
// The phase screens.

// One entry box of a phase form: the slot it edits, the top left of its text, the pixel its
// text may run to, and the box's corners.
struct FormItem {
  int field;
  int slot;
  int x;
  int y;
  int limit;
  int box_left;
  int box_right;
};

// A label of a form, drawn engraved at its place.
struct FormLabel {
  std::string text;
  int x;
  int y;
};

struct PhaseForm {
  std::vector<FormLabel> labels;
  std::vector<FormItem> items;  // in cursor order, item 1 first
  int name_label_x, name_label_y;
  int name_x, name_y;
};

// The base point of the phases after Prospect (Qualify first), their row spacing and where
// their question boxes end.
struct QuestionLayout {
  int x0, y0, spacing, box_right;
};
constexpr QuestionLayout kQuestionLayouts[kPlanPhaseCount - 1] = {
    {45, 90, 22, 605}, {34, 90, 22, 600}, {34, 105, 30, 600}, {34, 108, 40, 600}};

void SetLabelStyle() { SetBodyStyle(5); }

// A box of the Prospect form: its text starts 2 pixels in, and stops 2 pixels before its end.
FormItem ProspectBox(int slot, int x, int y, int box_right) {
  return {1, slot, x, y, box_right - 2, x - 2, box_right};
}

PhaseForm ProspectForm() {
  PhaseForm form;
  form.name_label_x = 21;
  form.name_label_y = 93;
  form.name_x = 166;
  form.name_y = 93;
  form.labels = {{PhaseLabel(0, 1), 21, 116}, {PhaseLabel(1, 1), 21, 131},
                 {PhaseLabel(2, 1), 21, 162}, {PhaseLabel(3, 1), 21, 185},
                 {PhaseLabel(4, 1), 21, 208}, {PhaseLabel(5, 1), 326, 185},
                 {PhaseLabel(6, 1), 326, 208}, {PhaseLabel(7, 1), 21, 231},
                 {PhaseLabel(8, 1), 21, 254}, {PhaseLabel(9, 1), 326, 231},
                 {PhaseLabel(10, 1), 326, 254}};
  const int product_x[3] = {166, 321, 476};
  for (int product = 0; product < 6; ++product) {
    const int x = product_x[product % 3];
    form.items.push_back(ProspectBox(product + 1, x, 116 + 23 * (product / 3), x + 138));
  }
  form.items.push_back(ProspectBox(7, 166, 162, 614));
  // Decision makers (rows 3 and 4) and influencers (rows 5 and 6): each name with its title
  // under it, the first person of a pair on the left.
  for (int block = 0; block < 2; ++block) {
    for (int column = 0; column < 2; ++column) {
      for (int row = 0; row < 2; ++row) {
        const int x = column == 0 ? 166 : 466;
        const int slot = 8 + 4 * block + 2 * column + row;
        form.items.push_back(ProspectBox(slot, x, 185 + 46 * block + 23 * row,
                                         column == 0 ? 304 : 614));
      }
    }
  }
  return form;
}

// A question row of the phases after Prospect: the label at x0 - 1, its box from 10 pixels
// after the label and its text from 12 pixels after it.
void AddQuestionRow(PhaseForm& form, const QuestionLayout& layout, const std::string& label,
                    int y, int field, int slot) {
  const int label_x = layout.x0 - 1;
  form.labels.push_back({label, label_x, y});
  SetLabelStyle();
  const int width = platform::text_width(label.c_str());
  form.items.push_back({field, slot, label_x + width + 12, y, 600, label_x + width + 10,
                        layout.box_right});
}

// A "Names:" row of the Qualify form: three boxes of 150 pixels at x0 + 60, + 235, + 410.
void AddNamesRow(PhaseForm& form, const QuestionLayout& layout, int y, int first_slot) {
  form.labels.push_back({"Names:", layout.x0 - 1, y});
  for (int column = 0; column < 3; ++column) {
    const int left = layout.x0 + 60 + 175 * column;
    form.items.push_back({3, first_slot + column, left + 2, y, left + 148, left, left + 150});
  }
}

PhaseForm QuestionForm(int phase) {
  const QuestionLayout& layout = kQuestionLayouts[phase - 1];
  PhaseForm form;
  form.name_label_x = layout.x0 - 1;
  form.name_label_y = layout.y0;
  form.name_x = layout.x0 + 125;
  form.name_y = layout.y0;
  const int kind = phase + 1;
  const int field = plan_phases[phase].first_field;
  if (phase == 1) {
    for (int k = 1; k <= 5; ++k) {
      AddQuestionRow(form, layout, PhaseLabel(k - 1, kind), layout.y0 + 22 * k, field, k);
    }
    AddNamesRow(form, layout, layout.y0 + 132, 1);
    AddQuestionRow(form, layout, PhaseLabel(5, kind), layout.y0 + 154, field, 6);
    AddNamesRow(form, layout, layout.y0 + 176, 4);
    return form;
  }
  for (int k = 1; k <= plan_phases[phase].slot_count; ++k) {
    AddQuestionRow(form, layout, PhaseLabel(k - 1, kind), layout.y0 + layout.spacing * k, field,
                   k);
  }
  return form;
}

PhaseForm FormOfPhase(int phase) { return phase == 0 ? ProspectForm() : QuestionForm(phase); }

bool EditingPlan() { return shared_state.planner_phase_set == 2; }

void DrawScreenPrinterKeycon() {
  shared_state.printer_keycon_state = static_cast<std::int16_t>(PrinterKeyconState());
  DrawPrinterKeycon(shared_state.printer_keycon_state, 485, 58);
}

// Trailing blanks never go into a slot.
void StoreAnswer(const FormItem& item) {
  char* slot = PlanSlot(item.field, item.slot);
  int length = static_cast<int>(strnlen(shared_state.edit_buffer, kPlanSlotLength - 1));
  while (length > 0 && shared_state.edit_buffer[length - 1] == ' ') --length;
  std::memset(slot, 0, kPlanSlotLength);
  std::memcpy(slot, shared_state.edit_buffer, length);
}

void DrawItemBox(const FormItem& item) {
  SolidDrawing();
  FilledBox(15, item.box_left, item.y - 1, item.box_right, item.y + 15);
  OutlineBox(5, item.box_left, item.y - 1, item.box_right, item.y + 15);
}

// The item's text, cut at the last character that still fits its box.
void DrawItemText(const FormItem& item) {
  platform::set_fill_mask(nullptr);
  FilledBox(15, item.box_left + 1, item.y, item.box_right - 1, item.y + 14);
  std::string text = PlanSlotText(item.field, item.slot);
  SetBodyLightStyle(5);
  while (!text.empty() && item.x + platform::text_width(text.c_str()) > item.limit) text.pop_back();
  if (!text.empty()) platform::draw_text(item.x, item.y, text.c_str());
}

// Some answer of any phase is filled in (editing, or coming from another phase).
bool PlanHoldsTexts() {
  for (int offset = kPlanFieldOffset[1]; offset < static_cast<int>(sizeof(shared_state.plan_record));
       offset += kPlanSlotLength) {
    if (shared_state.plan_record[offset] != '\0') return true;
  }
  return false;
}

void DrawPhaseTitle(int phase) {
  ClearWorkArea(7);
  DrawPhaseHeading(phase);
  DrawPopupKeycons();
  if (EditingPlan()) DrawScreenPrinterKeycon();
  DrawMouseHelpKeycon(shared_state.hover_help_on == 1 ? kKeyconHighlighted : kKeyconNormal, 585,
                      45);
  if (KeyconDisplayOn()) {
    DrawKeyKeycon(5, 535, 45);
    DrawKeyconBar(11);
  } else {
    DrawHelpKeycon(kKeyconNormal, 535, 45);
    DrawKeyKeycon(10, 585, 305);
    // The bar is not shown, but the editor reads its layout.
    shared_state.keycon_bar_layout = static_cast<std::int16_t>(EditingPlan() ? 14 : 30);
    shared_state.keycon_last = static_cast<std::int16_t>(EditingPlan() ? 6 : 4);
    shared_state.keycon_bar_param_c = -2;
  }
}

void DrawPhaseForm(const PhaseForm& form) {
  SetLabelStyle();
  EngravedText(form.name_label_x, form.name_label_y, PhaseLabel(0, 0).c_str());
  for (const FormLabel& label : form.labels) EngravedText(label.x, label.y, label.text.c_str());
  for (const FormItem& item : form.items) DrawItemBox(item);
}

// All texts (item 0) or the one item just edited.
void DrawPhaseValues(const PhaseForm& form, int item) {
  for (int i = 1; i <= static_cast<int>(form.items.size()); ++i) {
    if (item == 0 || item == i) DrawItemText(form.items[i - 1]);
  }
}

void DrawCustomerName(const PhaseForm& form) {
  SetLabelStyle();
  EngravedText(form.name_x, form.name_y, PlanCustomerName(shared_state.plan_record).c_str(), 13);
}

// The digit of the phase before or after `phase`, the five phases going round.
unsigned char NeighbourPhaseDigit(int phase, int step) {
  return static_cast<unsigned char>('1' + (phase + step + kPlanPhaseCount) % kPlanPhaseCount);
}

void SetActionFromPhaseSet() {
  shared_state.action_code = shared_state.planner_phase_set == 1 ? kActionNew : kActionEdit;
}

void DrawPhaseScreenOf(int phase, const PhaseForm& form) {
  DrawPhaseTitle(phase);
  DrawPhaseForm(form);
  DrawCustomerName(form);
  if (PlanHoldsTexts()) DrawPhaseValues(form, 0);
}

void DrawWholePhaseScreen(int phase, const PhaseForm& form) {
  DrawPhaseScreenOf(phase, form);
  platform::pause_ticks(4);
  platform::pause_ticks(4);
  platform::mouse_show();
}

// The plan export (F4), then back to editing.
void ExportFromScreen(int phase) {
  shared_state.action_code = kActionExport;
  PrintPlan();
  platform::pause_ticks(phase == 0 ? 18 : 12);
  shared_state.action_code = kActionEdit;
  ShowBusyMessage(200);
  if (shared_state.print_from_screen == 99) DrawScreenPrinterKeycon();
}

// The report of the shown phase from the printer keycon, then back to editing.
void PrintFromScreen(int phase) {
  if (check_printer(9) == 1) {
    DrawScreenPrinterKeycon();
    shared_state.action_code = kActionEdit;
    return;
  }
  shared_state.last_key = static_cast<unsigned char>('1' + phase);
  PrintPlan();
  shared_state.action_code = kActionEdit;
  ShowBusyMessage(200);
  DrawScreenPrinterKeycon();
}

void RedrawPhaseScreen(int phase, const PhaseForm& form) {
  FilledBox(15, 11, 79, 629, 339);
  DrawWholePhaseScreen(phase, form);
}

// The phase screen of `phase` (0 Prospect .. 4 Closing) until a key ends it.
void RunPhase(int phase) {
  const PlanPhase& table = plan_phases[phase];
  SetHelpTopic(EditingPlan() ? table.help_edit : table.help_new);
  shared_state.screen_code = EditingPlan() ? table.screen_edit : table.screen_new;
  SetUpPointingHand(620, 300);
  const PhaseForm form = FormOfPhase(phase);
  DrawWholePhaseScreen(phase, form);

  const int last = static_cast<int>(form.items.size());
  int current = 1;
  while (true) {
    const FormItem& item = form.items[current - 1];
    char* slot = PlanSlot(item.field, item.slot);
    SetActionFromPhaseSet();
    if (slot[0] != '\0') shared_state.action_code = kActionEdit;
    std::memset(shared_state.edit_buffer, 0, sizeof(shared_state.edit_buffer));
    std::memcpy(shared_state.edit_buffer, slot, strnlen(slot, kPlanSlotLength - 1));
    shared_state.field_back = 0;
    EditField(25, item.x, item.y, item.limit);
    if (FieldEditKept()) {
      StoreAnswer(item);
      DrawPhaseValues(form, current);
    }

    if (shared_state.field_back == 1) {
      current = std::max(1, current - 1);
      continue;
    }
    switch (shared_state.field_exit) {
      case 0:
      case 3:
        current = std::min(last, current + 1);
        continue;
      case 9:
        if (shared_state.clicked_field >= 1 && shared_state.clicked_field <= last) {
          current = shared_state.clicked_field;
        }
        continue;
      default:
        break;
    }

    // A command, with the item's text already kept (Esc excepted). A closed window saves the
    // plan as F2 does or leaves it as Esc does, by the user's answer when answers were typed.
    unsigned char key = shared_state.last_key;
    if (key == kWindowClose) key = static_cast<unsigned char>(KeyForWindowClose(PlanChangedSinceLoaded()));
    if (key == kPrintKey && shared_state.action_code == kActionPrint) {
      if (EditingPlan()) {
        PrintFromScreen(phase);
      } else {
        SetActionFromPhaseSet();
      }
      continue;
    }
    switch (key) {
      case kF2:
        SetActionFromPhaseSet();
        if (!SavePlan()) {
          // Another user kept the plans in use: the answers stay on the form for F2 again, and
          // a closed window stays open meanwhile.
          platform::forget_window_close();
          RedrawPhaseScreen(phase, form);
          continue;
        }
        shared_state.screen_result = kResultNone;
        return;
      case kF8:
      case kF9:
        SetActionFromPhaseSet();
        shared_state.screen_result = key == kF8 ? kResultPreviousPhase : kResultNextPhase;
        shared_state.last_key = NeighbourPhaseDigit(phase, key == kF8 ? -1 : 1);
        return;
      case kF4:
        if (EditingPlan()) ExportFromScreen(phase);
        continue;
      case kF1:
        if (!EditingPlan()) continue;
        shared_state.action_code = kActionDelete;
        // Not deleted: the answer was no, or another user kept the plans in use.
        if (SavePlan()) return;
        shared_state.screen_result = kResultNone;
        shared_state.action_code = kActionEdit;
        continue;
      case kEsc:
        shared_state.screen_result = kResultNone;
        shared_state.last_key = 0;
        shared_state.action_code = kActionLeave;
        return;
      default:
        RedrawPhaseScreen(phase, form);
        continue;
    }
  }
}

}  // namespace

void DrawPhaseHeading(int phase) {
  const std::string title = std::string(EditingPlan() ? " Edit " : " Enter ") +
                            plan_phases[phase].name + " Information ";
  const int cx = phase == 0 && !KeyconDisplayOn() ? 345 : 320;
  DrawScreenTitle(title.c_str(), cx, 50);
}

void DrawPhaseScreen(int phase) { DrawPhaseScreenOf(phase, FormOfPhase(phase)); }

void RunPlanList() {
  SetUpPointingHand(620, 300);
  DrawPlanList();
  const std::int32_t count = CountPlans();
  DrawScrollBars(count);
  plan_page_mark = {};
  FillPlanPage(count);

  const SelectionList list = {count,
                              FillPlanPage,
                              PlanEntryEmpty,
                              309,
                              shared_state.action_code == kActionPrint ? "159" : "078",
                              301,
                              {400, 401, 402},
                              {20, 36, 32, 33}};
  const int entry = RunSelectionList(list);
  if (entry < 0) {
    shared_state.screen_result = kResultNone;
    shared_state.action_code = kActionLeave;
    return;
  }
  shared_state.customer_slot = static_cast<std::int8_t>(entry);
  if (KeyconDisplayOn()) PressKeycon();
  ShowSelectionPrompt(200, 100, 255);
  if (shared_state.action_code != kActionPrint) MarkEntry('a' + entry);
  platform::pause_ticks(12);
}

void RunProspectScreen() { RunPhase(0); }

void RunPhaseScreen(int phase) {
  if (phase >= 1 && phase < kPlanPhaseCount) RunPhase(phase);
}
