// What the whole runs of the pop-up programs and the Calendar share: the module started on a
// new plan with a script, the screen shots compared with each other and with reviewed
// pictures, and the stored days of CALENDAR.KDB and TICKLER.KDB read and written straight
// with the engine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/database.h"
#include "engine/schemas/databases.h"
#include "platform/graphics.h"
#include "support/module_run.h"
#include "support/whole_run.h"
#include "ui/dates.h"

namespace day_runs {

namespace fs = whole_run::fs;

// The day file of either program as the engine opens it, and the size of its rows.
struct DayFile {
  const char* data_file;
  std::uint16_t record_size;
  int field_count;
  const FieldDef* fields;
  int row_size;
};
inline const DayFile kCalendarFile = {"CALENDAR.KDB", calendar_record_size, calendar_field_count,
                                      calendar_fields, 41};
inline const DayFile kTicklerFile = {"TICKLER.KDB", tickler_record_size, tickler_field_count,
                                     tickler_fields, 61};

// A day record: the key of the serial day number, the date text, the rows given.
inline std::string DayRecord(const DayFile& file, int serial, const std::string& date,
                             const std::map<int, std::string>& rows) {
  std::string record(file.record_size, '\0');
  char key[kDayKeySize];
  DayKeyOf(serial, key);
  std::memcpy(record.data(), key, 4);
  std::memcpy(record.data() + 5, date.data(), date.size());
  for (const auto& [row, text] : rows) {
    std::memcpy(record.data() + 14 + file.row_size * row, text.data(), text.size());
  }
  return record;
}
inline std::string CalendarDay(int serial, const std::string& date,
                               const std::map<int, std::string>& slots) {
  return DayRecord(kCalendarFile, serial, date, slots);
}

// Row i's text of a record.
inline std::string RowOf(const DayFile& file, const std::string& record, int i) {
  return record.c_str() + 14 + file.row_size * i;
}
inline std::string SlotOf(const std::string& record, int i) { return RowOf(kCalendarFile, record, i); }

using module_run::ExpectShotMatchesGolden;
using module_run::ReadShot;
using module_run::SameShots;

inline int PixelOf(const fs::path& shot, int x, int y) { return ReadShot(shot)->pixel[y][x]; }

// How many pixels of the inclusive rectangle of the shot have the colour.
inline int CountOf(const fs::path& shot, int x1, int y1, int x2, int y2, int color) {
  const auto page = ReadShot(shot);
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += page->pixel[y][x] == color;
  }
  return count;
}

inline std::string ExpectedFile(const std::string& name) {
  return whole_run::read_file(fs::path(KAVRO_SOURCE_DIR) / "tests/whole/expected" / name);
}

class DayRunTest : public module_run::ModuleRunTest {
 protected:
  // Runs the module on a new plan for ACME (launch mode 15) with the script; the printer
  // state is the launch vector's.
  void Run(const std::string& script, std::vector<whole_run::Setting> more = {},
           const std::string& printer_state = "0") {
    RunModule({"KAVRO11.EXE", "0", "15", "0", printer_state, "ACME", "1", "1"}, script,
              std::move(more));
  }

  // The stored days by key, read with the engine; empty when there is no file.
  std::map<std::string, std::string> StoredDays(const DayFile& file = kCalendarFile) const {
    std::map<std::string, std::string> stored;
    InData([&] {
      Database* days = Database::open(file.data_file, "r", file.field_count, file.fields);
      if (days == nullptr) return;
      if (Database::lock(days, 3) == 0 && Database::key_first(days, 0) == 0) {
        std::string record(file.record_size, '\0');
        while (Database::get_record(days, record.data()) == 0) {
          stored[record.c_str()] = record;
          if (Database::key_next(days, 0) != 0) break;
        }
      }
      Database::close(days);
    });
    return stored;
  }

  void StoreDays(const std::vector<std::string>& records,
                 const DayFile& file = kCalendarFile) const {
    InData([&] {
      if (!fs::exists(file.data_file)) {
        ASSERT_EQ(
            Database::create(file.data_file, file.record_size, file.field_count, file.fields), 0);
      }
      Database* days = Database::open(file.data_file, "r+", file.field_count, file.fields);
      ASSERT_NE(days, nullptr);
      ASSERT_EQ(Database::lock(days, 4), 0);
      for (const std::string& record : records) ASSERT_EQ(Database::insert(days, record.data()), 0);
      ASSERT_EQ(Database::close(days), 0);
    });
  }

  // kavro-db check finds the day file and its index sound.
  void ExpectDaysSound(const DayFile& file) const {
    const whole_run::Result check = whole_run::run(
        whole_run::built_program("kavro-db"), {"kavro-db", "check", file.data_file}, data());
    EXPECT_EQ(check.exit_code, 0) << file.data_file << ": " << check.out << check.err;
  }
  void ExpectCalendarSound() const { ExpectDaysSound(kCalendarFile); }

};

}  // namespace day_runs
