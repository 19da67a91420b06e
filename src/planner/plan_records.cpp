// The Sales Cycle Plan records of SALESPLN.KDB: the plan key and its numbering, the phase table
// with its labels, and loading, storing, deleting, counting and paging through the plans. Every
// database access opens, locks, works and closes within the one call; a database failure shows
// the numbered database error and leaves the module through the shell.
#include "planner/plan_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "engine/schemas/databases.h"
#include "frame/shared_state.h"
#include "frame/way_out.h"
#include "platform/clock.h"
#include "ui/drawing.h"
#include "ui/key_pages.h"
#include "ui/keycon_bar.h"
#include "ui/windows.h"

const PlanPhase plan_phases[kPlanPhaseCount] = {
    {kPhaseNames[0], "PROSPECT", 1, 15, kScreenProspectNew, kScreenProspectEdit, "055", "056"},
    {kPhaseNames[1], "QUALIFY", 2, 12, kScreenQualifyNew, kScreenQualifyEdit, "057", "058"},
    {kPhaseNames[2], "VERIFY", 4, 8, kScreenVerifyNew, kScreenVerifyEdit, "059", "060"},
    {kPhaseNames[3], "COMMIT", 5, 5, kScreenCommitNew, kScreenCommitEdit, "061", "062"},
    {kPhaseNames[4], "CLOSING", 6, 3, kScreenClosingNew, kScreenClosingEdit, "063", "064"},
};

// A plan's whole key shows in its list entry.
static_assert(kPlanKeyLength == kListKeyLength);

namespace {

constexpr const char* kPlanFile = "SALESPLN.KDB";

// The labels of the Prospect phase: its title over the products, then each row's label.
const char* const kProspectLabels[11] = {"Products of",
                                         "Interest:",
                                         "Purchase Timeframe:",
                                         "Decision Maker 1:",
                                         "Title:",
                                         "Decision Maker 2:",
                                         "Title:",
                                         "Influencer 1:",
                                         "Title:",
                                         "Influencer 2:",
                                         "Title:"};

// The questions of the phases Qualify .. Closing, in screen order.
const char* const kQualifyQuestions[] = {
    "All sale requirements identified",  "Product(s) satisfy all functional requirements",
    "Purchase is committed and funded",  "Decision date confirmed",
    "Inside sales person(s) identified", "Competition identified and analyzed"};
const char* const kVerifyQuestions[] = {"All sales requirements met",
                                        "All functional requirements met",
                                        "All schedules, dates, and funding confirmed",
                                        "Any new issues identified and satisfied",
                                        "Pricing proposal and quotation submitted",
                                        "Contract and purchase terms submitted",
                                        "Credit application submitted and approved",
                                        "Sale closing date confirmed within 30-90 days"};
const char* const kCommitQuestions[] = {
    "Contract and purchase terms accepted", "Contract signed", "Shipment schedule(s) defined",
    "Payment terms defined and accepted", "Shipment date committed"};
const char* const kClosingQuestions[] = {"Purchase order received and booked",
                                         "Shipment date(s) scheduled", "Payment(s) scheduled"};

struct QuestionList {
  const char* const* questions;
  int count;
};
const QuestionList kPhaseQuestions[4] = {
    {kQualifyQuestions, 6}, {kVerifyQuestions, 8}, {kCommitQuestions, 5}, {kClosingQuestions, 3}};

Database* OpenPlans(const char* mode) {
  return Database::open(kPlanFile, mode, salespln_field_count, salespln_fields);
}

// A database failure in the planner: the numbered window, then back to the shell.
[[noreturn]] void FailAndLeave(int code) {
  show_database_error(code);
  return_to_shell(1);
}

// Locks the plans for a change. False when another user's module kept them through every
// attempt; any other failure leaves the module.
bool LockForWriting(Database* plans) {
  if (plans == nullptr) FailAndLeave(19);
  if (lock_with_retry(plans, 4) == 0) return true;
  if (engine_error != 11) FailAndLeave(19);
  return false;
}

// The plans stayed in use by another user (the engine's error is still 11), or the disk is
// full (28), which refuses a change before anything of it is written: the window says so,
// nothing is stored, and the plan stays in plan_record for the screen to go on with.
bool GiveWay(Database* plans, bool progress_open, int code = 19) {
  show_database_error(code);
  Database::close(plans);
  if (progress_open) ShowBusyMessage(200);
  if (shared_state.action_code == kActionFirstPlan) shared_state.action_code = kActionNew;
  return false;
}

void ClosePlans(Database* plans) {
  if (Database::close(plans) != 0) FailAndLeave(39);
}

// Writes the key of the customer's lowest free plan number into field 0 of plan_record; false
// when all 9999 numbers are taken.
bool TakeLowestFreeNumber(Database* plans) {
  const std::string customer = PlanCustomerName(shared_state.plan_record);
  char key[kPlanKeyLength];
  for (int number = 1; number <= kPlanNumberLimit; ++number) {
    FormPlanKey(key, customer.c_str(), number);
    const int found = Database::key_search(plans, 0, key);
    if (found < 0) FailAndLeave(100);
    if (found == 0) {
      std::memcpy(shared_state.plan_record, key, kPlanKeyLength);
      return true;
    }
  }
  return false;
}

// Asks whether the plan is to be deleted until the answer is yes (97) or no (99).
bool ConfirmDelete() {
  shared_state.screen_result = kResultYesNoQuestion;
  do {
    ShowMessage(5);
  } while (shared_state.screen_result != kResultYes && shared_state.screen_result != kResultNo);
  return shared_state.screen_result == kResultYes;
}

// A record buffer as long as the file's records: a plan file made with longer records (the
// engine opens one when the fields fit) must not be read into, or written from, the 1192 bytes
// of plan_record alone. The buffer starts with plan_record; the bytes after it are zero.
std::vector<char> PlanRecordBuffer(Database* plans) {
  std::vector<char> record(std::max<std::size_t>(RecordFile::record_size(plans->records),
                                                 salespln_record_size));
  std::memcpy(record.data(), shared_state.plan_record, salespln_record_size);
  return record;
}

}  // namespace

