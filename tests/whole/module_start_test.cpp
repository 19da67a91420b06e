// Whole runs of the built module: the refusal page for a start by hand, the font error page,
// the straight way back to the shell with position 2 "49", and the end in DOS when the shell
// cannot be started.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/whole_run.h"

namespace {

using whole_run::fs::path;

// Each test fills its own temporary directory with the fonts, starts the built program there
// headless with an explicit argument vector, and judges the run from outside by its exit code,
// captured output, last screen, or the files and recorded arguments it leaves. The fonts must be
// copied before the start, because a run that gets past the refusal stops on the font error page
// when one is missing.
const path kModule = whole_run::built_program("kavro11");

// The refusal page as it stands on the screen, line by line.
const std::string kRefusalPage = R"(


                                  You Can't Run

                                  "KAVRO11.EXE"

                                     Directly




                                       Run

                                   "KAVRO.EXE"

                        To Start the Sales KAVRO Organizer




                             Type Any Key to Continue)";

// Takes the font name without its extension: "HLV20" gives "Error Loading -- HLV20.GFT -- Font
// File". The page is compared character for character, so the blank lines and indentation inside
// the literals count. The indentation is fixed; a longer name such as "BIT5X7" does not shift the
// line.
std::string font_error_page(const std::string& font) {
  return R"(





                    Error Loading -- )" + font + R"(.GFT -- Font File

                  Font File is either Damaged or Can't Be Found

                   Reload Font File from the Master Diskettes





                            Type Any Key To Continue)";
}

// Position 1 must match exactly. The three vectors give it in lower case, leave it out, and add a
// trailing dot; the last is otherwise the full vector that the font tests below use to get past
// this page.
TEST(ModuleStartTest, StartByHandShowsRefusalPageAndWaitsForOneKey) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  for (const std::vector<std::string>& vector :
       {std::vector<std::string>{"kavro11", "kavro11.exe"}, std::vector<std::string>{"kavro11"},
        std::vector<std::string>{"kavro11", "KAVRO11.EXE.", "0", "5", "0", "0", "0", "1", "1"}}) {
    // Two keys waiting: the page takes one, the second is left unread.
    whole_run::Result result =
        whole_run::run(kModule, vector, directory.data(), whole_run::headless(), "xy");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, kRefusalPage) << "position 1: " << (vector.size() > 1 ? vector[1] : "none");
  }
}

struct FontCase {
  const char* name;
  std::vector<std::string> missing;  // font files removed
  std::vector<std::string> damaged;  // font files cut short
  const char* named;                 // the font the page names
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontCase; failures then show the case name rather than raw bytes.
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class FontErrorTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontErrorTest, PageNamesFirstFontThatFails) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  for (const std::string& font : GetParam().missing) whole_run::fs::remove(directory.data() / font);
  // Removal comes first, so a font must not stand in both lists: resizing a file that is gone
  // fails. A font cut to 10 bytes still exists, which separates damage from absence.
  for (const std::string& font : GetParam().damaged) {
    whole_run::fs::resize_file(directory.data() / font, 10);
  }
  whole_run::Result result = whole_run::run(
      kModule, {"kavro11", "KAVRO11.EXE", "0", "5", "0", "0", "0", "1", "1"}, directory.data(),
      whole_run::headless(), "x");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, font_error_page(GetParam().named));
}

