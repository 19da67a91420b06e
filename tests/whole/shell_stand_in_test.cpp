// Whole runs of the shell's stand-in kavro: the launch vectors it starts the module with, how
// it takes the module's return vector back, the data directory it prepares, the names it
// refuses, and one round trip through the real module and back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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
    std::vector<whole_run::Setting> settings = {{"KAVRO_MODULE", module_.string()},
                                                {"KAVRO_SHELL_SETTINGS", std::nullopt}};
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
                  {"KAVRO11.EXE", "0", "5", "0", "2", "0", "1", "1"}},
        StartCase{"PrintAtOnce", {"kavro", "--print"}, "",
                  {"KAVRO11.EXE", "0", "10", "0", "2", "0", "1", "1"}},
        StartCase{"NewPlanBlanksAsSeparator", {"kavro", "--new", "ACME Tool Works"}, "",
                  {"KAVRO11.EXE", "0", "15", "0", "2", "ACME\x1FTool\x1FWorks", "1", "1"}},
        // A name typed in UTF-8 reaches the module in the code page of its files.
        StartCase{"NewPlanAccentsInCodePage", {"kavro", "--new", "Caf\u00e9 Nu\u00f1ez"}, "",
                  {"KAVRO11.EXE", "0", "15", "0", "2", "Caf\x82\x1FNu\xA4" "ez", "1", "1"}},
        StartCase{"MenuNewPlanAccents", {"kavro"}, "2\n\u00c9mile Zola\n",
                  {"KAVRO11.EXE", "0", "15", "0", "2", "\x90mile\x1FZola", "1", "1"}},
        StartCase{"MenuEdit", {"kavro"}, "1\n", {"KAVRO11.EXE", "0", "5", "0", "2", "0", "1", "1"}},
        StartCase{"MenuNewPlan", {"kavro"}, "2\n  Smith & Sons \n",
                  {"KAVRO11.EXE", "0", "15", "0", "2", "Smith\x1F&\x1FSons", "1", "1"}},
        StartCase{"MenuPrinterReadyThenPrint", {"kavro"}, "4\n3\n",
                  {"KAVRO11.EXE", "0", "10", "0", "1", "0", "1", "1"}},
        StartCase{"MenuUnknownChoiceThenEdit", {"kavro"}, "9\n\n1\n",
                  {"KAVRO11.EXE", "0", "5", "0", "2", "0", "1", "1"}},
        // The module hands back hover help and pointer; the menu shows again and uses them.
        StartCase{"ReturnVectorTakenBack", {"0", "KAVRO.EXE", "10", "9", "1", "0", "0", "2"}, "1\n",
                  {"KAVRO11.EXE", "0", "5", "1", "2", "0", "1", "2"}},
        StartCase{"ReturnVectorPointerOne", {"0", "KAVRO.EXE", "10", "9", "0", "0", "0", "1"}, "3\n",
                  {"KAVRO11.EXE", "0", "10", "0", "2", "0", "1", "1"}}),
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
  whole_run::Result result = run_shell({"kavro"}, "2\n" + std::string(68, 'N') + "\n");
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
  for (const std::string& input : {std::string("5\n"), std::string("q\n"), std::string("")}) {
    whole_run::Result result = run_shell({"kavro"}, input);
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
      run_shell({"kavro", "--print"}, "", {{"KAVRO_SHELL_SETTINGS", "1 0 2"}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(module_arguments(),
            (std::vector<std::string>{"KAVRO11.EXE", "0", "10", "1", "0", "0", "1", "2"}));
}

TEST_F(ShellStandInTest, ModuleThatCannotStartIsReported) {
  whole_run::Result result =
      run_shell({"kavro", "--edit"}, "", {{"KAVRO_MODULE", (directory_.root() / "none").string()}});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot start"), std::string::npos) << result.err;
}

TEST(ShellRoundTripTest, ModuleComesBackToMenuWithSettingsKept) {
  // The printer is set to "print to a file", then a new plan is started in the real module
  // beside the stand-in and left with Esc on its first screen; the module starts the stand-in
  // again, whose menu still shows the printer setting and ends at the end of the input.
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  path script = directory.root() / "keys.txt";
  whole_run::write_file(script, "key ESC\n");
  whole_run::Result result = whole_run::run(
      kShell, {"kavro"}, directory.data(),
      whole_run::headless({{"KAVRO_SCRIPT", script.string()}, {"KAVRO_SHELL_SETTINGS", std::nullopt}}),
      "4\n4\n2\nACME\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::size_t back = result.out.find("Back from the Sales Cycle Planner.");
  ASSERT_NE(back, std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Printer: print to a file", back), std::string::npos) << result.out;
}

}  // namespace
