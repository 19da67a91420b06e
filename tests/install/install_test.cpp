// The organizer installed like an application: cmake --install into a temporary prefix puts
// the programs, the fonts, the help sources, a desktop entry that desktop-file-validate takes
// and the icons in place, and the installed programs, started headless from the root
// directory with an empty XDG_DATA_HOME, prepare their data there and run: the main menu, the
// Calendar in the installed module and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/module_run.h"
#include "support/whole_run.h"

namespace {

namespace fs = whole_run::fs;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = directory_.root() / "prefix";
    const whole_run::Result installed =
        whole_run::run(KAVRO_CMAKE_COMMAND,
                       {"cmake", "--install", KAVRO_BUILD_DIR, "--prefix", prefix_.string()},
                       directory_.data());
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
  }

  // Runs an installed program with the root directory as the current one.
  whole_run::Result RunFromRoot(const std::string& program, std::vector<std::string> arguments,
                                std::vector<whole_run::Setting> settings) const {
    std::vector<std::string> argv = {"env", "-C", "/", (prefix_ / "bin" / program).string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return whole_run::run("/usr/bin/env", argv, directory_.data(), whole_run::headless(settings));
  }

  whole_run::TemporaryDirectory directory_;
  fs::path prefix_;
};

TEST_F(InstallTest, EverythingLandsUnderThePrefix) {
  for (const char* file :
       {"bin/kavro", "bin/kavro11", "bin/kavro-db", "share/kavro/fonts/HLV13.GFT",
        "share/kavro/fonts/BIT5X7.GFT", "share/kavro/help/006-calendar-main-menu.txt",
        "share/kavro/help/001-organizer-main-menu.txt", "share/applications/kavro.desktop",
        "share/icons/hicolor/64x64/apps/kavro.png", "share/icons/hicolor/256x256/apps/kavro.png"}) {
    EXPECT_TRUE(fs::exists(prefix_ / file)) << file;
  }
  const fs::path entry = prefix_ / "share/applications/kavro.desktop";
  const whole_run::Result validated = whole_run::run(
      "/usr/bin/desktop-file-validate", {"desktop-file-validate", entry.string()}, directory_.data());
  EXPECT_EQ(validated.exit_code, 0) << validated.out << validated.err;
  EXPECT_EQ(validated.out + validated.err, "");
  const std::string text = whole_run::read_file(entry);
  EXPECT_NE(text.find("Exec=\"" + (prefix_ / "bin/kavro").string() + "\"\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Icon=kavro\n"), std::string::npos) << text;
}

TEST_F(InstallTest, InstalledProgramsPrepareTheirDataAndRunFromAnyDirectory) {
  // The main menu, then the Calendar (4) in the installed module, left with Esc back to the
  // installed shell's menu, and Esc.
  const fs::path xdg = directory_.root() / "xdg";
  fs::create_directory(xdg);
  const fs::path script = directory_.root() / "keys.txt";
  const fs::path menu = directory_.root() / "menu.png";
  const fs::path back = directory_.root() / "back.png";
  whole_run::write_file(script, "shot " + menu.string() + "\nkey 4\nkey ESC\nshot " +
                                    back.string() + "\nkey ESC\n");
  const whole_run::Result result =
      RunFromRoot("kavro", {}, {{"XDG_DATA_HOME", xdg.string()},
                                {"KAVRO_DATA", std::nullopt},
                                {"KAVRO_SHELL_SETTINGS", std::nullopt},
                                {"KAVRO_LPT1", directory_.root().string()},
                                {"KAVRO_SCRIPT", script.string()}});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const char* file : {"KAVPARAM.KDB", "MONTHS.KDB", "PHONE.KDB", "KAVHELP.KDB", "VIDEOBUF"}) {
    EXPECT_TRUE(fs::exists(xdg / "kavro" / file)) << file;
  }
  for (const char* font : whole_run::kFontFiles) {
    EXPECT_EQ(whole_run::read_file(xdg / "kavro" / font),
              whole_run::read_file(fs::path(KAVRO_BUILD_DIR) / "fonts" / font))
        << font;
  }
  module_run::ExpectShotMatchesGolden(menu, "organizer-menu");
  EXPECT_TRUE(module_run::SameShots(menu, back));

  // The installed data tool finds the installed fonts too.
  const whole_run::Result init = RunFromRoot("kavro-db", {"init", (directory_.root() / "other").string()}, {});
  EXPECT_EQ(init.exit_code, 0) << init.out << init.err;
  EXPECT_TRUE(fs::exists(directory_.root() / "other/HLV20.GFT")) << init.out;
}

}  // namespace
