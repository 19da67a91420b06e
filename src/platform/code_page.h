// Code page 437, the PC's own character set, in which the database files hold their text, and
// UTF-8, which everything outside the files speaks (the window's text input, the clipboard, the
// data tool's CSV, JSON, iCalendar and vCard). This is the one place that converts between them.
//
// Bytes 0x20..0x7E are ASCII. Bytes 0x80..0xFF are the code page's letters, signs and box
// drawing. Bytes 0x01..0x1F and 0x7F have pictures of their own on the PC's screen (smileys,
// arrows), but inside a text they are control characters, and they are read and written as such
// (the same code point), so a tab or a line break stays one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a code-page byte.
char32_t cp437_to_unicode(std::uint8_t byte);

// The code-page byte of a code point; false when the code page has none for it.
bool unicode_to_cp437(char32_t code_point, std::uint8_t* byte);

// True for the bytes that show a character in a text: ASCII's printable characters and every
// byte from 0x80 up (letters, signs, box drawing). The blank counts as printable.
bool cp437_printable(std::uint8_t byte);

// Code-page text as UTF-8.
std::string cp437_to_utf8(std::string_view text);

// Where a UTF-8 text could not be converted, counted in characters from 0 (the column of an
// error message is this plus one) and in bytes.
struct Utf8Failure {
  std::size_t character = 0;
  std::size_t byte = 0;
  bool bad_encoding = false;  // the bytes are not UTF-8, not a character the code page lacks
  char32_t code_point = 0;    // the character without a code-page form (when !bad_encoding)
};

// UTF-8 text as code-page bytes. Returns false, with *failure filled when given, at the first
// character that is not UTF-8 or has no code-page form; *out then holds what came before it.
bool utf8_to_cp437(std::string_view text, std::string* out, Utf8Failure* failure = nullptr);

// The first character of a UTF-8 text and its length in bytes; 0 bytes when the text is empty
// or does not begin with a whole, well-formed UTF-8 character.
struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Utf8Character utf8_first(std::string_view text);

// The number of characters of a UTF-8 text (each byte that is not UTF-8 counts as one).
std::size_t utf8_length(std::string_view text);

// A code point appended to a string as UTF-8.
void append_utf8(std::string* out, char32_t code_point);

}  // namespace platform
