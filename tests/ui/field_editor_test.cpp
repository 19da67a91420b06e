// Tests of the field entry editor driven by scripted keys and clicks: how each key ends a
// field, the n-th character, the local area code's refusals, overwrite and insert, scrolling
// of a long text, the cursor and the cell it gives back, clicks on form fields and on the
// keycons of the bar and the top row, the keycon-display switch with its saved parameters,
// the right-click flip of a pop-up keycon and the start of an event transfer.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_support.h"
#include "engine/schemas/databases.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/field_editor.h"
#include "ui/keycon_bar.h"
#include "ui/keycons.h"

namespace {

namespace fs = std::filesystem;

// A field of the tests: 230 pixels wide at (100, 150), as the Calendar's slots are.
constexpr int kX = 100;
// Top row of the field; FieldBottom derives the last row from it.
constexpr int kY = 150;
// The last column that belongs to the field, so loops over the strip run up to and including it.
constexpr int kR = 328;

// Gives each test a white page and a scripted headless backend, and offers helpers that compare
// the field with text drawn afresh. EditField takes its input from the script and leaves its
// results in shared_state, so a test sets the shared fields first, then calls Script, then
// EditField, and reads the outcome afterwards.
class EditorTest : public ScreenTest {
 protected:
  // The base fixture must be set up before the page is painted, since painting writes to its page
  // 0.
  void SetUp() override {
    ScreenTest::SetUp();
    PaintWhite();
  }

  // Clears everything that outlives a test: the script variable, the running backend, the shared
  // fields and the screen store.
  void TearDown() override {
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
    reset_shared_state();
    screen_store(0, kStoreRelease);  // the next test finds no store installed
  }

  // Starts the headless backend again, reading its input from these script lines; a line
  // "shot NAME" takes the picture that ReadShot(NAME) reads.
  static void Script(const std::string& lines) {
    std::string script;
    std::istringstream input(lines);
    for (std::string line; std::getline(input, line);) {
      // rfind with position 0 matches only at the start of the line, so a "type" line that
      // contains "shot " is left alone.
      if (line.rfind("shot ", 0) == 0) {
        const std::string shot = ShotPath(line.substr(5));
        // A picture left by an earlier run is deleted first; otherwise ReadShot could read it when
        // the script never reached this line.
        std::remove(shot.c_str());
        line = "shot " + shot;
      }
      script += line + "\n";
    }
    // The loop ends every line with a newline, so the last one is dropped before the base Script
    // adds its own.
    if (!script.empty()) script.pop_back();  // Script ends the last line itself
    ScreenTest::Script(script);
  }

  // The process id in the name keeps test programs running at the same time from overwriting each
  // other's pictures.
  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_editor_" + std::to_string(getpid()) + "_" + name +
           ".png";
  }

  // A pixel is one byte holding its colour, so a single memset with 15 paints the page white.
  static void PaintWhite() {
    std::memset(platform::page(0).pixel, 15, sizeof(platform::Page::pixel));
  }

  // Returns void because ASSERT_TRUE leaves the function with a plain return, which a function
  // with a result would not allow.
  static void ReadShot(const std::string& name, platform::Page& into) {
    ASSERT_TRUE(platform::read_png(ShotPath(name), into)) << "no shot " << name;
  }

  // The field's text style: font 1, colour 5, face 32, gap 1 (2 for the area code).
  static void FieldStyle(int gap = 1) {
    platform::set_text_font(shared_state.font_hlv13);
    platform::set_text_colors(5, 15);
    platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
    platform::set_text_face(platform::kFaceTransparent);
    platform::set_text_gap(gap);
  }

  // The style is set first because char_height measures the current font. The field is at least 13
  // rows high, and the last row is inclusive: a height of 13 gives 150 + 13 - 1 = 162.
  static int FieldBottom() {
    FieldStyle();
    return kY + std::max(platform::char_height(), 13) - 1;
  }

  // The strip of the field in `shot` shows exactly `text` drawn from the field's left edge
  // on white, clipped to the field.
  static ::testing::AssertionResult FieldShows(const platform::Page& shot, const char* text) {
    // The expected text is drawn on page 0 itself, so the page is saved here and put back before
    // returning.
    const std::vector<std::uint8_t> saved = SavePage();
    const int bottom = FieldBottom();
    FilledBox(15, kX, kY, kR, bottom);
    FieldStyle();
    // Without the clip, a text longer than the field would be drawn past kR; with it, the text is
    // cut at the edge.
    platform::set_text_clip(kX, kY, kR, bottom);
    platform::draw_text(kX, kY, text);
    platform::clear_text_clip();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The result is part of the loop condition, so the first differing pixel ends both loops and
    // is the one reported.
    for (int y = kY; y <= bottom && result; ++y) {
      for (int x = kX; x <= kR; ++x) {
        if (shot.pixel[y][x] != pixel(x, y)) {
          result = ::testing::AssertionFailure() << "(" << x << "," << y << ") is "
                                                 << int(shot.pixel[y][x]) << " where \"" << text
                                                 << "\" has " << pixel(x, y);
          break;
        }
      }
    }
    std::memcpy(platform::page(0).pixel, saved.data(), saved.size());
    return result;
  }

  // The first index from which the text drawn in the field matches the shot, or -1.
  static int VisibleFrom(const platform::Page& shot) {
    // Tries the text from each starting character in turn, so 0 means it has not scrolled and 7
    // means the first seven characters are out of view. It reads edit_buffer as it stands now, so
    // the text must not have changed since the picture was taken. An empty text gives -1.
    const int length = static_cast<int>(std::strlen(shared_state.edit_buffer));
    for (int first = 0; first < length; ++first) {
      if (FieldShows(shot, shared_state.edit_buffer + first)) return first;
    }
    return -1;
  }

