// The way back to the shell, run in a child process that the shell replaces: the colour the
// work area is cleared to for each style, and the shell named by KAVRO_SHELL receiving the
// return vector; and the fonts loaded again for the end in DOS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "frame/resources.h"
#include "frame/shared_state.h"
#include "frame/start.h"
#include "frame/way_out.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "support/whole_run.h"

namespace {

struct StyleCase {
  int style;
  int work_area_colour;
};
void PrintTo(const StyleCase& c, std::ostream* out) { *out << "style " << c.style; }

class ReturnToShellTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(ReturnToShellTest, ClearsWorkAreaAndStartsShell) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  whole_run::fs::path record = directory.root() / "shell-arguments.txt";
  whole_run::fs::path shell = whole_run::write_argument_recorder(directory.root() / "shell", record);
  whole_run::fs::path shot = directory.root() / "screen.png";

  EXPECT_EXIT(
      {
        if (chdir(directory.data().c_str()) != 0) std::exit(2);
        setenv("KAVRO_VIDEO", "headless", 1);
        unsetenv("KAVRO_SCRIPT");
        setenv("KAVRO_SHELL", shell.c_str(), 1);
        setenv("KAVRO_SHOT_AT_EXIT", shot.c_str(), 1);
        reset_shared_state();
        start_module_graphics();
        load_fonts();
        shared_state.hover_help_on = 1;
        shared_state.pointer_style = 2;
        return_to_shell(GetParam().style);
      },
      ::testing::ExitedWithCode(0), "");

  EXPECT_EQ(whole_run::recorded_arguments(record),
            (std::vector<std::string>{"KAVRO.EXE", "10", "9", "1", "0", "0", "2"}));
  platform::Page screen;
  ASSERT_TRUE(platform::read_png(shot.string(), screen));
  // Corners of the work area, outside the message window.
  EXPECT_EQ(screen.pixel[42][10], GetParam().work_area_colour);
  EXPECT_EQ(screen.pixel[340][629], GetParam().work_area_colour);
  EXPECT_EQ(screen.pixel[41][10], 0);
  EXPECT_EQ(screen.pixel[341][629], 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, ReturnToShellTest,
                         ::testing::Values(StyleCase{0, 3}, StyleCase{1, 10}),
                         [](const auto& info) { return "Style" + std::to_string(info.param.style); });

// The end in DOS loads the fonts again after the way back freed all but slot 4: the font
// slot 4 kept must stay, not be loaded a second time over it and lost.
TEST(ReturnToShellFontsTest, LoadingAgainKeepsTheFontOfSlotFour) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  EXPECT_EXIT(
      {
        if (chdir(directory.data().c_str()) != 0) std::exit(2);
        setenv("KAVRO_VIDEO", "headless", 1);
        reset_shared_state();
        start_module_graphics();
        load_fonts();
        platform::Font* kept = shared_state.font_ssm15;
        free_fonts();
        if (shared_state.font_ssm15 != kept || shared_state.font_hlv13 != nullptr) std::exit(3);
        load_fonts();
        bool all_loaded = shared_state.font_hlv13 && shared_state.font_hlv16 &&
                          shared_state.font_hlv20 && shared_state.font_bit5x8 &&
                          shared_state.font_bit5x7;
        std::exit(shared_state.font_ssm15 == kept && all_loaded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
