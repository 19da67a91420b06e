// Tests of the message and prompt windows and the database windows: pixel facts of the frame,
// buttons, hint, busy panel, hourglass and prompt bar; the answers AskAnswer gives to scripted
// keys and clicks; every window giving back exactly the screen it covered, also when windows
// of different kinds are stacked; and reviewed pictures of every message.
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/error.h"
#include "engine/schemas/database_windows.h"
#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {

// Each test here paints page 0 with a known picture, queues keys and clicks through Script, runs
// one window call and then inspects the pixels or the shared codes. Windows that wait for an
// answer are gone again when their call returns, so ShowWhileWaiting brings back their picture
// from a shot taken during the wait; windows that stay open are inspected directly and need a
// closing call afterwards. SavePage taken before a window opens and PageUnchanged after it closes
// form the check that the covered area was restored. The backend is stopped after each test, so
// every test starts its own script.
class WindowTest : public ScreenTest {
 protected:
  void TearDown() override {
    // The next test starts with a backend that has no script left over.
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }

  // Page 0 and page 1 in different stripes of all sixteen colours, so that any pixel a window
  // puts back from the wrong place, or forgets to put back, shows.
  static void PaintStripes() {
    // On page 0 the colour changes by 1 per column and by 3 per row, so a picture put back one
    // pixel off in either direction is wrong everywhere. The pages also differ at the usual window
    // corner: (200, 115) is (200 + 345) % 16 = 1 on page 0 and (1000 + 115) % 16 = 11 on page 1.
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        platform::page(0).pixel[y][x] = static_cast<std::uint8_t>((x + 3 * y) % 16);
        platform::page(1).pixel[y][x] = static_cast<std::uint8_t>((5 * x + y) % 16);
      }
    }
  }

  // The process id keeps test processes that run at the same time from writing to each other's
  // shots. Within one process a name can come back, as "dberror-lines" does, which is why
  // ShowWhileWaiting removes the old file first.
  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_windows_" + std::to_string(getpid()) + "_" + name +
           ".png";
  }

  // Runs a window that waits for an answer, with a shot of the screen taken while it waits,
  // then shows that shot on page 0 for a golden compare.
  static void ShowWhileWaiting(const std::string& name, const std::string& answer,
                               const std::function<void()>& window) {
    const std::string shot = ShotPath(name);
    // Without the removal a shot left by an earlier call would still be read below when the window
    // never got as far as waiting. A file that does not exist is no problem, as the result is
    // ignored.
    std::remove(shot.c_str());
    // The shot command stands before the answer because the window closes as soon as it is
    // answered.
    Script("shot " + shot + "\n" + answer);
    window();
    // From here on page 0 holds the waiting window and no longer the screen the window gave back,
    // so callers cannot use it to check the restoring. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_TRUE(platform::read_png(shot, platform::page(0))) << "no shot " << shot;
  }

  // What the window wrote on the console.
  static std::string ConsoleOutput(const std::function<void()>& window) {
    ::testing::internal::CaptureStdout();
    // The window must run between the start of the capture and GetCapturedStdout, which ends it.
    // The tests use the text to count the bells, "\a".
    window();
    return ::testing::internal::GetCapturedStdout();
  }
};

// --- Window frame --------------------------------------------------------------------------

TEST_F(WindowTest, WindowFrameLayersAndClientColour) {
  struct Case {
    int x, y, w, h, fill, client;
  };
  for (const Case& c : {Case{200, 115, 40, 30, kWindowWhite, 15},
                        Case{200, 115, 40, 30, kWindowGrey, 7},
                        Case{60, 50, 100, 70, kWindowGreen, 10}}) {
    SCOPED_TRACE(testing::Message() << "frame at " << c.x << "," << c.y << " fill " << c.fill);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    DrawWindowFrame(c.x, c.y, c.w, c.h, c.fill);
    // A frame is 200 pixels wider and 80 higher than the w and h given. For 200, 115, 40, 30 the
    // last column is 440, the last row 225, and tab is 220.
    const int right = c.x + c.w + 200;
    const int bottom = c.y + c.h + 80;
    const int tab = c.x + c.w / 2;
    EXPECT_TRUE(OutlineIs(c.x, c.y, right, bottom, 5));
    EXPECT_TRUE(OutlineIs(c.x + 1, c.y + 1, right - 1, bottom - 1, 5));
    EXPECT_TRUE(RectangleIs(c.x + 2, c.y + 2, c.x + 3, bottom - 2, 13));  // the title tab
    EXPECT_TRUE(RectangleIs(right - 3, c.y + 2, right - 2, bottom - 2, 13));  // cuts the top
    EXPECT_TRUE(RectangleIs(c.x + 2, bottom - 3, right - 2, bottom - 2, 13));
    // The stripe ends at tab + 47, followed by the two-pixel tab end and a white field from tab +
    // 50 to tab + 150. The middle of that field, tab + 100, is also the middle of the frame: 320
    // for the frame at 200, whose columns run to 440.
    EXPECT_TRUE(RectangleIs(c.x + 4, c.y + 3, tab + 47, c.y + 9, 5));  // title stripe
    EXPECT_TRUE(RectangleIs(c.x + 4, c.y + 10, tab + 47, c.y + 10, 13));
    EXPECT_TRUE(RectangleIs(tab + 48, c.y + 2, tab + 49, c.y + 10, 4));  // tab ends
    EXPECT_TRUE(RectangleIs(tab + 151, c.y + 2, tab + 152, c.y + 10, 4));
    EXPECT_TRUE(RectangleIs(tab + 50, c.y + 2, tab + 150, c.y + 10, 15));
    EXPECT_TRUE(OutlineIs(c.x + 4, c.y + 11, right - 4, bottom - 4, 5));
    EXPECT_TRUE(OutlineIs(c.x + 5, c.y + 12, right - 5, bottom - 5, 5));
    // The client area starts 6 columns and 13 rows inside the frame. For the frame at 200, 115 it
    // covers columns 206 to 434 and rows 128 to 219, numbers that later tests use directly.
    EXPECT_TRUE(RectangleIs(c.x + 6, c.y + 13, right - 6, bottom - 6, c.client));
    // The page was filled with 0, so a 0 just outside the frame shows that the drawing stopped at
    // its edge.
    EXPECT_EQ(pixel(c.x - 1, c.y), 0);
    EXPECT_EQ(pixel(right + 1, bottom), 0);
    EXPECT_EQ(pixel(c.x, bottom + 1), 0);
  }
}

