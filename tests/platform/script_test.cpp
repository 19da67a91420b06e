// The headless input script: what each command line parses into, and bad lines reported with
// their line numbers.
#include "platform/script.h"

#include <gtest/gtest.h>

#include "platform/input.h"

namespace platform {
namespace {

// One script holds each command once or more, so the order of the asserts below follows the order
// of the lines. An index into the commands is not a line number, because the comment and the blank
// line yield no command.
TEST(ScriptParse, EveryCommand) {
  Script script;
  // An empty string means success and anything else is the error text. The assert stops here on an
  // error, before the commands are looked at.
  ASSERT_EQ(parse_script("# a comment\n"
                         "\n"
                         "key ENTER\n"
                         "  key SHIFT-TAB  \r\n"
                         "key f12\n"
                         "key #\n"
                         "type Hello, World \n"
                         "move 639 349\n"
                         "click 10 40\n"
                         "rclick 0 0\n"
                         "wait 18\n"
                         "shot out/first.png\n"
                         "type Caf\u00e9 \u20ac\n"
                         "clipboard  Nu\u00f1ez y Hijos\n"
                         "close\n",
                         script),
            "");
  const auto& c = script.commands;
  // 15 lines less the comment and the blank one leave 13 commands. This must be an assert, since
  // c[0] to c[12] are indexed without a further check.
  ASSERT_EQ(c.size(), 13u);

  EXPECT_EQ(c[0].action, ScriptAction::kKey);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[0].key.ascii, 13);
  EXPECT_EQ(c[1].key.ascii, 0);
  // The source line has blanks on both sides and ends in "\r\n"; none of that may become part of
  // the key name.
  EXPECT_EQ(c[1].key.scan, kScanShiftTab);
  EXPECT_EQ(c[1].line, 4);
  EXPECT_EQ(c[2].key.scan, kScanF12);  // names are read in any case
  EXPECT_EQ(c[3].key.ascii, '#');      // one character is itself, even a comment sign

  EXPECT_EQ(c[4].action, ScriptAction::kType);
  EXPECT_EQ(c[4].text, "Hello, World ");  // everything after the blank, blanks included

  EXPECT_EQ(c[5].action, ScriptAction::kMove);
  // 639 and 349 are the largest coordinates taken; BadLinesNameTheirLine has 640 and 350 refused.
  EXPECT_EQ(c[5].x, 639);
  EXPECT_EQ(c[5].y, 349);
  EXPECT_EQ(c[6].action, ScriptAction::kClick);
  EXPECT_EQ(c[6].x, 10);
  EXPECT_EQ(c[6].y, 40);
  EXPECT_EQ(c[7].action, ScriptAction::kRightClick);

  EXPECT_EQ(c[8].action, ScriptAction::kWait);
  // Counted in BIOS ticks: in the headless tests "wait 50" holds the next key back for 50 or 51
  // steps of bios_ticks().
  EXPECT_EQ(c[8].ticks, 18);
  EXPECT_EQ(c[9].action, ScriptAction::kShot);
  EXPECT_EQ(c[9].text, "out/first.png");
  EXPECT_EQ(c[9].line, 12);

