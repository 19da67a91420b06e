// Parsing of the headless backend's input script (the commands are listed in script.h).
#include "platform/script.h"

#include <strings.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/code_page.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace platform {
namespace {

// Turns script text into a list of ScriptCommand values, or stops at the first bad line with a
// message. load_script reads a file and hands its text to parse_script, which cuts it into lines,
// skips blank ones and comments and gives each of the others to parse_line. That function takes
// words off the front, checks them and fills one command. Key names go through key_from_name,
// which tries a single character before it searches this table.
struct NamedKey {
  const char* name;
  ScriptKey key;
};

// F1 to F10 count up from kScanF1, so F10 is kScanF1 + 9; F11 and F12 have constants of their own.
const NamedKey kNamedKeys[] = {
    {"ENTER", {13, 0}},        {"ESC", {27, 0}},
    {"TAB", {9, 0}},           {"SHIFT-TAB", {0, kScanShiftTab}},
    {"BACKSPACE", {8, 0}},     {"SPACE", {' ', 0}},
    {"UP", {0, kScanUp}},      {"DOWN", {0, kScanDown}},
    {"LEFT", {0, kScanLeft}},  {"RIGHT", {0, kScanRight}},
    {"HOME", {0, kScanHome}},  {"END", {0, kScanEnd}},
    {"PGUP", {0, kScanPageUp}}, {"PGDN", {0, kScanPageDown}},
    {"INS", {0, kScanInsert}}, {"F1", {0, kScanF1}},
    {"F2", {0, kScanF1 + 1}},  {"F3", {0, kScanF1 + 2}},
    {"F4", {0, kScanF1 + 3}},  {"F5", {0, kScanF1 + 4}},
    {"F6", {0, kScanF1 + 5}},  {"F7", {0, kScanF1 + 6}},
    {"F8", {0, kScanF1 + 7}},  {"F9", {0, kScanF1 + 8}},
    {"F10", {0, kScanF1 + 9}}, {"F11", {0, kScanF11}},
    {"F12", {0, kScanF12}},    {"CTRL-V", {0, kScanPaste}},
    {"SHIFT-INS", {0, kScanPaste}}, {"CTRL-C", {0, kScanCopy}},
    {"WHEEL-UP", {0, kScanWheelUp}}, {"WHEEL-DOWN", {0, kScanWheelDown}},
};

// The text of a type or clipboard command: UTF-8 without control characters. Returns "" or
// what is wrong with it.
std::string check_text(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    // A length of 0 marks bytes that are not UTF-8. It must be caught before remove_prefix, since
    // removing 0 bytes would keep the loop running forever.
    const Utf8Character c = utf8_first(rest);
    if (c.length == 0) return "the text is not UTF-8";
    if (c.code_point < 0x20 || c.code_point == 0x7F) return "the text holds a control character";
    rest.remove_prefix(c.length);
  }
  return "";
}

// Splits off the next blank-separated word of rest.
std::string next_word(std::string& rest) {
  std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest.clear();
    return "";
  }
  std::size_t end = rest.find_first_of(" \t", start);
  std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // What is left keeps its leading blank: "move 10 20" gives "move" and leaves " 10 20", whose
  // blank the next call skips.
  rest = end == std::string::npos ? "" : rest.substr(end);
  return word;
}

