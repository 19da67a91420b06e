// Tests of the main menus: the Calendar and Tickler menus and the phase menu in both forms
// answering scripted keys and clicks on entries and keycons, the results they leave in the
// shared state, the switches of hover help and of the keycon display, the pointing hand, the
// way out through the shell from the phase menu, and reviewed pictures of the four menus.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "frame/shared_state.h"
#include "menus/main_menu.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "support/data_directory_screen.h"
#include "support/screen_fixture.h"
#include "support/whole_run.h"
#include "ui/screen_input.h"

namespace {

constexpr int kEsc = 27;

// The menu looks for the Calendar's and the Tickler's database in the current directory.
class MainMenuTest : public DataDirectoryScreenTest {
 protected:

  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_menus_" + std::to_string(getpid()) + "_" + name + ".png";
  }

  static void StartMenu(int program_code, int action_code) {
    shared_state.program_code = static_cast<std::int16_t>(program_code);
    shared_state.action_code = static_cast<std::int16_t>(action_code);
  }

};

// --- Results of a choice ------------------------------------------------------------------

struct ChoiceCase {
  const char* name;
  int program_code;
  const char* script;
  int last_key;
  int action_code;
  int view_mode;
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class CalendarTicklerChoiceTest : public MainMenuTest,
                                  public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CalendarTicklerChoiceTest, LeavesActionAndViewMode) {
  const ChoiceCase& c = GetParam();
  StartMenu(c.program_code, 0);
  shared_state.view_mode = 42;  // "unchanged" shows as 42
  Script(c.script);
  RunMainMenu();
  EXPECT_EQ(shared_state.last_key, c.last_key);
  EXPECT_EQ(shared_state.action_code, c.action_code);
  EXPECT_EQ(shared_state.view_mode, c.view_mode);
  EXPECT_EQ(shared_state.screen_code, c.program_code == 7 ? 81 : 91);
  EXPECT_STREQ(shared_state.help_topic, c.program_code == 7 ? "006" : "008");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CalendarTicklerChoiceTest,
    ::testing::Values(
        ChoiceCase{"CalendarTodayKey", 7, "key 1", '1', 15, 1},
        ChoiceCase{"CalendarSetKey", 7, "key 2", '2', 15, 2},
        ChoiceCase{"CalendarEditKey", 7, "key 3", '3', 5, 3},
        ChoiceCase{"CalendarPrintKey", 7, "key 4", '4', 10, 0},
        ChoiceCase{"CalendarEscKey", 7, "key ESC", kEsc, 99, 0},
        ChoiceCase{"TicklerTodayKey", 8, "key 1", '1', 15, 0},
        ChoiceCase{"TicklerSetKey", 8, "key 2", '2', 15, 6},
        ChoiceCase{"TicklerEditKeepsViewMode", 8, "key 3", '3', 5, 42},
        ChoiceCase{"TicklerPrintKey", 8, "key 4", '4', 10, 0},
        // Clicks on the entry boxes: right column of the first row, the Exit box.
        ChoiceCase{"CalendarSetBox", 7, "click 400 120", '2', 15, 2},
        ChoiceCase{"CalendarEditBoxCorner", 7, "click 80 183", '3', 5, 3},
        ChoiceCase{"CalendarExitBox", 7, "click 300 220", kEsc, 99, 0},
        // Clicks on the keycons of layout 23 (x strictly between the bounds).
        ChoiceCase{"CalendarKeycon3", 7, "click 370 315", '3', 5, 3},
        ChoiceCase{"TicklerEscKeycon", 8, "click 80 315", kEsc, 99, 0},
        // A click beside the boxes, on a keycon's very edge or between rows does nothing.
        ChoiceCase{"CalendarMissesThenKey", 7,
                   "click 300 120\nclick 156 315\nclick 150 140\nkey 4", '4', 10, 0},
        // Illegal keys each show "Illegal Input" (answered with a space), cursor keys nothing.
        ChoiceCase{"CalendarIllegalKeys", 7,
                   "key 0\nkey SPACE\nkey a\nkey SPACE\nkey 7\nkey SPACE\nkey 5\nkey SPACE\n"
                   "key UP\nkey LEFT\nkey 1",
                   '1', 15, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, EscOnCalendarAndTicklerMarksTheMenuLeftAndClearsTheDate) {
  for (int program : {7, 8}) {
    SCOPED_TRACE(testing::Message() << "program " << program);
    ResetSharedState();
    StartMenu(program, 0);
    shared_state.date_month = 4;
    shared_state.date_day = 17;
    shared_state.date_year_index = 3;
    Script("key ESC");
    RunMainMenu();
    EXPECT_EQ(shared_state.calendar_menu_left, program == 7 ? 1 : 0);
    EXPECT_EQ(shared_state.tickler_menu_left, program == 8 ? 1 : 0);
    EXPECT_EQ(shared_state.date_month, 0);
    EXPECT_EQ(shared_state.date_day, 0);
    EXPECT_EQ(shared_state.date_year_index, 0);
  }
}

TEST_F(MainMenuTest, IllegalInputShowsMessageOneAndCursorKeysNothing) {
  StartMenu(7, 0);
  const std::string with_message = ShotPath("illegal");
  const std::string after_cursor = ShotPath("cursor");
  Script("key 7\nshot " + with_message + "\nkey SPACE\nkey DOWN\nshot " + after_cursor + "\nkey 1");
  RunMainMenu();
  ASSERT_TRUE(platform::read_png(with_message, platform::page(0)));
  EXPECT_EQ(pixel(202, 117), 13);                       // the message window's frame
  EXPECT_GT(CountColor(210, 146, 430, 166, 4), 100);    // ... and its red "Illegal Input"
  ASSERT_TRUE(platform::read_png(after_cursor, platform::page(0)));
  EXPECT_EQ(pixel(202, 117), 5);                        // the first entry box shows again
  EXPECT_EQ(CountColor(210, 146, 430, 166, 4), 0);      // and no other window opened
}

// The loading notice comes only when the program's database file is there.
TEST_F(MainMenuTest, EditAndPrintShowTheLoadingNoticeWhenTheDatabaseExists) {
  struct Case {
    int program;
    const char* file;
    const char* key;
  };
  for (const Case& c : {Case{7, "CALENDAR.KDB", "3"}, Case{7, "CALENDAR.KDB", "4"},
                        Case{8, "TICKLER.KDB", "3"}, Case{8, "TICKLER.KDB", "4"}}) {
    for (bool exists : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.file << " key " << c.key << " exists " << exists);
      std::filesystem::remove(c.file);
      if (exists) std::ofstream(c.file) << "x";
      ResetSharedState();
      StartMenu(c.program, 0);
      Script(std::string("key ") + c.key);
      RunMainMenu();
      // A "Please Wait" notice stays on the screen for the next screen to replace.
      EXPECT_EQ(pixel(202, 117) == 13, exists);
    }
  }
}

// --- The phase menu -----------------------------------------------------------------------

struct PhaseCase {
  const char* name;
  int action_code;  // 10 Print form, else Sales form
  const char* script;
  int choice;
};
void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

class PhaseMenuChoiceTest : public MainMenuTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseMenuChoiceTest, ReturnsTheChosenKey) {
  const PhaseCase& c = GetParam();
  StartMenu(9, c.action_code);
  Script(c.script);
  EXPECT_EQ(RunMainMenu(), c.choice);
  EXPECT_EQ(shared_state.menu_choice, c.choice);
  EXPECT_EQ(shared_state.last_key, c.choice);
  EXPECT_EQ(shared_state.screen_code, 901);
  EXPECT_EQ(shared_state.action_code, c.action_code);  // the phase menu only reads it
  EXPECT_EQ(shared_state.keycon_bar_layout, c.action_code == 10 ? 6 : 16);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PhaseMenuChoiceTest,
    ::testing::Values(
        PhaseCase{"SalesKey5", 5, "key 5", '5'},
        PhaseCase{"SalesRefuses6", 5, "key 6\nkey SPACE\nkey 2", '2'},
        PhaseCase{"SalesClosingBoxInTheMiddle", 15, "click 400 220", '5'},
        // In the Sales form the left of the third row is empty.
        PhaseCase{"SalesLeftOfThirdRowIsEmpty", 5, "click 150 220\nkey 3", '3'},
        PhaseCase{"SalesKeycon5", 5, "click 480 315", '5'},
        PhaseCase{"SalesQualifyBox", 5, "click 500 110", '2'},
        PhaseCase{"PrintKey6", 10, "key 6", '6'},
        PhaseCase{"PrintKeycon6", 10, "click 500 315", '6'},
        PhaseCase{"PrintAllPhasesBox", 10, "click 400 220", '6'},
        PhaseCase{"PrintClosingBoxOnTheLeft", 10, "click 150 220", '5'},
        PhaseCase{"PrintRefuses7", 10, "key 7\nkey SPACE\nkey 1", '1'},
        // The F10 keycon opens help (here without a help database, whose window takes the
        // Esc) and the menu goes on.
        PhaseCase{"PrintHelpKeyconThenKey", 10, "click 570 315\nkey ESC\nkey 4", '4'},
        PhaseCase{"SalesF10ThenKey", 5, "key F10\nkey ESC\nkey 1", '1'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, PhaseMenuHelpTopics) {
  struct Case {
    int action_code;
    const char* topic;
  };
  for (const Case& c : {Case{10, "088"}, Case{5, "089"}, Case{15, "065"}}) {
    SCOPED_TRACE(testing::Message() << "action " << c.action_code);
    StartMenu(9, c.action_code);
    Script("key 1");
    RunMainMenu();
    EXPECT_STREQ(shared_state.help_topic, c.topic);
  }
}

TEST_F(MainMenuTest, EscOnThePhaseMenuLeavesThroughTheShell) {
  const whole_run::fs::path record = directory().root() / "shell-arguments.txt";
  const whole_run::fs::path shell =
      whole_run::write_argument_recorder(directory().root() / "shell", record);
  EXPECT_EXIT(
      {
        setenv("KAVRO_SHELL", shell.c_str(), 1);
        StartMenu(9, 5);
        Script("key ESC");
        RunMainMenu();
        std::exit(4);  // never reached when the shell took over
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(whole_run::recorded_arguments(record).empty());
}

// --- Switches -----------------------------------------------------------------------------

TEST_F(MainMenuTest, FirstClickOnTheMouseHelpKeyconTurnsHoverHelpOff) {
  StartMenu(7, 0);
  shared_state.hover_help_on = 1;
  const std::string shot = ShotPath("hover-off");
  Script("click 600 60\nshot " + shot + "\nkey 1");
  RunMainMenu();
  EXPECT_EQ(shared_state.hover_help_on, 0);
  ASSERT_TRUE(platform::read_png(shot, platform::page(0)));
  EXPECT_EQ(pixel(577, 47), 13);  // the keycon's OFF fill (ON is 5)
}

TEST_F(MainMenuTest, KeyconDisplaySwitchesOffAndOnAgain) {
  StartMenu(7, 0);
  const std::string off = ShotPath("display-off");
  const std::string on = ShotPath("display-on");
  Script("click 540 60\nshot " + off + "\nclick 590 315\nshot " + on + "\nkey 1");
  RunMainMenu();
  EXPECT_EQ(shared_state.keycon_display, 0);
  ASSERT_TRUE(platform::read_png(off, platform::page(0)));
  EXPECT_EQ(pixel(577, 307), 13);                    // the switch at the bottom right, on
  EXPECT_EQ(CountColor(11, 300, 629, 339, 10), 0);   // no green key base: the bar is gone
  EXPECT_EQ(pixel(527, 47), 3);                      // the help keycon in the switch's place
  ASSERT_TRUE(platform::read_png(on, platform::page(0)));
  EXPECT_NE(pixel(577, 307), 13);                    // the bar is back over the switch
  EXPECT_GT(CountColor(11, 300, 629, 339, 10), 100);
  EXPECT_EQ(pixel(527, 47), 15);                     // the switch at the top, off
}

TEST_F(MainMenuTest, WithTheKeyconDisplayOffKeyconsAreInertAndHelpStillWorks) {
  StartMenu(7, 0);
  shared_state.keycon_display = 9;
  // The "3" keycon's place, F10, the help keycon at the top, then the "1" key. Each help
  // meets a directory without the help database, whose window takes a key.
  Script("click 370 315\nkey F10\nkey ESC\nclick 540 60\nkey ESC\nkey 1");
  RunMainMenu();
  EXPECT_EQ(shared_state.last_key, '1');
  EXPECT_EQ(shared_state.keycon_display, 9);
  EXPECT_EQ(pixel(527, 47), 3);  // the help keycon drawn normal again after the help
}

// --- Pointer ------------------------------------------------------------------------------

TEST_F(MainMenuTest, ThePointerIsTheHandWithItsFingertipAtTheHotSpot) {
  std::memset(platform::page(0).pixel, 7, sizeof(platform::Page::pixel));
  SetUpPointingHand(620, 280);
  platform::mouse_show();
  static platform::ShownScreen shown;
  platform::compose_shown_screen(shown);
  // The pointer's top left is (615, 280). Row 0: three pixels kept, four white, nine kept.
  for (int col = 0; col < 16; ++col) {
    EXPECT_EQ(shown.pixel[280][615 + col], col >= 3 && col <= 6 ? 15 : 7) << "row 0 col " << col;
  }
  // Row 9 (0x9001 over a cleared row): white edges, black palm.
  for (int col = 0; col < 16; ++col) {
    EXPECT_EQ(shown.pixel[289][615 + col], col == 0 || col == 3 || col == 15 ? 15 : 0)
        << "row 9 col " << col;
  }
  EXPECT_EQ(shown.pixel[295][615], 15);  // the bottom row is all white
  EXPECT_EQ(shown.pixel[295][630], 15);
  EXPECT_EQ(shown.pixel[296][615], 7);

  // With pointer style 1 the driver's own pointer stays.
  shared_state.pointer_style = 1;
  SetUpPointingHand(620, 280);
  platform::mouse_show();
  platform::compose_shown_screen(shown);
  EXPECT_NE(shown.pixel[295][630], 15);
}

// --- Pictures -----------------------------------------------------------------------------

TEST_F(MainMenuTest, PicturesOfTheFourMenus) {
  struct Case {
    const char* golden;
    int program;
    int action;
  };
  for (const Case& c : {Case{"menu-calendar", 7, 0}, Case{"menu-tickler", 8, 0},
                        Case{"menu-phase", 9, 5}, Case{"menu-phase-print", 9, 10}}) {
    SCOPED_TRACE(c.golden);
    ResetSharedState();
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    StartMenu(c.program, c.action);
    const std::string shot = ShotPath(c.golden);
    Script("shot " + shot + "\nkey 1");
    RunMainMenu();
    ASSERT_TRUE(platform::read_png(shot, platform::page(0)));
    ExpectMatchesGolden(c.golden);
  }
}

}  // namespace