  // The pixel advance of the text's first `count` characters in the field style.
  static int Advance(const char* text, int count, int gap = 1) {
    // The gap is added after every character, the last one included, so kX plus the result is
    // where the next character would start. For three characters with a gap of 2 that is their
    // widths plus 6.
    FieldStyle(gap);
    int width = 0;
    for (int i = 0; i < count; ++i) width += platform::char_width(text[i]) + gap;
    return width;
  }
};

// --- How a key ends the field --------------------------------------------------------------

TEST_F(EditorTest, KeysEndTheFieldWithTheirOutcome) {
  // field_nav_before is what the caller left in field_nav; the four numbers after it are what
  // EditField must leave behind.
  struct Case {
    const char* name;
    const char* script;
    int field_nav_before;
    int last_key, field_exit, field_nav, field_back;
    const char* text;
  };
  // field_exit tells how the field ended: 0 with text taken, 1 for going back, 2 for Esc or a
  // function key, 3 for Enter or Tab on an empty field. Function keys arrive in last_key as 58
  // plus their number, so F2 is 60 and F8 is 66. Going back reports no key at all, only
  // field_exit, field_nav and field_back.
  const Case cases[] = {
      {"Enter on an empty field", "key ENTER", 0, 13, 3, 0, 0, ""},
      {"Enter after typing", "type ab\nkey ENTER", 0, 13, 0, 0, 0, "ab"},
      {"Tab on an empty field", "key TAB", 0, 9, 3, 0, 0, ""},
      {"Enter on a revised value goes forward", "type x\nkey ENTER", 1, 13, 0, 0, 0, "x"},
      {"Down", "type x\nkey DOWN", 1, 80, 0, 0, 0, "x"},
      {"Up goes back", "type x\nkey UP", 0, 0, 0, 1, 1, "x"},
      {"Shift-Tab goes back", "key SHIFT-TAB", 0, 0, 0, 1, 1, ""},
      {"Esc", "type x\nkey ESC", 0, 27, 2, 0, 0, "x"},
      {"F2 saves and goes forward", "key F2", 1, 60, 2, 0, 0, ""},
      {"F8 on another program keeps field_nav", "key F8", 1, 66, 2, 1, 0, ""},
      {"F3 is ignored", "key F3\nkey ENTER", 0, 13, 3, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shared_state();
    // 9 means the keycon display is off, and 0, the value after a reset, means it is on.
    shared_state.keycon_display = 9;
    // The F8 row depends on this program code: there field_nav must stay 1, while F2 clears it.
    shared_state.program_code = 7;
    shared_state.field_nav = static_cast<std::int16_t>(c.field_nav_before);
    shared_state.field_exit = 2;  // what an earlier field left: a normal end must clear it
    Script(c.script);
    EditField(40, kX, kY, kR);
    EXPECT_EQ(shared_state.last_key, c.last_key);
    EXPECT_EQ(shared_state.field_exit, c.field_exit);
    EXPECT_EQ(shared_state.field_nav, c.field_nav);
    EXPECT_EQ(shared_state.field_back, c.field_back);
    EXPECT_STREQ(shared_state.edit_buffer, c.text);
  }
}

TEST_F(EditorTest, TheNthCharacterEndsTheFieldWithoutAKey) {
  shared_state.keycon_display = 9;
  shared_state.field_nav = 1;  // a revised value: typing the field full leaves this alone
  Script("type abcde\nkey ESC");  // the Esc must stay unread
  // The first argument is the number of characters at which the field ends by itself, here the
  // five of "abcde".
  EditField(5, kX, kY, kR);
  EXPECT_EQ(shared_state.last_key, 0);
  EXPECT_EQ(shared_state.field_exit, 0);
  EXPECT_EQ(shared_state.field_nav, 1);
  EXPECT_STREQ(shared_state.edit_buffer, "abcde");
  // The cursor position has moved past the fifth character although no key ended the field.
  EXPECT_EQ(shared_state.field_x, kX + Advance("abcde", 5));
  EXPECT_TRUE(FieldShows(platform::page(0), "abcde"));
}

TEST_F(EditorTest, TheEnterOrTabRightAfterAFullFieldOnlyConfirmsIt) {
  // A field of five filled by "abcde"; the next field is edited with what follows. Between
  // the two the test may take one key itself, as another screen's own loop would.
  struct Case {
    const char* name;
    const char* after;  // the script after the full field
    bool key_taken_between;
    int last_key, field_exit;
    const char* next_text;
  };
  const Case cases[] = {
      {"Enter confirms the full field", "key ENTER\ntype xy\nkey ENTER", false, 13, 0, "xy"},
      {"Tab confirms the full field", "key TAB\ntype xy\nkey TAB", false, 9, 0, "xy"},
      {"a second Enter ends the next field", "key ENTER\nkey ENTER", false, 13, 3, ""},
      {"a key first: the Enter is the next field's", "key RIGHT\nkey ENTER", false, 13, 3, ""},
      {"a click first: the Enter is the next field's", "click 300 250\nkey ENTER", false, 13, 3,
       ""},
      {"a key read elsewhere first", "type q\nkey ENTER", true, 13, 3, ""},
      {"typing goes on in the next field", "type xy\nkey ENTER", false, 13, 0, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shared_state();
    shared_state.keycon_display = 9;
    Script(std::string("type abcde\n") + c.after);
    EditField(5, kX, kY, kR);
    ASSERT_STREQ(shared_state.edit_buffer, "abcde");
    ASSERT_EQ(shared_state.last_key, 0);
    if (c.key_taken_between) platform::read_key();
    EditField(5, kX, kY + 30, kR);
    EXPECT_EQ(shared_state.last_key, c.last_key);
    EXPECT_EQ(shared_state.field_exit, c.field_exit);
    EXPECT_STREQ(shared_state.edit_buffer, c.next_text);
  }
}

TEST_F(EditorTest, EditingAKeptValueStartsFromItAndAnEntryCharacterIsTypedFirst) {
  shared_state.keycon_display = 9;
  // With action code 5 the editor starts from the text already in edit_buffer instead of an empty
  // field.
  shared_state.action_code = 5;
  std::strcpy(shared_state.edit_buffer, "kept");
  // END moves the cursor behind "kept", so the character is added there and does not overwrite the
  // first one.
  Script("key END\ntype !\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_STREQ(shared_state.edit_buffer, "kept!");

  shared_state.action_code = 0;
  // With field_nav at 4, the character waiting in last_key becomes the first one typed. The
  // "kept!" of the first half must be gone, and field_nav must be back at 0 once the character is
  // used.
  shared_state.field_nav = 4;
  shared_state.last_key = 'Q';
  Script("type rs\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_STREQ(shared_state.edit_buffer, "Qrs");
  EXPECT_EQ(shared_state.field_nav, 0);
  EXPECT_EQ(shared_state.last_key, 13);
}

// --- The local area code -------------------------------------------------------------------

TEST_F(EditorTest, AreaCodeRefusesLettersAndAFourthDigitWithIllegalInput) {
  shared_state.keycon_display = 9;
  // This screen code makes the field the local area code, with its digit check and wider gap.
  shared_state.screen_code = 1111;
  // Each refusal opens a message window that waits for a key, so a SPACE follows each picture. The
  // "a" is refused after "1", then 2 and 3 are taken and the 4 is refused. The text thus stays at
  // three characters, one short of the limit, and only Enter can end the field.
  Script("type 1a\nshot letter\nkey SPACE\ntype 234\nshot fourth\nkey SPACE\nkey ENTER");
  EditField(4, kX, kY, kR);
  EXPECT_STREQ(shared_state.edit_buffer, "123");
  EXPECT_EQ(shared_state.last_key, 13);
  // Static, because a page holds a whole screen of pixels and would take much room on the stack.
  static platform::Page shot;
  for (const char* name : {"letter", "fourth"}) {
    SCOPED_TRACE(name);
    ReadShot(name, shot);
    // The message window with "Illegal Input" in red over its white client area.
    EXPECT_EQ(shot.pixel[115][200], 5);
    // Counts pixels of colour 4 in the middle of the window; the exact shapes of the letters do
    // not matter, only that a clear amount of red is there.
    int red = 0;
    for (int y = 140; y < 175; ++y) {
      for (int x = 220; x < 420; ++x) red += shot.pixel[y][x] == 4;
    }
    EXPECT_GT(red, 50);
  }
  // The window went again and the digits were drawn with the area code's gap of 2.
  EXPECT_TRUE(RectangleIs(200, 115, 440, kY - 1, 15));
  // Only the three accepted digits may have moved the cursor.
  EXPECT_EQ(shared_state.field_x, kX + Advance("123", 3, 2));
}

// --- Text beyond ASCII, the clipboard ------------------------------------------------------

// The message window with "Illegal Input" in red over its white client area.
bool ShowsIllegalInput(const platform::Page& shot) {
  int red = 0;
  for (int y = 140; y < 175; ++y) {
    for (int x = 220; x < 420; ++x) red += shot.pixel[y][x] == 4;
  }
  return shot.pixel[115][200] == 5 && red > 50;
}

TEST_F(EditorTest, TypedAccentsAreStoredInTheCodePageAndACharacterItLacksIsRefused) {
  shared_state.keycon_display = 9;
  Script("type Caf\u00e9 \u20ac\nshot refused\nkey SPACE\ntype Nu\u00f1ez \u00bd\u00b0\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_STREQ(shared_state.edit_buffer, "Caf\x82 Nu\xA4" "ez \xAB\xF8");
  EXPECT_EQ(shared_state.last_key, 13);
  static platform::Page shot;
  ReadShot("refused", shot);
  EXPECT_TRUE(ShowsIllegalInput(shot));
  // The window went again, and the letters above 127 take their room in the field.
  EXPECT_TRUE(RectangleIs(200, 115, 440, kY - 1, 15));
  EXPECT_EQ(shared_state.field_x, kX + Advance(shared_state.edit_buffer, 13));
}

TEST_F(EditorTest, PasteTypesTheClipboardsFirstLineAsFarAsTheFieldTakesIt) {
  struct Case {
    const char* name;
    const char* clipboard;  // UTF-8
    const char* keys;       // before the paste
    int n;
    const char* text;  // code page 437
    bool refused;      // "Illegal Input" and nothing pasted
    bool filled;       // the paste filled the field, which ended as typing would end it
    int screen_code = 0;
  };
  const Case cases[] = {
      {"Ctrl+V", "Nu\u00f1ez y Hijos, S.A.", "key CTRL-V", 40, "Nu\xA4" "ez y Hijos, S.A.", false,
       false},
      {"Shift+Insert", "M\u00fcller", "key SHIFT-INS", 40, "M\x81ller", false, false},
      {"after typed text", "Zola", "type \u00c9mile \nkey CTRL-V", 40, "\x90mile Zola", false,
       false},
      {"only up to the first line break", "first line\r\nsecond line", "key CTRL-V", 40,
       "first line", false, false},
      {"tabs become blanks", "one\ttwo", "key CTRL-V", 40, "one two", false, false},
      {"cut at the field's length", "Nu\u00f1ez y Hijos", "key CTRL-V", 5, "Nu\xA4" "ez", false,
       true},
      {"a character the code page lacks refuses it all", "5 \u20ac", "type ab\nkey CTRL-V", 40,
       "ab", true, false},
      {"an empty clipboard pastes nothing", "", "type ab\nkey CTRL-V", 40, "ab", false, false},
      {"insert mode inserts", "b", "type ac\nkey LEFT\nkey INS\nkey CTRL-V", 40, "abc", false,
       false},
      {"overwrite mode overwrites", "XY", "type abcd\nkey HOME\nkey CTRL-V", 40, "XYcd", false,
       false},
      {"the area code takes digits", "212", "key CTRL-V", 4, "212", false, false, 1111},
      {"the area code refuses anything else whole", "2a1", "key CTRL-V", 4, "", true, false, 1111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintWhite();
    // The fonts stay loaded: the message's texts are looked for.
    shared_state.keycon_display = 9;
    shared_state.action_code = 0;
    shared_state.field_nav = 0;
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    std::string script = std::string(c.keys) + "\nshot pasted\n";
    if (c.refused) script += "key SPACE\n";
    Script(script + "key ENTER");
    platform::current_backend()->set_clipboard(c.clipboard);
    EditField(c.n, kX, kY, kR);
    EXPECT_STREQ(shared_state.edit_buffer, c.text);
    EXPECT_EQ(shared_state.last_key, c.filled ? 0 : 13);
    // A paste that filled the field ended it: no poll came to take the shot.
    if (c.filled) continue;
    static platform::Page shot;
    ReadShot("pasted", shot);
    EXPECT_EQ(ShowsIllegalInput(shot), c.refused);
  }
}

TEST_F(EditorTest, CopyPutsTheFieldsTextOnTheClipboardInUtf8) {
  shared_state.keycon_display = 9;
  shared_state.action_code = 5;
  std::strcpy(shared_state.edit_buffer, "\x90mile Zola, Nu\xA4" "ez  ");
  Script("clipboard before\nkey CTRL-C\nkey END\ntype !\nkey ENTER");
  EditField(40, kX, kY, kR);
  // Copied as it stood, without its trailing blanks; the field goes on.
  EXPECT_EQ(platform::current_backend()->clipboard(), "\u00c9mile Zola, Nu\u00f1" "ez");
  EXPECT_STREQ(shared_state.edit_buffer, "\x90mile Zola, Nu\xA4" "ez  !");

  // An empty field leaves the clipboard as it was.
  shared_state.action_code = 0;
  Script("clipboard before\nkey CTRL-C\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(platform::current_backend()->clipboard(), "before");
}

// --- Overwrite and insert ------------------------------------------------------------------

TEST_F(EditorTest, OverwriteAndInsertInAKeptText) {
  struct Case {
    const char* name;
    const char* kept;
    int n;
    bool insert;
    const char* text;
    // Used by the rows that give no moves of their own: one step right puts the cursor on the
    // second character.
    const char* moves = "key RIGHT\n";
  };
  // In the third row the six characters already exceed n = 4, so inserting has no room and the X
  // is dropped, while overwriting in the first row changes no length and is allowed.
  const Case cases[] = {
      {"overwrite replaces", "abcdef", 4, false, "aXcdef"},
      {"insert moves the rest right", "abc", 10, true, "aXbc"},
      {"insert into a text longer than n drops the character", "abcdef", 4, true, "abcdef"},
      {"overwrite at the end adds to the text", "a", 10, false, "aX", "key END\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintWhite();
    reset_shared_state();
    shared_state.keycon_display = 9;
    shared_state.cursor_style = 10;  // no cursor over the text, so the strip can be compared
    shared_state.action_code = 5;
    // An earlier, longer text left its bytes behind the kept one.
    std::strcpy(shared_state.edit_buffer, "zzzzzzzzzzzz");
    // The copy ends at its own terminator and leaves the rest of the z characters in place, so an
    // edit that lost the terminator would bring them into the text.
    std::strcpy(shared_state.edit_buffer, c.kept);
    // The cursor moves before INS is pressed, and the X comes last, so position and mode are both
    // settled when it is typed.
    Script(std::string(c.moves) + (c.insert ? "key INS\n" : "") + "type X\nkey ENTER");
    EditField(c.n, kX, kY, kR);
    EXPECT_STREQ(shared_state.edit_buffer, c.text);
    if (std::strcmp(c.kept, c.text) != 0) {
      EXPECT_TRUE(FieldShows(platform::page(0), c.text));
    }
  }
}

// --- Scrolling -----------------------------------------------------------------------------

TEST_F(EditorTest, ALongTextScrollsWhileTypingAndHomeEndAndLeftRedrawIt) {
  shared_state.keycon_display = 9;
  shared_state.cursor_style = 10;
  // Too wide for the field but shorter than the limit of 60, so it scrolls without ending the
  // field.
  const std::string text = "The quick brown fox jumps over the lazy dog";
  std::string script = "type " + text + "\nshot typed\nkey HOME\nshot home\nkey END\nshot end\n";
  // One LEFT for each character walks the cursor from the end back to the first one, which must
  // scroll the text back step by step.
  for (std::size_t i = 0; i < text.size(); ++i) script += "key LEFT\n";
  script += "shot left\nkey ENTER";
  Script(script);
  EditField(60, kX, kY, kR);
  ASSERT_EQ(shared_state.edit_buffer, text);

  static platform::Page shot;
  ReadShot("typed", shot);
  // A value of 0 would mean no scrolling, and -1 that no part of the text matches the picture.
  const int typed_first = VisibleFrom(shot);
  EXPECT_GT(typed_first, 0) << "the text did not scroll";
  // The end of the text stays inside the field while typing.
  if (typed_first > 0) {
    // The visible part may reach column 318 at most, ten short of the right edge.
    EXPECT_LE(kX + Advance(text.c_str() + typed_first, text.size() - typed_first), kR - 10);
  }
  ReadShot("home", shot);
  EXPECT_TRUE(FieldShows(shot, text.c_str()));
  ReadShot("end", shot);
  const int end_first = VisibleFrom(shot);
  EXPECT_GT(end_first, 0);
  ReadShot("left", shot);
  EXPECT_TRUE(FieldShows(shot, text.c_str())) << "moving left did not bring the start back";
  // After all the LEFT keys the cursor stands on the first character again.
  EXPECT_EQ(shared_state.field_x, kX);
}

TEST_F(EditorTest, BackspaceRemovesTheCharacterBeforeTheCursor) {
  shared_state.keycon_display = 9;
  shared_state.cursor_style = 10;
  // LEFT puts the cursor on the "d", so BACKSPACE removes the "c" before it and the cursor ends up
  // behind "ab".
  Script("type abcd\nkey LEFT\nkey BACKSPACE\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_STREQ(shared_state.edit_buffer, "abd");
  EXPECT_TRUE(FieldShows(platform::page(0), "abd"));
  EXPECT_EQ(shared_state.field_x, kX + Advance("ab", 2));
}

// --- The cursor ----------------------------------------------------------------------------

TEST_F(EditorTest, TheCursorIsDrawnOverItsCellAndTheCellComesBackExactly) {
  struct Case {
    const char* name;
    int action_code;
    int cursor_style;
    // Distance from the field's top to the cursor's bottom row, which is kY + height; its top row
    // is kY + 2 in each case.
    int height;
  };
  for (const Case& c : {Case{"outline", 0, 0, 12}, Case{"short outline", 0, 1, 10},
                        Case{"filled for a new entry", 15, 0, 12}}) {
    SCOPED_TRACE(c.name);
    reset_shared_state();
    shared_state.keycon_display = 9;
    shared_state.action_code = static_cast<std::int16_t>(c.action_code);
    shared_state.cursor_style = static_cast<std::int16_t>(c.cursor_style);
    // Stripes under the field, so that any pixel put back wrong shows.
    for (int y = kY - 5; y < kY + 20; ++y) {
      // Neighbouring pixels differ in both directions, so a cell put back one column or one row
      // off would not match.
      for (int x = kX - 5; x < kX + 30; ++x) platform::page(0).pixel[y][x] = (x + 3 * y) % 16;
    }
    const std::vector<std::uint8_t> before = SavePage();
    // The picture is taken while the cursor is on the screen; the Esc then ends the field, and the
    // cell must be given back by that time.
    Script("shot cursor\nkey ESC");
    EditField(40, kX, kY, kR);
    EXPECT_TRUE(PageUnchanged(before)) << "the cursor cell was not given back";

    static platform::Page shot;
    ReadShot("cursor", shot);
    const int h = c.height;
    // The lambda needs no capture because shot is static.
    auto at = [](int x, int y) { return int(shot.pixel[y][x]); };
    // Action code 15 gives the filled cursor: an edge of colour 5 around a face of colour 13, with
    // colour 5 again at the point in the middle.
    if (c.action_code == 15) {
      EXPECT_EQ(at(kX, kY + 2), 5);
      EXPECT_EQ(at(kX + 10, kY + h), 5);
      EXPECT_EQ(at(kX + 1, kY + 3), 13);
      EXPECT_EQ(at(kX + 9, kY + h - 1), 13);
      EXPECT_EQ(at(kX + 5, kY + 6), 5);
    } else {
      int red = 0;
      int light = 0;
      for (int x = kX; x <= kX + 10; ++x) {
        // Only the top and bottom edges are checked. Each of their pixels must be red or light,
        // and both colours must occur, without fixing which pixel has which.
        for (int y : {kY + 2, kY + h}) {
          red += at(x, y) == 4;
          light += at(x, y) == 13;
          EXPECT_TRUE(at(x, y) == 4 || at(x, y) == 13) << x << "," << y;
        }
      }
      EXPECT_GT(red, 0);
      EXPECT_GT(light, 0);
      // The outline leaves its inside alone, so the stripe beneath still shows. The saved page is
      // one run of bytes, row after row, hence y * width + x.
      EXPECT_EQ(at(kX + 5, kY + 6), before[(kY + 6) * platform::kScreenWidth + kX + 5]);
    }
    // Nothing below the cell's height and nothing above y + 2 is touched.
    EXPECT_EQ(at(kX, kY + h + 1), before[(kY + h + 1) * platform::kScreenWidth + kX]);
    EXPECT_EQ(at(kX, kY + 1), before[(kY + 1) * platform::kScreenWidth + kX]);
  }
}

// --- Clicks on form fields -----------------------------------------------------------------

TEST_F(EditorTest, AClickOnAFormFieldEndsTheFieldWithItsNumber) {
  struct Case {
    int screen, x, y, field;
  };
  // Some forms have two screen codes, such as 911 and 912, and both appear here. The number
  // expected is that of the field under the click, not the one being edited.
  const Case cases[] = {
      {911, 170, 120, 1},  {912, 480, 145, 6},  {911, 400, 170, 7},  {911, 170, 190, 8},
      {911, 470, 257, 15}, {921, 300, 115, 1},  {922, 300, 250, 9},  {921, 300, 270, 11},
      {931, 300, 270, 8},  {941, 300, 260, 5},  {951, 300, 190, 2},  {711, 400, 140, 10},
      {712, 100, 115, 1},  {811, 200, 130, 2},  {812, 560, 276, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " at " << c.x << "," << c.y);
    reset_shared_state();
    shared_state.keycon_display = 9;
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    // Text is typed first, so the click has to end a field that is already in use.
    Script("type ab\nclick " + std::to_string(c.x) + " " + std::to_string(c.y));
    EditField(40, kX, 60, kR);
    EXPECT_EQ(shared_state.clicked_field, c.field);
    // 9 is the exit of a field ended by a click; the number of the clicked field is in
    // clicked_field.
    EXPECT_EQ(shared_state.field_exit, 9);
  }
}

TEST_F(EditorTest, AClickAfterAnyWaitIsTakenWithBothButtons) {
  // However the click falls between the editor's reads, it is taken: a left click on a form
  // field ends the field, a right click flips the tickler keycon. The Esc after each is there
  // for a click that was lost.
  for (int wait = 0; wait <= 20; ++wait) {
    SCOPED_TRACE(testing::Message() << "wait " << wait);
    reset_shared_state();
    shared_state.keycon_display = 9;
    shared_state.screen_code = 931;
    Script("wait " + std::to_string(wait) + "\nclick 300 270\nkey ESC");
    EditField(40, kX, 60, kR);
    EXPECT_EQ(shared_state.field_exit, 9);
    EXPECT_EQ(shared_state.clicked_field, 8);

    // After this reset the keycon display is on, so the tickler keycon stands in the top row,
    // where the point (40, 60) falls on it.
    reset_shared_state();
    Script("wait " + std::to_string(wait) + "\nrclick 40 60\nkey ESC");
    EditField(40, kX, 60, kR);
    EXPECT_EQ(keycon_shows_key()[0], 1);
    // Sets the flag back to the picture, so the next round's right click starts from 0 again.
    keycon_shows_key()[0] = 0;
  }
}

TEST_F(EditorTest, ClicksOutsideEverythingAndOnTheCurrentRowAreIgnored) {
  struct Case {
    const char* name;
    int screen;
    int layout;
    const char* clicks;
  };
  // The layouts matter as well as the screens, since they decide where the bar's keycons lie and
  // so which points are free.
  const Case cases[] = {
      {"between the Prospect fields and the bar keycons", 911, 30,
       "click 40 200\nclick 150 320\nclick 164 160\nclick 600 100"},
      {"the current row of a day screen", 811, 54, "click 200 130"},
      {"beside the Calendar's two columns", 711, 54, "click 320 140\nclick 605 140"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintWhite();
    reset_shared_state();
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    shared_state.keycon_bar_layout = static_cast<std::int16_t>(c.layout);
    shared_state.current_line = 2;
    // Both pictures are taken inside the editor, so the cursor and anything else drawn at its
    // start are in both and only the effect of the clicks can differ.
    Script(std::string("shot start\n") + c.clicks + "\nshot after\nkey ESC");
    EditField(40, kX, kY, kR);
    // The Esc behind the clicks was still read, so none of them ended the field.
    EXPECT_EQ(shared_state.last_key, 27);
    EXPECT_EQ(shared_state.clicked_field, 0);
    static platform::Page start;
    static platform::Page after;
    ReadShot("start", start);
    ReadShot("after", after);
    EXPECT_EQ(std::memcmp(start.pixel, after.pixel, sizeof start.pixel), 0)
        << "an ignored click drew something";
  }
}

// --- The keycon bar ------------------------------------------------------------------------

TEST_F(EditorTest, TheF7KeyAndKeyconEndTheFieldOnTheDayScreensOnly) {
  struct Case {
    const char* name;
    int screen;
    int layout;
    const char* input;
    int last_key;
    int field_exit;
  };
  const Case cases[] = {
      {"F7 typed on the new day", 711, 54, "key F7", 65, 2},
      {"F7 typed on the edit form", 712, 55, "key F7", 65, 2},
      {"F7 typed on the new Tickler day", 811, 54, "key F7", 65, 2},
      {"F7 typed on the edit Tickler day", 812, 55, "key F7", 65, 2},
      {"F7 typed on a plan screen", 912, 14, "key F7\nkey ESC", 27, 2},
      {"F7 typed on a new plan screen", 931, 40, "key F7\nkey ESC", 27, 2},
      {"F7 keycon of layout 54", 711, 54, "click 260 310", 65, 2},
      {"F7 keycon of layout 55", 712, 55, "click 340 320", 65, 2},
      {"F1 keycon of layout 14", 912, 14, "click 150 310", 59, 2},
      {"F9 keycon of layout 30", 911, 30, "click 404 334", 67, 2},
      {"ESC keycon of layout 40", 931, 40, "click 208 300", 27, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shared_state();
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    shared_state.keycon_bar_layout = static_cast<std::int16_t>(c.layout);
    shared_state.transfer_count = 1;  // F9 is a plain command here
    Script(c.input);
    EditField(40, kX, kY, kR);
    EXPECT_EQ(shared_state.last_key, c.last_key);
    EXPECT_EQ(shared_state.field_exit, c.field_exit);
  }
}

TEST_F(EditorTest, PressFeedbackOfEscShowsOnlyWithTheKeyconDisplayOn) {
  for (int display : {0, 9}) {
    SCOPED_TRACE(testing::Message() << "keycon_display " << display);
    PaintWhite();
    reset_shared_state();
    shared_state.screen_code = 911;
    DrawKeyconBar(11);  // layout 30: ESC, F2, F8, F9, F10
    const std::vector<std::uint8_t> bar = SavePage();
    // Set only after the bar is drawn, so both rounds start from the same full bar and differ only
    // in the feedback.
    shared_state.keycon_display = static_cast<std::int16_t>(display);
    Script("key ESC");
    EditField(40, kX, kY, kR);
    EXPECT_EQ(shared_state.last_key, 27);
    EXPECT_EQ(shared_state.field_exit, 2);
    // The feedback leaves the ESC keycon (index 0) raised again and marks it as the last one
    // drawn; without it the bar's variables stay as the full draw left them.
    EXPECT_EQ(shared_state.keycon_last, display == 0 ? 0 : 4);
    // In both rounds the bar must look as it did before the key, because a pressed keycon is
    // raised again.
    EXPECT_TRUE(PageUnchanged(bar));
  }
}

TEST_F(EditorTest, BarClicksAreNotTakenWithTheKeyconDisplayOff) {
  shared_state.screen_code = 711;
  shared_state.keycon_bar_layout = 54;
  shared_state.keycon_display = 9;
  // The first point is the F7 keycon of layout 54 when the display is on. Here both clicks must
  // pass without effect, so that Enter finds an empty field and exits with 3.
  Script("click 260 310\nclick 70 320\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(shared_state.last_key, 13);
  EXPECT_EQ(shared_state.field_exit, 3);
}

TEST_F(EditorTest, TheF10KeyconShowsItsFeedbackAndTheEditorGoesOn) {
  shared_state.screen_code = 711;
  DrawKeyconBar(54);  // layout 54, F10 is index 5
  // Cleared so that the 5 checked below can come only from the feedback of the F10 keycon.
  shared_state.keycon_last = 0;
  // The help finds no help database here; its window takes the Esc.
  Script("click 550 310\nkey ESC\ntype z\nkey ENTER");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(shared_state.keycon_last, 5);
  // Had the Esc ended the field and not the help window, last_key would be 27 and the "z" would be
  // missing.
  EXPECT_EQ(shared_state.last_key, 13);
  EXPECT_STREQ(shared_state.edit_buffer, "z");
}

// --- The top row ---------------------------------------------------------------------------

class EditorParametersTest : public EditorTest {
 protected:
  // The databases are opened by bare file name, so each test works in a directory of its own,
  // emptied first of anything an earlier run left.
  void SetUp() override {
    EditorTest::SetUp();
    old_directory_ = fs::current_path();
    dir_ = fs::path(::testing::TempDir()) / ("kavro-editor-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The working directory is left before it is removed, and later tests find the old one again.
    fs::current_path(old_directory_);
    fs::remove_all(dir_);
    EditorTest::TearDown();
  }

  // The keycon switch word (field 1) of the stored record "2".
  static int StoredKeyconDisplay() {
    // Reads the word from the file and not from shared_state, so it shows what was really saved.
    // The low byte comes first: 9 is stored as 9, 0. Anything but exactly one record gives -1,
    // which no case expects.
    const DatabaseSchema& schema = *find_database_schema("KAVPARAM.KDB");
    std::vector<std::string> records = data_test::read_records("KAVPARAM.KDB", schema);
    if (records.size() != 1) return -1;
    return static_cast<unsigned char>(records[0][2]) | records[0][3] << 8;
  }

  fs::path old_directory_;
  fs::path dir_;
};

TEST_F(EditorParametersTest, TheKeyconDisplaySwitchesAreSavedInTheParameters) {
  struct Case {
    const char* name;
    int display_before;
    const char* click;
    int display_after;
  };
  // 0 is on and 9 is off. The third row clicks the place of the ON keycon while the display is
  // already on, which must change nothing.
  const Case cases[] = {
      {"OFF keycon at the top", 0, "click 550 60", 9},
      {"ON keycon in the bottom band", 9, "click 600 320", 0},
      {"the bottom band while the display is on", 0, "click 600 320", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The database and its index go together, so each case starts from a newly made pair.
    fs::remove("KAVPARAM.KDB");
    fs::remove("KAVPARAM.KDX");
    // The record is built by hand: its key "2" at byte 0, the low byte of the switch at byte 2 and
    // the area code from byte 6, with zeros elsewhere.
    std::string record(kavparam_record_size, '\0');
    record[0] = '2';
    record[2] = static_cast<char>(c.display_before);
    std::memcpy(&record[6], "415", 3);
    data_test::make_database("KAVPARAM.KDB", *find_database_schema("KAVPARAM.KDB"), {record});
    reset_shared_state();
    shared_state.screen_code = 912;
    shared_state.keycon_display = static_cast<std::int16_t>(c.display_before);
    // Four bytes are copied, the three digits and the terminator.
    std::memcpy(shared_state.local_area_code, "415", 4);
    std::memcpy(shared_state.param_field6_text, ".00", 4);
    Script(std::string(c.click) + "\nkey ENTER");
    EditField(40, kX, kY, kR);
    // The switch must take effect at once in shared_state and also reach the file.
    EXPECT_EQ(shared_state.keycon_display, c.display_after);
    EXPECT_EQ(StoredKeyconDisplay(), c.display_after);
    EXPECT_EQ(shared_state.last_key, 13) << "the switch ended the field";
  }
}

TEST_F(EditorTest, ARightClickFlipsTheTicklerKeyconToItsKeyAndBack) {
  DrawPopupKeycons();
  const std::vector<std::uint8_t> picture = SavePage();
  // Drawn over the picture only to record how the key side looks; the copy below puts the picture
  // back, so the editor starts with the keycon unflipped.
  DrawKeyKeycon(25, 25, 45);  // "F12"
  const std::vector<std::uint8_t> key = SavePage();
  std::memcpy(platform::page(0).pixel, picture.data(), picture.size());

  // One picture is taken after each right click, so both directions of the flip can be compared.
  Script("rclick 40 60\nshot key\nrclick 40 60\nshot picture\nkey ESC");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(keycon_shows_key()[0], 0);
  static platform::Page shot;
  ReadShot("key", shot);
  // The keycon covers columns 25 to 65 and rows 45 to 73, and only this rectangle is compared,
  // since the cursor is drawn elsewhere on the screen.
  for (int y = 45; y <= 73; ++y) {
    for (int x = 25; x <= 65; ++x) {
      ASSERT_EQ(shot.pixel[y][x], key[y * platform::kScreenWidth + x]) << x << "," << y;
    }
  }
  ReadShot("picture", shot);
  for (int y = 45; y <= 73; ++y) {
    for (int x = 25; x <= 65; ++x) {
      ASSERT_EQ(shot.pixel[y][x], picture[y * platform::kScreenWidth + x]) << x << "," << y;
    }
  }
}

TEST_F(EditorTest, PopUpKeyconsDoNotFlipWhileTheCalendarOrTicklerIsInUse) {
  DrawPopupKeycons();
  const std::vector<std::uint8_t> before = SavePage();
  // Program code 8 stops the flip; the second half repeats the click at (310, 320) with code 9,
  // where it works, which shows that the point does lie on the keycon.
  shared_state.program_code = 8;
  shared_state.keycon_display = 9;  // the keycons sit in the bottom band
  Script("rclick 310 320\nrclick 40 60\nkey ESC");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(keycon_shows_key()[1], 0);
  EXPECT_TRUE(PageUnchanged(before));

  shared_state.program_code = 9;
  Script("rclick 310 320\nkey ESC");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(keycon_shows_key()[1], 1) << "the calendar keycon in the bottom band";
}

TEST_F(EditorTest, ThePrinterKeyconAsksTheEditScreenToPrint) {
  struct Case {
    int screen;
    int printer_before;
    int printer_after;
    bool prints;
  };
  // Starting from 0 the printer state becomes 2, while a state of 1 is kept. Screen 911 ignores
  // the click, so there the Esc ends the field.
  for (const Case& c : {Case{912, 0, 2, true}, Case{812, 1, 1, true}, Case{911, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen);
    reset_shared_state();
    shared_state.keycon_display = 9;
    shared_state.screen_code = static_cast<std::int16_t>(c.screen);
    // A value other than 10, so the test can see it moved to saved_action_code when the request
    // replaces it.
    shared_state.action_code = 5;
    shared_state.printer_state = static_cast<std::int16_t>(c.printer_before);
    Script("click 500 60\nkey ESC");
    EditField(40, kX, kY, kR);
    EXPECT_EQ(shared_state.printer_state, c.printer_after);
    if (c.prints) {
      // The character '<' has the value 60, the same code that F2 leaves in last_key.
      EXPECT_EQ(shared_state.last_key, '<');
      EXPECT_EQ(shared_state.field_exit, 2);
      EXPECT_EQ(shared_state.action_code, 10);
      EXPECT_EQ(shared_state.saved_action_code, 5);
      EXPECT_EQ(shared_state.print_from_screen, 99);
    } else {
      EXPECT_EQ(shared_state.last_key, 27);
      EXPECT_EQ(shared_state.action_code, 5);
    }
  }
}

TEST_F(EditorTest, TheMouseHelpKeyconSwitchesHoverHelp) {
  // The first click turns hover help on and the second turns it off, with the picture taken in
  // between.
  Script("click 600 60\nshot on\nclick 600 60\nkey ESC");
  EditField(40, kX, kY, kR);
  EXPECT_EQ(shared_state.hover_help_on, 0);
  static platform::Page on;
  ReadShot("on", on);
  // Draws the highlighted keycon on the live page as the pattern for the picture taken earlier.
  DrawMouseHelpKeycon(kKeyconHighlighted, 585, 45);
  for (int y = 45; y <= 73; ++y) {
    for (int x = 585; x <= 625; ++x) ASSERT_EQ(on.pixel[y][x], pixel(x, y)) << x << "," << y;
  }
}

// --- The screen store of the pop-ups ------------------------------------------------------

TEST_F(EditorTest, TheStoreTheEditorPreparedGoesWithItAndTheCallersStays) {
  shared_state.keycon_display = 9;
  Script("key ESC");
  EditField(40, kX, kY, kR);
  // No store was installed before the call, so the editor must release the one it prepared. Either
  // kind may have been used, hence the check of both.
  EXPECT_FALSE(xms_store_installed() || disk_store_installed());

  // Now the caller prepares the store first, and the editor must leave it installed.
  ASSERT_EQ(screen_store(2, kStorePrepare), 1);
  Script("key ESC");
  EditField(40, kX, kY, kR);
  EXPECT_TRUE(xms_store_installed() || disk_store_installed());
}

// --- Event transfer on the day screens -----------------------------------------------------

TEST_F(EditorTest, F6StartsATransferWhoseRowsAreCountedOnceAndF9WithNoneCancelsIt) {
  shared_state.keycon_display = 9;
  shared_state.screen_code = 811;
  std::memcpy(shared_state.help_topic, "115", 4);
  // The transfer window waits for a key before the rows are chosen.
  Script("key F6\nkey SPACE\nclick 200 130\nclick 300 130\nclick 200 196\nkey F9");
  EditField(60, 156, 108, 559);
  EXPECT_EQ(shared_state.transfer_state, 6666);
  EXPECT_EQ(shared_state.transfer_count, 2);
  EXPECT_EQ(shared_state.transfer_order[1], 1);
  EXPECT_EQ(shared_state.transfer_order[4], 2);
  EXPECT_STREQ(shared_state.help_topic, "120");
  EXPECT_EQ(shared_state.last_key, 67);
  EXPECT_EQ(shared_state.field_exit, 2);
  // Line 2 carries the dithered colour 13 bar.
  EXPECT_NEAR(CountColor(155, 131, 559, 143, 13), (559 - 155 + 1) * 13 / 2, 1);

  reset_shared_state();
  shared_state.keycon_display = 9;
  shared_state.screen_code = 711;
  std::memcpy(shared_state.help_topic, "111", 4);
  // "No Events Selected" waits for a key too.
  Script("key F6\nkey SPACE\nkey F9\nkey SPACE");
  EditField(40, 81, 115, 309);
  // Cancelling leaves the state at 99 and puts back the help topic that was set before F6, whereas
  // the transfer with rows above ended with topic 120.
  EXPECT_EQ(shared_state.transfer_state, 99);
  EXPECT_STREQ(shared_state.help_topic, "111");
  EXPECT_EQ(shared_state.last_key, 67);
}

TEST_F(EditorTest, PlacingTransferredEventsEndsWhenTheLastOneHasAPlace) {
  shared_state.keycon_display = 9;
  shared_state.screen_code = 712;
  // This state starts the editor in the placing step, with two events still without a slot.
  shared_state.transfer_state = 7779;
  shared_state.transfer_count = 2;
  // Typed keys other than F10 are ignored while the events are placed.
  Script("key F2\nclick 100 120\nclick 100 120\nclick 400 140");
  EditField(40, 81, 115, 309);
  EXPECT_EQ(shared_state.transfer_order[0], 1);
  // The entry is the slot number less one: (400, 140) is field 10 of the Calendar form, so the
  // second event is at index 9.
  EXPECT_EQ(shared_state.transfer_order[9], 2);
  // 'C' has the value 67, the code of F9.
  EXPECT_EQ(shared_state.last_key, 'C');
}

}  // namespace
