// The headless backend as the program sees it: scripted keys and clicks through the BIOS and
// mouse driver calls, virtual time, screenshots, the mouse pointer over page 0, and the run
// failing loudly (exit code 3) when the script is used up or bad.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Each test gets a fresh headless backend on its own script in a scratch directory.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavro-headless-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("KAVRO_VIDEO", "headless", 1);
    unsetenv("KAVRO_SCRIPT");
    unsetenv("KAVRO_SHOT_AT_EXIT");
    stop_backend();
  }
  void TearDown() override {
    stop_backend();
    set_wait_description(nullptr);
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    ASSERT_FALSE(error) << error.message();
  }

  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Writes the script and starts the backend on it.
  void start(const std::string& script) {
    std::ofstream(path("script.txt")) << script;
    setenv("KAVRO_SCRIPT", path("script.txt").c_str(), 1);
    start_graphics();
  }

  std::string directory_;
};

struct ChildResult {
  int exit_code;
  std::string error_output;
};

// Runs body in a forked child (which must end the process itself) and collects its stderr.
ChildResult run_in_child(const std::function<void()>& body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, ""};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    body();
    _exit(99);  // the body was expected never to come back
  }
  close(pipe_ends[1]);
  std::string output;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

void fill_page(int color) {
  for (auto& row : page(0).pixel) std::memset(row, color, sizeof row);
}

TEST_F(Headless, KeysComeAsBiosKeys) {
  start("key F1\nkey a\nkey F12\nkey SHIFT-TAB\ntype x Y\nkey ENTER\n");
  const int expected[] = {0, 59, 'a', 0, 134, 0, 15, 'x', ' ', 'Y', 13};
  for (int code : expected) EXPECT_EQ(read_key(), code);
}

// Typed text goes through the window's text input: each character its code-page byte, and a
// character the code page lacks the key that lets the program refuse it.
TEST_F(Headless, TypedTextComesInCodePage437) {
  start("type Caf\u00e9 Nu\u00f1ez\ntype \u20ac\u00c9\nkey \u00fc\n");
  const int expected[] = {'C', 'a', 'f', 0x82, ' ', 'N', 'u', 0xA4, 'e', 'z',
                          0,   kScanNoCodePage, 0x90, 0x81};
  for (int code : expected) EXPECT_EQ(read_key(), code);
}

TEST(DeliverText, ControlCharactersAndBrokenBytesTypeNothing) {
  reset_input();
  deliver_text("a\tb\r\x7f\xc3(\u00e7");
  const int expected[] = {'a', 'b', '(', 0x87};
  for (int code : expected) {
    ASSERT_FALSE(keyboard_empty());
    EXPECT_EQ(read_key(), code);
  }
  EXPECT_TRUE(keyboard_empty());
}

// The clipboard a field pastes from: one line of it in the code page, or a refusal.
TEST_F(Headless, ClipboardComesAsOneLineInCodePage437) {
  struct Case {
    const char* held;  // UTF-8, as the desktop gives it
    bool taken;
    const char* text;  // code page 437
  };
  const Case cases[] = {
      {"Nu\u00f1ez y Hijos, S.A.", true, "Nu\xA4" "ez y Hijos, S.A."},
      {"first line\r\nsecond line", true, "first line"},
      {"one\ntwo", true, "one"},
      {"col 1\tcol 2\x01", true, "col 1 col 2"},
      {"", true, ""},
      {"5 \u20ac", false, ""},
      {"M\u00fcller\n\u20ac on the next line", true, "M\x81ller"},
      {"caf\xe9", false, ""},
  };
  start("");
  for (const Case& c : cases) {
    current_backend()->set_clipboard(c.held);
    std::string text = "left over";
    EXPECT_EQ(clipboard_text(&text), c.taken) << c.held;
    EXPECT_EQ(text, c.text) << c.held;
  }
  set_clipboard_text("\x90mile Zola \xC4");
  EXPECT_EQ(current_backend()->clipboard(), "\u00c9mile Zola \u2500");
}

