// The printer output of the module: the decisions of the printer check for each printer
// status (with the windows it asks in and how often it reads the status), the printer windows'
// answers, bells and reviewed pictures, the printer keycon's two buttons, and print files sent
// to a directory standing in for LPT1 and deleted.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "printing/printer.h"
#include "support/screen_fixture.h"
#include "ui/keycons.h"

namespace {

// Each case runs in a scratch directory that is also the current directory (where the print
// files are), with LPT1 going to its folder "spool".
class PrinterTest : public ScreenTest {
 protected:
  // ScreenTest::SetUp has to come first, because it starts the display and loads the fonts that
  // PaintPrinterScreen relies on. The relative name "spool" lands in the scratch directory because
  // the current directory has already been changed.
  void SetUp() override {
    ScreenTest::SetUp();
    // mkdtemp writes the final name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kavro-printing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    std::filesystem::create_directory("spool");
    setenv("KAVRO_LPT1", (directory_ + "/spool").c_str(), 1);
    unsetenv("KAVRO_LPT1_STATUS");
    PaintPrinterScreen();
  }

  // The backend is stopped and the old current directory restored before the scratch directory is
  // removed, so nothing still works inside it when it goes. Unsetting the variables keeps one
  // test's script, port and status list out of the next.
  void TearDown() override {
    unsetenv("KAVRO_SCRIPT");
    unsetenv("KAVRO_LPT1");
    unsetenv("KAVRO_LPT1_STATUS");
    platform::stop_backend();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  // The screen under the windows with the printer keycon in its place.
  static void PaintPrinterScreen() {
    PaintPlainScreen();
    DrawPrinterKeycon(kKeyconNormal, 485, 58);
  }

  // A shot taken while the window of that type waits for its answer, then the answer.
  std::string AskedIn(int type, const std::string& answer) {
    // The counter runs on through the whole test, even where a table clears expected_shots_
    // between its cases. Each shot so gets a file of its own (asked-0-2.png, then asked-1-2.png),
    // and a picture from an earlier case cannot stand in for a window that was not opened.
    const std::string shot = directory_ + "/asked-" + std::to_string(shots_++) + "-" +
                             std::to_string(type) + ".png";
    expected_shots_.push_back({shot, type});
    return "shot " + shot + "\nkey " + answer + "\n";
  }

  // Every shot the script asked for was taken and shows the window it names.
  void ExpectAskedWindows() {
    // Reading a shot overwrites page 0, since ExpectMatchesGolden compares that page. Call this
    // after every other check of the screen; PageUnchanged or CountColor would otherwise look at
    // the loaded picture. A missing shot ends this helper but not the test that called it.
    for (const auto& [shot, type] : expected_shots_) {
      SCOPED_TRACE("asked in window " + std::to_string(type));
      ASSERT_TRUE(platform::read_png(shot, platform::page(0))) << "window never asked: " << shot;
      ExpectMatchesGolden("printer-window-" + std::to_string(type));
    }
  }

  // A bell is counted as one BEL character on standard output, so the text must come from Console.
  static int Bells(const std::string& console) {
    return static_cast<int>(std::count(console.begin(), console.end(), '\a'));
  }

  // GoogleTest allows one capture of standard output at a time, so the action must not call
  // Console itself.
  static std::string Console(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
  }

  // Binary mode keeps \r\n and \f byte for byte. The temporary stream is closed at the end of the
  // statement, so the file is complete when this returns.
  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // A file that cannot be opened gives an empty string, so comparing with a non-empty text also
  // proves that the file is there.
  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  static std::vector<std::string> Spooled() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("spool")) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator lists entries in no fixed order; sorting makes the result comparable with
    // a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The status bytes still to be read: one a reading, the last one stays.
  static std::string StatusLeft() {
    // The list shrinks in the environment of this process as the status is read: "0x10,0x90,0x77"
    // is "0x77" after two readings. An unset variable reads as empty.
    const char* left = std::getenv("KAVRO_LPT1_STATUS");
    return left == nullptr ? "" : left;
  }

