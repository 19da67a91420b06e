// Whole runs of the Sales Cycle Planner, headless, from the launch vector to the shell: a new
// plan typed through all five phases, plan numbers taken and freed, the plan list and an edit
// of one plan, the printed report and the export, and the phase screens' edge cases. Each run
// is checked by the stored plans afterwards, the files written and the vector the shell gets;
// the screens on the way are compared with reviewed pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/schemas/databases.h"
#include "planner/plan_files.h"
#include "planner/plan_records.h"
#include "platform/graphics.h"
#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;

const std::vector<std::string> kBackToShell = {"KAVRO.EXE", "10", "9", "0", "0", "0", "1"};

// A plan record of 1192 bytes, built slot by slot.
struct Plan {
  std::string bytes = std::string(salespln_record_size, '\0');

  Plan(const std::string& customer, int number) {
    FormPlanKey(bytes.data(), customer.c_str(), number);
  }
  // A record as it was read back.
  static Plan Of(const std::string& record) {
    Plan plan("", 0);
    plan.bytes = record;
    return plan;
  }
  void Set(int field, int slot, const std::string& text) {
    char* at = bytes.data() + kPlanFieldOffset[field] + kPlanSlotLength * (slot - 1);
    std::memset(at, 0, kPlanSlotLength);
    std::memcpy(at, text.data(), text.size());
  }
  std::string Get(int field, int slot) const {
    return bytes.c_str() + kPlanFieldOffset[field] + kPlanSlotLength * (slot - 1);
  }
  std::string Key() const { return bytes.c_str(); }
};

// Every slot holds a short text naming the seed, the field and the slot.
Plan SeededPlan(const std::string& customer, int number, const std::string& seed) {
  Plan plan(customer, number);
  for (int field = 1; field <= 6; ++field) {
    for (int slot = 1; slot <= kPlanSlotCount[field]; ++slot) {
      plan.Set(field, slot, seed + " f" + std::to_string(field) + " s" + std::to_string(slot));
    }
  }
  return plan;
}

// Every answer of the stored plan equals the expected one, slot by slot.
void ExpectSameAnswers(const Plan& got, const Plan& expected) {
  for (int field = 1; field <= 6; ++field) {
    for (int slot = 1; slot <= kPlanSlotCount[field]; ++slot) {
      EXPECT_EQ(got.Get(field, slot), expected.Get(field, slot)) << "field " << field << " slot " << slot;
    }
  }
}

// The plan behind the expected reports and export of the plan printing tests.
Plan PrintedPlan() {
  Plan plan("ACME", 3);
  for (int field = 1; field <= 6; ++field) {
    for (int slot = 1; slot <= kPlanSlotCount[field]; ++slot) {
      plan.Set(field, slot, kPrintedPlanAnswers[field][slot - 1]);
    }
  }
  return plan;
}

// Script lines that type each text and end it with Enter.
std::string TypeEach(const std::vector<std::string>& texts) {
  std::string lines;
  for (const std::string& text : texts) lines += "type " + text + "\nkey ENTER\n";
  return lines;
}

using module_run::ExpectShotMatchesGolden;

class PlannerRunTest : public module_run::ModuleRunTest {
 protected:
  // Runs the module with launch mode `mode` (the customer is used by mode 15) on the script
  // and returns what the shell was started with.
  std::vector<std::string> Run(const std::string& mode, const std::string& customer,
                               const std::string& script, const std::string& printer_state = "0",
                               std::vector<whole_run::Setting> more = {}) {
    fs::remove(ShellRecord());
    RunModule({"KAVRO11.EXE", "0", mode, "0", printer_state, customer, "1", "1"}, script,
              std::move(more));
    return whole_run::recorded_arguments(ShellRecord());
  }

  // The stored plans by key, read with the engine in the data directory.
  std::map<std::string, std::string> StoredPlans() const {
    std::map<std::string, std::string> stored;
    InData([&] { stored = ::StoredPlans(); });
    return stored;
  }

  void StorePlans(const std::vector<Plan>& plans) const {
    std::vector<std::string> records;
    for (const Plan& plan : plans) records.push_back(plan.bytes);
    InData([&] { InsertPlanRecords(records); });
  }