TEST_F(Headless, NextKeyWaitsUntilTheLastOneWasRead) {
  start("key a\nkey b\n");
  EXPECT_TRUE(key_waiting());
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 'a');
  EXPECT_TRUE(key_waiting());  // only now is "b" handed over
  EXPECT_EQ(read_key(), 'b');
}

TEST_F(Headless, AClickStaysDownUntilItsPressIsTaken) {
  // The release comes only after the program has taken the press from the counts, so that
  // the next command waits until the program has acted on the click.
  start("click 100 200\nrclick 300 50\n");
  MouseState state{};
  for (int read = 0; read < 50; ++read) state = mouse_state();
  EXPECT_EQ(state.buttons, 1);
  EXPECT_EQ(state.x, 100);
  EXPECT_EQ(state.y, 200);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(mouse_presses(1).count, 0) << "another button's count takes nothing";
  EXPECT_EQ(mouse_state().buttons, 1);
  const ButtonEvents left = mouse_presses(0);
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(left.x, 100);
  // The release, then the right click, which stays down in its turn.
  while (!(state.buttons & 2)) state = mouse_state();
  EXPECT_EQ(state.buttons, 2);
  EXPECT_EQ(state.x, 300);
  EXPECT_EQ(state.y, 50);
  EXPECT_EQ(mouse_presses(1).count, 1);
  while (mouse_state().buttons != 0) {
  }
}

TEST_F(Headless, TheReleaseComesAfterAPressTakenJustAfterAMouseReset) {
  start("click 100 200\nkey x\n");
  while (mouse_presses(0).count == 0) {
  }
  mouse_reset();  // the next screen's set-up
  while (!key_waiting()) mouse_state();
  EXPECT_EQ(mouse_state().buttons, 0);
  EXPECT_EQ(read_key(), 'x');
}

TEST_F(Headless, ClickIsSeenByPressAndReleaseCounts) {
  start("click 120 140\n");
  ButtonEvents presses{};
  do {
    presses = mouse_presses(0);
  } while (presses.count == 0);
  EXPECT_EQ(presses.count, 1);
  EXPECT_EQ(presses.x, 120);
  EXPECT_EQ(presses.y, 140);
  EXPECT_EQ(mouse_presses(0).count, 0);  // reading cleared it
  ButtonEvents releases{};
  do {
    releases = mouse_releases(0);
  } while (releases.count == 0);
  EXPECT_EQ(releases.count, 1);
  EXPECT_EQ(releases.x, 120);
  EXPECT_EQ(mouse_presses(1).count, 0);
}

TEST_F(Headless, PauseCostsNothingAndWaitHoldsInputBack) {
  start("wait 50\nkey x\n");
  std::uint32_t before = bios_ticks();
  pause_ticks(100);
  EXPECT_EQ(bios_ticks() - before, 100u);

  std::uint32_t wait_start = bios_ticks();
  while (!key_waiting()) {
  }
  std::uint32_t waited = bios_ticks() - wait_start;
  EXPECT_GE(waited, 50u);
  EXPECT_LE(waited, 51u);
  EXPECT_EQ(read_key(), 'x');
}

TEST(FixedDate, KavroDateFixesTheDosClock) {
  struct Case {
    const char* setting;
    int year, month, day, hour, minute, weekday;
  };
  const Case cases[] = {
      {"1994-01-01", 1994, 1, 1, 0, 0, 6},
      {"1996-02-29T09:05", 1996, 2, 29, 9, 5, 4},
      {"2009-12-31T23:59", 2009, 12, 31, 23, 59, 4},
      {"2000-03-01", 2000, 3, 1, 0, 0, 3},
  };
  for (const Case& c : cases) {
    setenv("KAVRO_DATE", c.setting, 1);
    DateTime date = now();
    EXPECT_EQ(date.year, c.year) << c.setting;
    EXPECT_EQ(date.month, c.month) << c.setting;
    EXPECT_EQ(date.day, c.day) << c.setting;
    EXPECT_EQ(date.hour, c.hour) << c.setting;
    EXPECT_EQ(date.minute, c.minute) << c.setting;
    EXPECT_EQ(date.second, 0) << c.setting;
    EXPECT_EQ(date.weekday, c.weekday) << c.setting;
  }
  // A setting that is no date is not taken: the clock is the real one.
  std::time_t seconds = std::time(nullptr);
  int real_year = std::localtime(&seconds)->tm_year + 1900;
  for (const char* bad : {"1995-02-29", "1996-2-03", "1996-02-01T24:00", "1996-02-01x",
                          "1996-02-01T10", "01-02-1996"}) {
    setenv("KAVRO_DATE", bad, 1);
    EXPECT_EQ(now().year, real_year) << bad;
  }
  unsetenv("KAVRO_DATE");
}

