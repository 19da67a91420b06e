// The help texts: checking and taking apart KAVHELP.KDB records, the page measures, and
// compiling a help source file into a record.
#include "help/help_text.h"

#include <cstdint>
#include <cstring>

#include "platform/code_page.h"

namespace {

// The ranges are compared directly, so the answer does not depend on the locale and a negative
// char is simply no digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The cast matters where char is signed: a code page byte such as 0x80 would otherwise reach the
// table check as a negative number.
bool IsPrintable(char c) { return platform::cp437_printable(static_cast<std::uint8_t>(c)); }

// The refinement characters that give a line one more row (continuations excepted).
bool TakesExtraRow(const char code[4]) {
  // strchr also finds the NUL that ends its string, so a NUL in code[1] has to be excluded by hand
  // or it would count as an extra row.
  return code[0] != 'Z' && std::strchr("kp1253", code[1]) != nullptr && code[1] != '\0';
}

// A plain line drawn on the row of the line before it.
bool SharesRow(const char code[4]) {
  // The first two characters must be "0u" and the third 8 or 9; the fourth is not looked at, so
  // "0u8 " shares a row and "0u7 " does not.
  return code[0] == '0' && code[1] == 'u' && (code[2] == '8' || code[2] == '9');
}

// The two types that only mark where a page or the text ends; they take no room on a page.
bool IsMarker(char type) { return type == '8' || type == '9'; }

}  // namespace

// The printable test comes first, so the message for an unknown type never quotes an unprintable
// character. Types 0, 1, 4, 8, 9 and z accept any printable refinement; 2, 3, 5 and Z also
// restrict their later positions.
std::string CheckLineCode(const char code[4]) {
  for (int i = 0; i < 4; ++i) {
    if (!IsPrintable(code[i])) return "the line code holds a character that is not printable";
  }
  switch (code[0]) {
    case '0':
    case '1':
    case '4':
    case '8':
    case '9':
    case 'z':
      return "";
    case '2':
      if (IsDigit(code[2]) && code[2] != '0') return "";
      if (IsLetter(code[2])) return "";
      return "a function-key line (type 2) needs a key 1..9 or a letter in the third position";
    case '3':
      // As in TakesExtraRow, strchr would match a NUL, which is therefore ruled out separately.
      if (std::strchr("123467", code[2]) != nullptr && code[2] != '\0') return "";
      return "an editing-key line (type 3) needs 1, 2, 3, 4, 6 or 7 in the third position";
    case '5':
      if (code[2] >= '1' && code[2] <= '8') return "";
      return "a scroll-bar line (type 5) needs a list 1..8 in the third position";
    // Capital Z needs its indent digits, as in "Z12 "; the lower-case z above is accepted without
    // them.
    case 'Z':
      if (IsDigit(code[1]) && IsDigit(code[2])) return "";
      return "a Z line needs a two-digit indent in the second and third positions";
    default:
      return std::string("unknown line type '") + code[0] +
             "' (types are 0, 1, 2, 3, 4, 5, 8, 9, Z and z)";
  }
}

std::string CheckLineText(const char* text, int size) {
  // The limit is 80 because the 81st byte of the stored text is kept for the NUL.
  if (size > kHelpTextSize - 1) return "the text is longer than 80 characters";
  for (int i = 0; i < size; ++i) {
    if (!IsPrintable(text[i])) return "the text holds a character that is not printable";
  }
  return "";
}