char* PlanSlot(int field, int slot) {
  return shared_state.plan_record + kPlanFieldOffset[field] + kPlanSlotLength * (slot - 1);
}

std::string PlanSlotText(int field, int slot) {
  const char* text = PlanSlot(field, slot);
  return std::string(text, strnlen(text, kPlanSlotLength - 1));
}

std::string PhaseLabel(int item, int kind) {
  if (kind == 0) return item == 0 ? "Customer Name:" : "";
  if (kind == 1) return item >= 0 && item < 11 ? kProspectLabels[item] : "";
  if (kind < 2 || kind > 5) return "";
  const QuestionList& list = kPhaseQuestions[kind - 2];
  if (item < 0 || item >= list.count) return "";
  return std::string(list.questions[item]) + " ?" + ":";
}

namespace {
char plan_as_loaded[sizeof shared_state.plan_record] = {};
}  // namespace

void RememberPlanAsLoaded() {
  std::memcpy(plan_as_loaded, shared_state.plan_record, sizeof plan_as_loaded);
}

bool PlanChangedSinceLoaded() {
  return std::memcmp(plan_as_loaded, shared_state.plan_record, sizeof plan_as_loaded) != 0;
}

void LoadPlan() {
  Database* plans = OpenPlans("r");
  if (plans == nullptr) {
    ShowMessage(571);
    return_to_shell(1);
  }
  if (lock_with_retry(plans, 3) != 0) FailAndLeave(19);
  // A key that is not on file would leave the next plan in key order current; loading that one
  // would put another customer's plan under this key, so it is a failed search.
  if (Database::key_search(plans, 0, shared_state.plan_record) != 1) FailAndLeave(100);
  std::vector<char> record = PlanRecordBuffer(plans);
  if (Database::get_record(plans, record.data()) != 0) FailAndLeave(100);
  std::memcpy(shared_state.plan_record, record.data(), salespln_record_size);
  ClosePlans(plans);
}

