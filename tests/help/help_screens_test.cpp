// Tests of the help screens: the pages of a help text and the way through them to the icon
// page and back to the caller's screen, the key test, the faults of a missing database, a
// missing topic and damaged records, and reviewed pictures.
#include <algorithm>
#include <cstring>
#include <string>

#include "help/help_screens.h"
#include "help_test_support.h"
#include "ui/drawing.h"
#include "ui/keycons.h"
#include "ui/windows.h"

namespace {

const char* const kTwoPages =
    "1   |Sample Entry Screen\n"
    "0   |Type the answer into the box and end it with a key below.\n"
    "2 3 |F2 - Saves the answers and leaves the screen\n"
    "2 6 |ESC - Leaves the screen without saving\n"
    "3 1 |Enter - Takes the answer and moves on\n"
    "3 4 |Shift-Tab - Moves back\n"
    "4 1 |Type a letter to choose a customer\n"
    "5 1 |\n"
    "8   |\n"
    "1   |Keycons\n"
    "0   |Click a keycon to do what its key does.\n"
    "9   |\n";

class HelpScreensTest : public HelpTest {};

TEST_F(HelpScreensTest, TwoPagesThenIconsThenTheScreenBack) {
  MakeHelpDatabase({Record("055", kTwoPages)});
  SetTopic("055");
  PaintBusyScreen();
  const auto before = SavePage();
  Script("shot " + ShotPath("page1") + "\nkey ENTER\nshot " + ShotPath("enter") + "\nkey SPACE\nshot " +
         ShotPath("page2") + "\nkey SPACE\nshot " + ShotPath("icons") + "\nkey SPACE");
  show_help();
  EXPECT_TRUE(PageUnchanged(before));
  LoadShot("page1");
  ExpectMatchesGolden("help-page1");
  LoadShot("enter");
  ExpectMatchesGolden("help-key-test");
  LoadShot("page2");
  ExpectMatchesGolden("help-page2");
  LoadShot("icons");
  ExpectMatchesGolden("help-icons");
}

}  // namespace

namespace {

// A record given byte by byte, for the damage a writer of the database could leave.
std::string RawRecord(const char* topic) {
  std::string record(kHelpRecordSize, '\0');
  std::memcpy(record.data(), topic, 4);
  return record;
}
void SetRawLine(std::string& record, int i, const char* code, const std::string& text) {
  std::memcpy(record.data() + kHelpCodeOffset + 4 * i, code, 4);
  std::memcpy(record.data() + kHelpTextOffset + kHelpTextSize * i, text.data(),
              std::min<std::size_t>(text.size(), kHelpTextSize));
}

class HelpFlowTest : public HelpTest {
 protected:
  // Opens the help of the topic over the busy screen with the script; the screen must come
  // back unchanged and the caller's codes stay as they were.
  void RunHelp(const char* topic, const std::string& script) {
    SetTopic(topic);
    shared_state.action_code = 15;
    PaintBusyScreen();
    busy_ = SavePage();
    Script(script);
    show_help();
    EXPECT_TRUE(PageUnchanged(busy_));
    EXPECT_EQ(shared_state.action_code, 15);
  }

