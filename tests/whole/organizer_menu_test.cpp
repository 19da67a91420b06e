// Whole runs of the organizer's main menu in its window, headless: the menu as drawn, every
// choice reached by its key, by its box, by its keycon and (for the pop-up programs) by their
// keys and keycons, each starting the module with its launch vector; the new plan's customer
// typed in the window; the printer setting tested; help and mouse help; and round trips
// through the real module that bring the menu back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <optional>
#include <string>
#include <vector>

#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;
using module_run::ExpectShotMatchesGolden;
using module_run::SameShots;

const fs::path kShell = whole_run::built_program("kavro");

class OrganizerMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = directory_.root() / "module-arguments.txt";
    recorder_ = whole_run::write_argument_recorder(directory_.root() / "module", record_);
  }

  fs::path Shot(const std::string& name) const { return directory_.root() / (name + ".png"); }
  std::string ShotLine(const std::string& name) const { return "shot " + Shot(name).string() + "\n"; }

  // The shell started from another directory on the data directory, its window headless, with
  // the script; the module is the recorder unless `real_module`.
  whole_run::Result RunMenu(const std::string& script, bool real_module = false,
                            std::vector<whole_run::Setting> more = {}) {
    const fs::path script_file = directory_.root() / "keys.txt";
    whole_run::write_file(script_file, script);
    std::vector<whole_run::Setting> settings = {
        {"KAVRO_SCRIPT", script_file.string()},
        {"KAVRO_SHELL_SETTINGS", std::nullopt},
        {"KAVRO_LPT1", directory_.root().string()},
        {"KAVRO_DATE", "1997-03-14"},
        {"KAVRO_DATA", std::nullopt}};
    if (!real_module) settings.push_back({"KAVRO_MODULE", recorder_.string()});
    settings.insert(settings.end(), more.begin(), more.end());
    // Started from a directory of its own, beside the data directory.
    const fs::path elsewhere = directory_.root() / "elsewhere";
    fs::create_directories(elsewhere);
    return whole_run::run(kShell, {"kavro", directory_.data().string()}, elsewhere,
                          whole_run::headless(settings));
  }

  std::vector<std::string> ModuleArguments() const { return whole_run::recorded_arguments(record_); }

  whole_run::TemporaryDirectory directory_;
  fs::path record_;
  fs::path recorder_;
};

std::vector<std::string> Launch(const char* mode, const char* customer = "0") {
  return {"KAVRO11.EXE", "0", mode, "0", "1", customer, "1", "1"};
}

