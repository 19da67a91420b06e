// The help texts as stored in KAVHELP.KDB and as written in their source files: the record
// layout, the line codes and what each type of line takes up on a page, the checks every
// record and every source must pass, and the reading of a source file into a record.
//
// Record layout (2554 bytes):
//   0     4  the help topic, three digits and NUL (the key)
//   4   120  30 line codes of 4 characters, one per text line
//   124 2430 30 text lines of 81 bytes: up to 80 characters and NUL
//
// A line code's first character is its type: "0" plain, "1" heading, "2" function key, "3"
// editing key, "4" row of selection keys, "5" scroll bar, "8" end of the first page, "9" end
// of the text, "Z"/"z" continuations; the second and third characters refine it.
#pragma once

#include <string>
#include <vector>

inline constexpr int kHelpRecordSize = 2554;
inline constexpr int kHelpLineCount = 30;
inline constexpr int kHelpCodeOffset = 4;
inline constexpr int kHelpTextOffset = 124;
inline constexpr int kHelpTextSize = 81;  // 80 characters and NUL

// The tallest page window that fits the screen (top 6, bottom 344): 22 plain rows.
inline constexpr int kHelpMaxPageHeight = 338;

// One line of a help text: its code and its text (NUL-terminated).
struct HelpLine {
  char code[4];
  char text[kHelpTextSize];
};

// A help text taken apart and checked: its lines and where its pages end.
struct HelpText {
  HelpLine lines[kHelpLineCount];
  int end_line = -1;         // the type-"9" line, or -1
  int page_break = -1;       // the type-"8" line before end_line, or -1
};

// What the checks found wrong with a line (empty when nothing).
std::string CheckLineCode(const char code[4]);
std::string CheckLineText(const char* text, int size);

// Takes a record apart: every code and text is checked, and what fails is made harmless (an
// unknown code becomes a plain line, characters the code page does not print become spaces, every
// text ends in a NUL). Returns false when the record's key is not the topic.
bool ReadHelpRecord(const char* record, const char topic[3], HelpText& text);

// The rows a page of lines [first, last) takes up, and its window height.
struct PageMeasure {
  int rows = 0;
  int key_lines = 0;     // type "2"
  int edit_lines = 0;    // type "3"
  int select_lines = 0;  // type "4"
  int scroll_lines = 0;  // type "5"
  int height = 0;        // the window's height before any clamping
};
PageMeasure MeasureHelpPage(const HelpText& text, int first, int last);

// The lines of page 1 or 2 as [first, last); an empty page gives first == last.
void HelpPageLines(const HelpText& text, int page, int& first, int& last);
// 1 or 2.
int HelpPageCount(const HelpText& text);

// How far down a line moves the next one, in pixels; it is its share of the page height.
int HelpLineAdvance(const HelpLine& line);

// A help source: "#" comment lines, blank lines, and text lines "CCCC|text" whose first four
// characters are the line code (blanks where a position is unused), then "|" and the text.
// The topic is the first three characters of the file name. On success fills the 2554-byte
// record; otherwise sets problem to "FILE:LINE: what is wrong" (line 0 for the whole file).
bool CompileHelpSource(const std::string& file_name, const std::string& source,
                       std::string& record, std::string& problem);