  std::vector<std::string> StoredKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, record] : StoredPlans()) keys.push_back(key);
    return keys;
  }

};

std::string Key(const std::string& customer, int number) { return Plan(customer, number).Key(); }

std::vector<std::string> Texts(const std::string& prefix, int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back(prefix + " " + std::to_string(i));
  return texts;
}

TEST_F(PlannerRunTest, NewPlanTypedThroughAllFivePhasesIsStoredAsPlanOne) {
  // The shell writes the customer's space as 0x1F. The last Closing answer is ended by F2.
  std::string script = "key 1\n" + ShotLine("prospect-new") + TypeEach(Texts("Prospect", 15)) +
                       "key F9\n" + ShotLine("qualify-new") + TypeEach(Texts("Qualify", 12)) +
                       "key F9\n" + ShotLine("verify-new") + TypeEach(Texts("Verify", 8)) +
                       "key F9\n" + ShotLine("commit-new") + TypeEach(Texts("Commit", 5)) +
                       "key F9\n" + ShotLine("closing-new") + TypeEach(Texts("Closing", 2)) +
                       "type Closing 3\nkey F2\n";
  EXPECT_EQ(Run("15", "ACME\x1F" "Corp", script), kBackToShell);

  Plan expected("ACME Corp", 1);
  for (int slot = 1; slot <= 15; ++slot) expected.Set(1, slot, "Prospect " + std::to_string(slot));
  // Qualify's items in screen order: five questions, three inside sales names, the sixth
  // question, three competitors.
  const int qualify_field[12] = {2, 2, 2, 2, 2, 3, 3, 3, 2, 3, 3, 3};
  const int qualify_slot[12] = {1, 2, 3, 4, 5, 1, 2, 3, 6, 4, 5, 6};
  for (int item = 1; item <= 12; ++item) {
    expected.Set(qualify_field[item - 1], qualify_slot[item - 1], "Qualify " + std::to_string(item));
  }
  for (int slot = 1; slot <= 8; ++slot) expected.Set(4, slot, "Verify " + std::to_string(slot));
  for (int slot = 1; slot <= 5; ++slot) expected.Set(5, slot, "Commit " + std::to_string(slot));
  for (int slot = 1; slot <= 3; ++slot) expected.Set(6, slot, "Closing " + std::to_string(slot));

  EXPECT_TRUE(fs::exists(data() / "SALESPLN.KDB"));
  const auto stored = StoredPlans();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored.count(expected.Key()), 1u);
  const std::string& record = stored.at(expected.Key());
  ExpectSameAnswers(Plan::Of(record), expected);
  EXPECT_EQ(record, expected.bytes);

  // The pictures are named by the phase's digit on the phase menu.
  const char* const phases[] = {"prospect", "qualify", "verify", "commit", "closing"};
  for (int digit = 1; digit <= 5; ++digit) {
    ExpectShotMatchesGolden(Shot(std::string(phases[digit - 1]) + "-new"),
                            "planner-phase" + std::to_string(digit) + "-new");
  }
}

TEST_F(PlannerRunTest, NewPlansTakeTheLowestFreeNumberAgainAfterADelete) {
  const std::string new_plan = "key 1\ntype first answer\nkey ENTER\nkey F2\n";
  EXPECT_EQ(Run("15", "ACME", new_plan), kBackToShell);
  EXPECT_EQ(Run("15", "ACME", new_plan), kBackToShell);
  EXPECT_EQ(Run("15", "Beta", new_plan), kBackToShell);
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{Key("ACME", 1), Key("ACME", 2), Key("Beta", 1)}));

  // Plan 2 is entry "b" of the list; F1 asks, No keeps it, F1 again and Yes deletes it.
  EXPECT_EQ(Run("5", "x", "key b\nkey 2\nkey F1\nkey N\nkey F1\nkey Y\n"), kBackToShell);
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{Key("ACME", 1), Key("Beta", 1)}));

  EXPECT_EQ(Run("15", "ACME", new_plan), kBackToShell);
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{Key("ACME", 1), Key("ACME", 2), Key("Beta", 1)}));
  EXPECT_EQ(Plan::Of(StoredPlans().at(Key("ACME", 2))).Get(1, 1), "first answer");
}