// --- Answer buttons, hint and answers ------------------------------------------------------

// The four nested boxes of a released button, or of a pressed one 2 pixels left and lower.
::testing::AssertionResult ButtonIs(int left, int y, bool pressed) {
  // With left 205 and y 147 a released button has its outer edge in column 235, rows 184 to 204.
  // Pressed, the same edge is in column 233, rows 186 to 206.
  const int dx = pressed ? -2 : 0;
  const int dy = pressed ? 2 : 0;
  const int colors[4] = {pressed ? 15 : 5, pressed ? 5 : 13, pressed ? 15 : 5, pressed ? 5 : 7};
  // Only the left edge of each box is compared. Every inset moves it one column to the right and
  // shortens it by one row at both ends, so the four columns together show the order of the nested
  // colours.
  for (int inset = 0; inset < 4; ++inset) {
    auto result = ScreenTest::RectangleIs(left + 30 + inset + dx, y + 37 + inset + dy,
                                          left + 30 + inset + dx, y + 57 - inset + dy,
                                          colors[inset]);
    // Returning the failed comparison itself passes its message on to the EXPECT_TRUE of the
    // caller.
    if (!result) return result;
  }
  // Inside the boxes, left of the label.
  return ScreenTest::RectangleIs(left + 34 + dx, y + 41 + dy, left + 37 + dx, y + 53 + dy,
                                 colors[3]);
}

