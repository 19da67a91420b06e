// Escaping and folding the content lines of iCalendar and vCard files.
#include "content_lines.h"

#include <cstdint>

#include "platform/code_page.h"

// Turns database text into escaped UTF-8 and splits finished content lines to the length limit;
// escaping comes first, since folding counts the octets that are written.
std::string escaped_text(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      platform::append_utf8(&out, platform::cp437_to_unicode(c));
    }
  }
  return out;
}

std::string folded_line(const std::string& line) {
  std::string out;
  std::size_t start = 0;
  // A line of 160 octets is cut into 75, 74 and 11.
  std::size_t limit = 75;
  while (line.size() - start > limit) {
    std::size_t cut = start + limit;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(start, cut - start) + "\r\n ";
    start = cut;
    // The leading blank takes one of the 75 octets.
    limit = 74;
  }
  return out + line.substr(start) + "\r\n";
}
