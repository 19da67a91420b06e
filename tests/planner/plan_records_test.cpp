// Tests of the plan records: keys and their numbering, the labels of the phase table, loading,
// storing, updating and deleting a plan, a failed update that must leave the stored plan as it
// was, the plan count, and the plan list's pages read from the key index alone.
#include "planner/plan_records.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/check.h"
#include "engine/file_io.h"
#include "engine/schemas/repair.h"
#include "plan_test_support.h"
#include "support/golden.h"
#include "ui/key_pages.h"

namespace {

using PlanRecordsTest = PlanTest;

TEST(PlanKeyTest, KeysNumbersAndNames) {
  struct Case {
    std::string customer;
    int number;
    std::string key;
  };
  const Case cases[] = {
      {"ACME", 3,
       "ACME\x7F"
       "00003"},
      {"ACME CORP", 10,
       "ACME CORP\x7F"
       "00010"},
      {"", 1,
       "\x7F"
       "00001"},
      {"ACME", 9999,
       "ACME\x7F"
       "09999"},
      // A name past 67 characters is cut so that the key and its NUL fit the 74 bytes.
      {std::string(70, 'N'), 2,
       std::string(67, 'N') + "\x7F"
                              "00002"},
  };
  for (const Case& c : cases) {
    char key[kPlanKeyLength];
    std::memset(key, '#', sizeof key);
    FormPlanKey(key, c.customer.c_str(), c.number);
    EXPECT_EQ(std::string(key), c.key) << c.customer;
    for (std::size_t i = c.key.size(); i < sizeof key; ++i)
      EXPECT_EQ(key[i], 0) << c.customer << " byte " << i;
    EXPECT_EQ(PlanNumber(key), c.number);
    EXPECT_EQ(PlanCustomerName(key), c.customer.substr(0, 67));
  }
  // A customer key as the shell passes it holds no number yet.
  char bare[kPlanKeyLength] = "ACME";
  EXPECT_EQ(PlanNumber(bare), 0);
  // A run of digits longer than the module ever writes reads as the largest number.
  char long_run[kPlanKeyLength] = "ACME\x7F" "12345678901234567890";
  EXPECT_EQ(PlanNumber(long_run), std::numeric_limits<int>::max());
  EXPECT_EQ(PlanCustomerName(bare), "ACME");
}

TEST(PhaseLabelTest, Labels) {
  struct Case {
    int item;
    int kind;
    std::string label;
  };
  const Case cases[] = {
      {0, 0, "Customer Name:"},
      {0, 1, "Products of"},
      {1, 1, "Interest:"},
      {2, 1, "Purchase Timeframe:"},
      {3, 1, "Decision Maker 1:"},
      {4, 1, "Title:"},
      {5, 1, "Decision Maker 2:"},
      {7, 1, "Influencer 1:"},
      {9, 1, "Influencer 2:"},
      {10, 1, "Title:"},
      {0, 2, "All sale requirements identified ?:"},
      {5, 2, "Competition identified and analyzed ?:"},
      {3, 3, "Any new issues identified and satisfied ?:"},
      {7, 3, "Sale closing date confirmed within 30-90 days ?:"},
      {1, 4, "Contract signed ?:"},
      {2, 5, "Payment(s) scheduled ?:"},
      // Past a phase's questions there is no label.
      {6, 2, ""},
      {3, 5, ""},
      {11, 1, ""},
      {1, 0, ""},
      {0, 6, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseLabel(c.item, c.kind), c.label) << "item " << c.item << " kind " << c.kind;
    EXPECT_LE(PhaseLabel(c.item, c.kind).size(), 81u);
  }
}

TEST_F(PlanRecordsTest, FirstPlanCreatesDatabaseWithNumberOne) {
  ASSERT_FALSE(platform::file_exists("SALESPLN.KDB"));
  EXPECT_EQ(SaveNewPlan("ACME", "a"), Key("ACME", 1));
  EXPECT_EQ(shared_state.action_code, 15);
  const auto stored = StoredPlans();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->second, PlanRecord());
  EXPECT_TRUE(platform::file_exists("SALESPLN.KDX"));
}

