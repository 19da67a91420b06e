// Whole runs of the shell's stand-in kavro: the launch vectors it starts the module with, how
// it takes the module's return vector back, the data directory it prepares, the names it
// refuses, and one round trip through the real module and back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/schemas/databases.h"
#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

using whole_run::fs::path;

const path kShell = whole_run::built_program("kavro");

// A prepared data directory and a recorder standing in for the module.
class ShellStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_.copy_fonts();
    record_ = directory_.root() / "module-arguments.txt";
    module_ = whole_run::write_argument_recorder(directory_.root() / "module", record_);
  }

  whole_run::Result run_shell(const std::vector<std::string>& argv, const std::string& input = "",
                              std::vector<whole_run::Setting> more = {}) {
    // The data directory is named by KAVRO_DATA, and LPT1 is a directory, which takes jobs.
    // The menu the module comes back to is the terminal's.
    std::vector<whole_run::Setting> settings = {{"KAVRO_MODULE", module_.string()},
                                                {"KAVRO_SHELL_SETTINGS", "0 1 1"},
                                                {"KAVRO_DATA", directory_.data().string()},
                                                {"KAVRO_LPT1", directory_.root().string()},
                                                {"XDG_DATA_HOME", std::nullopt}};
    settings.insert(settings.end(), more.begin(), more.end());
    return whole_run::run(kShell, argv, directory_.data(), whole_run::headless(settings), input);
  }

  std::vector<std::string> module_arguments() const { return whole_run::recorded_arguments(record_); }

  whole_run::TemporaryDirectory directory_;
  path record_;
  path module_;
};