// Reads up to offset 124 + 30 * 81 = 2554, so record must hold kHelpRecordSize bytes. The text is
// filled in even when the key does not match; the result reports on the key alone.
bool ReadHelpRecord(const char* record, const char topic[3], HelpText& text) {
  text = HelpText{};
  for (int i = 0; i < kHelpLineCount; ++i) {
    HelpLine& line = text.lines[i];
    std::memcpy(line.code, record + kHelpCodeOffset + 4 * i, 4);
    // An unused line is stored as four NULs. They become blanks here, and since a blank is no line
    // type, the check below then turns the code into a plain "0   ".
    for (char& c : line.code) {
      if (c == '\0') c = ' ';
    }
    if (!CheckLineCode(line.code).empty()) std::memcpy(line.code, "0   ", 4);
    std::memcpy(line.text, record + kHelpTextOffset + kHelpTextSize * i, kHelpTextSize);
    // The last byte is overwritten before the loop below runs, because that loop stops only at a
    // NUL.
    line.text[kHelpTextSize - 1] = '\0';
    for (char* c = line.text; *c != '\0'; ++c) {
      if (!IsPrintable(*c)) *c = ' ';
    }
  }
  // The search stops at the first end line, so a page break behind it is never recorded; of
  // several breaks before it the first one counts.
  for (int i = 0; i < kHelpLineCount && text.end_line < 0; ++i) {
    const char type = text.lines[i].code[0];
    if (type == '9') text.end_line = i;
    if (type == '8' && text.page_break < 0) text.page_break = i;
  }
  // The fourth key byte must be NUL, so a longer key that merely starts with the topic is refused.
  return std::memcmp(record, topic, 3) == 0 && record[3] == '\0';
}

// A plain line gives 13, one with an extra row 26, a function key 13 + 8 = 21, an editing key 22
// and a scroll bar 69. A selection row gives up its text row and counts 19 instead. These figures
// must stay equal to those in MeasureHelpPage, or lines would drift from the measured height.
int HelpLineAdvance(const HelpLine& line) {
  const char type = line.code[0];
  if (IsMarker(type) || SharesRow(line.code)) return 0;
  int rows = 1 + (TakesExtraRow(line.code) ? 1 : 0) - (type == '4' ? 1 : 0);
  const int extra = type == '2' ? 8 : type == '3' ? 9 : type == '4' ? 19 : type == '5' ? 56 : 0;
  return 13 * rows + extra;
}

// The fixed 52 is added to the sum of the line advances, so 22 plain lines give 52 + 13 * 22 =
// 338, exactly kHelpMaxPageHeight. An empty range gives 52.
PageMeasure MeasureHelpPage(const HelpText& text, int first, int last) {
  PageMeasure measure;
  for (int i = first; i < last; ++i) {
    const HelpLine& line = text.lines[i];
    const char type = line.code[0];
    if (IsMarker(type) || SharesRow(line.code)) continue;
    measure.rows += 1 + (TakesExtraRow(line.code) ? 1 : 0) - (type == '4' ? 1 : 0);
    // The comparison adds 1 or 0.
    measure.key_lines += type == '2';
    measure.edit_lines += type == '3';
    measure.select_lines += type == '4';
    measure.scroll_lines += type == '5';
  }
  measure.height = 52 + 13 * measure.rows + 8 * measure.key_lines + 9 * measure.edit_lines +
                   19 * measure.select_lines + 56 * measure.scroll_lines;
  return measure;
}

// The break belongs to the first page's end, so finding one is enough to make two pages, even if
// nothing follows it.
int HelpPageCount(const HelpText& text) { return text.page_break >= 0 ? 2 : 1; }

void HelpPageLines(const HelpText& text, int page, int& first, int& last) {
  // Without an end line a page shows nothing after its start: the text never said where it
  // stops, so nothing past the page break (or nothing at all) is trusted.
  const int end = text.end_line >= 0 ? text.end_line : -1;
  if (text.page_break >= 0) {
    if (page == 1) {
      first = 0;
      last = text.page_break;
    } else {
      first = text.page_break + 1;
      last = end < 0 ? first : end;
    }
  } else {
    first = 0;
    last = end < 0 ? 0 : end;
  }
}