  std::string directory_;
  std::filesystem::path previous_;
  int shots_ = 0;
  std::vector<std::pair<std::string, int>> expected_shots_;
};

// --- The printer check ----------------------------------------------------------------------

TEST_F(PrinterTest, CheckDecidesFromTheStatus) {
  struct Asked {
    int type;
    const char* answer;
  };
  struct Case {
    const char* name;
    int state;
    const char* statuses;  // the readings in turn; 0x77 marks one that must not be made
    // The windows that wait for a key, in the order they must open; an empty list means the check
    // decides without asking.
    std::vector<Asked> asked;
    // 0 lets the report go on, whether to the printer or to its file, and state_after tells which
    // (1 is the printer, 0 the file). 1 gives the report up.
    int result;
    int state_after;
    const char* status_left;
    int bells;
  };
  // In "busy: yes, but still busy" the first 0x10 opens window 2, Y causes a second reading, and
  // that 0x10 opens window 31, which ends with result 1 and state 0. The time-out case differs
  // from ready by bit 0 alone (0x91 against 0x90) and must still ask. A ready printer leaves state
  // 0 as it is, yet paper trouble that has been fixed turns 0 into 1.
  const Case cases[] = {
      {"ready prints", 1, "0x90,0x77", {}, 0, 1, "0x77", 0},
      {"ready, but printing was set to the file", 0, "0x90,0x77", {}, 0, 0, "0x77", 0},
      {"busy: not available, no to making it available", 1, "0x10,0x77", {{2, "N"}}, 0, 0,
       "0x77", 4},
      {"busy: yes, and ready at the second reading", 1, "0x10,0x90,0x77", {{2, "Y"}}, 0, 1,
       "0x77", 2},
      {"busy: yes, but still busy", 1, "0x10,0x10,0x77", {{2, "Y"}, {31, "SPACE"}}, 1, 0,
       "0x77", 6},
      {"time-out with the ready bits", 1, "0x91,0x77", {{2, "N"}}, 0, 0, "0x77", 4},
      {"out of paper twice gives up", 1, "0x30,0x30,0x77", {{32, "SPACE"}, {32, "SPACE"}}, 1, 0,
       "0x77", 4},
      {"out of paper once, then fixed", 0, "0x30,0x90,0x77", {{32, "SPACE"}}, 0, 1, "0x77", 2},
      {"I/O error counts as paper trouble", 1, "0x98,0x90,0x77", {{32, "SPACE"}}, 0, 1, "0x77",
       2},
      {"not tested: to the file, status not read", 2, "0x90,0x77", {}, 0, 0, "0x90,0x77", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    PaintPrinterScreen();
    const auto before = SavePage();
    expected_shots_.clear();
    std::string script;
    for (const Asked& asked : c.asked) script += AskedIn(asked.type, asked.answer);
    // Even an empty script restarts the backend, so keys a previous case left unread cannot answer
    // this one's windows.
    Script(script);
    setenv("KAVRO_LPT1_STATUS", c.statuses, 1);
    shared_state.printer_state = static_cast<std::int16_t>(c.state);
    int result = -1;
    const std::string console = Console([&] { result = check_printer(9); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shared_state.printer_state, c.state_after);
    EXPECT_EQ(StatusLeft(), c.status_left) << "readings of the status";
    EXPECT_EQ(Bells(console), c.bells);
    EXPECT_TRUE(PageUnchanged(before)) << "every window gives back what it covered";
    ExpectAskedWindows();
  }
}

// --- The printer windows --------------------------------------------------------------------

TEST_F(PrinterTest, QuestionWindowsAnswerWhetherThePrinterIsWanted) {
  struct Case {
    int type;
    const char* key;
    int wanted;
  };
  // The result says whether the printer is wanted, not which key was pressed. Window 3 asks the
  // opposite of window 2, so there Y gives 0 and N gives 1. Windows 31 and 32 ask nothing of the
  // kind and give 0.
  for (const Case& c : {Case{2, "Y", 1}, Case{2, "N", 0}, Case{2, "n", 0}, Case{3, "Y", 0},
                        Case{3, "N", 1}, Case{31, "SPACE", 0}, Case{32, "ESC", 0}}) {
    SCOPED_TRACE(testing::Message() << "window " << c.type << ", key " << c.key);
    Script(std::string("key ") + c.key);
    EXPECT_EQ(show_printer_window(c.type), c.wanted);
  }
}

TEST_F(PrinterTest, QuestionWindowsTakeOnlyTheirAnswerKeys) {
  // Esc and other keys do not end a Yes / No question.
  Script("key ESC\nkey X\nkey N");
  EXPECT_EQ(show_printer_window(3), 1);
}

TEST_F(PrinterTest, BellsBeforeTheWindows) {
  struct Case {
    int type;
    int screen_code;
    int bells;
  };
  // Windows 2 and 3 ring according to the screen: twice on screen 11, silent on 0 and 912. The
  // other types here ring twice with the codes given.
  for (const Case& c : {Case{2, 0, 0}, Case{2, 11, 2}, Case{3, 912, 0}, Case{3, 11, 2},
                        Case{10, 0, 2}, Case{100, 11, 2}, Case{26, 0, 2}, Case{32, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << "window " << c.type << ", screen " << c.screen_code);
    // The shared state is not reset between these cases, so each one must set its own screen code.
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    Script("key N");  // answers the questions; the other windows leave it unread
    EXPECT_EQ(Bells(Console([&] { show_printer_window(c.type); })), c.bells);
  }
}

TEST_F(PrinterTest, WindowsGiveBackTheScreenTheyCovered) {
  for (int type : {2, 3, 10, 100, 26, 27, 28, 31, 32}) {
    SCOPED_TRACE(testing::Message() << "window " << type);
    // Stripes on both pages, so a pixel put back from the wrong place shows.
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        // At (2,1) page 0 holds 5 and page 1 holds 11. A shift of one column changes every pixel
        // of page 0 by 1 modulo 16, and a shift of one row by 3.
        platform::page(0).pixel[y][x] = static_cast<std::uint8_t>((x + 3 * y) % 16);
        platform::page(1).pixel[y][x] = static_cast<std::uint8_t>((5 * x + y) % 16);
      }
    }
    // The copy and the comparison cover page 0; what a window does to page 1 is not checked.
    const auto before = SavePage();
    Script("key Y");
    show_printer_window(type);
    EXPECT_TRUE(PageUnchanged(before));
  }
}

TEST_F(PrinterTest, WindowsWithoutAnAnswerLastTwoSeconds) {
  for (int type : {10, 100}) {
    SCOPED_TRACE(testing::Message() << "window " << type);
    const std::uint32_t start = platform::bios_ticks();
    show_printer_window(type);
    // The BIOS clock ticks about 18.2 times a second, so 36 ticks are 1.98 seconds. The exact
    // comparison also requires that drawing the window adds no tick.
    EXPECT_EQ(platform::bios_ticks() - start, 36u);
  }
}

TEST_F(PrinterTest, PicturesOfTheWindowsThatAsk) {
  for (int type : {2, 3, 31, 32}) {
    SCOPED_TRACE(testing::Message() << "window " << type);
    const std::string shot = directory_ + "/window.png";
    Script("shot " + shot + "\nkey N");
    show_printer_window(type);
    ASSERT_TRUE(platform::read_png(shot, platform::page(0)));
    // ExpectAskedWindows compares with these same pictures, so a window must look alike whether it
    // is opened directly, by the printer check or by the keycon.
    ExpectMatchesGolden("printer-window-" + std::to_string(type));
  }
}

TEST_F(PrinterTest, PicturesOfTheStatusWindows) {
  for (int type : {10, 100, 26, 27, 28}) {
    SCOPED_TRACE(testing::Message() << "window " << type);
    // draw_printer_window leaves its window standing, unlike show_printer_window, so the
    // background is painted again to keep one type from being drawn over another.
    PaintPrinterScreen();
    draw_printer_window(type);
    ExpectMatchesGolden("printer-window-" + std::to_string(type));
  }
}

TEST_F(PrinterTest, NotAvailableWindowCrossesOutTheDimPrinter) {
  draw_printer_window(100);
  // The two bars meet over the middle of the keycon and reach its corners.
  EXPECT_EQ(pixel(320, 195), 9);
  EXPECT_EQ(pixel(297, 181), 9);
  EXPECT_EQ(pixel(343, 181), 9);
  EXPECT_EQ(pixel(297, 209), 9);
  // Dim: the body is dithered in colour 3 over colour 9, with no grey of the normal look.
  EXPECT_GT(CountColor(301, 194, 331, 202, 3), 0);
  EXPECT_EQ(CountColor(301, 194, 331, 202, 7), 0);
}

// --- The printer keycon ---------------------------------------------------------------------

TEST_F(PrinterTest, RightButtonTogglesThePrinter) {
  struct Case {
    const char* name;
    int state;
    const char* status;
    int asked;
    const char* answer;
    int state_after;
    int status_left_readings;  // 1 when the status was read
  };
  // State 1 asks window 3, the others window 2. Y in window 2 and N in window 3 both mean the
  // printer is wanted, and then one reading of the status decides: 0x90 gives state 1, while 0x10
  // and 0x30 give 0. When it is not wanted, the state becomes 0 without a reading.
  const Case cases[] = {
      {"wanted and ready", 0, "0x90,0x77", 2, "Y", 1, 1},
      {"wanted but busy", 0, "0x10,0x77", 2, "Y", 0, 1},
      {"not wanted", 0, "0x90,0x77", 2, "N", 0, 0},
      {"not tested yet counts as none", 2, "0x90,0x77", 2, "Y", 1, 1},
      {"made unavailable", 1, "0x90,0x77", 3, "Y", 0, 0},
      {"kept available and ready", 1, "0x90,0x77", 3, "N", 1, 1},
      {"kept available but out of paper", 1, "0x30,0x77", 3, "N", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    PaintPrinterScreen();
    expected_shots_.clear();
    Script(AskedIn(c.asked, c.answer));
    setenv("KAVRO_LPT1_STATUS", c.status, 1);
    shared_state.printer_state = static_cast<std::int16_t>(c.state);
    const std::string console = Console([] { toggle_printer(); });
    EXPECT_EQ(shared_state.printer_state, c.state_after);
    EXPECT_EQ(shared_state.printer_keycon_state, c.state_after == 1 ? 5 : 3);
    EXPECT_EQ(StatusLeft(), c.status_left_readings == 1 ? "0x77" : c.status);
    EXPECT_EQ(Bells(console), 4) << "its own two, and those of the available window";
    // The keycon is redrawn in the new state: dim printers are dithered in colour 3.
    EXPECT_EQ(CountColor(486, 59, 516, 66, 3) > 0, c.state_after != 1);
    // Colour 7 is also the grey of the work area around the keycon, so this rectangle has to stay
    // inside the keycon drawn at (485, 58), or the background would be counted.
    EXPECT_EQ(CountColor(486, 59, 516, 66, 7) > 0, c.state_after == 1);
    ExpectAskedWindows();
  }
}

TEST_F(PrinterTest, LeftButtonAsksTheScreenToPrint) {
  struct Case {
    int state;
    int state_after;
    bool pressed_look;
  };
  // State 0 becomes 2, which makes the later check send the report to its file without reading the
  // status. State 1 is kept, so that check does test the printer.
  for (const Case& c : {Case{0, 2, false}, Case{1, 1, true}, Case{2, 2, false}}) {
    SCOPED_TRACE(testing::Message() << "printer state " << c.state);
    ResetSharedState();
    PaintPrinterScreen();
    const auto before = SavePage();
    shared_state.printer_state = static_cast<std::int16_t>(c.state);
    // A value other than the 10 set by the call, so the test can tell that the old code was saved
    // before it was replaced.
    shared_state.action_code = 5;
    const std::uint32_t start = platform::bios_ticks();
    print_from_printer_keycon();
    EXPECT_EQ(shared_state.printer_state, c.state_after);
    EXPECT_EQ(shared_state.saved_action_code, 5);
    EXPECT_EQ(shared_state.action_code, 10);
    EXPECT_EQ(shared_state.last_key, '<');
    EXPECT_EQ(shared_state.print_from_screen, 99);
    if (c.pressed_look) {
      // 18 ticks are about one second. The highlight is still on the screen after the call
      // returns, as the next check needs.
      EXPECT_EQ(platform::bios_ticks() - start, 18u);
      EXPECT_GT(CountColor(486, 59, 516, 66, 5), 0) << "highlighted: solid colour 5";
    } else {
      EXPECT_EQ(platform::bios_ticks() - start, 0u);
      EXPECT_TRUE(PageUnchanged(before));
    }
  }
}

// --- Print files ----------------------------------------------------------------------------

TEST_F(PrinterTest, PrintFileIsSentAndDeletedByName) {
  struct Case {
    int program;
    const char* file;
  };
  for (const Case& c : {Case{7, "CALENDAR.PRN"}, Case{8, "TICKLER.PRN"}, Case{9, "SALESPLN.PRN"}}) {
    SCOPED_TRACE(c.file);
    // Every case expects the name LPT1-0001.PRN, so the folder is emptied of the previous case's
    // output first.
    std::filesystem::remove_all("spool");
    std::filesystem::create_directory("spool");
    WriteFile(c.file, std::string("report of ") + c.file + "\r\n\f");
    // The first argument chooses the work: 0 sends the file, 1 deletes it. Both return 0 on
    // success and -1 when there is no such file.
    EXPECT_EQ(send_print_file(0, c.program), 0);
    ASSERT_EQ(Spooled(), std::vector<std::string>{"LPT1-0001.PRN"});
    EXPECT_EQ(ReadFile("spool/LPT1-0001.PRN"), std::string("report of ") + c.file + "\r\n\f");
    EXPECT_TRUE(std::filesystem::exists(c.file)) << "sending alone keeps the file";
    EXPECT_EQ(send_print_file(1, c.program), 0);
    EXPECT_FALSE(std::filesystem::exists(c.file));
    EXPECT_EQ(send_print_file(1, c.program), -1) << "nothing left to delete";
    EXPECT_EQ(send_print_file(0, c.program), -1) << "nothing left to send";
  }
}

TEST_F(PrinterTest, PrintFileNamesAreDosNames) {
  WriteFile("calendar.prn", "lower case on disk");
  EXPECT_EQ(send_print_file(0, 7), 0);
  EXPECT_EQ(Spooled(), std::vector<std::string>{"LPT1-0001.PRN"});
  EXPECT_EQ(send_print_file(1, 7), 0);
  EXPECT_FALSE(std::filesystem::exists("calendar.prn"));
}

TEST_F(PrinterTest, ProgramsWithoutReportsHaveNoPrintFile) {
  // This is the name an empty base name would make with the extension, so a program without a
  // report must not send or delete it by mistake.
  WriteFile(".PRN", "x");
  for (int program : {0, 2, 10}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(report_base_name(program), nullptr);
    EXPECT_EQ(send_print_file(0, program), -1);
    EXPECT_EQ(send_print_file(1, program), -1);
  }
  EXPECT_TRUE(std::filesystem::exists(".PRN"));
  EXPECT_TRUE(Spooled().empty());
}

TEST_F(PrinterTest, ReportGoesToThePrinterOnceAndIsDeleted) {
  WriteFile("TICKLER.PRN", "the day\r\n\f");
  shared_state.printer_state = 1;
  // A single value stays however often it is read, so this printer is ready at each reading.
  setenv("KAVRO_LPT1_STATUS", "0x90", 1);
  Script("");
  EXPECT_EQ(send_report(8), 0);
  EXPECT_EQ(Spooled(), std::vector<std::string>{"LPT1-0001.PRN"});
  EXPECT_EQ(ReadFile("spool/LPT1-0001.PRN"), "the day\r\n\f");
  EXPECT_FALSE(std::filesystem::exists("TICKLER.PRN"));
}

TEST_F(PrinterTest, ReportThatMayNotBePrintedIsDeleted) {
  WriteFile("SALESPLN.PRN", "the plan");
  shared_state.printer_state = 1;
  setenv("KAVRO_LPT1_STATUS", "0x30", 1);
  // Both readings find 0x30, so window 32 opens twice before the report is given up. C++ does not
  // fix which of the two calls runs first, which does no harm here because both have the same type
  // and answer.
  Script(AskedIn(32, "SPACE") + AskedIn(32, "SPACE"));
  EXPECT_EQ(send_report(9), 1);
  EXPECT_EQ(shared_state.printer_state, 0);
  EXPECT_TRUE(Spooled().empty());
  EXPECT_FALSE(std::filesystem::exists("SALESPLN.PRN"));
  ExpectAskedWindows();
}

TEST_F(PrinterTest, ReportTurnedToItsFileStaysOnDisk) {
  // The check finds the printer busy and the user does not make it available: the window says
  // the report is printed to its file, so the file must stay.
  WriteFile("CALENDAR.PRN", "the day");
  shared_state.printer_state = 1;
  setenv("KAVRO_LPT1_STATUS", "0x10", 1);
  Script(AskedIn(2, "N"));
  // The result is 0 although nothing was sent: the report counts as done once it is in its file.
  // Only a result of 1, as in the test above, goes with deleting an unprinted report.
  EXPECT_EQ(send_report(7), 0);
  EXPECT_EQ(shared_state.printer_state, 0);
  EXPECT_TRUE(Spooled().empty());
  EXPECT_EQ(ReadFile("CALENDAR.PRN"), "the day");
  ExpectAskedWindows();
}

TEST_F(PrinterTest, ReportThePrinterDidNotTakeStaysOnDisk) {
  WriteFile("CALENDAR.PRN", "the day");
  shared_state.printer_state = 1;
  setenv("KAVRO_LPT1_STATUS", "0x90", 1);
  // The status says ready but the output path lies in a folder that does not exist, so the failure
  // comes in sending, after the check has passed.
  setenv("KAVRO_LPT1", (directory_ + "/no/such/folder/printer.log").c_str(), 1);
  Script("");
  const std::string console = Console([] { EXPECT_EQ(send_report(7), 0); });
  EXPECT_EQ(ReadFile("CALENDAR.PRN"), "the day");
  EXPECT_EQ(Bells(console), 4) << "not available, and printed to the file";
}

TEST_F(PrinterTest, UntestedPrinterWritesToTheFileWithoutReadingTheStatus) {
  // The whole way of a report with printer_state 2: the check sends it to its file, the
  // report is written there and stays.
  shared_state.printer_state = 2;
  setenv("KAVRO_LPT1_STATUS", "0x90,0x77", 1);
  Script("");
  ASSERT_EQ(check_printer(7), 0);
  WriteFile("CALENDAR.PRN", "the day");
  // The check has turned state 2 into 0, so this call is skipped. Had the state become 1, the
  // report would be sent and deleted, and the checks below would fail.
  if (shared_state.printer_state == 1) send_report(7);
  EXPECT_EQ(StatusLeft(), "0x90,0x77");
  EXPECT_EQ(ReadFile("CALENDAR.PRN"), "the day");
  EXPECT_TRUE(Spooled().empty());
}

}  // namespace
