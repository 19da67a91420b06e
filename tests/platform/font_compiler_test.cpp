// The font compiler gftc on a tiny BDF font of Unicode glyphs: the characters laid out in code
// page 437's order, and a glyph taller than the cell of ASCII fitted into it, first by the
// blank rows inside it, then by cutting.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gft_format.h"

namespace {

namespace fs = std::filesystem;

// Cells of 4 rows above the baseline, one byte a row: "A", U+0082 (a control character, which
// must not be taken for code page byte 0x82), "é" (0x82), "É" (0x90: an accent, a blank row,
// the letter; one row too tall), "Å" (0x8F: one row too tall without a blank row inside).
constexpr char kTinyFont[] =
    "STARTFONT 2.1\nFONT tiny\nSIZE 4 75 75\nFONTBOUNDINGBOX 3 5 0 0\n"
    "STARTPROPERTIES 2\nFONT_ASCENT 4\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 5\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 4 0 0\nBITMAP\n40\nA0\nE0\nA0\nENDCHAR\n"
    "STARTCHAR control\nENCODING 130\nDWIDTH 4 0\nBBX 3 1 0 0\nBITMAP\nE0\nENDCHAR\n"
    "STARTCHAR eacute\nENCODING 233\nDWIDTH 3 0\nBBX 2 3 0 0\nBITMAP\n40\nC0\n80\nENDCHAR\n"
    "STARTCHAR Eacute\nENCODING 201\nDWIDTH 4 0\nBBX 3 5 0 0\nBITMAP\n40\n00\nE0\nC0\nE0\nENDCHAR\n"
    "STARTCHAR Aring\nENCODING 197\nDWIDTH 4 0\nBBX 3 5 0 0\nBITMAP\n40\nA0\n40\nA0\nE0\nENDCHAR\n"
    "ENDFONT\n";

TEST(FontCompiler, LaysOutTheCodePageAndFitsTallGlyphsIntoTheCellOfAscii) {
  const fs::path dir = fs::path(::testing::TempDir()) / "kavro-gftc";
  fs::create_directories(dir);
  std::ofstream(dir / "tiny.bdf") << kTinyFont;
  const std::string command = std::string(KAVRO_BUILD_DIR) + "/gftc " + (dir / "tiny.bdf").string() +
                              " " + (dir / "TINY.GFT").string() +
                              " --first 32 --last 255 --code-page --ascii-cell > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir / "TINY.GFT", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(bytes.size(), sizeof(platform::GftHeader));
  const platform::GftHeader header = platform::gft_decode_header(bytes.data());
  ASSERT_EQ(platform::gft_check_header(header), platform::GftHeaderCheck::kGood);
  ASSERT_EQ(bytes.size(), platform::gft_file_size(header));
  EXPECT_EQ(header.first_char, 32);
  EXPECT_EQ(header.last_char, 255);
  EXPECT_EQ(header.cell_height, 4);  // the cell of ASCII, not of the tall capitals
  EXPECT_EQ(header.baseline, 4);
  ASSERT_EQ(header.row_bytes, 1);

  struct Case {
    int code;
    int width;
    std::vector<std::uint8_t> rows;
  };
  const Case cases[] = {
      {'A', 4, {0x40, 0xA0, 0xE0, 0xA0}},
      {0x82, 3, {0x00, 0x40, 0xC0, 0x80}},  // é, not the control character's glyph
      {0x90, 4, {0x40, 0xE0, 0xC0, 0xE0}},  // the blank row gone, the accent on the letter
      {0x8F, 4, {0xA0, 0x40, 0xA0, 0xE0}},  // no blank row inside: the top row cut
      {'B', 0, {0, 0, 0, 0}},               // a character without a glyph is not held
      {0x81, 0, {0, 0, 0, 0}},
  };
  const std::size_t count = 224;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::size_t index = c.code - 32;
    EXPECT_EQ(bytes[16 + index], c.width);
    const std::uint8_t* mask = bytes.data() + 16 + count + index * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(mask, mask + 4), c.rows);
  }
  fs::remove_all(dir);
}

}  // namespace