  // Typed text and the clipboard's are UTF-8, kept as they stand.
  EXPECT_EQ(c[10].action, ScriptAction::kType);
  EXPECT_EQ(c[10].text, "Caf\u00e9 \u20ac");
  EXPECT_EQ(c[11].action, ScriptAction::kClipboard);
  // Two blanks follow the command word. The first separates, the second already belongs to the
  // text.
  EXPECT_EQ(c[11].text, " Nu\u00f1ez y Hijos");
  EXPECT_EQ(c[12].action, ScriptAction::kClose);
}

TEST(ScriptParse, KeyNames) {
  struct Case {
    const char* name;
    int ascii;
    // A key has either a character or a scan code, and the other field is 0. The program reads a
    // scan key as two codes, so F1 arrives as 0, then 59.
    int scan;
  };
  const Case cases[] = {
      {"ENTER", 13, 0},     {"ESC", 27, 0},  {"TAB", 9, 0},     {"BACKSPACE", 8, 0},
      {"SHIFT-TAB", 0, 15}, {"UP", 0, 72},   {"DOWN", 0, 80},   {"LEFT", 0, 75},
      {"RIGHT", 0, 77},     {"HOME", 0, 71}, {"END", 0, 79},    {"INS", 0, 82},
      {"PGUP", 0, 73},      {"PGDN", 0, 81},
      {"F1", 0, 59},        {"F2", 0, 60},   {"F5", 0, 63},     {"F9", 0, 67},
      {"F10", 0, 68},       {"F11", 0, 133}, {"F12", 0, 134},   {"a", 'a', 0},
      {"Z", 'Z', 0},        {"7", '7', 0},   {"SPACE", ' ', 0},
      {"CTRL-V", 0, kScanPaste}, {"shift-ins", 0, kScanPaste}, {"CTRL-C", 0, kScanCopy},
      {"WHEEL-UP", 0, kScanWheelUp}, {"wheel-down", 0, kScanWheelDown},
      // One character in UTF-8 is the key that types it: its code-page byte.
      {"\u00e9", 0x82, 0}, {"\u00d1", 0xA5, 0}, {"\u00df", 0xE1, 0}, {"\u2500", 0xC4, 0},
      {"\u20ac", 0, kScanNoCodePage}, {"\u4e2d", 0, kScanNoCodePage},
  };
  for (const Case& c : cases) {
    // Starting from -1, which no case expects, shows that key_from_name sets both fields,
    // including the one that must be 0.
    ScriptKey key{-1, -1};
    ASSERT_TRUE(key_from_name(c.name, key)) << c.name;
    EXPECT_EQ(key.ascii, c.ascii) << c.name;
    EXPECT_EQ(key.scan, c.scan) << c.name;
  }
  ScriptKey key{};
  // A name has to match as a whole: F12 is the last function key, and a known name with a letter
  // added is refused.
  EXPECT_FALSE(key_from_name("F13", key));
  EXPECT_FALSE(key_from_name("ENTERX", key));
  EXPECT_FALSE(key_from_name("\x01", key));
  EXPECT_FALSE(key_from_name("\xe9", key));             // Latin-1, not UTF-8
  EXPECT_FALSE(key_from_name("\u00e9\u00e9", key));      // two characters
}

TEST(ScriptParse, BadLinesNameTheirLine) {
  struct Case {
    const char* source;
    // Only the beginning of the message is fixed, so its remaining wording can change without
    // touching this table.
    const char* error_start;
  };
  const Case cases[] = {
      {"key\n", "line 1: "},
      {"key ENTER\nkey NOPE\n", "line 2: unknown key"},
      {"key a b\n", "line 1: "},
      {"# one\n\nkey F13\n", "line 3: unknown key"},
      {"type\n", "line 1: type needs text"},
      {"type caf\xe9\n", "line 1: type: the text is not UTF-8"},
      {"type tab\there\n", "line 1: type: the text holds a control character"},
      {"clipboard\n", "line 1: clipboard needs text"},
      {"clipboard a\xff\n", "line 1: clipboard: the text is not UTF-8"},
      {"move 640 10\n", "line 1: move needs"},
      {"move 10 350\n", "line 1: move needs"},
      {"click 10\n", "line 1: click needs"},
      {"rclick 10 20 30\n", "line 1: rclick needs"},
      {"click -1 5\n", "line 1: "},
      {"wait\n", "line 1: wait needs"},
      {"wait -3\n", "line 1: wait needs"},
      {"wait 1.5\n", "line 1: wait needs"},
      {"shot\n", "line 1: shot needs"},
      {"close now\n", "line 1: close takes nothing"},
      {"key a\r\nkey b\r\njump 1 2\r\n", "line 3: unknown command \"jump\""},
      {"Key ENTER\n", "line 1: unknown command"},
  };
  for (const Case& c : cases) {
    // A new Script for each case keeps commands parsed before an earlier error out of the next
    // one.
    Script script;
    std::string error = parse_script(c.source, script);
    // rfind with position 0 can match only at the start, so 0 means the message begins with
    // error_start. A script wrongly accepted gives an empty error, hence npos, and fails too.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.source << " gave \"" << error << "\"";
  }
}

TEST(ScriptParse, MissingFileIsReported) {
  Script script;
  // Any non-empty text counts as the report, as the wording is left open.
  EXPECT_NE(load_script("/nonexistent/kavro-script.txt", script), "");
}

}  // namespace
}  // namespace platform