TEST_F(PlannerRunTest, PlanListShowsNumbersAndAnEditChangesOnlyTheChosenPlan) {
  Plan ten = SeededPlan("ACME Corp", 10, "ten");
  ten.Set(4, 1, "no");
  StorePlans({SeededPlan("ACME Corp", 1, "one"), SeededPlan("ACME Corp", 2, "two"), ten,
              SeededPlan("Zenith", 1, "zen")});
  const auto before = StoredPlans();

  // Key order puts plan 10 third: entry "c". Its first Verify answer "no" becomes "yes".
  const std::string script = ShotLine("list") + "key c\nkey 1\n" + ShotLine("prospect-edit") +
                             "key F9\n" + ShotLine("qualify-edit") + "key F9\n" +
                             ShotLine("verify-edit") + "type yes\nkey ENTER\nkey F9\n" +
                             ShotLine("commit-edit") + "key F9\n" + ShotLine("closing-edit") +
                             "key F2\n";
  EXPECT_EQ(Run("5", "x", script), kBackToShell);

  auto after = StoredPlans();
  ASSERT_EQ(after.size(), before.size());
  ten.Set(4, 1, "yes");
  EXPECT_EQ(after.at(ten.Key()), ten.bytes);
  after.erase(ten.Key());
  for (const auto& [key, record] : after) EXPECT_EQ(record, before.at(key)) << key;

  ExpectShotMatchesGolden(Shot("list"), "planner-list");
  // The pictures are named by the phase's digit on the phase menu.
  const char* const phases[] = {"prospect", "qualify", "verify", "commit", "closing"};
  for (int digit = 1; digit <= 5; ++digit) {
    ExpectShotMatchesGolden(Shot(std::string(phases[digit - 1]) + "-edit"),
                            "planner-phase" + std::to_string(digit) + "-edit");
  }
}

// Plans of customers "Customer 0001" ... in key order, each with one answer naming it.
std::vector<Plan> NumberedCustomers(int count) {
  std::vector<Plan> plans;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Customer %04d", i);
    plans.emplace_back(name, 1);
    plans.back().Set(1, 1, name);
  }
  return plans;
}

// Which plan the list's entry "a" stands for after the page keys: that plan's first answer
// is edited, and it alone must change.
struct PagingCase {
  const char* name;
  int plans;
  std::string page_keys;
  int chosen;  // 1-based place of the chosen plan in key order
};
std::ostream& operator<<(std::ostream& out, const PagingCase& c) { return out << c.name; }

class PlannerPagingTest : public PlannerRunTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PlannerPagingTest, PageKeysReachThePageOfEveryPlan) {
  const std::vector<Plan> plans = NumberedCustomers(GetParam().plans);
  StorePlans(plans);
  const std::string choose_and_edit = "key a\nkey 1\nkey END\ntype !\nkey ENTER\nkey F2\n";
  EXPECT_EQ(Run("5", "x", GetParam().page_keys + choose_and_edit), kBackToShell);
  const auto stored = StoredPlans();
  ASSERT_EQ(stored.size(), plans.size());
  for (int i = 0; i < GetParam().plans; ++i) {
    Plan expected = plans[i];
    if (i + 1 == GetParam().chosen) expected.Set(1, 1, expected.Get(1, 1) + "!");
    EXPECT_EQ(Plan::Of(stored.at(expected.Key())).Get(1, 1), expected.Get(1, 1)) << expected.Key();
  }
}