TEST_F(WindowTest, AnswerButtonsInEachState) {
  enum Look { kAbsent, kReleased, kPressed };
  struct Case {
    int code;
    Look first, second;
  };
  // These are the values that put the buttons where AskAnswer has them in a frame at 200, 115 with
  // height 30: 205 + 30 = 235 and 147 + 37 = 184.
  const int x = 205;
  const int y = 147;
  // 100, 200 and 400 draw both buttons. 101 and 102 draw only the first, pressed and released, and
  // 103 and 104 do the same for the second. 1000, 1003 and 1004 belong to a single button that
  // stands in the second place.
  for (const Case& c : {Case{100, kReleased, kReleased}, Case{101, kPressed, kAbsent},
                        Case{102, kReleased, kAbsent}, Case{103, kAbsent, kPressed},
                        Case{104, kAbsent, kReleased}, Case{200, kReleased, kReleased},
                        Case{400, kReleased, kReleased}, Case{1000, kAbsent, kReleased},
                        Case{1003, kAbsent, kPressed}, Case{1004, kAbsent, kReleased}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    DrawAnswerButtons(c.code, x, y);
    for (int button = 0; button < 2; ++button) {
      const Look look = button == 0 ? c.first : c.second;
      const int left = x + 100 * button;
      if (look == kAbsent) {
        // The area reaches from 2 pixels left of the released box to 2 pixels past its right side,
        // and as far above and below, so it also covers the place of a pressed box. All of its 75
        // columns by 25 rows must still be 0.
        EXPECT_EQ(CountColor(left + 28, y + 35, left + 102, y + 59, 0), 75 * 25);
      } else {
        EXPECT_TRUE(ButtonIs(left, y, look == kPressed));
      }
    }
  }
}

// The two states cover different pixels, so each drawing has to erase the strip that only the
// other one uses. The released box at 205 covers columns 235 to 305 and rows 184 to 204, the
// pressed one columns 233 to 303 and rows 186 to 206.
TEST_F(WindowTest, PressedButtonLeavesNoReleasedEdgeBehind) {
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
  DrawAnswerButtons(100, 205, 147);
  DrawAnswerButtons(101, 205, 147);
  EXPECT_TRUE(ButtonIs(205, 147, true));
  EXPECT_EQ(pixel(305, 184), 15);  // the released box's top right corner
  // Row 184 lies above the pressed box, so this former top left corner has to be painted white as
  // well. Since the page began as 0, a 15 here means it was really erased.
  EXPECT_EQ(pixel(235, 184), 15);
  EXPECT_TRUE(ButtonIs(305, 147, false));  // the other button is left as it was
  DrawAnswerButtons(102, 205, 147);
  EXPECT_TRUE(ButtonIs(205, 147, false));
  EXPECT_EQ(pixel(233, 206), 15);  // the pressed box's bottom left corner

  // An x of 155 puts the single button at 255, the place where AskAnswer shows the Any Key button.
  // Its released box then ends in column 355.
  DrawAnswerButtons(1000, 155, 147);
  DrawAnswerButtons(1003, 155, 147);
  EXPECT_TRUE(ButtonIs(255, 147, true));
  EXPECT_EQ(pixel(355, 184), 15);
}

TEST_F(WindowTest, HintLineNamesTheKeysInRed) {
  // The hint is in the fixed-pitch window-title font, 6 pixels a character, so the key names
  // fall in known columns of the row at y + 65.
  struct Case {
    int kind;
    std::vector<std::pair<int, int>> red_columns;  // first and last column of each key name
  };
  const int y = 147;
  for (const Case& c :
       {Case{kAnswerYesNo, {{260, 265}, {302, 307}, {344, 361}}},
        Case{kAnswerSaveExit, {{260, 265}, {302, 307}, {344, 361}}},
        Case{kAnswerEditOther, {{275, 280}, {317, 394}}},
        Case{kAnswerAnyKey, {{278, 319}}}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    // On a white page every pixel of colour 4 or 5 in the row comes from the hint.
    std::memset(platform::page(0).pixel, 15, sizeof(platform::Page::pixel));
    DrawAnswerHint(c.kind, y);
    // Adding up the red found inside the expected columns and comparing it with the red of the
    // whole row shows that no other part of the hint is red. Counting each key name separately
    // also catches one that is missing.
    int red_inside = 0;
    for (const auto& [first, last] : c.red_columns) {
      const int red = CountColor(first, y + 65, last, y + 72, 4);
      EXPECT_GT(red, 0) << "no key name in columns " << first << ".." << last;
      red_inside += red;
    }
    EXPECT_EQ(CountColor(0, y + 65, 639, y + 72, 4), red_inside) << "red outside the key names";
    // Colour 5 is the rest of the sentence; without this check a hint of key names alone would
    // pass.
    EXPECT_GT(CountColor(0, y + 65, 639, y + 72, 5), 0);
  }
}

TEST_F(WindowTest, AskAnswerByKeysAndClicks) {
  // Buttons of AskAnswer (kind, 30): first (235..305, 184..204), second (335..405, 184..204);
  // the Any Key button is 50 pixels further left (285..355).
  struct Case {
    const char* what;
    int kind;
    const char* script;
    // 1 stands for the first button and 2 for the second, which includes the single Any Key
    // button. 0 means that Esc left the question, which only the edit and the Any Key kinds allow;
    // the other two go on waiting.
    int answer;
  };
  // Rows that send ignored input finish with something that does answer, because the question
  // keeps waiting until then. The clicks probe the edges: 405, 204 is the last pixel of the second
  // button, while 406 beside it and rows 183 and 205 above and below the buttons are already
  // outside.
  const Case cases[] = {
      {"Y", kAnswerYesNo, "key Y", 1},
      {"y counts as Y", kAnswerYesNo, "key y", 1},
      {"n", kAnswerYesNo, "key n", 2},
      {"Esc, F1 and other letters ignored", kAnswerYesNo, "key ESC\nkey F1\nkey x\nkey y", 1},
      {"s", kAnswerSaveExit, "key s", 1},
      {"Esc and N ignored, then E", kAnswerSaveExit, "key ESC\nkey n\nkey E", 2},
      {"e edits", kAnswerEditOther, "key e", 1},
      {"any other key", kAnswerEditOther, "key q", 2},
      {"Esc leaves", kAnswerEditOther, "key ESC", 0},
      {"an extended key answers nothing", kAnswerEditOther, "key F2\nkey e", 1},
      {"any key", kAnswerAnyKey, "key SPACE", 2},
      {"Esc leaves any key", kAnswerAnyKey, "key ESC", 0},
      {"click on the first button", kAnswerYesNo, "click 236 184", 1},
      {"click on the second button", kAnswerYesNo, "click 405 204", 2},
      {"click on Save", kAnswerSaveExit, "click 270 194", 1},
      {"click on Any Key", kAnswerAnyKey, "click 320 194", 2},
      {"clicks beside, between, above and below the buttons, and on the border",
       kAnswerYesNo,
       "click 234 194\nclick 320 194\nclick 406 194\nclick 270 183\nclick 270 205\n"
       "click 200 194\nclick 270 116\nkey n",
       2},
      {"a click where Any Key has no first button", kAnswerAnyKey,
       "click 240 194\nclick 284 194\nkey ESC", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    // The 30 passed to AskAnswer below is the height of this frame.
    DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
    Script(c.script);
    EXPECT_EQ(AskAnswer(c.kind, 30), c.answer);
    // Whatever was chosen is shown released again at the end.
    if (c.kind != kAnswerAnyKey) {
      // A button is drawn pressed when it is chosen, so this would fail if the question returned
      // without drawing it released. The Any Key kind is left out because it has no button at 205.
      EXPECT_TRUE(ButtonIs(205, 147, false));
    }
    // The Any Key button is at left 255, 50 pixels before the usual second button at 305.
    EXPECT_TRUE(ButtonIs(c.kind == kAnswerAnyKey ? 255 : 305, 147, false));
  }
}

TEST_F(WindowTest, AskAnswerTakesAClickAfterAnyWait) {
  // However the click on "No" falls between the question's reads, it answers; the Y after it
  // is there for a click that was lost.
  for (int wait = 0; wait <= 20; ++wait) {
    SCOPED_TRACE(testing::Message() << "wait " << wait);
    DrawWindowFrame(200, 115, 40, 30, kWindowWhite);
    // The click at 370, 194 is on the second button and gives 2, whereas the y behind it would
    // give 1. A lost click therefore shows up as a wrong answer and does not leave the test
    // waiting.
    Script("wait " + std::to_string(wait) + "\nclick 370 194\nkey y");
    EXPECT_EQ(AskAnswer(kAnswerYesNo, 30), 2);
  }
}

// --- ShowMessage ---------------------------------------------------------------------------

struct MessageCase {
  const char* picture;  // tests/golden/<picture>.png
  int code;
  // Put into shared_state before the message opens, since one code can look different depending on
  // it: 5 is listed with 0, 83 and 81, and 650 with 0 and 83.
  int screen_result;
  // Also put into shared_state first; 398 is listed with 0 and with 10.
  int action_code;
  const char* answer;  // the script that answers it; "" for the "Please Wait" codes
};

// Every row runs through both MessageTest tests. The picture name must be unique because it
// becomes the test's name too, and the answer decides how the row is tested: an empty one marks a
// message that returns at once and stays open.
const MessageCase kMessages[] = {
    {"message-1", 1, 0, 0, "key SPACE"},
    {"message-5", 5, 0, 0, "key y"},
    {"message-5-83", 5, 83, 0, "key y"},
    {"message-5-81", 5, 81, 0, "key s"},
    {"message-650", 650, 0, 0, "key n"},
    {"message-650-83", 650, 83, 0, "key n"},
    {"message-6", 6, 0, 0, ""},
    {"message-36", 36, 0, 0, ""},
    {"message-37", 37, 0, 0, ""},
    {"message-21", 21, 0, 0, ""},
    {"message-22", 22, 0, 0, ""},
    {"message-97", 97, 0, 0, ""},
    {"message-82", 82, 0, 0, ""},
    {"message-86", 86, 0, 0, ""},
    {"message-87", 87, 0, 0, ""},
    {"message-96", 96, 0, 0, ""},
    {"message-403", 403, 0, 0, ""},
    {"message-404", 404, 0, 0, ""},
    {"message-571", 571, 0, 0, "key SPACE"},
    {"message-309", 309, 0, 0, "key SPACE"},
    {"message-310", 310, 0, 0, "key SPACE"},
    {"message-365", 365, 0, 0, "key SPACE"},
    {"message-366", 366, 0, 0, "key SPACE"},
    {"message-371", 371, 0, 0, "key SPACE"},
    {"message-398", 398, 0, 0, "key SPACE"},
    {"message-398-10", 398, 0, 10, "key SPACE"},
    {"message-399-20", 399, 0, 20, "key SPACE"},
};

// Runs the tests below once for each row of kMessages, on top of the script and shot helpers of
// WindowTest.
class MessageTest : public WindowTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  // The shared codes are set first because ShowMessage reads them when it is called. It returns 0
  // for questions too; their answer arrives in screen_result.
  void Show() {
    shared_state.screen_result = static_cast<std::int16_t>(GetParam().screen_result);
    shared_state.action_code = static_cast<std::int16_t>(GetParam().action_code);
    EXPECT_EQ(ShowMessage(GetParam().code), 0);
  }
  // Looks at the first character, so it tests for an empty string and not for a particular
  // pointer.
  bool PleaseWait() const { return *GetParam().answer == '\0'; }
};

TEST_P(MessageTest, GivesBackTheScreenExactly) {
  PaintStripes();
  const auto before = SavePage();
  Script(GetParam().answer);
  Show();
  if (PleaseWait()) {
    // The stripes have colour 1 at this pixel, so a 5 can only be the corner of the window frame,
    // still on the screen.
    EXPECT_EQ(pixel(200, 115), 5) << "the Please Wait window closed by itself";
    EXPECT_FALSE(PageUnchanged(before));
    // Code 100 closes the message. Messages that were answered have already put the screen back,
    // so only this branch needs it.
    ShowMessage(100);
  }
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_P(MessageTest, LooksAsReviewed) {
  PaintPlainScreen();
  // A message that does not wait is still on page 0 after Show, so it is compared there without a
  // shot and closed afterwards.
  if (PleaseWait()) {
    Script("");
    Show();
    ExpectMatchesGolden(GetParam().picture);
    ShowMessage(100);
    return;
  }
  ShowWhileWaiting(GetParam().picture, GetParam().answer, [this] { Show(); });
  ExpectMatchesGolden(GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, MessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "message-5-83" becomes "message_5_83".
                           std::string name = info.param.picture;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST_F(WindowTest, QuestionsSetTheScreenResult) {
  struct Case {
    int code;
    int screen_result;
    const char* script;
    int result_after;
  };
  // With 83 the question takes Y or N, with 81 it takes S or E, and the first answer gives 97, the
  // second 99. In the row "y, n, e" with 81 the first two keys are ignored and E gives 99. With 0
  // or 7 the message is still answered, but screen_result keeps its value.
  for (const Case& c : {Case{5, 83, "key n", 99}, Case{5, 83, "key Y", 97},
                        Case{5, 83, "key ESC\nkey y", 97}, Case{5, 81, "key s", 97},
                        Case{5, 81, "key y\nkey n\nkey e", 99}, Case{5, 0, "key y", 0},
                        Case{5, 7, "key n", 7}, Case{650, 83, "key y", 97},
                        Case{650, 83, "click 370 194", 99}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " screen_result "
                                    << c.screen_result << " answered " << c.script);
    shared_state.screen_result = static_cast<std::int16_t>(c.screen_result);
    Script(c.script);
    ShowMessage(c.code);
    EXPECT_EQ(shared_state.screen_result, c.result_after);
  }
}

TEST_F(WindowTest, BellsBeforeErrorsOnly) {
  struct Case {
    int code;
    const char* script;
    const char* console;
  };
  for (const Case& c : {Case{1, "key SPACE", "\a\a"}, Case{309, "key SPACE", "\a\a"},
                        Case{371, "key SPACE", "\a\a"}, Case{399, "key SPACE", "\a\a"},
                        Case{5, "key y", ""}, Case{571, "key SPACE", ""}, Case{6, "", ""}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    Script(c.script);
    // Only the message itself runs inside the capture; the closing call comes after it and is
    // needed for code 6, which stays open.
    EXPECT_EQ(ConsoleOutput([&] { ShowMessage(c.code); }), c.console);
    ShowMessage(100);
  }
}

// The closing call must do nothing when no message is open, because callers send it without
// knowing, as the loop over the bells does after messages that have already closed.
TEST_F(WindowTest, CloseWithNothingOpenLeavesTheScreen) {
  PaintStripes();
  const auto before = SavePage();
  ShowMessage(100);
  EXPECT_TRUE(PageUnchanged(before));
  // Also once a "Please Wait" window has been closed already.
  ShowMessage(97);
  ShowMessage(100);
  ShowMessage(100);
  EXPECT_TRUE(PageUnchanged(before));
}

// --- Windows over windows ------------------------------------------------------------------

TEST_F(WindowTest, StackedWindowsGiveBackEachScreen) {
  // The window below has to be one that stays open without an answer, so it needs a call of its
  // own to close it. The window above opens and closes within a single call.
  struct Case {
    const char* what;
    std::function<void()> open_below;
    const char* answer_above;
    std::function<void()> window_above;
    std::function<void()> close_below;
  };
  const Case cases[] = {
      {"a message over the busy panel", [] { ShowBusyMessage(1); }, "key SPACE",
       [] { ShowMessage(1); }, [] { ShowBusyMessage(200); }},
      {"a database error over the busy panel", [] { ShowBusyMessage(9); }, "key SPACE",
       [] { show_database_error(100); }, [] { ShowBusyMessage(200); }},
      {"a database error over a Please Wait message", [] { ShowMessage(6); }, "key SPACE",
       [] { show_database_error(49); }, [] { ShowMessage(100); }},
      {"a missing database over a Please Wait message", [] { ShowMessage(403); }, "key SPACE",
       [] { show_database_missing(11); }, [] { ShowMessage(100); }},
      {"a message over the area-code panel", [] { ShowStartNotice(196); }, "key SPACE",
       [] { ShowMessage(1); }, [] { ShowStartNotice(201); }},
      {"the busy panel over a Please Wait message", [] { ShowMessage(82); }, "",
       [] {
         // The busy panel never waits for a key, so opening and closing it together makes it a
         // complete window for this test, with an empty script.
         ShowBusyMessage(5);
         ShowBusyMessage(200);
       },
       [] { ShowMessage(100); }},
      {"a database error over the area-code panel", [] { ShowStartNotice(196); }, "key SPACE",
       [] { show_database_error(12); }, [] { ShowStartNotice(201); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintStripes();
    const auto before = SavePage();
    // The key can be queued before the lower window opens, since that window does not read any
    // input.
    Script(c.answer_above);
    c.open_below();
    // The second picture includes the open lower window. Comparing with it after the upper window
    // has gone shows that the upper one saved its area apart from the lower one's; the comparison
    // with the first picture then shows that the lower window's saved area survived as well.
    const auto with_window_below = SavePage();
    c.window_above();
    EXPECT_TRUE(PageUnchanged(with_window_below));
    c.close_below();
    EXPECT_TRUE(PageUnchanged(before));
  }
}

TEST_F(WindowTest, WindowOpenedOverAPleaseWaitMessageTakesItsPlace) {
  // Both use the message window's place: the new one closes the notice first, so that after
  // it the screen is the one from before either.
  PaintStripes();
  const auto before = SavePage();
  ShowMessage(21);
  Script("key SPACE");
  // No closing call follows: message 1 has removed the notice before it, so its own closing
  // already leads back to the first screen.
  ShowMessage(1);
  EXPECT_TRUE(PageUnchanged(before));
  ShowMessage(22);
  // Two notices in a row need only one closing call, since 96 has closed 22 before it was drawn.
  ShowMessage(96);
  ShowMessage(100);
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_F(WindowTest, PleaseWaitMessageDrawnOverByTheNextScreenIsGoneForTheWindowsAfterIt) {
  // "Loading" is left open and the next screen is drawn over it: what the message saved under
  // it is stale, and no window may put it back.
  struct Case {
    const char* what;
    const char* answer;
    std::function<void()> window;
  };
  const Case cases[] = {
      {"a message", "key SPACE", [] { ShowMessage(309); }},
      {"a question", "key n", [] {
         // With 83 the question accepts N, so the scripted key ends it.
         shared_state.screen_result = 83;
         ShowMessage(5);
       }},
      {"the edit question", "key q", [] { AskEditExisting(2); }},
      {"the closing call alone", "", [] {}},
      {"another Please Wait message", "", [] { ShowMessage(97); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintPlainScreen();
    // The message saves part of the plain screen, and the stripes then painted over everything
    // stand for the next screen. Plain pixels that come back later would differ from the stripes.
    ShowMessage(96);
    PaintStripes();
    const auto next_screen = SavePage();
    Script(c.answer);
    c.window();
    // A window with an answer has closed by now and can be compared at once. Message 97 is still
    // open, so it is compared only after the closing call, which must not bring back anything for
    // the other cases.
    if (*c.answer != '\0') {
      EXPECT_TRUE(PageUnchanged(next_screen));
    }
    ShowMessage(100);
    EXPECT_TRUE(PageUnchanged(next_screen));
  }
}

// --- Busy panel, Please Wait, hourglass, selection prompt ----------------------------------

TEST_F(WindowTest, BusyPanelShowsItsWordAndCloses) {
  struct Case {
    int kind;
    int action_code;
    const char* word;
  };
  // Action code 50 turns the word of kind 1 from "Saving" into "Deleting", but leaves kind 9 at
  // "Printing".
  for (const Case& c : {Case{1, 0, "Saving"}, Case{1, 50, "Deleting"}, Case{5, 0, "Exporting"},
                        Case{9, 50, "Printing"}}) {
    SCOPED_TRACE(c.word);
    PaintStripes();
    const auto before = SavePage();
    shared_state.action_code = static_cast<std::int16_t>(c.action_code);
    ShowBusyMessage(c.kind);
    EXPECT_TRUE(OutlineIs(250, 149, 390, 200, 5));
    EXPECT_TRUE(RectangleIs(252, 151, 253, 198, 13));
    EXPECT_TRUE(RectangleIs(387, 151, 388, 198, 13));
    EXPECT_TRUE(RectangleIs(252, 197, 388, 198, 13));
    EXPECT_TRUE(RectangleIs(254, 152, 279, 158, 5));
    EXPECT_TRUE(RectangleIs(280, 151, 281, 159, 4));
    EXPECT_TRUE(RectangleIs(359, 151, 360, 159, 4));
    EXPECT_TRUE(OutlineIs(254, 160, 386, 196, 5));
    EXPECT_TRUE(OutlineIs(255, 161, 385, 195, 5));
    // SavePage keeps the rows one after another, 640 pixels each, so the pixel at x, y has index y
    // * 640 + x.
    EXPECT_EQ(pixel(249, 149), before[149 * 640 + 249]);
    EXPECT_EQ(pixel(391, 200), before[200 * 640 + 391]);
    // Writing the expected word and "Please Wait" again over the panel changes nothing: they
    // are there, in their colours, at their places.
    const auto panel = SavePage();
    // Both texts are centred on 320, the middle of the panel's columns 250 to 390. Font, gap and
    // colours must be the panel's own, or the second writing would change pixels.
    SetHeadingStyle(4, platform::kAlignCentre);
    platform::set_text_gap(2);
    platform::draw_text(320, 166, c.word);
    SetBarLabelStyle(5, 49, platform::kAlignCentre);
    platform::draw_text(320, 186, "Please Wait");
    EXPECT_TRUE(PageUnchanged(panel));
    ShowBusyMessage(200);
    EXPECT_TRUE(PageUnchanged(before));
  }
}

TEST_F(WindowTest, BusyPanelOpenedAgainKeepsTheScreenItSaved) {
  PaintStripes();
  const auto before = SavePage();
  ShowBusyMessage(1);
  // The second opening finds a panel already on the screen. If it saved the area again, closing
  // would put back the first panel and not the stripes.
  ShowBusyMessage(5);
  ShowBusyMessage(200);
  EXPECT_TRUE(PageUnchanged(before));
  ShowBusyMessage(200);
  EXPECT_TRUE(PageUnchanged(before));
}

TEST_F(WindowTest, HourglassPlaceCapsAndEraseColour) {
  struct Case {
    int kind;
    int top;
    int cap;
    int erase;
  };
  // Kind 4 stands higher than the others, at row 183, and kind 3 is the one with caps of colour
  // 11. The erase colour has to match the background on which each kind is shown.
  for (const Case& c : {Case{1, 268, 13, 3}, Case{2, 268, 13, 10}, Case{3, 268, 11, 15},
                        Case{4, 183, 13, 15}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    const std::uint32_t start = platform::bios_ticks();
    ShowHourglass(c.kind);
    // It blinked once: two changes of the clock second, at most two seconds.
    const std::uint32_t elapsed = platform::bios_ticks() - start;
    EXPECT_GT(elapsed, 0u);
    // The BIOS clock ticks about 18.2 times a second, so two seconds are about 36.4 ticks and 38
    // leaves a little room.
    EXPECT_LE(elapsed, 38u);
    EXPECT_TRUE(OutlineIs(311, c.top, 327, c.top + 2, 5));
    EXPECT_TRUE(OutlineIs(311, c.top + 20, 327, c.top + 22, 5));
    EXPECT_TRUE(RectangleIs(312, c.top + 1, 326, c.top + 1, c.cap));
    EXPECT_TRUE(RectangleIs(312, c.top + 21, 326, c.top + 21, c.cap));
    // The blink's erase is left around the redrawn glass, and nothing beyond it.
    EXPECT_TRUE(RectangleIs(309, c.top - 2, 329, c.top - 1, c.erase));
    EXPECT_TRUE(RectangleIs(309, c.top + 23, 329, c.top + 24, c.erase));
    EXPECT_EQ(pixel(308, c.top), 0);
    EXPECT_EQ(pixel(330, c.top), 0);
    EXPECT_EQ(pixel(319, c.top + 25), 0);
  }
}

TEST_F(WindowTest, PleaseWaitIsCentredUnderTheWindow) {
  std::memset(platform::page(0).pixel, 15, sizeof(platform::Page::pixel));
  ShowPleaseWait(115);
  // Eleven characters of 6 pixels centred on 320, in the bold small font, at y 211.
  EXPECT_GT(CountColor(287, 211, 352, 218, 5), 0);
  // The page was white, so any pixel of colour 5 belongs to the text; these three areas lie above,
  // left and right of it.
  EXPECT_EQ(CountColor(0, 0, 639, 210, 5), 0);
  EXPECT_EQ(CountColor(0, 0, 286, 349, 5), 0);
  EXPECT_EQ(CountColor(354, 0, 639, 349, 5), 0);
}

TEST_F(WindowTest, SelectionPromptDrawnAndCleared) {
  PaintStripes();
  const auto before = SavePage();
  ShowSelectionPrompt(1, 100, 255);
  EXPECT_TRUE(OutlineIs(100, 255, 540, 286, 5));
  EXPECT_TRUE(OutlineIs(101, 256, 539, 285, 13));
  EXPECT_TRUE(OutlineIs(104, 266, 536, 282, 13));
  EXPECT_TRUE(OutlineIs(105, 267, 535, 281, 5));
  EXPECT_TRUE(RectangleIs(106, 268, 200, 280, 15));  // the field, left of the text
  EXPECT_TRUE(RectangleIs(273, 257, 274, 265, 12));
  EXPECT_TRUE(RectangleIs(277, 257, 278, 265, 12));
  EXPECT_TRUE(RectangleIs(362, 257, 363, 265, 12));
  EXPECT_TRUE(RectangleIs(366, 257, 367, 265, 12));
  EXPECT_TRUE(RectangleIs(275, 257, 276, 265, 11));
  EXPECT_GT(CountColor(106, 268, 534, 280, 5), 0);  // "Please Make a Selection"
  EXPECT_EQ(pixel(99, 255), before[255 * 640 + 99]);
  EXPECT_EQ(pixel(541, 286), before[286 * 640 + 541]);
  ShowSelectionPrompt(200, 100, 255);
  // The prompt does not put back what it covered. Clearing leaves its whole rectangle white, and
  // only the pixels around it keep their stripes.
  EXPECT_TRUE(RectangleIs(100, 255, 540, 286, 15));
  EXPECT_EQ(pixel(100, 287), before[287 * 640 + 100]);
  EXPECT_EQ(pixel(541, 255), before[255 * 640 + 541]);
}

// --- Edit existing and start notices -------------------------------------------------------

TEST_F(WindowTest, EditExistingSetsTheCodes) {
  struct Case {
    int item_kind;
    const char* script;
    int action_code;
    int screen_result;
  };
  // The first answer sets action code 5 and screen result 1000. Any other key, Esc or the second
  // button sets action code 99 and leaves the screen result as it was, here 7.
  for (const Case& c : {Case{2, "key e", 5, 1000}, Case{5, "key E", 5, 1000},
                        Case{2, "key x", 99, 7}, Case{5, "key ESC", 99, 7},
                        Case{2, "click 270 194", 5, 1000}, Case{5, "click 370 194", 99, 7}}) {
    SCOPED_TRACE(testing::Message() << "item " << c.item_kind << " answered " << c.script);
    PaintStripes();
    const auto before = SavePage();
    // The starting values differ from those the first answer sets, so a code that was changed can
    // be told from one that was left alone.
    shared_state.action_code = 15;
    shared_state.screen_result = 7;
    Script(c.script);
    AskEditExisting(c.item_kind);
    EXPECT_EQ(shared_state.action_code, c.action_code);
    EXPECT_EQ(shared_state.screen_result, c.screen_result);
    EXPECT_TRUE(PageUnchanged(before));
  }
}

TEST_F(WindowTest, EditExistingAndStartNoticesLookAsReviewed) {
  for (int item_kind : {2, 5}) {
    PaintPlainScreen();
    const std::string name = "message-edit-" + std::to_string(item_kind);
    ShowWhileWaiting(name, "key x", [&] { AskEditExisting(item_kind); });
    ExpectMatchesGolden(name);
  }
  PaintPlainScreen();
  ShowWhileWaiting("message-start-0", "key SPACE", [] { ShowStartNotice(0); });
  ExpectMatchesGolden("message-start-0");
  PaintPlainScreen();
  // Notice 196 returns without waiting, so its picture is compared directly on page 0, and 201
  // closes it afterwards.
  ShowStartNotice(196);
  ExpectMatchesGolden("message-start-196");
  ShowStartNotice(201);
}

TEST_F(WindowTest, StartNoticesGiveBackTheScreen) {
  PaintStripes();
  const auto before = SavePage();
  Script("key SPACE");
  ShowStartNotice(0);
  EXPECT_TRUE(PageUnchanged(before));

  ShowStartNotice(196);
  EXPECT_TRUE(RectangleIs(206, 140, 230, 150, 7));  // the grey client, left of the text
  for (int y = 0; y <= 110; ++y) {  // the covered area waits at the top left of page 1
    for (int x = 0; x <= 240; ++x) {
      // Pixel 0, 0 of page 1 must hold what was at 200, 115 on page 0. The 241 by 111 pixels are
      // the full frame, columns 200 to 440 and rows 115 to 225. ASSERT stops at the first wrong
      // pixel, where EXPECT could report thousands.
      ASSERT_EQ(pixel(x, y, 1), before[(y + 115) * 640 + x + 200]) << x << "," << y;
    }
  }
  ShowStartNotice(201);
  EXPECT_TRUE(PageUnchanged(before));
}

// --- Database windows ----------------------------------------------------------------------

TEST_F(WindowTest, DatabaseWindowsGiveBackTheScreenForEveryCode) {
  for (int code : {7, 12, 17, 18, 19, 32, 37, 38, 39, 47, 48, 49, 53, 55, 61, 63, 70, 71, 73,
                   100, 250}) {
    SCOPED_TRACE(testing::Message() << "database error " << code);
    PaintStripes();
    const auto before = SavePage();
    Script("key SPACE");
    // The bells are checked in the same run as the screen: both kinds of database window ring
    // twice.
    EXPECT_EQ(ConsoleOutput([&] { show_database_error(code); }), "\a\a");
    EXPECT_TRUE(PageUnchanged(before));
  }
  for (int code : {10, 11}) {
    SCOPED_TRACE(testing::Message() << "database missing " << code);
    PaintStripes();
    const auto before = SavePage();
    Script("key ESC");
    EXPECT_EQ(ConsoleOutput([&] { show_database_missing(code); }), "\a\a");
    EXPECT_TRUE(PageUnchanged(before));
  }
}

// Draws a line of pieces centred on 320 as the windows must, to compare with what they drew.
void WriteLine(int y, std::initializer_list<std::pair<const char*, int>> pieces,
               int space_after_first = 0) {
  // The font must be set before the call, as the widths are measured in the current one. Pieces 30
  // and 54 wide with a gap of 10 make 94, so the line starts at 320 - 47 = 273 and the second
  // piece at 273 + 30 + 10 = 313.
  int width = space_after_first;
  for (const auto& [text, color] : pieces) width += platform::text_width(text);
  int x = 320 - width / 2;
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  bool first = true;
  for (const auto& [text, color] : pieces) {
    platform::set_text_colors(color, 15);
    platform::draw_text(x, y, text);
    // The extra space follows the first piece only, just as it was counted once in the width.
    x += platform::text_width(text) + (first ? space_after_first : 0);
    first = false;
  }
}

TEST_F(WindowTest, DatabaseErrorLinesOfTheCode) {
  struct Case {
    int code;
    std::function<void()> lines;  // writes the lines the window must show
    int blank_from;               // client rows from here to the buttons stay white
  };
  const auto error_word = [](int y, const char* operation) {
    // The heading style comes first because the gap, a space plus 4 pixels, is measured in that
    // font. It also stays set for the lines written after this one.
    SetHeadingStyle(5);
    WriteLine(y, {{"Error", 4}, {operation, 5}}, platform::text_width(" ") + 4);
  };
  // Most of these windows put their lines at 131, 148 and 165. Code 100 has only two, at 137 and
  // 159, and code 250 only the first, so its blank area begins as early as row 148.
  const Case cases[] = {
      {53,
       [&] {
         error_word(131, "Inserting");
         WriteLine(148, {{"Inserting", 4}, {"in", 5}});
         WriteLine(165, {{"Database", 5}});
       },
       181},
      {55,
       [&] {
         error_word(131, "Inserting");
         WriteLine(148, {{"Date ", 4}, {"in", 5}});
         WriteLine(165, {{"Database", 5}});
       },
       181},
      {39,
       [&] {
         error_word(131, "Closing");
         WriteLine(148, {{"Sales Cycle Planner", 4}});
         WriteLine(165, {{"Database", 5}});
       },
       181},
      {100,
       [&] {
         error_word(137, "Searching");
         WriteLine(159, {{"for Key", 5}});
       },
       175},
      {250, [&] { error_word(131, "Opening"); }, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "database error " << c.code);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    ShowWhileWaiting("dberror-lines", "key SPACE", [&] { show_database_error(c.code); });
    // Writing the expected lines again cannot reveal an additional line, as it would simply stay
    // where it is. This check finds one below the expected text; row 183 is the last one above the
    // buttons.
    EXPECT_TRUE(RectangleIs(206, c.blank_from, 434, 183, 15));
    const auto shown = SavePage();
    c.lines();
    // The shot on page 0 stays the same only if the window had written the same words in the same
    // font, colours and places.
    EXPECT_TRUE(PageUnchanged(shown));
  }
}

TEST_F(WindowTest, DatabaseWindowsLookAsReviewed) {
  for (int code : {53, 100, 250}) {
    const std::string name = "dberror-" + std::to_string(code);
    PaintPlainScreen();
    ShowWhileWaiting(name, "key SPACE", [&] { show_database_error(code); });
    ExpectMatchesGolden(name);
  }
  for (int code : {10, 11}) {
    const std::string name = "dbmissing-" + std::to_string(code);
    PaintPlainScreen();
    ShowWhileWaiting(name, "key SPACE", [&] { show_database_missing(code); });
    ExpectMatchesGolden(name);
  }
}

}  // namespace

TEST_F(WindowTest, ALockThatStayedTakenShowsTheDatabaseInUse) {
  struct Case {
    int code;
    const char* database;
  };
  const Case cases[] = {{19, "Sales Cycle Planner"}, {17, "Calendar"}, {18, "Activity Tickler"},
                        {12, "Phone List"},          {61, "Help"},     {71, "Organizer Parameters"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "locking code " << c.code);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    // Set before the window opens, because show_database_error chooses its text by this value as
    // well as by the code. Code 19 appears in this test with 11, 12, -62 and 13 and gives a
    // different window each time.
    engine_error = 11;
    ShowWhileWaiting("dbinuse-lines", "key SPACE", [&] { show_database_error(c.code); });
    const auto shown = SavePage();
    SetHeadingStyle(5);
    WriteLine(131, {{c.database, 4}});
    WriteLine(148, {{"Database in Use", 5}});
    WriteLine(165, {{"Please Try Again", 4}});
    EXPECT_TRUE(PageUnchanged(shown));
  }
  // Any other lock failure is the error window of the code.
  std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
  // The same code as in the first case above, so that only the changed error can account for the
  // different window.
  engine_error = 12;
  ShowWhileWaiting("dberror-lines", "key SPACE", [&] { show_database_error(19); });
  const auto shown = SavePage();
  SetHeadingStyle(5);
  WriteLine(131, {{"Error", 4}, {"Locking", 5}}, platform::text_width(" ") + 4);
  WriteLine(148, {{"Sales Cycle Planner", 4}});
  WriteLine(165, {{"Database", 5}});
  EXPECT_TRUE(PageUnchanged(shown));
  // An error that says what is wrong gives it and what to do, under the database's name or,
  // for a code that names none, the failed operation.
  struct Problem {
    int code;
    int error;
    // Null for a code that names no database, such as 53; the first line is then the failed
    // operation.
    const char* first;
    const char* wrong;
    const char* to_do;
  };
  // The error decides the second and third lines and the code the first: 19 and 49 share the same
  // advice although their errors, 13 and 30, differ.
  const Problem problems[] = {
      {19, -62, "Sales Cycle Planner", "Database Damaged", "Run kavro-db repair"},
      {17, -22, "Calendar", "Database Damaged", "Run kavro-db repair"},
      {19, 13, "Sales Cycle Planner", "Cannot Write in", "this Directory"},
      {49, 30, "Sales Cycle Planner", "Cannot Write in", "this Directory"},
      {53, 28, nullptr, "Disk Full", "Nothing Was Saved"},
  };
  for (const Problem& p : problems) {
    SCOPED_TRACE(testing::Message() << "code " << p.code << ", error " << p.error);
    std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel));
    engine_error = p.error;
    ShowWhileWaiting("dbproblem-lines", "key SPACE", [&] { show_database_error(p.code); });
    const auto problem_shown = SavePage();
    SetHeadingStyle(5);
    if (p.first != nullptr) {
      WriteLine(131, {{p.first, 4}});
    } else {
      WriteLine(131, {{"Error", 4}, {"Inserting", 5}}, platform::text_width(" ") + 4);
    }
    WriteLine(148, {{p.wrong, 5}});
    WriteLine(165, {{p.to_do, 4}});
    EXPECT_TRUE(PageUnchanged(problem_shown));
  }

  PaintPlainScreen();
  // The loop above left another error behind, so the value for a database in use has to be set
  // again before the picture is taken.
  engine_error = 11;
  ShowWhileWaiting("dbinuse-19", "key SPACE", [] { show_database_error(19); });
  ExpectMatchesGolden("dbinuse-19");
}
