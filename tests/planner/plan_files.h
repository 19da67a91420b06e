// What the planner tests and the whole runs of the planner share: the slots of each record
// field, the plan whose report and export are written out by hand under tests/planner/expected,
// those files, and storing and reading plans straight in SALESPLN.KDB of the current directory.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/schemas/databases.h"
#include "support/whole_run.h"

// The slots of record fields 1..6 of a plan.
inline constexpr int kPlanSlotCount[7] = {0, 15, 6, 6, 8, 5, 3};

// The answers, by field and slot, of the plan behind the expected reports and export (some of
// them empty).
inline const char* const kPrintedPlanAnswers[7][15] = {
    {},
    {"Widgets", "Gadgets", "", "Sprockets", "", "", "Q3 1996", "Jane Doe", "Buyer", "", "",
     "John Roe", "Engineer", "", ""},
    {"yes", "mostly", "", "06-30-96", "yes", "Competitor list"},
    {"Ann", "Bob", "", "Rival Inc", "", "Other Co"},
    {"yes", "", "JD", "", "sent 05-01", "", "", "07-15-96"},
    {"", "signed", "", "net 30", ""},
    {"PO 1234", "", ""},
};

// A file of tests/planner/expected.
inline std::string ExpectedFile(const std::string& name) {
  return whole_run::read_file(whole_run::fs::path(KAVRO_SOURCE_DIR) / "tests/planner/expected" /
                              name);
}

// Inserts the records straight into the database (made when missing), bypassing the screens.
inline void InsertPlanRecords(const std::vector<std::string>& records) {
  if (!whole_run::fs::exists("SALESPLN.KDB")) {
    ASSERT_EQ(Database::create("SALESPLN.KDB", salespln_record_size, salespln_field_count,
                               salespln_fields),
              0);
  }
  Database* plans = Database::open("SALESPLN.KDB", "r+", salespln_field_count, salespln_fields);
  ASSERT_NE(plans, nullptr);
  ASSERT_EQ(Database::lock(plans, 4), 0);
  for (const std::string& record : records) ASSERT_EQ(Database::insert(plans, record.data()), 0);
  ASSERT_EQ(Database::close(plans), 0);
}

// Every stored plan by its key, in key order; empty when the database cannot be read.
inline std::map<std::string, std::string> StoredPlans() {
  std::map<std::string, std::string> stored;
  Database* plans = Database::open("SALESPLN.KDB", "r", salespln_field_count, salespln_fields);
  if (plans == nullptr) return stored;
  if (Database::lock(plans, 3) == 0 && Database::key_first(plans, 0) == 0) {
    std::string record(salespln_record_size, '\0');
    while (Database::get_record(plans, record.data()) == 0) {
      stored[record.c_str()] = record;
      if (Database::key_next(plans, 0) != 0) break;
    }
  }
  Database::close(plans);
  return stored;
}