TEST_F(Headless, ShotTakesThePageAtTheNextPoll) {
  start("key a\nshot " + path("after.png") + "\nkey b\n");
  fill_page(1);
  EXPECT_EQ(read_key(), 'a');
  fill_page(4);  // drawn in answer to the key, before the next poll
  mouse_reset();
  mouse_show();  // the pointer is never part of a shot
  EXPECT_EQ(read_key(), 'b');
  Page shot{};
  ASSERT_TRUE(read_png(path("after.png"), shot));
  EXPECT_EQ(shot.pixel[0][0], 4);
  EXPECT_EQ(shot.pixel[175][320], 4);
  EXPECT_EQ(shot.pixel[349][639], 4);
}

TEST_F(Headless, MouseRangeConfinesThePointer) {
  start("move 5 345\nmove 600 100\n");
  mouse_reset();
  mouse_set_range(630, 340, 10, 40);  // corners in any order
  MouseState state = mouse_state();
  EXPECT_EQ(state.x, 10);
  EXPECT_EQ(state.y, 340);
  state = mouse_state();
  EXPECT_EQ(state.x, 600);
  EXPECT_EQ(state.y, 100);
  mouse_set_position(700, 0);
  state = mouse_state();
  EXPECT_EQ(state.x, 630);
  EXPECT_EQ(state.y, 40);
}

TEST_F(Headless, PointerIsDrawnOverThePageNeverIntoIt) {
  start("");
  fill_page(3);
  mouse_reset();
  mouse_set_position(100, 100);
  ShownScreen shown{};
  compose_shown_screen(shown);
  EXPECT_EQ(shown.pixel[100][100], 3) << "hidden after a reset";

  mouse_show();
  compose_shown_screen(shown);
  EXPECT_EQ(shown.pixel[100][100], 0);   // the arrow's tip is black
  EXPECT_EQ(shown.pixel[103][101], 15);  // its inside is white
  EXPECT_EQ(shown.pixel[100][101], 3);   // beside the tip the page shows through
  EXPECT_EQ(page(0).pixel[100][100], 3);

  // The show counter: two hides need two shows.
  mouse_hide();
  mouse_hide();
  mouse_show();
  compose_shown_screen(shown);
  EXPECT_EQ(shown.pixel[100][100], 3);
  mouse_show();
  mouse_show();  // showing more often than hidden does not bank shows
  mouse_hide();
  compose_shown_screen(shown);
  EXPECT_EQ(shown.pixel[100][100], 3);
}

TEST_F(Headless, PointerShapeAndsThenXors) {
  start("");
  fill_page(3);
  // Row 0: screen mask bits for columns 0..3, pointer mask bits for columns 2..5, so the four
  // combinations lie side by side: keep (1,0), invert (1,1), white (0,1), black (0,0).
  std::uint16_t screen_mask[16], pointer_mask[16];
  for (int row = 0; row < 16; ++row) {
    screen_mask[row] = 0xFFFF;
    pointer_mask[row] = 0;
  }
  screen_mask[0] = 0xF0FF;
  pointer_mask[0] = 0x3C00;
  mouse_reset();
  mouse_set_pointer_shape(2, 0, screen_mask, pointer_mask);
  mouse_set_position(202, 50);
  mouse_show();
  ShownScreen shown{};
  compose_shown_screen(shown);
  EXPECT_EQ(shown.pixel[50][200], 3);
  EXPECT_EQ(shown.pixel[50][202], 3 ^ 15);
  EXPECT_EQ(shown.pixel[50][204], 15);
  EXPECT_EQ(shown.pixel[50][206], 0);
  EXPECT_EQ(shown.pixel[50][208], 3);
  EXPECT_EQ(shown.pixel[51][202], 3);
}

