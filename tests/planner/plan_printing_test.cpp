// Tests of the plan report and the plan export: the report of each single phase and of all
// phases, a customer name long enough to wrap, and the export, each compared byte for byte
// with files written out by hand under tests/planner/expected; where the report goes for each
// printer answer.
#include "planner/plan_printing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "plan_test_support.h"

namespace {

class PlanPrintingTest : public PlanTest {
 protected:
  // A report from the phase menu with the printer not tested yet, so that it goes to the file.
  static void PrintToFile(unsigned char phase_key) {
    shared_state.action_code = 10;
    shared_state.last_key = phase_key;
    shared_state.printer_state = 2;
    shared_state.print_from_screen = 0;
    PrintPlan();
  }
};

TEST_F(PlanPrintingTest, ReportOfOnePhaseOrAll) {
  struct Case {
    unsigned char key;
    const char* expected;
  };
  const Case cases[] = {{'1', "report-phase1.prn"}, {'2', "report-phase2.prn"},
                        {'3', "report-phase3.prn"},   {'4', "report-phase4.prn"},
                        {'5', "report-phase5.prn"},  {'6', "report-all.prn"}};
  for (const Case& c : cases) {
    FillTestPlan("ACME");
    PrintToFile(c.key);
    EXPECT_EQ(whole_run::read_file("SALESPLN.PRN"), ExpectedFile(c.expected)) << c.expected;
    EXPECT_EQ(shared_state.action_code, 99) << c.expected;
    EXPECT_EQ(shared_state.printer_state, 0) << c.expected;
    EXPECT_EQ(shared_state.print_stream, nullptr);
  }
}

TEST_F(PlanPrintingTest, LongCustomerNameWrapsUnderItself) {
  const std::string name = "Consolidated Amalgamated Widget and Sprocket Manufacturing Ltd Co";
  ASSERT_EQ(name.size(), 65u);
  FillTestPlan(name);
  PrintToFile('5');
  EXPECT_EQ(whole_run::read_file("SALESPLN.PRN"), ExpectedFile("report-phase5-long-name.prn"));
}

TEST_F(PlanPrintingTest, ExportListsTheFilledAnswers) {
  FillTestPlan("ACME");
  shared_state.action_code = 45;
  PrintPlan();
  EXPECT_EQ(whole_run::read_file("SALESPLN.TXT"), ExpectedFile("export.txt"));
  EXPECT_EQ(shared_state.action_code, 45);
  EXPECT_FALSE(platform::file_exists("SALESPLN.PRN"));

  // Only the timeframe: the other phases' headings stand with nothing under them.
  std::memset(shared_state.plan_record, 0, sizeof(shared_state.plan_record));
  FormPlanKey(shared_state.plan_record, "ACME", 1);
  std::strcpy(PlanSlot(1, 7), "Q3 1996");
  PrintPlan();
  EXPECT_EQ(whole_run::read_file("SALESPLN.TXT"), ExpectedFile("export-timeframe-only.txt"));
}

TEST_F(PlanPrintingTest, ReadyPrinterGetsTheReportAndTheFileGoes) {
  const whole_run::fs::path printer = directory().root() / "lpt1";
  whole_run::fs::create_directory(printer);
  setenv("KAVRO_LPT1", printer.c_str(), 1);
  setenv("KAVRO_LPT1_STATUS", "0x90", 1);
  FillTestPlan("ACME");
  shared_state.action_code = 10;
  shared_state.last_key = '5';
  shared_state.printer_state = 1;
  PrintPlan();
  unsetenv("KAVRO_LPT1");
  unsetenv("KAVRO_LPT1_STATUS");
  EXPECT_EQ(whole_run::read_file(printer / "LPT1-0001.PRN"), ExpectedFile("report-phase5.prn"));
  EXPECT_FALSE(platform::file_exists("SALESPLN.PRN"));
  EXPECT_EQ(shared_state.action_code, 99);
}

TEST_F(PlanPrintingTest, PrinterOutOfPaperEndsThePlannerWithoutAFile) {
  FillTestPlan("ACME");
  // Two readings out of paper: the user is told twice (a key each) and nothing is printed.
  Script("key SPACE\nkey SPACE");
  pid_t child = fork();
  if (child == 0) {
    setenv("KAVRO_SHELL", "/bin/true", 1);
    setenv("KAVRO_LPT1_STATUS", "0x30,0x30", 1);
    shared_state.action_code = 10;
    shared_state.last_key = '1';
    shared_state.printer_state = 1;
    PrintPlan();
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 0: the planner left through the shell.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(platform::file_exists("SALESPLN.PRN"));
}

}  // namespace