// The order of loading decides the name shown. With all six missing the page names HLV13, and with
// SSM15 cut short and BIT5X8 missing it names SSM15, so damage stops the loading just as absence
// does.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontErrorTest,
    ::testing::Values(FontCase{"Hlv20Missing", {"HLV20.GFT"}, {}, "HLV20"},
                      FontCase{"LastMissing", {"BIT5X7.GFT"}, {}, "BIT5X7"},
                      FontCase{"AllMissing",
                               {"HLV13.GFT", "HLV16.GFT", "HLV20.GFT", "SSM15.GFT", "BIT5X8.GFT",
                                "BIT5X7.GFT"},
                               {},
                               "HLV13"},
                      FontCase{"Ssm15Damaged", {"BIT5X8.GFT"}, {"SSM15.GFT"}, "SSM15"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StraightBackCase {
  const char* name;
  const char* hover;
  const char* pointer;
  std::vector<std::string> handed_back;  // positions 1..7 of the return vector
};
void PrintTo(const StraightBackCase& c, std::ostream* out) { *out << c.name; }

class StraightBackTest : public ::testing::TestWithParam<StraightBackCase> {};

// The recorder takes the shell's place and writes down the arguments it is started with. Hover
// goes in at position 4 and returns at 4, while the pointer goes in at 8 and returns at 7.
TEST_P(StraightBackTest, OverlaysItselfWithShellAndReturnVector) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  path record = directory.root() / "shell-arguments.txt";
  path shell = whole_run::write_argument_recorder(directory.root() / "shell", record);
  path shot = directory.root() / "last-screen.png";
  whole_run::Result result = whole_run::run(
      kModule,
      {"kavro11", "KAVRO11.EXE", "49", "5", GetParam().hover, "1", "0", "1", GetParam().pointer},
      directory.data(),
      whole_run::headless({{"KAVRO_SHELL", shell.string()}, {"KAVRO_SHOT_AT_EXIT", shot.string()}}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(whole_run::recorded_arguments(record), GetParam().handed_back);

  // The work area was cleared to cyan for the way back; the planner itself never showed.
  platform::Page screen;
  // Must be an assertion that ends the test, since the pixel checks below mean nothing if the
  // picture was not read. Pixels are indexed row first, so the first check is x 15, y 45.
  ASSERT_TRUE(platform::read_png(shot.string(), screen)) << shot;
  EXPECT_EQ(screen.pixel[45][15], 3);
  EXPECT_EQ(screen.pixel[335][620], 3);
}

// Values are normalized on the way back: hover "2" returns as "0" and pointer "5" as "1", while
// hover "1" and pointer "2" return unchanged.
INSTANTIATE_TEST_SUITE_P(
    Vectors, StraightBackTest,
    ::testing::Values(
        StraightBackCase{"HoverOnOwnPointer", "1", "2", {"KAVRO.EXE", "10", "9", "1", "0", "0", "2"}},
        StraightBackCase{"HoverOffDriverPointer", "0", "1", {"KAVRO.EXE", "10", "9", "0", "0", "0", "1"}},
        StraightBackCase{"PointerFiveBackAsOne", "1", "5", {"KAVRO.EXE", "10", "9", "1", "0", "0", "1"}},
        StraightBackCase{"HoverTwoBackAsZero", "2", "2", {"KAVRO.EXE", "10", "9", "0", "0", "0", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleStartTest, ShellThatCannotStartEndsInDosWithVideobufRemoved) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  whole_run::fs::create_directory(directory.data() / "VIDEOBUF");
  // A file inside makes the directory non-empty, so removing the directory alone would not be
  // enough; its contents have to go too.
  whole_run::write_file(directory.data() / "VIDEOBUF" / "QWERTYUI", "left over");
  path script = directory.root() / "keys.txt";
  // The start notice waits for a key.
  whole_run::write_file(script, "key ENTER\n");
  // The shell path names a file that is never created, which makes the start fail. The run must
  // still end with exit code 0.
  whole_run::Result result = whole_run::run(
      kModule, {"kavro11", "KAVRO11.EXE", "49", "5", "0", "0", "0", "1", "1"}, directory.data(),
      whole_run::headless({{"KAVRO_SHELL", (directory.root() / "no-such-shell").string()},
                           {"KAVRO_SCRIPT", script.string()}}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(whole_run::fs::exists(directory.data() / "VIDEOBUF"));
  EXPECT_FALSE(whole_run::fs::exists(directory.data() / "vidxxx.txt"));
}

}  // namespace