std::string Repeat(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlannerPagingTest,
    ::testing::Values(
        // F4 on the first page and F6 on the last do nothing.
        PagingCase{"F4AtTheTopAndF6AtTheEndStay", 40, "key F4\nkey F6\nkey F6\nkey F6\nkey F4\n", 17},
        PagingCase{"F6ToTheLastPage", 40, "key F6\nkey F6\n", 33},
        // The mouse wheel turns the pages as F6 and F4 do, and stays at the ends as they do.
        PagingCase{"WheelDownToTheLastPage", 40, "key WHEEL-DOWN\nkey WHEEL-DOWN\nkey WHEEL-DOWN\n", 33},
        PagingCase{"WheelUpBackToTheFirstPage", 40,
                   "key WHEEL-UP\nkey WHEEL-DOWN\nkey WHEEL-DOWN\nkey WHEEL-UP\nkey WHEEL-UP\n", 1},
        // Past the right bar's 111 places the pages go on.
        PagingCase{"PastTheRightBarsLastPlace", 1800, Repeat("key F6\n", 111), 1777},
        PagingCase{"BackFromTheNextTurn", 1800, Repeat("key F6\n", 111) + "key F4\n", 1761}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlannerRunTest, PlanListPageWithTheScrollBar) {
  StorePlans(NumberedCustomers(40));
  EXPECT_EQ(Run("5", "x", "key F6\n" + ShotLine("page") + "key ESC\n"), kBackToShell);
  ExpectShotMatchesGolden(Shot("page"), "planner-list-second-page");
}

struct ReportCase {
  const char* name;
  const char* phase_key;
  const char* expected;
};
std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.name; }

class PlannerReportTest : public PlannerRunTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PlannerReportTest, PrintFormWritesTheReportFile) {
  StorePlans({PrintedPlan()});
  // The printer not tested yet: the report stays on disk as the printout.
  EXPECT_EQ(Run("10", "x", std::string("key a\nkey ") + GetParam().phase_key + "\n", "2"),
            kBackToShell);
  EXPECT_EQ(whole_run::read_file(data() / "SALESPLN.PRN"), ExpectedFile(GetParam().expected));
  EXPECT_EQ(StoredPlans().at(PrintedPlan().Key()), PrintedPlan().bytes);
}