bool only_blanks(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

bool parse_number(const std::string& word, int low, int high, int& value) {
  if (word.empty()) return false;
  // from_chars takes no leading blank or plus sign and reports overflow as an error. Requiring the
  // end of the word refuses "12x", which would otherwise read as 12.
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() && value >= low && value <= high;
}

// Parses one line that is neither empty nor a comment. Returns "" or the reason it is bad.
std::string parse_line(const std::string& line, ScriptCommand& command) {
  std::string rest = line;
  std::string word = next_word(rest);
  if (word == "key") {
    command.action = ScriptAction::kKey;
    std::string name = next_word(rest);
    if (name.empty()) return "key needs a key name";
    if (!only_blanks(rest)) return "key takes one key name";
    if (!key_from_name(name, command.key)) return "unknown key \"" + name + "\"";
    return "";
  }
  if (word == "type" || word == "clipboard") {
    command.action = word == "type" ? ScriptAction::kType : ScriptAction::kClipboard;
    // The text is everything after the one blank that follows the word, blanks included.
    std::size_t at = word.size();
    // parse_script has already cut the blanks before the command, so the word's length is the
    // place of the separator. "type" followed by two blanks and A gives a blank and A; a bare
    // "type" gives empty text.
    command.text = at < line.size() ? line.substr(at + 1) : "";
    if (command.text.empty()) return word + " needs text";
    std::string wrong = check_text(command.text);
    if (!wrong.empty()) return word + ": " + wrong;
    return "";
  }
  if (word == "move" || word == "click" || word == "rclick") {
    command.action = word == "move"    ? ScriptAction::kMove
                     : word == "click" ? ScriptAction::kClick
                                       : ScriptAction::kRightClick;
    std::string x = next_word(rest);
    std::string y = next_word(rest);
    if (!parse_number(x, 0, kScreenWidth - 1, command.x) ||
        !parse_number(y, 0, kScreenHeight - 1, command.y) || !only_blanks(rest)) {
      return word + " needs X 0..639 and Y 0..349";
    }
    return "";
  }
  if (word == "wait") {
    command.action = ScriptAction::kWait;
    if (!parse_number(next_word(rest), 0, 10000000, command.ticks) || !only_blanks(rest)) {
      return "wait needs a number of ticks";
    }
    return "";
  }
  if (word == "shot") {
    command.action = ScriptAction::kShot;
    command.text = next_word(rest);
    if (command.text.empty()) return "shot needs a file name";
    if (!only_blanks(rest)) return "shot takes one file name";
    return "";
  }
  if (word == "close") {
    command.action = ScriptAction::kClose;
    if (!only_blanks(rest)) return "close takes nothing after it";
    return "";
  }
  return "unknown command \"" + word + "\"";
}

}  // namespace

bool key_from_name(const std::string& name, ScriptKey& key) {
  // One character is the key that types it, as the window's text input gives it.
  const Utf8Character c = utf8_first(name);
  // The length must cover the whole name, so "é", two bytes in UTF-8, counts as one character
  // while "F1" goes on to the table.
  if (c.length == name.size() && c.length > 0) {
    if (c.code_point < 0x20 || c.code_point == 0x7F) return false;
    std::uint8_t byte = 0;
    // The call fills byte before the chosen branch reads it. A character without a CP437 code
    // still succeeds, with kScanNoCodePage as its scan code.
    key = unicode_to_cp437(c.code_point, &byte) ? ScriptKey{byte, 0}
                                                 : ScriptKey{0, kScanNoCodePage};
    return true;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (strcasecmp(named.name, name.c_str()) == 0) {
      key = named.key;
      return true;
    }
  }
  return false;
}

std::string parse_script(const std::string& source, Script& script) {
  script.commands.clear();
  std::istringstream lines(source);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // A file with CR LF line ends leaves the CR on the line, where it would become part of a key
    // name or a control character in a text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first non-blank character, so "type #5" keeps its text.
    // Skipped lines are still counted, which keeps the reported line numbers right.
    if (first == std::string::npos || line[first] == '#') continue;
    ScriptCommand command{};
    command.line = number;
    std::string reason = parse_line(line.substr(first), command);
    if (!reason.empty()) return "line " + std::to_string(number) + ": " + reason;
    script.commands.push_back(command);
  }
  return "";
}

std::string load_script(const std::string& path, Script& script) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot read the script file " + path;
  std::ostringstream source;
  // An empty file sets the fail bit of source here, but str() still gives "" and the script parses
  // to no commands.
  source << file.rdbuf();
  return parse_script(source.str(), script);
}

}  // namespace platform