TEST_F(PlanRecordsTest, NewPlansTakeTheLowestFreeNumber) {
  EXPECT_EQ(SaveNewPlan("ACME", "a"), Key("ACME", 1));
  EXPECT_EQ(SaveNewPlan("ACME", "b"), Key("ACME", 2));
  // Another customer, whose name begins like the first, counts from 1 on its own.
  EXPECT_EQ(SaveNewPlan("ACME CORP", "c"), Key("ACME CORP", 1));
  EXPECT_EQ(SaveNewPlan("ACME", "d"), Key("ACME", 3));

  Script("key Y");
  FillPlan(Key("ACME", 2), "b");
  shared_state.action_code = 50;
  SavePlan();
  EXPECT_EQ(shared_state.screen_result, 97);
  EXPECT_EQ(StoredPlans().count(Key("ACME", 2)), 0u);

  EXPECT_EQ(SaveNewPlan("ACME", "e"), Key("ACME", 2));
  EXPECT_EQ(SaveNewPlan("ACME", "f"), Key("ACME", 4));
}

TEST_F(PlanRecordsTest, NumbersOneTwoAndTenInKeyOrder) {
  for (int number = 1; number <= 10; ++number) SaveNewPlan("ACME", "p" + std::to_string(number));
  Script("key Y\nkey Y\nkey Y\nkey Y\nkey Y\nkey Y\nkey Y");
  for (int number = 3; number <= 9; ++number) {
    FillPlan(Key("ACME", number), "");
    shared_state.action_code = 50;
    SavePlan();
  }
  std::vector<int> numbers;
  for (const auto& [key, record] : StoredPlans()) numbers.push_back(PlanNumber(key.c_str()));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 10}));
  EXPECT_EQ(SaveNewPlan("ACME", "q"), Key("ACME", 3));
}

TEST_F(PlanRecordsTest, LoadPlanReadsTheRecordOfTheKey) {
  SaveNewPlan("ACME", "a");
  SaveNewPlan("ACME", "b");
  const std::string second = PlanRecord();
  SaveNewPlan("BETA", "c");

  std::memset(shared_state.plan_record, 0, sizeof(shared_state.plan_record));
  const std::string key = Key("ACME", 2);
  std::memcpy(shared_state.plan_record, key.data(), key.size());
  LoadPlan();
  EXPECT_EQ(PlanRecord(), second);
}

TEST_F(PlanRecordsTest, UpdateChangesOnlyThatPlan) {
  SaveNewPlan("ACME", "a");
  SaveNewPlan("ACME", "b");
  SaveNewPlan("BETA", "c");
  const auto before = StoredPlans();

  FillPlan(Key("ACME", 2), "edited");
  PlanSlot(6, 3)[0] = '\0';
  shared_state.action_code = 5;
  SavePlan();

  auto after = StoredPlans();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[Key("ACME", 2)], PlanRecord());
  EXPECT_EQ(after[Key("ACME", 1)], before.at(Key("ACME", 1)));
  EXPECT_EQ(after[Key("BETA", 1)], before.at(Key("BETA", 1)));
  EXPECT_EQ(shared_state.action_code, 5);
  EXPECT_TRUE(check_database("SALESPLN.KDB", salespln_field_count, salespln_fields).faults.empty());
}