struct StartCase {
  const char* name;
  std::vector<std::string> argv;  // of kavro
  std::string input;              // typed at its menu
  std::vector<std::string> launch;  // positions 1..8 the module receives
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class ShellStartTest : public ShellStandInTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ShellStartTest, StartsModuleWithLaunchVector) {
  whole_run::Result result = run_shell(GetParam().argv, GetParam().input);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(module_arguments(), GetParam().launch);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, ShellStartTest,
    ::testing::Values(
        StartCase{"EditAtOnce", {"kavro", "--edit"}, "",
                  {"KAVRO11.EXE", "0", "5", "0", "1", "0", "1", "1"}},
        StartCase{"PrintAtOnce", {"kavro", "--print"}, "",
                  {"KAVRO11.EXE", "0", "10", "0", "1", "0", "1", "1"}},
        StartCase{"NewPlanBlanksAsSeparator", {"kavro", "--new", "ACME Tool Works"}, "",
                  {"KAVRO11.EXE", "0", "15", "0", "1", "ACME\x1FTool\x1FWorks", "1", "1"}},
        // A name typed in UTF-8 reaches the module in the code page of its files.
        StartCase{"NewPlanAccentsInCodePage", {"kavro", "--new", "Caf\u00e9 Nu\u00f1ez"}, "",
                  {"KAVRO11.EXE", "0", "15", "0", "1", "Caf\x82\x1FNu\xA4" "ez", "1", "1"}},
        StartCase{"MenuNewPlanAccents", {"kavro", "--terminal"}, "2\n\u00c9mile Zola\n",
                  {"KAVRO11.EXE", "0", "15", "0", "1", "\x90mile\x1FZola", "1", "1"}},
        StartCase{"CalendarAtOnce", {"kavro", "--calendar"}, "",
                  {"KAVRO11.EXE", "0", "30", "0", "1", "0", "1", "1"}},
        StartCase{"TicklerAtOnce", {"kavro", "--tickler"}, "",
                  {"KAVRO11.EXE", "0", "31", "0", "1", "0", "1", "1"}},
        StartCase{"PhonesAtOnce", {"kavro", "--phones"}, "",
                  {"KAVRO11.EXE", "0", "32", "0", "1", "0", "1", "1"}},
        StartCase{"MenuEdit", {"kavro", "--terminal"}, "1\n",
                  {"KAVRO11.EXE", "0", "5", "0", "1", "0", "1", "1"}},
        StartCase{"MenuNewPlan", {"kavro", "--terminal"}, "2\n  Smith & Sons \n",
                  {"KAVRO11.EXE", "0", "15", "0", "1", "Smith\x1F&\x1FSons", "1", "1"}},
        StartCase{"MenuPrint", {"kavro", "--terminal"}, "3\n",
                  {"KAVRO11.EXE", "0", "10", "0", "1", "0", "1", "1"}},
        StartCase{"MenuCalendar", {"kavro", "--terminal"}, "4\n",
                  {"KAVRO11.EXE", "0", "30", "0", "1", "0", "1", "1"}},
        StartCase{"MenuTickler", {"kavro", "--terminal"}, "5\n",
                  {"KAVRO11.EXE", "0", "31", "0", "1", "0", "1", "1"}},
        StartCase{"MenuPhoneList", {"kavro", "--terminal"}, "6\n",
                  {"KAVRO11.EXE", "0", "32", "0", "1", "0", "1", "1"}},
        StartCase{"MenuUnknownChoiceThenEdit", {"kavro", "--terminal"}, "9\n\n1\n",
                  {"KAVRO11.EXE", "0", "5", "0", "1", "0", "1", "1"}},
        // The module hands back hover help and pointer; the menu shows again and uses them.
        StartCase{"ReturnVectorTakenBack", {"0", "KAVRO.EXE", "10", "9", "1", "0", "0", "2"}, "1\n",
                  {"KAVRO11.EXE", "0", "5", "1", "1", "0", "1", "2"}},
        StartCase{"ReturnVectorPointerOne", {"0", "KAVRO.EXE", "10", "7", "0", "0", "0", "1"}, "3\n",
                  {"KAVRO11.EXE", "0", "10", "0", "1", "0", "1", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellStandInTest, RefusesNamesThePlanKeyCannotHold) {
  std::string accents_68;
  for (int i = 0; i < 68; ++i) accents_68 += "\u00e9";
  for (const std::string& name :
       {std::string(""), std::string("   "), std::string(68, 'N'), std::string("ACME\x7F" "1"),
        std::string("Tab\there"), accents_68, std::string("Euro \u20ac"),
        std::string("Latin-1 caf\xe9")}) {
    whole_run::Result result = run_shell({"kavro", "--new", name});
    EXPECT_EQ(result.exit_code, 1) << "name \"" << name << "\"";
    EXPECT_FALSE(result.err.empty());
  }
  // The menu refuses too, and stays.
  whole_run::Result result = run_shell({"kavro", "--terminal"}, "2\n" + std::string(68, 'N') + "\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find("Not started"), std::string::npos) << result.out;
  EXPECT_TRUE(module_arguments().empty());

  // The character the code page lacks is named.
  result = run_shell({"kavro", "--new", "Euro \u20ac"});
  EXPECT_NE(result.err.find("\u20ac"), std::string::npos) << result.err;

  // 67 characters still fit, counted as characters, not as the bytes of their UTF-8.
  result = run_shell({"kavro", "--new", std::string(67, 'N')});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ASSERT_EQ(module_arguments().size(), 8u);
  EXPECT_EQ(module_arguments()[5], std::string(67, 'N'));
  result = run_shell({"kavro", "--new", accents_68.substr(2)});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ASSERT_EQ(module_arguments().size(), 8u);
  EXPECT_EQ(module_arguments()[5], std::string(67, '\x82'));
}

TEST_F(ShellStandInTest, QuitAndEndOfInputLeaveWithoutStartingModule) {
  for (const std::string& input : {std::string("8\n"), std::string("q\n"), std::string("")}) {
    whole_run::Result result = run_shell({"kavro", "--terminal"}, input);
    EXPECT_EQ(result.exit_code, 0) << result.err;
  }
  EXPECT_TRUE(module_arguments().empty());
}

TEST_F(ShellStandInTest, PreparesDirectoryWithoutFonts) {
  for (const char* font : whole_run::kFontFiles) whole_run::fs::remove(directory_.data() / font);
  whole_run::Result result = run_shell({"kavro", "--edit"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const char* font : whole_run::kFontFiles) {
    EXPECT_EQ(whole_run::read_file(directory_.data() / font),
              whole_run::read_file(path(KAVRO_BUILD_DIR) / "fonts" / font))
        << font;
  }
  EXPECT_TRUE(whole_run::fs::is_directory(directory_.data() / "VIDEOBUF"));
  EXPECT_EQ(module_arguments().size(), 8u);
}

TEST_F(ShellStandInTest, KeptSettingsGoIntoLaunchVector) {
  whole_run::Result result =
      run_shell({"kavro", "--print"}, "", {{"KAVRO_SHELL_SETTINGS", "1 2 0"}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(module_arguments(),
            (std::vector<std::string>{"KAVRO11.EXE", "0", "10", "1", "1", "0", "1", "2"}));
}

TEST_F(ShellStandInTest, ModuleThatCannotStartIsReported) {
  whole_run::Result result =
      run_shell({"kavro", "--edit"}, "", {{"KAVRO_MODULE", (directory_.root() / "none").string()}});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot start"), std::string::npos) << result.err;
}

// A stand-in module that records the directory it was started in.
path WriteDirectoryRecorder(const path& program, const path& record) {
  whole_run::write_file(program, "#!/bin/sh\npwd -P > '" + record.string() + "'\n");
  whole_run::fs::permissions(program, whole_run::fs::perms::owner_all);
  return program;
}

TEST(ShellDataDirectoryTest, ChosenByArgumentThenKavroDataThenXdgDataHome) {
  // Each choice is made, prepared by the data tool (parameters, months, phones, help, fonts,
  // VIDEOBUF) and is the directory the module works in; the shell is started from elsewhere.
  struct Case {
    const char* name;
    std::vector<std::string> extra_arguments;  // after --edit
    std::vector<whole_run::Setting> settings;
    const char* expected;  // under the temporary root
  };
  whole_run::TemporaryDirectory root;
  const std::string r = whole_run::fs::canonical(root.root()).string();
  const Case cases[] = {
      {"argument", {r + "/by-argument"},
       {{"KAVRO_DATA", r + "/by-variable"}, {"XDG_DATA_HOME", r + "/xdg"}}, "by-argument"},
      {"KAVRO_DATA", {}, {{"KAVRO_DATA", r + "/by-variable"}, {"XDG_DATA_HOME", r + "/xdg"}},
       "by-variable"},
      {"XDG_DATA_HOME", {}, {{"KAVRO_DATA", ""}, {"XDG_DATA_HOME", r + "/xdg"}}, "xdg/kavro"},
      {"home", {}, {{"KAVRO_DATA", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", r + "/home"}},
       "home/.local/share/kavro"},
      // A relative XDG_DATA_HOME is ignored, as the base directory rules ask.
      {"relative XDG_DATA_HOME", {},
       {{"KAVRO_DATA", std::nullopt}, {"XDG_DATA_HOME", "relative"}, {"HOME", r + "/home2"}},
       "home2/.local/share/kavro"},
  };
  const path record = root.root() / "module-directory.txt";
  const path module = WriteDirectoryRecorder(root.root() / "module", record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"kavro", "--edit"};
    argv.insert(argv.end(), c.extra_arguments.begin(), c.extra_arguments.end());
    std::vector<whole_run::Setting> settings = {{"KAVRO_MODULE", module.string()},
                                                {"KAVRO_SHELL_SETTINGS", std::nullopt},
                                                {"KAVRO_LPT1", r}};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    whole_run::fs::remove(record);
    const whole_run::Result result = whole_run::run(kShell, argv, root.data(), whole_run::headless(settings));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const path expected = path(r) / c.expected;
    EXPECT_EQ(whole_run::read_file(record), expected.string() + "\n");
    for (const char* file : {"KAVPARAM.KDB", "MONTHS.KDB", "PHONE.KDB", "KAVHELP.KDB", "HLV13.GFT",
                             "BIT5X7.GFT", "VIDEOBUF"}) {
      EXPECT_TRUE(whole_run::fs::exists(expected / file)) << file;
    }
  }
}

TEST(ShellDataDirectoryTest, ADirectoryThatCannotBeMadeIsNamed) {
  whole_run::TemporaryDirectory root;
  whole_run::write_file(root.root() / "a-file", "");
  const whole_run::Result result =
      whole_run::run(kShell, {"kavro", "--edit", (root.root() / "a-file" / "data").string()},
                     root.data(), whole_run::headless());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot make the data directory"), std::string::npos) << result.err;
}

// No printer system's queue and no KAVRO_LPT1: LPT1 takes no jobs.
const std::vector<whole_run::Setting> kNoPrinter = {{"CUPS_SERVER", "/nonexistent/cups.sock"},
                                                    {"KAVRO_LPT1", std::nullopt},
                                                    {"LPDEST", std::nullopt},
                                                    {"PRINTER", std::nullopt}};

TEST(ShellRoundTripTest, ModuleComesBackToMenuWithSettingsKept) {
  // The printer is tested in the terminal menu and found missing ("print to a file"), then a
  // new plan is started in the real module beside the shell and left with Esc on its first
  // screen; the module starts the shell again, whose menu still shows the printer setting,
  // kept in the organizer parameters, and ends at the end of the input.
  whole_run::TemporaryDirectory directory;
  path script = directory.root() / "keys.txt";
  whole_run::write_file(script, "key ESC\n");
  std::vector<whole_run::Setting> settings = {{"KAVRO_SCRIPT", script.string()},
                                              {"KAVRO_SHELL_SETTINGS", std::nullopt}};
  settings.insert(settings.end(), kNoPrinter.begin(), kNoPrinter.end());
  whole_run::Result result = whole_run::run(
      kShell, {"kavro", "--terminal", (directory.root() / "organizer").string()}, directory.data(),
      whole_run::headless(settings), "7\n2\nACME\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("Printer: print to a file: found no default queue"), std::string::npos)
      << result.out;
  std::size_t back = result.out.find("Back from the Sales Cycle Planner.");
  ASSERT_NE(back, std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Printer: print to a file", back), std::string::npos) << result.out;
}

TEST(ShellRoundTripTest, ProgramsStartedAtOnceStoreWhatIsTypedAndComeBackToTheShell) {
  // In a fresh data directory named on the command line: the Calendar with an event typed and
  // saved, the Tickler with an activity, the Phone List with no one on it yet; each ends back
  // in the shell's menu, which names the program left.
  struct Case {
    const char* option;
    const char* script;
    const char* back;
    const char* database;  // what the run stores, listed by kavro-db dump
    const char* stored;
  };
  const Case cases[] = {
      {"--calendar", "key 1\ntype Dentist at nine\nkey ENTER\nkey F2\nkey ESC\n",
       "Back from the Calendar.", "CALENDAR.KDB", "1169,03-14-97,Dentist at nine,"},
      {"--tickler", "key 1\ntype Call ACME\nkey ENTER\nkey F2\n",
       "Back from the Activity Tickler.", "TICKLER.KDB", "1169,03-14-97,Call ACME,"},
      {"--phones", "key ESC\n", "Back from the Phone List.", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    whole_run::TemporaryDirectory directory;
    const path script = directory.root() / "keys.txt";
    whole_run::write_file(script, c.script);
    std::vector<whole_run::Setting> settings = {{"KAVRO_SCRIPT", script.string()},
                                                {"KAVRO_SHELL_SETTINGS", std::nullopt},
                                                {"KAVRO_DATE", "1997-03-14"}};
    settings.insert(settings.end(), kNoPrinter.begin(), kNoPrinter.end());
    const path data = directory.root() / "fresh";
    const whole_run::Result result =
        whole_run::run(kShell, {"kavro", "--terminal", c.option, data.string()}, directory.data(),
                       whole_run::headless(settings), "8\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find(c.back), std::string::npos) << result.out;
    if (c.database == nullptr) continue;
    const whole_run::Result dump = whole_run::run(whole_run::built_program("kavro-db"),
                                                  {"kavro-db", "dump", c.database}, data);
    EXPECT_NE(dump.out.find(c.stored), std::string::npos) << dump.out << dump.err;
  }
}

TEST(ShellRoundTripTest, PhonesAtOnceShowTheChosenPersonsCardAndTheMainMenuComesBack) {
  // One person imported into the data directory; the rest of it the shell prepares. The
  // person picked by letter, the area-code question and the card left with Esc: the main menu's
  // window comes back, and Esc ends the organizer.
  whole_run::TemporaryDirectory directory;
  const path data = directory.root() / "organizer";
  whole_run::fs::create_directory(data);
  const path people = directory.root() / "people.csv";
  whole_run::write_file(people, "name,title,company,phone,fax\n"
                                "Roe Jane,Buyer,ACME Tool Works,212-555-1234,\n");
  const whole_run::Result imported = whole_run::run(
      whole_run::built_program("kavro-db"),
      {"kavro-db", "import-phones", people.string(), "--dir", data.string()}, directory.data());
  ASSERT_EQ(imported.exit_code, 0) << imported.out << imported.err;
  const path card = directory.root() / "card.png";
  const path menu = directory.root() / "menu.png";
  const path script = directory.root() / "keys.txt";
  whole_run::write_file(script, "key a\nkey ESC\nshot " + card.string() + "\nkey ESC\nshot " +
                                    menu.string() + "\nkey ESC\n");
  const whole_run::Result result = whole_run::run(
      kShell, {"kavro", "--phones", data.string()}, directory.data(),
      whole_run::headless({{"KAVRO_SCRIPT", script.string()},
                           {"KAVRO_SHELL_SETTINGS", std::nullopt},
                           {"KAVRO_LPT1", directory.root().string()}}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  module_run::ExpectShotMatchesGolden(card, "phone-card-on-its-own");
  module_run::ExpectShotMatchesGolden(menu, "organizer-menu");
}

// The printer state kept in KAVPARAM.KDB of the directory (field 5), read with the engine.
int StoredPrinterState(const path& directory) {
  const path old = whole_run::fs::current_path();
  whole_run::fs::current_path(directory);
  int state = -1;
  Database* parameters = Database::open("KAVPARAM.KDB", "r", kavparam_field_count, kavparam_fields);
  char record[32] = {};
  if (parameters != nullptr && Database::lock(parameters, 3) == 0 &&
      Database::key_search(parameters, 0, "2") == 1 && Database::get_record(parameters, record) == 0) {
    state = static_cast<unsigned char>(record[12]) | static_cast<unsigned char>(record[13]) << 8;
  }
  if (parameters != nullptr) Database::close(parameters);
  whole_run::fs::current_path(old);
  return state;
}

class ShellPrinterTest : public ShellStandInTest {
 protected:
  // Sets field 5 of a prepared directory's parameters.
  void StorePrinterState(int state) {
    const whole_run::Result init = whole_run::run(whole_run::built_program("kavro-db"),
                                                  {"kavro-db", "init", "."}, directory_.data());
    ASSERT_EQ(init.exit_code, 0) << init.err;
    const whole_run::Result loaded = whole_run::run(
        whole_run::built_program("kavro-db"),
        {"kavro-db", "load", "KAVPARAM.KDB", "--replace"}, directory_.data(), {},
        "key,keycon_display,video_mode,area_code,field4,printer_state,field6\n2,0,3,,0," +
            std::to_string(state) + ",\n");
    ASSERT_EQ(loaded.exit_code, 0) << loaded.out << loaded.err;
    ASSERT_EQ(StoredPrinterState(directory_.data()), state);
  }
};

TEST_F(ShellPrinterTest, FirstStartTestsThePrinterAndKeepsTheStateAfterwards) {
  // Not tested yet (a fresh directory): LPT1 that takes jobs, or a KAVRO_LPT1 that names any
  // target, makes it "printer ready"; no queue at all "print to a file". A state once kept is
  // passed as it is, whatever the printer does since.
  struct Case {
    const char* name;
    int stored;  // -1: a fresh directory
    std::vector<whole_run::Setting> printer;
    const char* passed;
  };
  const std::vector<whole_run::Setting> no_queue = kNoPrinter;
  std::vector<whole_run::Setting> named_queue = kNoPrinter;
  named_queue.push_back({"KAVRO_LPT1", "office-laser"});
  const Case cases[] = {
      {"fresh, LPT1 a directory", -1, {}, "1"},
      {"fresh, no queue", -1, no_queue, "0"},
      {"fresh, KAVRO_LPT1 names a queue", -1, named_queue, "1"},
      {"kept: print to a file", 0, {}, "0"},
      {"kept: printer ready", 1, no_queue, "1"},
      {"not tested yet, no queue", 2, no_queue, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whole_run::fs::remove_all(directory_.data());
    whole_run::fs::create_directory(directory_.data());
    if (c.stored >= 0) StorePrinterState(c.stored);
    const whole_run::Result result = run_shell({"kavro", "--print"}, "", c.printer);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    ASSERT_EQ(module_arguments().size(), 8u);
    EXPECT_EQ(module_arguments()[4], c.passed);
    EXPECT_EQ(StoredPrinterState(directory_.data()), std::stoi(c.passed));
  }
}

TEST_F(ShellPrinterTest, MenuSettingTestsThePrinterAndSaysWhatItFound) {
  // Kept as "print to a file", the setting finds the directory LPT1 names and makes the
  // printer ready; with no queue it goes back to "print to a file" and names the reports.
  StorePrinterState(0);
  whole_run::Result result = run_shell({"kavro", "--terminal"}, "7\n8\n");
  EXPECT_NE(result.out.find("Printer: printer ready: found the directory " +
                            directory_.root().string()),
            std::string::npos)
      << result.out;
  EXPECT_EQ(StoredPrinterState(directory_.data()), 1);
  result = run_shell({"kavro", "--terminal"}, "7\n8\n", kNoPrinter);
  EXPECT_NE(result.out.find("Printer: print to a file: found no default queue of the printer "
                            "system"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("as SALESPLN.PRN, CALENDAR.PRN and TICKLER.PRN"), std::string::npos);
  EXPECT_EQ(StoredPrinterState(directory_.data()), 0);
}

}  // namespace