INSTANTIATE_TEST_SUITE_P(Phases, PlannerReportTest,
                         ::testing::Values(ReportCase{"Closing", "5", "report-phase5.prn"},
                                           ReportCase{"AllPhases", "6", "report-all.prn"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlannerRunTest, ReportGoesToTheReadyPrinterAndLeavesNoPrintFile) {
  StorePlans({PrintedPlan()});
  const fs::path queue = data().parent_path() / "lpt1";
  fs::create_directory(queue);
  EXPECT_EQ(Run("10", "x", "key a\nkey 6\n", "1", {{"KAVRO_LPT1", queue.string()}}), kBackToShell);
  EXPECT_FALSE(fs::exists(data() / "SALESPLN.PRN"));
  std::vector<fs::path> sent;
  for (const auto& entry : fs::directory_iterator(queue)) sent.push_back(entry.path());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(whole_run::read_file(sent[0]), ExpectedFile("report-all.prn"));
}

TEST_F(PlannerRunTest, F4OnAnEditScreenExportsThePlanAndEscLeavesItUnchanged) {
  StorePlans({PrintedPlan()});
  EXPECT_EQ(Run("5", "x", "key a\nkey 3\nkey F4\ntype changed\nkey ESC\n"), kBackToShell);
  EXPECT_EQ(whole_run::read_file(data() / "SALESPLN.TXT"), ExpectedFile("export.txt"));
  EXPECT_EQ(StoredPlans().at(PrintedPlan().Key()), PrintedPlan().bytes);
}

TEST_F(PlannerRunTest, PrinterKeyconPrintsTheShownPhaseAndEditingGoesOn) {
  StorePlans({PrintedPlan()});
  // The printer not tested yet: the report goes to the file, and the printer is left
  // unavailable when the check asks. Editing goes on and F2 stores the answer typed after.
  EXPECT_EQ(Run("5", "x", "key a\nkey 5\nclick 500 60\nkey N\nkey DOWN\ntype 06-01-96\nkey ENTER\nkey F2\n", "2"),
            kBackToShell);
  EXPECT_EQ(whole_run::read_file(data() / "SALESPLN.PRN"), ExpectedFile("report-phase5.prn"));
  Plan expected = PrintedPlan();
  expected.Set(6, 2, "06-01-96");
  EXPECT_EQ(StoredPlans().at(expected.Key()), expected.bytes);
}

// The printer keycon of an edit screen is dim only while reports go to a text file (printer
// state 0), not for a printer that is ready (1) or not tested yet (2); so it stays after the
// keycon display is switched off, which draws the top row again.
TEST_F(PlannerRunTest, ThePrinterKeyconIsDimOnlyWhenReportsGoToAFile) {
  StorePlans({PrintedPlan()});
  for (const char* printer_state : {"0", "1", "2"}) {
    SCOPED_TRACE(printer_state);
    Run("5", "x", "key a\nkey 5\n" + ShotLine("edit") + "click 550 60\n" + ShotLine("off") +
                      "click 600 320\nkey ESC\n",
        printer_state);
    const bool dim = std::string(printer_state) == "0";
    for (const char* shot : {"edit", "off"}) {
      SCOPED_TRACE(shot);
      // The dim picture is filled in colour 9, the normal one in colour 15.
      const auto page = module_run::ReadShot(Shot(shot));
      int light_blue = 0;
      for (int y = 44; y <= 73; ++y) {
        for (int x = 485; x <= 525; ++x) light_blue += page->pixel[y][x] == 9;
      }
      EXPECT_EQ(light_blue > 0, dim) << light_blue;
    }
  }
}

TEST_F(PlannerRunTest, PlanListWithoutAPlanDatabaseGoesBackToTheShell) {
  EXPECT_EQ(Run("5", "x", "key ENTER\n"), kBackToShell);
  EXPECT_FALSE(fs::exists(data() / "SALESPLN.KDB"));
}

TEST_F(PlannerRunTest, LetterOfAnEmptyEntryIsRefusedAndTheListStays) {
  StorePlans({SeededPlan("ACME", 1, "one"), SeededPlan("ACME", 2, "two")});
  // "c" names no plan: the refusal is answered, then "B" (taken as "b") chooses plan 2.
  EXPECT_EQ(Run("5", "x", "key c\nkey ENTER\nkey B\nkey 1\nkey END\ntype !\nkey ENTER\nkey F2\n"),
            kBackToShell);
  EXPECT_EQ(Plan::Of(StoredPlans().at(Key("ACME", 1))).Get(1, 1), "one f1 s1");
  EXPECT_EQ(Plan::Of(StoredPlans().at(Key("ACME", 2))).Get(1, 1), "two f1 s1!");
}

TEST_F(PlannerRunTest, NameBeginningWithABlankIsChosenLikeAnyOther) {
  StorePlans({SeededPlan(" Leading blank", 1, "lead"), SeededPlan("ACME", 1, "one")});
  EXPECT_EQ(Run("5", "x", "key a\nkey 1\nkey END\ntype !\nkey ENTER\nkey F2\n"), kBackToShell);
  EXPECT_EQ(Plan::Of(StoredPlans().at(Key(" Leading blank", 1))).Get(1, 1), "lead f1 s1!");
  EXPECT_EQ(Plan::Of(StoredPlans().at(Key("ACME", 1))).Get(1, 1), "one f1 s1");
}

TEST_F(PlannerRunTest, LongNamesOfWideCharactersStayInTheirCells) {
  // Entry a (left) and entry b (right) carry thirty W each; more plans bring the scroll bar.
  const std::string wide(30, 'W');
  std::vector<Plan> plans = {Plan(wide, 1), Plan(wide, 1234)};
  for (int i = 1; i <= 20; ++i) plans.emplace_back("Z filler " + std::to_string(i), 1);
  StorePlans(plans);
  EXPECT_EQ(Run("5", "x", ShotLine("wide") + "key F6\n" + ShotLine("next") + "key ESC\n"),
            kBackToShell);
  auto page = std::make_unique<platform::Page>();
  for (const char* shot : {"wide", "next"}) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(platform::read_png(Shot(shot).string(), *page));
    auto colour_between = [&](int x1, int x2, int colour) {
      for (int y = 110; y <= 123; ++y) {
        for (int x = x1; x <= x2; ++x) {
          if (page->pixel[y][x] != colour) return ::testing::AssertionFailure() << "(" << x << "," << y << ")";
        }
      }
      return ::testing::AssertionSuccess();
    };
    // Between the left cell and the right column's letter keycon, between the right cell and
    // the scroll bar, and on the black border.
    EXPECT_TRUE(colour_between(292, 325, 15));
    EXPECT_TRUE(colour_between(557, 599, 15));
    EXPECT_TRUE(colour_between(630, 639, 0));
  }
  // The long name is shortened so that its plan number shows.
  ExpectShotMatchesGolden(Shot("wide"), "planner-list-wide-names");
}

TEST_F(PlannerRunTest, LeftOrRightClickOnAnEntryChoosesItsPlan) {
  struct Case {
    const char* click;
    int chosen;
  };
  // Entry b is the right column's first row, entry c the left column's second.
  for (const Case& c : {Case{"click 400 115", 2}, Case{"rclick 100 132", 3}}) {
    fs::remove(data() / "SALESPLN.KDB");
    fs::remove(data() / "SALESPLN.KDX");
    StorePlans({SeededPlan("ACME", 1, "one"), SeededPlan("ACME", 2, "two"), SeededPlan("ACME", 3, "three")});
    EXPECT_EQ(Run("5", "x", std::string(c.click) + "\nkey 1\nkey END\ntype !\nkey ENTER\nkey F2\n"),
              kBackToShell);
    for (int number = 1; number <= 3; ++number) {
      const std::string first = Plan::Of(StoredPlans().at(Key("ACME", number))).Get(1, 1);
      EXPECT_EQ(first.back() == '!', number == c.chosen) << c.click << ": plan " << number << " " << first;
    }
  }
}

// New plans of one customer run through a script; what matters is where each text lands.
struct EdgeCase {
  const char* name;
  const char* script;
  std::vector<std::pair<int, int>> filled;  // the slots that hold a text, field and slot
  std::vector<std::string> texts;           // their texts
};
std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.name; }