TEST_F(OrganizerMenuTest, TheMenuAsDrawnAndEscLeavesTheOrganizer) {
  const whole_run::Result result = RunMenu(ShotLine("menu") + "key ESC\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(ModuleArguments().empty());
  ExpectShotMatchesGolden(Shot("menu"), "organizer-menu");
}

TEST_F(OrganizerMenuTest, EveryChoiceStartsTheModuleWithItsLaunchVector) {
  // Boxes at x 80 / 360, rows y 95, 135, 175; bar keycons of the eight-keycon bar; the pop-up
  // keycons at (25, 45), (75, 45), (125, 45) and their keys F12, F11, F5.
  struct Case {
    const char* name;
    const char* input;
    std::vector<std::string> launch;
  };
  const Case cases[] = {
      {"key 1 and a name", "key 1\ntype  Smith & Sons \nkey ENTER\n", Launch("15", "Smith\x1F&\x1FSons")},
      {"key 2", "key 2\n", Launch("5")},
      {"key 3", "key 3\n", Launch("10")},
      {"key 4", "key 4\n", Launch("30")},
      {"key 5", "key 5\n", Launch("31")},
      {"key 6", "key 6\n", Launch("32")},
      {"box 1 and a name", "click 150 110\ntype ACME\nkey ENTER\n", Launch("15", "ACME")},
      {"box 2", "click 450 110\n", Launch("5")},
      {"box 3", "click 150 150\n", Launch("10")},
      {"box 4", "click 450 150\n", Launch("30")},
      {"box 5", "click 150 190\n", Launch("31")},
      {"box 6", "click 450 190\n", Launch("32")},
      {"keycon 2", "click 200 315\n", Launch("5")},
      {"keycon 4", "click 350 315\n", Launch("30")},
      {"keycon 6", "click 500 315\n", Launch("32")},
      {"F11", "key F11\n", Launch("30")},
      {"F12", "key F12\n", Launch("31")},
      {"F5", "key F5\n", Launch("32")},
      {"tickler keycon", "click 40 60\n", Launch("31")},
      {"calendar keycon", "click 90 60\n", Launch("30")},
      {"phone keycon", "click 140 60\n", Launch("32")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    const whole_run::Result result = RunMenu(c.input);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(ModuleArguments(), c.launch);
  }
}

TEST_F(OrganizerMenuTest, TheNewPlansCustomerIsAskedForInTheWindow) {
  // The entry window, then Esc: no plan, the menu back as it was; a blank name is said so and
  // starts nothing. (The entry ends by itself at the 67 characters a plan key holds.)
  whole_run::Result result = RunMenu(ShotLine("menu") + "key 1\ntype ACME Tool\n" +
                                     ShotLine("asked") + "key ESC\n" + ShotLine("after") +
                                     "key 1\ntype    \nkey ENTER\n" + ShotLine("refused") +
                                     "key SPACE\nkey ESC\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(ModuleArguments().empty());
  EXPECT_TRUE(SameShots(Shot("menu"), Shot("after")));
  ExpectShotMatchesGolden(Shot("asked"), "organizer-menu-new-plan");
  ExpectShotMatchesGolden(Shot("refused"), "organizer-menu-name-refused");
}

TEST_F(OrganizerMenuTest, ClosingTheWindowEndsTheOrganizer) {
  // On the menu, in the customer's entry (nothing is started for the name typed) and over a
  // notice the window's close ends the organizer.
  for (const char* script : {"close\n", "key 1\ntype ACME\nclose\n", "key P\nclose\n"}) {
    SCOPED_TRACE(script);
    const whole_run::Result result = RunMenu(script);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(ModuleArguments().empty());
  }
}

TEST_F(OrganizerMenuTest, ThePrinterSettingTestsThePrinterAndSaysWhatItFound) {
  // With no queue at all, a test gives "Print to File" and the box says so afterwards; the
  // module is started with it.
  const std::vector<whole_run::Setting> no_printer = {{"KAVRO_LPT1", std::nullopt},
                                                      {"CUPS_SERVER", "/nonexistent/cups.sock"},
                                                      {"LPDEST", std::nullopt},
                                                      {"PRINTER", std::nullopt}};
  whole_run::Result result = RunMenu("key P\n" + ShotLine("found-none") + "key SPACE\n" +
                                         ShotLine("after") + "key 2\n",
                                     false, no_printer);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ModuleArguments(), (std::vector<std::string>{"KAVRO11.EXE", "0", "5", "0", "0", "0", "1", "1"}));
  ExpectShotMatchesGolden(Shot("found-none"), "organizer-menu-printer-none");
  ExpectShotMatchesGolden(Shot("after"), "organizer-menu-print-to-file");

  // A device (a file target) found by a click on the box: ready again.
  fs::remove(record_);
  result = RunMenu("click 150 230\n" + ShotLine("found-device") + "key SPACE\nkey 3\n", false,
                   {{"KAVRO_LPT1", "/dev/null"}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ModuleArguments(), Launch("10"));
  ExpectShotMatchesGolden(Shot("found-device"), "organizer-menu-printer-ready");
}

TEST_F(OrganizerMenuTest, HelpAndMouseHelpExplainTheMenu) {
  // F10 shows the menu's own help page; with Mouse Help on, the pointer resting on a box or a
  // keycon opens its text; an illegal key says so and the menu stays.
  const whole_run::Result result =
      RunMenu("key F10\n" + ShotLine("help") + "key ESC\nclick 600 60\nmove 450 150\nwait 20\n" +
              ShotLine("box-help") + "move 350 310\nwait 20\n" + ShotLine("keycon-help") +
              "key x\n" + ShotLine("illegal") + "key SPACE\nkey ESC\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ExpectShotMatchesGolden(Shot("help"), "organizer-menu-help");
  ExpectShotMatchesGolden(Shot("box-help"), "organizer-menu-box-help");
  ExpectShotMatchesGolden(Shot("keycon-help"), "organizer-menu-keycon-help");
}

TEST_F(OrganizerMenuTest, TheModuleComesBackToTheMenu) {
  // Through the real module: the Calendar with a day saved, then a new plan left on its phase
  // menu; each time the menu comes back as drawn at first, and Esc ends the organizer.
  const whole_run::Result result = RunMenu(
      ShotLine("menu") + "key 4\nkey 1\ntype Dentist\nkey ENTER\nkey F2\nkey ESC\n" +
          ShotLine("back-from-calendar") + "key 1\ntype ACME\nkey ENTER\n" + ShotLine("phases") +
          "key ESC\n" + ShotLine("back-from-planner") + "key ESC\n",
      true);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(SameShots(Shot("menu"), Shot("back-from-calendar")));
  EXPECT_TRUE(SameShots(Shot("menu"), Shot("back-from-planner")));
  ExpectShotMatchesGolden(Shot("phases"), "menu-phase");
  const whole_run::Result dump = whole_run::run(whole_run::built_program("kavro-db"),
                                                {"kavro-db", "dump", "CALENDAR.KDB"}, directory_.data());
  EXPECT_NE(dump.out.find("1169,03-14-97,Dentist,"), std::string::npos) << dump.out << dump.err;
}

}  // namespace

namespace {

// A plan made and printed from the main menu: 1, the customer, the Prospect phase, an answer
// and F2; then 3, the plan picked (a), all phases (6); Esc ends the organizer.
const char* const kPlanMadeAndPrinted =
    "key 1\ntype ACME Tool Works\nkey ENTER\nkey 1\ntype Jane Roe\nkey ENTER\nkey F2\n"
    "key 3\nkey a\nkey 6\n";

TEST_F(OrganizerMenuTest, AReportReachesTheDefaultQueueWithNoSettingChanged) {
  // The printer system of the tests with a raw queue of this test's own as the default
  // (LPDEST), whose capture backend appends each job to a file.
  const char* capture = std::getenv("KAVRO_TEST_PRINT_CAPTURE");
  if (capture == nullptr || std::getenv("CUPS_SERVER") == nullptr) {
    GTEST_SKIP() << "no print scheduler of the tests (scripts/test.sh starts one)";
  }
  const std::string queue = "kavro-menu-" + std::to_string(getpid());
  const fs::path output = fs::path(capture) / (queue + ".out");
  ASSERT_EQ(std::system(("lpadmin -p " + queue + " -E -v capture:" + output.string() +
                         " -m raw >/dev/null 2>&1").c_str()),
            0);
  const whole_run::Result result =
      RunMenu(std::string(kPlanMadeAndPrinted) + "key ESC\n", true,
              {{"KAVRO_LPT1", std::nullopt}, {"LPDEST", queue}, {"PRINTER", std::nullopt}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::string printed;
  for (int wait = 0; wait < 300 && printed.find("Jane Roe") == std::string::npos; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    printed = whole_run::read_file(output);
  }
  std::system(("lpadmin -x " + queue + " >/dev/null 2>&1").c_str());
  fs::remove(output);
  EXPECT_NE(printed.find("ACME Tool Works"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Jane Roe"), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(directory_.data() / "SALESPLN.PRN"));
}

TEST_F(OrganizerMenuTest, WithNoPrinterTheFirstReportSaysItGoesToAFileAndTheSettingStays) {
  const std::vector<whole_run::Setting> no_printer = {{"KAVRO_LPT1", std::nullopt},
                                                      {"CUPS_SERVER", "/nonexistent/cups.sock"},
                                                      {"LPDEST", std::nullopt},
                                                      {"PRINTER", std::nullopt}};
  // The printer is not available: asked to make it available, No, and the report stays on
  // disk, as the "Printing to File" window names it.
  whole_run::Result result =
      RunMenu(std::string(kPlanMadeAndPrinted) + "key N\nkey ESC\n", true, no_printer);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(whole_run::read_file(directory_.data() / "SALESPLN.PRN").find("Jane Roe"),
            std::string::npos);
  // Started again, with a printer now: the kept setting is passed.
  result = RunMenu("key 3\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ModuleArguments(), (std::vector<std::string>{"KAVRO11.EXE", "0", "10", "0", "0", "0", "1", "1"}));
}

}  // namespace