TEST_F(Headless, FailedOverlayLeavesTheBackendRunning) {
  start("key q\nkey r\n");
  EXPECT_EQ(exec_overlay(path("no-such-shell"), {"0", "KAVRO.EXE"}), -1);
  EXPECT_TRUE(graphics_started());
  EXPECT_EQ(read_key(), 'q');
  // Executable, but no program the system can start: the start fails only inside execv.
  std::ofstream(path("garbage.exe")) << "not a program\n";
  ASSERT_EQ(chmod(path("garbage.exe").c_str(), 0755), 0);
  EXPECT_EQ(exec_overlay(path("garbage.exe"), {"0", "KAVRO.EXE"}), -1);
  EXPECT_TRUE(graphics_started());
  EXPECT_EQ(read_key(), 'r');  // the same script goes on
}

// The run that waits on input it will never get ends with code 3, the description of the
// screen on stderr and the last screen in KAVRO_SHOT_AT_EXIT.
TEST_F(Headless, UsedUpScriptEndsTheRun) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no KAVRO_SCRIPT at all
    const char* message;
  };
  const Case cases[] = {
      {"used up", "key a\n", "input script used up while waiting: screen_code 901\n"},
      {"empty", "# nothing\n", "input script used up while waiting: screen_code 901\n"},
      {"no script", nullptr, "input script used up while waiting: screen_code 901\n"},
      {"key never read", "key a\nkey b\nkey c\n",
       "input script not read while waiting: screen_code 901\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shot = path(std::string(c.name) + ".png");
    ChildResult result = run_in_child([&] {
      setenv("KAVRO_SHOT_AT_EXIT", shot.c_str(), 1);
      if (c.script == nullptr) {
        unsetenv("KAVRO_SCRIPT");
        start_graphics();
      } else {
        start(c.script);
      }
      set_wait_description([] { return std::string("screen_code 901"); });
      fill_page(6);
      if (std::string(c.name) == "key never read") {
        for (;;) mouse_state();  // a loop that only reads the mouse
      }
      for (;;) {
        if (key_waiting()) read_key();
      }
    });
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.error_output, c.message);
    Page last{};
    ASSERT_TRUE(read_png(shot, last));
    EXPECT_EQ(last.pixel[10][10], 6);
  }
}

TEST_F(Headless, BadScriptFailsAtStart) {
  ChildResult result = run_in_child([&] { start("key ENTER\n# fine\nclick 700 1\n"); });
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.error_output.find("line 3: click needs"), std::string::npos)
      << result.error_output;
}

TEST_F(Headless, CloseRequestReadsAsAKeyAfterTheKeysTypedBeforeIt) {
  start("type ab\nclose\nkey ESC\n");
  EXPECT_FALSE(window_close_requested());
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(read_key(), 'b');
  EXPECT_FALSE(window_close_requested());
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), kScanWindowClose);
  EXPECT_TRUE(window_close_requested());
  // It stays known while the program goes out, until the program lets it go.
  EXPECT_EQ(read_key(), 27);
  EXPECT_TRUE(window_close_requested());
  forget_window_close();
  EXPECT_FALSE(window_close_requested());
}

TEST_F(Headless, CloseRequestIsKeptBehindAFullKeyboardBuffer) {
  start("");
  for (int i = 0; i < 20; ++i) deliver_key('x', 0);  // five more than the buffer holds
  deliver_close_request();
  int keys = 0;
  while (read_key() == 'x') ++keys;
  EXPECT_EQ(keys, 15);
  EXPECT_EQ(read_key(), kScanWindowClose);
  EXPECT_TRUE(window_close_requested());
  // A new start of the backend forgets it.
  stop_backend();
  EXPECT_FALSE(window_close_requested());
}

}  // namespace
}  // namespace platform