// A plan file made with records longer than a plan (the engine opens one when the fields fit):
// loading reads into plan_record alone, not over the shared fields after it, and saving keeps
// the stored bytes past the plan's own, or writes zeros there for a new plan.
TEST_F(PlanRecordsTest, LongerRecordsStayInTheirOwnBytes) {
  constexpr std::uint16_t kLonger = salespln_record_size + 100;
  ASSERT_EQ(Database::create("SALESPLN.KDB", kLonger, salespln_field_count, salespln_fields), 0);
  FillPlan(Key("ACME", 1), "long");
  std::string stored(kLonger, 'T');
  std::memcpy(stored.data(), shared_state.plan_record, salespln_record_size);
  Database* plans = Database::open("SALESPLN.KDB", "r+", salespln_field_count, salespln_fields);
  ASSERT_NE(plans, nullptr);
  ASSERT_EQ(Database::lock(plans, 4), 0);
  ASSERT_EQ(Database::insert(plans, stored.data()), 0);
  ASSERT_EQ(Database::close(plans), 0);

  auto raw_records = [&] {
    std::vector<std::string> records;
    Database* file = Database::open("SALESPLN.KDB", "r", salespln_field_count, salespln_fields);
    if (file == nullptr) return records;
    if (Database::lock(file, 3) == 0 && Database::key_first(file, 0) == 0) {
      std::string record(kLonger, '\0');
      while (Database::get_record(file, record.data()) == 0) {
        records.push_back(record);
        if (Database::key_next(file, 0) != 0) break;
      }
    }
    Database::close(file);
    return records;
  };

  std::memset(shared_state.plan_record, 0, sizeof(shared_state.plan_record));
  const std::string key = Key("ACME", 1);
  std::memcpy(shared_state.plan_record, key.data(), key.size());
  shared_state.planner_phase_set = 2;
  LoadPlan();
  EXPECT_EQ(PlanRecord(), stored.substr(0, salespln_record_size));
  EXPECT_EQ(shared_state.planner_phase_set, 2) << "the record ran past plan_record";

  std::snprintf(PlanSlot(1, 1), kPlanSlotLength, "edited");
  shared_state.action_code = 5;
  SavePlan();
  SaveNewPlan("ACME", "new");
  std::vector<std::string> records = raw_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::string(records[0].data() + kPlanFieldOffset[1]), "edited");
  EXPECT_EQ(records[0].substr(salespln_record_size), std::string(100, 'T'));
  EXPECT_EQ(records[1].substr(0, salespln_record_size), PlanRecord());
  EXPECT_EQ(records[1].substr(salespln_record_size), std::string(100, '\0'));
}

TEST_F(PlanRecordsTest, DeleteAsksFirst) {
  struct Case {
    const char* answer;
    int screen_result;
    bool deleted;
  };
  const Case cases[] = {{"key Y", 97, true},
                        {"key n", 99, false},
                        // Keys other than Y and N do not answer the question.
                        {"key ESC\nkey F1\nkey x\nkey N", 99, false}};
  for (const Case& c : cases) {
    whole_run::fs::remove("SALESPLN.KDB");
    whole_run::fs::remove("SALESPLN.KDX");
    SaveNewPlan("ACME", "a");
    SaveNewPlan("ACME", "b");
    const auto before = StoredPlans();
    Script(c.answer);
    // The screen under the question comes back as it was after No.
    const auto screen = SavePage();

    FillPlan(Key("ACME", 1), "a");
    shared_state.action_code = 50;
    SavePlan();

    EXPECT_EQ(shared_state.screen_result, c.screen_result) << c.answer;
    auto expected = before;
    if (c.deleted) expected.erase(Key("ACME", 1));
    EXPECT_EQ(StoredPlans(), expected) << c.answer;
    if (!c.deleted) {
      EXPECT_TRUE(PageUnchanged(screen)) << c.answer;
    }
  }
}

TEST_F(PlanRecordsTest, CountPlansCountsAndShowsTheBadge) {
  EXPECT_EQ(CountPlans(), 0);
  SaveNewPlan("ACME", "a");
  SaveNewPlan("BETA", "b");
  SaveNewPlan("ACME", "c");
  std::memset(platform::page(0).pixel, 0, sizeof(platform::page(0).pixel));
  EXPECT_EQ(CountPlans(), 3);
  // The badge's frame around its centre at (320, 80) .. (320, 96).
  EXPECT_EQ(pixel(320, 80), 5);
  EXPECT_EQ(pixel(320, 96), 5);
  EXPECT_GT(CountColor(250, 81, 390, 95, 13), 0);
}

// The stored plans in short: each key's number and the text of its first slot.
std::string Summary(const std::map<std::string, std::string>& plans) {
  std::string summary;
  for (const auto& [key, record] : plans) {
    summary += PlanCustomerName(key.c_str()) + "-" + std::to_string(PlanNumber(key.c_str())) + ":" +
               std::string(record.c_str() + kPlanFieldOffset[1]) + "; ";
  }
  return summary;
}

// The files of the database, kept to be put back before each run.
std::map<std::string, std::string> ReadDatabaseFiles() {
  return {{"SALESPLN.KDB", whole_run::read_file("SALESPLN.KDB")},
          {"SALESPLN.KDX", whole_run::read_file("SALESPLN.KDX")}};
}

void WriteDatabaseFiles(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) whole_run::write_file(name, bytes);
}

