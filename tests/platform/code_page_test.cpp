// Code page 437 and UTF-8: every byte's character and back, the letters the files hold, and
// the texts that cannot be converted, with where they fail.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(CodePage, EveryByteComesBackFromItsCharacter) {
  // A character already in the set makes insert return false, which shows two bytes sharing one
  // character; the way back could then restore only one of them.
  std::set<char32_t> seen;
  // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would
  // never end.
  for (int b = 0; b < 256; ++b) {
    const char32_t code_point = cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(code_point).second) << "byte " << b << " shares its character";
    std::uint8_t back = 0;
    ASSERT_TRUE(unicode_to_cp437(code_point, &back)) << "byte " << b;
    EXPECT_EQ(back, b);
    // Built by length, so byte 0 gives a string of one NUL rather than an empty one.
    const std::string text(1, static_cast<char>(b));
    std::string round;
    ASSERT_TRUE(utf8_to_cp437(cp437_to_utf8(text), &round)) << "byte " << b;
    EXPECT_EQ(round, text);
  }
}

TEST(CodePage, LettersOfTheFilesAreTheirUnicodeLetters) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  // Some byte strings are split in two because a hex escape takes every hex digit after it: "\xA4"
  // "ez" written as one would read the e into the escape.
  const Case cases[] = {
      {"Café Nuñez", "Caf\x82 Nu\xA4" "ez"},
      {"Müller Jürgen", "M\x81ller J\x81rgen"},
      {"Émile Zola", "\x90mile Zola"},
      {"Öl £5 ¥ ß ½ ¼ ¿¡ «» ° ± µ", "\x99l \x9C" "5 \x9D \xE1 \xAB \xAC \xA8\xAD \xAE\xAF \xF8 \xF1 \xE6"},
      {"╔═╗", "\xC9\xCD\xBB"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ASSERT_TRUE(utf8_to_cp437(c.utf8, &bytes)) << c.utf8;
    EXPECT_EQ(bytes, c.bytes) << c.utf8;
    EXPECT_EQ(cp437_to_utf8(c.bytes), c.utf8);
  }
}

TEST(CodePage, TextThatCannotBeConvertedSaysWhere) {
  struct Case {
    std::string utf8;
    // Position of the failure in characters, from 0; the byte position differs once an earlier
    // character is longer. In "é\xFFx" the é takes two bytes, so the failure is at character 1,
    // byte 2.
    std::size_t character;
    std::size_t byte;
    // True for malformed UTF-8, false for a well-formed character that code page 437 lacks.
    bool bad_encoding;
    std::string before;
  };
  const Case cases[] = {
      {"ab€c", 2, 2, false, "ab"},           // the euro sign has no code-page form
      {"é\xFFx", 1, 2, true, "\x82"},        // a byte that begins no UTF-8 character
      {"a\xC3", 1, 1, true, "a"},            // a character cut short
      {"\xC0\xAF", 0, 0, true, ""},          // an overlong slash
      {"\xED\xA0\x80", 0, 0, true, ""},      // a surrogate
      {"日本", 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    Utf8Failure failure;
    EXPECT_FALSE(utf8_to_cp437(c.utf8, &out, &failure)) << c.utf8;
    EXPECT_EQ(failure.character, c.character) << c.utf8;
    EXPECT_EQ(failure.byte, c.byte) << c.utf8;
    EXPECT_EQ(failure.bad_encoding, c.bad_encoding) << c.utf8;
    // On failure the output still holds what was converted before the bad character.
    EXPECT_EQ(out, c.before) << c.utf8;
  }
}

TEST(CodePage, PrintableBytesAndCharacterCounts) {
  EXPECT_TRUE(cp437_printable(' '));
  EXPECT_TRUE(cp437_printable('~'));
  EXPECT_TRUE(cp437_printable(0x90));  // É
  EXPECT_TRUE(cp437_printable(0xFF));
  EXPECT_FALSE(cp437_printable(0x7F));
  EXPECT_FALSE(cp437_printable('\t'));
  EXPECT_FALSE(cp437_printable(0));
  EXPECT_EQ(utf8_length("Müller"), 6u);
  // The stray byte counts as one character, between a and b.
  EXPECT_EQ(utf8_length("a\xFF" "b"), 3u);
  EXPECT_EQ(utf8_first("€").code_point, 0x20ACu);
  EXPECT_EQ(utf8_first("€").length, 3u);
}

}  // namespace
}  // namespace platform