  // After LoadShot: nothing was drawn outside the window's columns.
  ::testing::AssertionResult OutsideWindowUnchanged() {
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (x >= 50 && x <= 590) continue;
        if (pixel(x, y) != busy_[y * 640 + x]) {
          return ::testing::AssertionFailure() << "(" << x << "," << y << ") changed";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The prompt's first line of the page that ends at `bottom` shows the message.
  static ::testing::AssertionResult PromptShows(int bottom, const char* message) {
    const auto shot = SavePage();
    FilledBox(5, 57, bottom - 25, 583, bottom - 15);
    SetBarLabelStyle(15, 48);
    DrawCentredPieces(320, bottom - 23, {{message, 14}});
    return PageUnchanged(shot);
  }

  // The bottom of page 1 of a source's text.
  static int PageBottom(const std::string& record, int page) {
    HelpText text;
    ReadHelpRecord(record.data(), record.data(), text);
    int first = 0;
    int last = 0;
    HelpPageLines(text, page, first, last);
    return 175 + std::min(MeasureHelpPage(text, first, last).height, kHelpMaxPageHeight) / 2;
  }

  std::vector<std::uint8_t> busy_;
};

TEST_F(HelpFlowTest, MissingDatabaseShowsItsWindowAndTheCallerGoesOn) {
  RunHelp("055", "shot " + ShotPath("missing") + "\nkey SPACE");
  LoadShot("missing");
  ExpectMatchesGolden("help-database-missing");
}

TEST_F(HelpFlowTest, TopicWithoutRecordShowsTheNoHelpPageNotTheLastRecord) {
  MakeHelpDatabase({Record("006", kTwoPages)});
  RunHelp("006", "key ESC");
  RunHelp("055", "shot " + ShotPath("none") + "\nkey SPACE\nshot " + ShotPath("icons") +
                     "\nkey SPACE");
  LoadShot("none");
  ExpectMatchesGolden("help-no-topic");
  LoadShot("icons");
  EXPECT_EQ(pixel(300, 298), 11);  // the icon page came next
}

// The page flow: Esc leaves from any page; any other key goes on, through the icon page.
TEST_F(HelpFlowTest, PagesFollowTheTextsBreaksWhateverTheKeysTested) {
  struct FlowCase {
    const char* name;
    const char* source;
    const char* keys;  // after the shot of page 1
    int icon_shot;     // 1 when the last shot is the icon page
  };
  const FlowCase cases[] = {
      // One page: Esc leaves at once.
      {"OnePageEsc", "0   |One page\n9   |\n", "key ESC", 0},
      // One page without an end line: a key still reaches the icon page.
      {"NoEndLine", "0   |One page\n", "key SPACE\nshot ICONS\nkey SPACE", 1},
      // Testing F2 and Enter does not change the flow; F5, not on the page, goes on.
      {"TestedKeysThenF5", "2 3 |F2 - Save\n3 1 |Enter - On\n8   |\n0   |Two\n9   |\n",
       "key F2\nkey ENTER\nkey F5\nkey F2\nkey SPACE\nshot ICONS\nkey SPACE", 1},
      // A page break without an end line: page 2 is empty and the icon page follows.
      {"BreakWithoutEnd", "0   |One\n8   |\n0   |Never shown\n",
       "key SPACE\nkey SPACE\nshot ICONS\nkey SPACE", 1},
      // The right button goes on like a key.
      {"RightButton", "0   |One\n9   |\n", "rclick 300 150\nshot ICONS\nkey SPACE", 1},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSharedState();
    std::string record;
    std::string problem;
    if (!CompileHelpSource("055.txt", c.source, record, problem)) {
      // Sources the tool refuses are still written by other programs: store them raw.
      record = RawRecord("055");
      int i = 0;
      std::string source = c.source;
      for (std::size_t start = 0; start < source.size(); ++i) {
        const std::size_t stop = source.find('\n', start);
        const std::string line = source.substr(start, stop - start);
        SetRawLine(record, i, line.substr(0, 4).c_str(), line.substr(5));
        start = stop + 1;
      }
    }
    MakeHelpDatabase({record});
    std::string keys = c.keys;
    if (const auto at = keys.find("ICONS"); at != std::string::npos) {
      keys.replace(at, 5, ShotPath("icons"));
    }
    RunHelp("055", "shot " + ShotPath("first") + "\n" + keys);
    if (c.icon_shot == 1) {
      LoadShot("icons");
      EXPECT_EQ(pixel(300, 298), 11);
      EXPECT_EQ(pixel(70, 44 + 6), 15);  // the icon page's white page, not a text page's
    }
  }
}

TEST_F(HelpFlowTest, DamagedRecordsAreDrawnInsideTheWindow) {
  std::string garbage = RawRecord("055");
  for (int i = 0; i < kHelpLineCount; ++i) {
    SetRawLine(garbage, i, i % 3 == 0 ? "\x01\xff\x00\x00" : "5 9 ", std::string(81, 'W'));
  }
  std::string tall = RawRecord("055");
  for (int i = 0; i < kHelpLineCount - 1; ++i) SetRawLine(tall, i, "2k3 ", std::string(80, 'M'));
  SetRawLine(tall, kHelpLineCount - 1, "9   ", "");
  for (const std::string& record : {garbage, tall}) {
    MakeHelpDatabase({record});
    RunHelp("055", "shot " + ShotPath("damaged") + "\nkey ESC");
    LoadShot("damaged");
    EXPECT_TRUE(OutsideWindowUnchanged());
    EXPECT_EQ(pixel(50, 346), busy_[346 * 640 + 50]);
  }
  // The tall text's window reaches its tallest, no further; the garbage has no end line, so
  // its page shows nothing.
  EXPECT_EQ(pixel(50, 4), 5);
  EXPECT_EQ(pixel(50, 3), busy_[3 * 640 + 50]);
}

// Each key's test says what the key does; a little later the prompt, which tells how to go
// on and how to leave, is back and the page is as it was before the test.
TEST_F(HelpFlowTest, TheKeyTestShowsEachKeysMessageAndThenThePromptAgain) {
  const std::string two_pages = Record("055", kTwoPages);
  const std::string editing_keys = Record("055",
                                          "3 1 |Enter - Takes the answer\n"
                                          "3 2 |Backspace - Rubs out the character left of the cursor\n"
                                          "3 3 |Tab - Takes the answer\n"
                                          "3 4 |Shift-Tab - Moves back to the box before\n"
                                          "9   |\n");
  struct KeyCase {
    const std::string& record;
    const char* input;
    const char* message;
  };
  const KeyCase cases[] = {
      {two_pages, "key ENTER", "Move to next input line"},
      {two_pages, "key SHIFT-TAB", "Move back to previous input line"},
      {two_pages, "key c", "Customer Name at position 'c' selected"},
      {two_pages, "key C", "Customer Name at position 'c' selected"},
      // A click on the Shift-Tab picture, and on the letter e's key.
      {two_pages, "click 70 160", "Move back to previous input line"},
      {two_pages, "click 128 182", "Customer Name at position 'e' selected"},
      {editing_keys, "key BACKSPACE", "Rub out the character left of the cursor"},
      {editing_keys, "key TAB", "Move to next input line"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.input);
    MakeHelpDatabase({c.record});
    RunHelp("055", "shot " + ShotPath("before") + "\n" + c.input + "\nshot " + ShotPath("test") +
                       "\nwait 40\nshot " + ShotPath("later") + "\nkey ESC");
    LoadShot("test");
    EXPECT_TRUE(PromptShows(PageBottom(c.record, 1), c.message));
    LoadShot("before");
    const auto before = SavePage();
    LoadShot("later");
    EXPECT_TRUE(PageUnchanged(before));
  }
  // F2 has no message: the prompt stays, and its line is drawn in its colours again.
  MakeHelpDatabase({two_pages});
  RunHelp("055", "shot " + ShotPath("before") + "\nkey F2\nshot " + ShotPath("after") +
                     "\nkey ESC");
  LoadShot("before");
  const auto before = SavePage();
  LoadShot("after");
  EXPECT_TRUE(PageUnchanged(before));
}

// The digit row names phases on the phase menu and days on the other screens.
TEST_F(HelpFlowTest, TheDigitRowNamesWhatItChooses) {
  const std::string digits = Record("065", "4 5 |Choose by its number\n9   |\n");
  MakeHelpDatabase({digits});
  const int bottom = PageBottom(digits, 1);
  const struct {
    int screen_code;
    const char* message;
  } cases[] = {{901, "Phase at position '3' selected"}, {711, "Day at position '3' selected"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen_code);
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    RunHelp("065", "key 3\nshot " + ShotPath("digit") + "\nkey ESC");
    LoadShot("digit");
    EXPECT_TRUE(PromptShows(bottom, c.message));
  }
}

TEST_F(HelpFlowTest, ThePhoneCardAlwaysShowsTheTestingPrompt) {
  const std::string record = Record("075", "0   |No keys here\n9   |\n");
  MakeHelpDatabase({record});
  const int bottom = PageBottom(record, 1);
  for (int screen : {221, 211}) {
    SCOPED_TRACE(screen);
    shared_state.screen_code = static_cast<std::int16_t>(screen);
    RunHelp("075", "shot " + ShotPath("card") + "\nkey ESC");
    LoadShot("card");
    // "Type Displayed Keys ..." in colour 13 on the prompt's first line.
    EXPECT_EQ(CountColor(57, bottom - 23, 583, bottom - 16, 13) > 0, screen == 221);
  }
}

// The three icon pages, the flip of a pop-up keycon to its key and an icon's test.
TEST_F(HelpFlowTest, IconPageVariants) {
  MakeHelpDatabase({Record("055", "0   |One page\n9   |\n")});
  struct VariantCase {
    int screen_code;
    const char* golden;
  };
  for (const VariantCase& c : {VariantCase{99, "help-icons-plain"},
                               VariantCase{221, "help-icons-phone-card"},
                               VariantCase{812, "help-icons-tickler-day"}}) {
    SCOPED_TRACE(c.screen_code);
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    RunHelp("055", "key SPACE\nshot " + ShotPath("icons") + "\nkey SPACE");
    LoadShot("icons");
    ExpectMatchesGolden(c.golden);
  }
  // Without the word button: the Tickler keycon is at (70, 63). The right button flips it to
  // its F12 key, a left click tests it and leaves it flipped, a click beside it does nothing,
  // and the right button beside it ends the page.
  shared_state.screen_code = 99;
  RunHelp("055", "key SPACE\nrclick 80 70\nshot " + ShotPath("flipped") +
                     "\nclick 80 70\nclick 300 70\nshot " + ShotPath("tested") +
                     "\nrclick 300 200");
  LoadShot("flipped");
  const auto flipped = SavePage();
  FilledBox(15, 70, 63, 110, 91);
  DrawKeyKeycon(25, 70, 63);
  EXPECT_TRUE(PageUnchanged(flipped));
  LoadShot("tested");
  EXPECT_TRUE(PageUnchanged(flipped));
  // With the word button the phone card's button flips to its F6 key.
  shared_state.screen_code = 221;
  RunHelp("055", "key SPACE\nrclick 100 60\nshot " + ShotPath("word") + "\nkey SPACE");
  LoadShot("word");
  const auto word = SavePage();
  FilledBox(15, 70, 47, 160, 75);
  DrawKeyKeycon(100, 70, 47);
  EXPECT_TRUE(PageUnchanged(word));
}

}  // namespace