// Works through the source line by line, filling the record image and a HelpText side by side; the
// latter serves to measure the pages at the end. The first problem found ends the work, and record
// is then left as it was.
bool CompileHelpSource(const std::string& file_name, const std::string& source,
                       std::string& record, std::string& problem) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is taken.
  const std::string base = file_name.substr(file_name.find_last_of('/') + 1);
  // Line 0 is the whole file.
  auto fail = [&](int line_number, const std::string& what) {
    problem = file_name + (line_number == 0 ? "" : ":" + std::to_string(line_number)) + ": " +
              what;
    return false;
  };
  if (base.size() < 3 || !IsDigit(base[0]) || !IsDigit(base[1]) || !IsDigit(base[2])) {
    return fail(0, "the file name must begin with the three-digit help topic");
  }
  // Starting from zeros supplies the NUL after the key, the NUL after each text and the empty
  // codes of unused lines, none of which are written later.
  std::string out(kHelpRecordSize, '\0');
  std::memcpy(out.data(), base.data(), 3);

  HelpText text;
  int count = 0;
  int line_number = 0;
  int end_source_line = 0;
  int last_text_line = 0;
  std::size_t start = 0;
  // The comparison includes the end of the source, so an empty source still yields one blank line
  // and then fails for having no text lines.
  while (start <= source.size()) {
    std::size_t stop = source.find('\n', start);
    if (stop == std::string::npos) stop = source.size();
    std::string line = source.substr(start, stop - start);
    start = stop + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // This test comes before the one for text after the end line, so comments and blank lines may
    // follow type 9. A "#" counts only in the first column.
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) {
      if (stop == source.size()) break;
      continue;
    }
    if (end_source_line != 0) {
      return fail(line_number, "text after the end line (type 9) of line " +
                                   std::to_string(end_source_line));
    }
    // Passing this test guarantees four code characters and makes substr(5) valid; a line of
    // exactly five characters has an empty text.
    if (line.size() < 5 || line[4] != '|') {
      return fail(line_number, "a text line is its four-character line code, then '|', then "
                               "the text");
    }
    // Marker lines of type 8 and 9 take up one of the 30 places too.
    if (count == kHelpLineCount) return fail(line_number, "more than 30 lines");
    if (std::string why = CheckLineCode(line.data()); !why.empty()) {
      return fail(line_number, why);
    }
    const std::string words = line.substr(5);
    if (std::string why = CheckLineText(words.data(), static_cast<int>(words.size()));
        !why.empty()) {
      return fail(line_number, why);
    }
    if (line[0] == '8' && text.page_break >= 0) {
      return fail(line_number, "a second page break (type 8); a help text has two pages at most");
    }
    // Remembered so that a missing end line is reported at the last real text line and not at
    // trailing comments.
    last_text_line = line_number;
    HelpLine& target = text.lines[count];
    std::memcpy(target.code, line.data(), 4);
    std::memcpy(target.text, words.data(), words.size());
    if (line[0] == '8') text.page_break = count;
    if (line[0] == '9') {
      text.end_line = count;
      end_source_line = line_number;
    }
    std::memcpy(out.data() + kHelpCodeOffset + 4 * count, target.code, 4);
    std::memcpy(out.data() + kHelpTextOffset + kHelpTextSize * count, target.text, words.size());
    ++count;
    if (stop == source.size()) break;
  }
  if (count == 0) return fail(0, "holds no text lines; a help text ends with a line of type 9");
  if (text.end_line < 0) return fail(last_text_line, "no end line (type 9) after this line");
  // Pages can be measured only now that the end line is known, because HelpPageLines needs it for
  // the last page.
  for (int page = 1; page <= HelpPageCount(text); ++page) {
    int first = 0;
    int last = 0;
    HelpPageLines(text, page, first, last);
    const PageMeasure measure = MeasureHelpPage(text, first, last);
    if (measure.height > kHelpMaxPageHeight) {
      return fail(0, "page " + std::to_string(page) + " is " + std::to_string(measure.height) +
                         " pixels high; a page holds " + std::to_string(kHelpMaxPageHeight) +
                         " (22 plain rows)");
    }
  }
  record = out;
  return true;
}