class PlannerEdgeTest : public PlannerRunTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(PlannerEdgeTest, TextsLandInTheirSlotsOnly) {
  EXPECT_EQ(Run("15", "ACME", GetParam().script), kBackToShell);
  const auto stored = StoredPlans();
  ASSERT_EQ(stored.count(Key("ACME", 1)), 1u);
  Plan expected("ACME", 1);
  for (std::size_t i = 0; i < GetParam().filled.size(); ++i) {
    expected.Set(GetParam().filled[i].first, GetParam().filled[i].second, GetParam().texts[i]);
  }
  ExpectSameAnswers(Plan::Of(stored.at(Key("ACME", 1))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PhaseScreens, PlannerEdgeTest,
    ::testing::Values(
        // F2 keeps a typed text on any item, not only on the phase's last one.
        EdgeCase{"F2OnAFirstItemKeepsTheText", "key 1\ntype kept\nkey F2\n", {{1, 1}}, {"kept"}},
        EdgeCase{"F2OnTheLastItemKeepsTheText", "key 5\nkey DOWN\nkey DOWN\ntype kept\nkey F2\n",
                 {{6, 3}}, {"kept"}},
        EdgeCase{"EnterThenF2KeepsTheText", "key 1\ntype entered\nkey ENTER\nkey F2\n", {{1, 1}},
                 {"entered"}},
        // Down on the last item stays there: the second text overwrites the first in place.
        EdgeCase{"DownOnTheLastItemStaysThere",
                 "key 5\nkey DOWN\nkey DOWN\ntype first\nkey DOWN\nkey DOWN\ntype again\nkey ENTER\nkey F2\n",
                 {{6, 3}}, {"again"}},
        // Up on the first item stays there.
        EdgeCase{"UpOnTheFirstItemStaysThere", "key 4\nkey UP\ntype top\nkey ENTER\nkey F2\n",
                 {{5, 1}}, {"top"}},
        // The phases go round: F9 from Closing opens Prospect, F8 from Prospect opens Closing.
        EdgeCase{"F9FromClosingOpensProspect", "key 5\nkey F9\ntype p1\nkey ENTER\nkey F2\n",
                 {{1, 1}}, {"p1"}},
        EdgeCase{"F8FromProspectOpensClosing", "key 1\nkey F8\ntype c1\nkey ENTER\nkey F2\n",
                 {{6, 1}}, {"c1"}},
        // A click into another box makes it current; Qualify's box 10 is the first competitor.
        EdgeCase{"ClickIntoACompetitorBox", "key 2\nclick 130 270\ntype Rival\nkey ENTER\nkey F2\n",
                 {{3, 4}}, {"Rival"}},
        // Trailing blanks never reach a slot.
        EdgeCase{"TrailingBlanksAreRemoved", "key 3\ntype yes   \nkey ENTER\nkey F2\n", {{4, 1}},
                 {"yes"}},
        // A full answer ends by itself; the Enter typed after it does not skip the next box.
        EdgeCase{"AFullAnswerAndItsEnterLeaveTheNextBoxForTheNextAnswer",
                 "key 3\ntype Budget approved by boards\nkey ENTER\ntype Funded FY96\nkey ENTER\n"
                 "key F2\n",
                 {{4, 1}, {4, 2}}, {"Budget approved by boards", "Funded FY96"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer of a stored plan changed and the item left in some way: every way but Esc keeps
// the change, in the stored plan and in the report or export written on the way.
struct LeaveCase {
  const char* name;
  const char* edit;   // on the Verify screen's first item, whose answer is "yes"
  const char* leave;  // then this, and the plan is saved with F2 unless Esc ended it
  std::string answer;  // the first Verify answer stored afterwards
  const char* printer_state = "0";
  const char* written = "";  // the report or export file that must show the answer
};
std::ostream& operator<<(std::ostream& out, const LeaveCase& c) { return out << c.name; }

class PlannerLeaveTest : public PlannerRunTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PlannerLeaveTest, EveryWayOutButEscKeepsTheEdit) {
  const LeaveCase& c = GetParam();
  StorePlans({PrintedPlan()});
  EXPECT_EQ(Run("5", "x", std::string("key a\nkey 3\n") + c.edit + c.leave, c.printer_state),
            kBackToShell);
  Plan expected = PrintedPlan();
  expected.Set(4, 1, c.answer);
  EXPECT_EQ(StoredPlans().at(expected.Key()), expected.bytes);
  if (*c.written != '\0') {
    EXPECT_NE(whole_run::read_file(data() / c.written).find(c.answer), std::string::npos)
        << c.written << " lacks " << c.answer;
  }
}

constexpr const char* kTyped = "key END\ntype -typed\n";

INSTANTIATE_TEST_SUITE_P(
    WaysOut, PlannerLeaveTest,
    ::testing::Values(
        LeaveCase{"F2", kTyped, "key F2\n", "yes-typed"},
        LeaveCase{"F9", kTyped, "key F9\nkey F2\n", "yes-typed"},
        LeaveCase{"F8", kTyped, "key F8\nkey F2\n", "yes-typed"},
        LeaveCase{"ClickIntoAnotherBox", kTyped, "click 300 160\nkey F2\n", "yes-typed"},
        // The printer not tested yet: the check is answered No and the report stays on disk.
        LeaveCase{"PrinterKeycon", kTyped, "click 500 60\nkey N\nkey F2\n", "yes-typed", "2",
                  "SALESPLN.PRN"},
        LeaveCase{"F4Export", kTyped, "key F4\nkey F2\n", "yes-typed", "0", "SALESPLN.TXT"},
        LeaveCase{"F1AnsweredNo", kTyped, "key F1\nkey N\nkey F2\n", "yes-typed"},
        // The cursor back at the first place when the field ends.
        LeaveCase{"HomeThenEnter", kTyped, "key HOME\nkey ENTER\nkey F2\n", "yes-typed"},
        LeaveCase{"EmptiedByBackspace", "key END\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n",
                  "key ENTER\nkey F2\n", ""},
        LeaveCase{"EscKeepsTheStoredPlan", kTyped, "key ESC\n", "yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// A window opened and answered on a screen of the planner: the screen afterwards must be the
// screen from before, pixel for pixel. The screens of modes 5 and 10 follow the "Loading"
// notice, which they draw over.
struct WindowCase {
  const char* name;
  const char* mode;
  const char* reach;   // the keys that lead to the screen
  const char* window;  // the keys that open the window and answer it
  const char* leave;   // the keys that end the run
  const char* printer_state = "0";
};
std::ostream& operator<<(std::ostream& out, const WindowCase& c) { return out << c.name; }

class PlannerWindowTest : public PlannerRunTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PlannerWindowTest, WindowGivesBackTheScreenExactly) {
  const WindowCase& c = GetParam();
  StorePlans({PrintedPlan(), SeededPlan("Zenith", 1, "zen")});
  Run(c.mode, "ACME", std::string(c.reach) + ShotLine("before") + c.window + ShotLine("after") +
                          c.leave,
      c.printer_state);
  EXPECT_TRUE(module_run::SameShots(Shot("before"), Shot("after")));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlannerWindowTest,
    ::testing::Values(
        WindowCase{"EditListIllegalInput", "5", "", "key z\nkey ENTER\n", "key ESC\n"},
        WindowCase{"EditListEmptyEntry", "5", "", "key p\nkey ENTER\n", "key ESC\n"},
        WindowCase{"EditPhaseMenuIllegalInput", "5", "key a\n", "key x\nkey ENTER\n", "key ESC\n"},
        WindowCase{"EditDeleteAnsweredNo", "5", "key a\nkey 1\n", "key F1\nkey N\n", "key ESC\n"},
        WindowCase{"EditExportPanel", "5", "key a\nkey 3\n", "key F4\n", "key ESC\n"},
        // Printing to a file: the keycon is dim before and after (a printer not tested yet
        // would turn dim by the check).
        WindowCase{"EditPrinterCheck", "5", "key a\nkey 5\n", "click 500 60\nkey N\n",
                   "key ESC\n", "0"},
        WindowCase{"PrintListIllegalInput", "10", "", "key z\nkey ENTER\n", "key ESC\n"},
        WindowCase{"PrintListEmptyEntry", "10", "", "key p\nkey ENTER\n", "key ESC\n"},
        WindowCase{"PrintPhaseMenuIllegalInput", "10", "key a\n", "key x\nkey ENTER\n",
                   "key ESC\n"},
        WindowCase{"NewPhaseMenuIllegalInput", "15", "", "key x\nkey ENTER\n", "key ESC\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlannerRunTest, QualifyCompetitorsAreShownAgainAfterF9AndF8) {
  const std::string script = "key 2\nclick 130 270\n" + TypeEach({"Rival Inc", "Other Co", "Third"}) +
                             "key F9\nkey F8\n" + ShotLine("qualify-again") + "key F2\n";
  EXPECT_EQ(Run("15", "ACME", script), kBackToShell);
  const Plan got = Plan::Of(StoredPlans().at(Key("ACME", 1)));
  EXPECT_EQ(got.Get(3, 4), "Rival Inc");
  EXPECT_EQ(got.Get(3, 5), "Other Co");
  EXPECT_EQ(got.Get(3, 6), "Third");
  ExpectShotMatchesGolden(Shot("qualify-again"), "planner-qualify-competitors-again");
}

TEST_F(PlannerRunTest, EscOnTheListOrAPhaseScreenStoresNothing) {
  StorePlans({PrintedPlan()});
  EXPECT_EQ(Run("5", "x", "key ESC\n"), kBackToShell);
  EXPECT_EQ(Run("5", "x", "key a\nkey 1\ntype other\nkey ENTER\nkey ESC\n"), kBackToShell);
  EXPECT_EQ(Run("15", "Beta", "key 1\ntype lost\nkey ENTER\nkey ESC\n"), kBackToShell);
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{PrintedPlan().Key()}));
  EXPECT_EQ(StoredPlans().at(PrintedPlan().Key()), PrintedPlan().bytes);
}

}  // namespace