bool SavePlan() {
  SharedState& s = shared_state;
  Database* plans = OpenPlans("r+");
  const int open_error = plans == nullptr ? engine_error : 0;
  bool progress_open = false;
  if (plans != nullptr && s.action_code != kActionDelete && s.action_code != kActionPrint &&
      s.action_code != kActionExport) {
    ClearWorkArea(15);
    ShowBusyMessage(1);
    progress_open = true;
    PauseWithDots();
  }

  if (s.action_code == kActionNew) {
    if (plans == nullptr) {
      // The first plan ever: the database is made below and the plan gets number 1; until it is
      // inserted there, kActionFirstPlan tells this plan from one for a file found on disk.
      FormPlanKey(s.plan_record, PlanCustomerName(s.plan_record).c_str(), 1);
      s.action_code = kActionFirstPlan;
    } else {
      if (!LockForWriting(plans)) return GiveWay(plans, progress_open);
      // Every number taken: the plan cannot be stored, which the user must be told.
      if (!TakeLowestFreeNumber(plans)) FailAndLeave(53);
    }
  }

  if (s.action_code == kActionDelete) {
    if (!ConfirmDelete()) {
      ShowMessage(100);
      if (plans != nullptr) ClosePlans(plans);
      return false;
    }
    ShowBusyMessage(1);
    progress_open = true;
  }

  // An update replaces the stored plan in place, so that a failure at any write leaves the old
  // plan, the edited one, or files flagged for the data tool's repair with the plan in them.
  bool replaced = false;
  if (s.action_code == kActionEdit || s.action_code == kActionDelete) {
    if (!LockForWriting(plans)) return GiveWay(plans, progress_open);
    const int found = Database::key_search(plans, 0, s.plan_record);
    if (found < 0) FailAndLeave(100);
    if (found == 1 && s.action_code == kActionDelete && Database::remove(plans) != 0) {
      if (engine_error == 28) return GiveWay(plans, progress_open, 53);
      FailAndLeave(53);
    }
    if (found == 1 && s.action_code == kActionEdit) {
      // The key found compares equal as text; the stored bytes past its NUL are kept with it,
      // and so are the stored bytes past the plan's own in a file of longer records.
      std::vector<char> edited = PlanRecordBuffer(plans);
      if (Database::get_record(plans, edited.data()) != 0) FailAndLeave(100);
      std::memcpy(edited.data(), s.plan_record, salespln_record_size);
      if (Database::get_field(plans, 0, edited.data()) != 0) FailAndLeave(100);
      if (Database::replace(plans, edited.data()) != 0) {
        if (engine_error == 28) return GiveWay(plans, progress_open, 53);
        FailAndLeave(53);
      }
      replaced = true;
    }
  }

  if (s.action_code != kActionDelete && !replaced) {
    if (plans == nullptr) {
      // A plan file that is there but cannot be opened is not an empty one: the window says
      // what is wrong with it.
      if (open_error != 2) {
        engine_error = open_error;
        FailAndLeave(19);
      }
      ShowMessage(6);
      // Another user's module may make the file at the same moment; then it is used as found.
      if (Database::create(kPlanFile, salespln_record_size, salespln_field_count,
                           salespln_fields) != 0 &&
          engine_error != 17)
        FailAndLeave(49);
      plans = OpenPlans("r+");
      if (plans == nullptr) FailAndLeave(19);
      ShowMessage(100);
      if (s.action_code != kActionNew && !LockForWriting(plans))
        return GiveWay(plans, progress_open);
      // Plans stored by others since the file was found missing keep their numbers.
      if (s.action_code == kActionFirstPlan && !TakeLowestFreeNumber(plans)) FailAndLeave(53);
    }
    if (s.action_code == kActionFirstPlan) s.action_code = kActionNew;
    if (Database::insert(plans, PlanRecordBuffer(plans).data()) != 0) {
      if (engine_error == 28) return GiveWay(plans, progress_open, 53);
      FailAndLeave(53);
    }
  }

  ClosePlans(plans);
  platform::pause_ticks(4);
  // Only a panel this call opened has an area to give back.
  if (progress_open && s.action_code != kActionExport && s.action_code != kActionPrint)
    ShowBusyMessage(200);
  s.last_key = 0;
  return true;
}

std::int32_t CountPlans() {
  std::int32_t count = 0;
  if (Database* plans = OpenPlans("r"); plans != nullptr) {
    if (lock_with_retry(plans, 3) == 0)
      count = static_cast<std::int32_t>(RecordFile::record_count(plans->records));
    Database::close(plans);
  }
  ShowFoundCount(count, 320, 80);
  return count;
}

