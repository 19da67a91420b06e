// The Sales Cycle Plan records of SALESPLN.KDB: how a plan lies in plan_record, how its key is
// formed and numbered, the phase table the screens and the printout share, and the operations
// that load, store, delete, count and page through the plans.
#pragma once

#include <cstdint>
#include <string>

struct Database;

// The plan key (field 0): the customer name, one byte 0x7F, the plan number as five digits
// with leading zeros, then NUL. 74 bytes hold a name of at most 67 characters.
inline constexpr int kPlanKeyLength = 74;
inline constexpr char kPlanNumberMark = 0x7F;
inline constexpr int kPlanCustomerLength = 67;
inline constexpr int kPlanNumberLimit = 9999;

// A slot: a text of at most 25 characters and its NUL; an empty slot starts with NUL.
inline constexpr int kPlanSlotLength = 26;

// The record field offsets of plan_record (field 0 the key, 1..6 the phases' slots).
inline constexpr int kPlanFieldOffset[7] = {0, 74, 464, 620, 776, 984, 1114};

// One phase of a plan. The phase index p is 0 for Prospect; the user sees p + 1.
struct PlanPhase {
  const char* name;      // "Prospect"
  const char* capitals;  // "PROSPECT", for the printout's headings
  int first_field;       // its first record field (Qualify has two: 2 and 3)
  int slot_count;        // slots of the phase, over all its fields
  std::int16_t screen_new;
  std::int16_t screen_edit;
  const char* help_new;
  const char* help_edit;
};
inline constexpr int kPlanPhaseCount = 5;
extern const PlanPhase plan_phases[kPlanPhaseCount];

// The sixth name of the print form of the phase menu: every phase.
inline constexpr const char* kAllPhasesName = "All";

// Slot `slot` (from 1) of record field `field` (1..6) of plan_record.
char* PlanSlot(int field, int slot);
// The text of that slot, at most 25 characters.
std::string PlanSlotText(int field, int slot);

// Forms the key of plan `number` of the customer into key (kPlanKeyLength bytes, zero filled
// after the NUL). A customer name longer than 67 characters is cut so that the key fits.
void FormPlanKey(char* key, const char* customer, int number);
// The customer name of a key: its text before the 0x7F byte (or before its NUL).
std::string PlanCustomerName(const char* key);
// The plan number of a key, 0 when the key holds none.
int PlanNumber(const char* key);

// The label of item j of a kind: kind 0 item 0 "Customer Name:"; kind 1 the Prospect labels
// (item 0 "Products of" without a colon, 1 "Interest:", 2 "Purchase Timeframe:", ...); kinds
// 2..5 question j (from 0) of Qualify..Closing followed by " ?:". At most 81 characters; an
// item or kind without a label gives "".
std::string PhaseLabel(int item, int kind);

// Reads the plan whose key stands in the first 74 bytes of plan_record into plan_record. A
// database failure, or a key that is not on file, ends the module through return_to_shell (1).
void LoadPlan();
// Keeps plan_record as it is now (loaded, or begun for a new plan), so that a screen can tell
// whether answers were typed since.
void RememberPlanAsLoaded();
bool PlanChangedSinceLoaded();

// Stores plan_record by action_code: kActionNew a new plan under the customer's lowest free
// number, kActionEdit an update under the same key, kActionDelete a delete after the user
// confirmed it (screen_result kResultYes, or kResultNo to keep it). Every change is whole or not made at all. A database failure ends the module
// through return_to_shell (1), except a database that another user's module keeps in use
// through every attempt of lock_with_retry, or a full disk, which refuses the change before
// anything is written: that is shown in the "in use" or the "Disk Full" window and nothing is
// stored, the plan staying in plan_record. True when the plan was stored or deleted.
bool SavePlan();

// The number of plans on file, also shown with the found-count badge at (320, 80); 0 when the
// database cannot be opened or locked.
std::int32_t CountPlans();