// An update in a child process with the nth write of the fault's kind failing. A failed save
// shows its error (a key closes it) and starts the shell: exit 0. A save that stored the plan
// exits 3; one refused for a full disk, with the edits kept, 4.
int UpdateWithFault(FileFault fault, long nth, const std::string& edited) {
  pid_t child = fork();
  if (child == 0) {
    setenv("KAVRO_SHELL", "/bin/true", 1);
    std::memcpy(shared_state.plan_record, edited.data(), edited.size());
    shared_state.action_code = 5;
    inject_file_fault(fault, nth);
    // Stored (3), or refused with the edits kept (4).
    if (SavePlan()) _exit(3);
    _exit(std::memcmp(shared_state.plan_record, edited.data(), edited.size()) == 0 ? 4 : 5);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(PlanRecordsTest, FailedUpdateLeavesTheStoredPlan) {
  SaveNewPlan("ACME", "a");
  SaveNewPlan("ACME", "b");
  SaveNewPlan("BETA", "c");
  const auto before = StoredPlans();
  const auto files = ReadDatabaseFiles();
  FillPlan(Key("ACME", 2), "edited");
  const std::string edited = PlanRecord();
  auto after = before;
  after[Key("ACME", 2)] = edited;

  for (FileFault fault : {FileFault::no_space, FileFault::short_write}) {
    bool completed = false;
    int flagged = 0;
    for (long nth = 1; nth <= 400 && !completed; ++nth) {
      SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at write " +
                   std::to_string(nth));
      WriteDatabaseFiles(files);
      Script("key SPACE");
      const int exit_code = UpdateWithFault(fault, nth, edited);
      ASSERT_TRUE(exit_code == 0 || exit_code == 3 || exit_code == 4) << "exit " << exit_code;
      completed = exit_code == 3;
      const auto stored = StoredPlans();
      const CheckReport report =
          check_database("SALESPLN.KDB", salespln_field_count, salespln_fields);
      if (completed) {
        EXPECT_EQ(Summary(stored), Summary(after));
        EXPECT_TRUE(stored == after);
      } else if (!report.update_flag_set) {
        // A failure that leaves the files unflagged changed nothing: the old plan is there.
        EXPECT_TRUE(report.faults.empty()) << report.faults.front();
        EXPECT_EQ(Summary(stored), Summary(before));
        EXPECT_TRUE(stored == before);
      } else {
        // Files left flagged by a write cut short give every plan back after the repair; the
        // edited one holds its old answers, the new ones, or some of each from a cut-short write.
        ++flagged;
        const RepairReport repair =
            repair_database("SALESPLN.KDB", *find_database_schema("SALESPLN.KDB"));
        EXPECT_TRUE(repair.repaired);
        const auto repaired = StoredPlans();
        EXPECT_EQ(repaired.size(), before.size()) << Summary(repaired);
        for (const auto& [key, record] : before) EXPECT_EQ(repaired.count(key), 1u) << key;
      }
      if (fault == FileFault::no_space && nth == 1) {
        // The disk is full before anything of the update reached the files: they stay as they
        // were and are not flagged.
        EXPECT_FALSE(report.update_flag_set);
        EXPECT_EQ(Summary(stored), Summary(before));
        EXPECT_TRUE(stored == before);
      }
    }
    EXPECT_TRUE(completed) << "the update never got past the injected faults";
    // A change is whole or not made at all: no fault leaves the files flagged.
    EXPECT_EQ(flagged, 0);
  }
}

// The area of the central message window, in which every database failure is shown.
constexpr golden::Region kMessageWindow{200, 115, 440, 225};

TEST_F(PlanRecordsTest, DatabaseFailuresShowTheirWindowAndLeave) {
  struct Case {
    const char* name;
    void (*prepare)();  // the database files and plan_record before the call
    void (*call)();
    const char* window;  // the golden picture of the window shown
    int exit_code;       // 0: the module left through the shell; 3: the call returned
  };
  const Case cases[] = {
      {"key not on file",
       [] {
         SaveNewPlan("ACME", "a");
         FillPlan(Key("ACME", 2), "");
       },
       LoadPlan, "dberror-100", 0},
      {"no plans to load", [] { FillPlan(Key("ACME", 1), ""); }, LoadPlan, "message-571", 0},
      // Damage is not an empty plan file: the window says what is wrong and what to do.
      {"damaged database",
       [] {
         SaveNewPlan("ACME", "a");
         // The data file's update flag (header offset 6) says an update was cut short.
         std::string data = whole_run::read_file("SALESPLN.KDB");
         data[6] = static_cast<char>(data[6] | 1);
         whole_run::write_file("SALESPLN.KDB", data);
         FillPlan("ACME", "b");
         shared_state.action_code = 15;
       },
       [] { SavePlan(); }, "dberror-19-damaged", 0},
      // A full disk refuses the save before anything is written: the plan stays on its form.
      {"full disk",
       [] {
         SaveNewPlan("ACME", "a");
         FillPlan("ACME", "b");
         shared_state.action_code = 15;
         inject_file_fault(FileFault::no_space, 1, true);
       },
       [] {
         // Refused, with every answer typed still in the plan.
         const std::string answers = PlanRecord().substr(salespln_fields[1].offset);
         if (!SavePlan() && PlanRecord().substr(salespln_fields[1].offset) == answers) _exit(4);
       },
       "dberror-53-disk-full", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whole_run::fs::remove("SALESPLN.KDB");
    whole_run::fs::remove("SALESPLN.KDX");
    const std::string shot = (directory().root() / "window.png").string();
    whole_run::fs::remove(shot);
    Script("shot " + shot + "\nkey SPACE");
    pid_t child = fork();
    if (child == 0) {
      setenv("KAVRO_SHELL", "/bin/true", 1);
      c.prepare();
      c.call();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
    golden::ExpectShotMatches(shot, c.window, kMessageWindow);
  }
}

// n plans of customers "Customer 0000" .. in random order of insertion; returns their keys
// in key order.
std::vector<std::string> InsertPlans(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) {
    char customer[32];
    std::snprintf(customer, sizeof customer, "Customer %04d", i / 2);
    keys.push_back(PlanTest::Key(customer, 1 + i % 2));
  }
  std::vector<std::string> order = keys;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<std::string> records;
  for (const std::string& key : order) {
    std::string record(salespln_record_size, '\0');
    std::memcpy(record.data(), key.data(), key.size());
    records.push_back(record);
  }
  InsertPlanRecords(records);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST_F(PlanRecordsTest, PagesComeFromTheKeyIndex) {
  const std::vector<std::string> keys = InsertPlans(410);
  Database* plans = Database::open("SALESPLN.KDB", "r", salespln_field_count, salespln_fields);
  ASSERT_NE(plans, nullptr);
  ASSERT_EQ(Database::lock(plans, 3), 0);

  struct Case {
    int page;
    int filled;
  };
  for (const Case c :
       {Case{0, 16}, Case{1, 16}, Case{20, 16}, Case{25, 10}, Case{26, 0}, Case{300, 0}}) {
    char entries[16][105];
    std::memset(entries, 'x', sizeof entries);
    clear_file_fault();
    EXPECT_EQ(ReadListPage(plans, c.page, entries), c.filled) << "page " << c.page;
    // Reading the records before the page would take at least one read for each of them.
    EXPECT_LT(file_call_counts().reads, std::max(16 * c.page / 2, 40)) << "page " << c.page;
    for (int i = 0; i < 16; ++i) {
      const std::size_t position = 16 * c.page + i;
      const std::string expected = i < c.filled ? keys[position] : "";
      EXPECT_EQ(std::string(entries[i]), expected) << "page " << c.page << " entry " << i;
      EXPECT_EQ(std::string(entries[i], 105).find_first_not_of('\0', expected.size()),
                std::string::npos)
          << "page " << c.page << " entry " << i;
    }
  }
  Database::close(plans);
}

TEST_F(PlanRecordsTest, PageOfAnEmptyDatabase) {
  ASSERT_EQ(
      Database::create("SALESPLN.KDB", salespln_record_size, salespln_field_count, salespln_fields),
      0);
  Database* plans = Database::open("SALESPLN.KDB", "r", salespln_field_count, salespln_fields);
  ASSERT_NE(plans, nullptr);
  ASSERT_EQ(Database::lock(plans, 3), 0);
  char entries[16][105];
  std::memset(entries, 'x', sizeof entries);
  EXPECT_EQ(ReadListPage(plans, 0, entries), 0);
  EXPECT_EQ(entries[0][0], '\0');
  EXPECT_EQ(entries[15][0], '\0');
  Database::close(plans);
  EXPECT_EQ(ReadListPage(nullptr, 0, entries), -1);
}

}  // namespace
