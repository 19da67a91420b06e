// The input script of the headless backend (KAVRO_SCRIPT): one command a line.
//   key NAME      ENTER, ESC, TAB, SHIFT-TAB, BACKSPACE, SPACE, UP, DOWN, LEFT, RIGHT, HOME,
//                 END, INS, F1 ... F12, CTRL-V, SHIFT-INS, CTRL-C, WHEEL-UP, WHEEL-DOWN (a step
//                 of the mouse wheel), or one character (UTF-8)
//   type TEXT     each character of the rest of the line (UTF-8) as typed in the window
//   clipboard TEXT  the rest of the line (UTF-8) put on the clipboard
//   move X Y      the pointer to a screen pixel
//   click X Y     left button pressed and released there
//   rclick X Y    the same with the right button
//   wait TICKS    nothing happens until the clock has advanced that many ticks
//   shot FILE     page 0 as a PNG, as it stands when the program next polls for input
//   close         the desktop's request to close the window
//   # ...         a comment; empty lines are skipped
#pragma once

#include <string>
#include <vector>

namespace platform {

// A BIOS key: an ASCII code, or ascii 0 and the scan code of an extended key.
struct ScriptKey {
  int ascii;
  int scan;
};

enum class ScriptAction { kKey, kType, kClipboard, kMove, kClick, kRightClick, kWait, kShot, kClose };

struct ScriptCommand {
  ScriptAction action;
  int line;          // 1-based line of the script file
  ScriptKey key{};   // kKey
  std::string text;  // kType, kClipboard: the text; kShot: the file name
  int x = 0;         // kMove, kClick, kRightClick
  int y = 0;
  int ticks = 0;  // kWait
};

struct Script {
  std::vector<ScriptCommand> commands;
};

// Parses a whole script. Returns "" on success, otherwise "line N: what is wrong" for the
// first bad line (script is then incomplete).
std::string parse_script(const std::string& source, Script& script);
// Reads and parses a script file; a file that cannot be read is reported as such.
std::string load_script(const std::string& path, Script& script);

// The key a name stands for (case does not matter for names; one character is the key that
// types it).
bool key_from_name(const std::string& name, ScriptKey& key);

}  // namespace platform
