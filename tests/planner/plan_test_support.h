// The fixture of the planner tests: a headless screen with the fonts loaded (ScreenTest), run
// inside a fresh data directory that becomes the current directory, with helpers that form
// keys, fill a plan and store it through SavePlan (plan_files.h stores and reads plans
// straight in SALESPLN.KDB).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/file_io.h"
#include "frame/shared_state.h"
#include "plan_files.h"
#include "planner/plan_records.h"
#include "support/screen_fixture.h"
#include "support/data_directory_screen.h"
#include "support/whole_run.h"

class PlanTest : public DataDirectoryScreenTest {
 protected:
  void SetUp() override {
    DataDirectoryScreenTest::SetUp();
    directory().copy_fonts();
  }

  void TearDown() override {
    clear_file_fault();
    DataDirectoryScreenTest::TearDown();
  }

  // The helpers are static and public, so that a test's own helper functions can use them.
 public:
  // The key of plan `number` of the customer, as text up to its NUL.
  static std::string Key(const std::string& customer, int number) {
    char key[kPlanKeyLength];
    FormPlanKey(key, customer.c_str(), number);
    return key;
  }

  // plan_record holding the customer in its key field and, in every slot, a text that names
  // the seed, the field and the slot (so that any two plans and any two slots differ).
  static void FillPlan(const std::string& key, const std::string& seed) {
    std::memset(shared_state.plan_record, 0, sizeof(shared_state.plan_record));
    std::memcpy(shared_state.plan_record, key.data(), std::min<std::size_t>(key.size(), 73));
    for (int field = 1; field <= 6; ++field) {
      for (int slot = 1; slot <= kPlanSlotCount[field]; ++slot) {
        std::snprintf(PlanSlot(field, slot), kPlanSlotLength, "%s f%d s%d", seed.c_str(), field,
                      slot);
      }
    }
  }

  // plan_record holding plan 3 of the customer with the answers of the expected reports and
  // export (plan_files.h).
  static void FillTestPlan(const std::string& customer) {
    std::memset(shared_state.plan_record, 0, sizeof(shared_state.plan_record));
    FormPlanKey(shared_state.plan_record, customer.c_str(), 3);
    for (int field = 1; field <= 6; ++field) {
      for (int slot = 1; slot <= kPlanSlotCount[field]; ++slot) {
        std::strcpy(PlanSlot(field, slot), kPrintedPlanAnswers[field][slot - 1]);
      }
    }
  }

  // Stores plan_record as a new plan of its customer through SavePlan; returns the key taken.
  static std::string SaveNewPlan(const std::string& customer, const std::string& seed) {
    FillPlan(customer, seed);
    shared_state.action_code = 15;
    SavePlan();
    return shared_state.plan_record;
  }

  // plan_record as a string of its 1192 bytes.
  static std::string PlanRecord() {
    return std::string(shared_state.plan_record, sizeof(shared_state.plan_record));
  }
};
