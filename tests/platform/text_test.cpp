// Tests of the platform's bitmap text: the .GFT loader refusing damaged files, string widths
// with the fixed and proportional faces, and the pixels draw_text puts on a page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gft_format.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace {

using platform::Font;

const std::string kFontDir = std::string(KAVRO_BUILD_DIR) + "/fonts/";
constexpr int kGftMaxCell = 20;  // the tallest cell of the built fonts

// A tiny font to see every pixel: characters 'A'..'C', cells of 4 rows, one byte per row.
//   'A' advance 3: a 2 x 2 block at columns 0..1, rows 1..2
//   'B' advance 2: one pixel at column 0, row 0
//   'C' not held (advance 0)
std::vector<std::uint8_t> tiny_font_bytes() {
  platform::GftHeader header{};
  std::memcpy(header.magic, platform::kGftMagic, 4);
  header.version = platform::kGftVersion;
  header.header_size = sizeof(platform::GftHeader);
  header.first_char = 'A';
  header.last_char = 'C';
  header.cell_height = 4;
  header.baseline = 3;
  header.row_bytes = 1;
  // The size comes from the header fields, so they must be filled in first. Zero filling leaves
  // every mask row that isn't set below blank.
  std::vector<std::uint8_t> bytes(platform::gft_file_size(header), 0);
  platform::gft_encode_header(header, bytes.data());
  std::uint8_t* widths = bytes.data() + sizeof(header);
  widths[0] = 3;
  widths[1] = 2;
  widths[2] = 0;
  // The width table holds one byte for each character from 'A' to 'C', and the masks follow it
  // directly. A mask row is found at character * 4 + row, so 'B' starts at index 4.
  std::uint8_t* masks = widths + 3;
  // The highest bit is the leftmost pixel: 0xC0 is 11000000 in binary, which inks columns 0 and 1.
  masks[0 * 4 + 1] = 0xC0;
  masks[0 * 4 + 2] = 0xC0;
  masks[1 * 4 + 0] = 0x80;
  return bytes;
}

// Each test process writes its fonts into a temporary folder of its own, as the tests run side
// by side; the folder goes when the process ends.
std::string test_folder() {
  struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kavro-text-test-" + std::to_string(getpid()));
    ~Folder() {
      // The overload taking an error code doesn't throw. An exception leaving a destructor would
      // end the process.
      std::error_code error;
      std::filesystem::remove_all(path, error);
    }
  };
  static Folder folder;
  return folder.path.string();
}

// Writes the bytes as <name>.GFT in the test folder, replacing an earlier file of that name, and
// returns the path. The stream closes on return, so the data is on file before the caller loads
// it.
std::string write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string folder = test_folder();
  std::filesystem::create_directories(folder);
  std::string path = folder + "/" + name + ".GFT";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// memset writes single bytes, so this relies on a pixel being one byte wide.
void fill_page(int number, int color) {
  std::memset(platform::page(number).pixel, color, sizeof(platform::Page::pixel));
}

// Reads page 0 whichever page is active, with the row as the first index. Coordinates aren't
// checked, so callers must stay on the screen.
int pixel(int x, int y) { return platform::page(0).pixel[y][x]; }

// Fresh attributes and a page of colour 7, so that both paper (15) and ink (5) show on it.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_active_page(0);
    fill_page(0, 7);
    fill_page(1, 7);
    platform::clear_text_clip();
    platform::set_text_colors(5, 15);
    platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
    // In these tests face 32 draws ink only and face 0 paints the background as well. Adding 1
    // makes either bold, and 48 and 49 space every character equally.
    platform::set_text_face(32);
    platform::set_text_space(0);
    platform::set_text_gap(0);
    // Starting from -1 proves that a successful load writes 0 to the error.
    int error = -1;
    tiny = platform::load_font(write_file("tiny", tiny_font_bytes()), &error);
    ASSERT_NE(tiny, nullptr);
    ASSERT_EQ(error, 0);
    platform::set_text_font(tiny);
  }
  // Goes through the member rather than the current font, so the font is released even when a test
  // has made another font, or none, current.
  void TearDown() override { platform::free_font(tiny); }

  // Every pixel of the rows y..y+3, x 0..x_end-1, as "." (7), "#" (5), "o" (15) or "?".
  static std::string picture(int y, int x_end = 20) {
    // Each row ends in a newline, the last one included, so expected pictures must end in one too.
    std::string text;
    for (int row = y; row < y + 4; ++row) {
      for (int column = 0; column < x_end; ++column) {
        int value = pixel(column, row);
        text += value == 7 ? '.' : value == 5 ? '#' : value == 15 ? 'o' : '?';
      }
      text += '\n';
    }
    return text;
  }

  Font* tiny = nullptr;
};

// ---- Loading ----

struct Damage {
  // One way to spoil a file: damage edits the bytes of a good tiny font in place, and error is the
  // code load_font must then report.
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  int error;
};

TEST(FontLoad, RefusesDamagedFiles) {
  // The edits use byte offsets: version at 4, header size 6, first and last character 8 and 9,
  // cell height 10, baseline 11, row bytes 12. The six-byte text file must report bad magic rather
  // than truncation, so the magic is judged before the length. Ending the range at 'B' needs one
  // width and four mask rows less, which leaves five bytes over. A height of 64 asks for 192 mask
  // bytes where the file has 12.
  const Damage cases[] = {
      {"bad_magic", [](auto& b) { b[0] = 'X'; }, platform::kFontBadMagic},
      {"text_file", [](auto& b) { b.assign({'h', 'e', 'l', 'l', 'o', '\n'}); },
       platform::kFontBadMagic},
      {"wrong_version", [](auto& b) { b[4] = 2; }, platform::kFontBadVersion},
      {"empty", [](auto& b) { b.clear(); }, platform::kFontTruncated},
      {"cut_in_header", [](auto& b) { b.resize(10); }, platform::kFontTruncated},
      {"cut_in_widths", [](auto& b) { b.resize(17); }, platform::kFontTruncated},
      {"last_byte_missing", [](auto& b) { b.pop_back(); }, platform::kFontTruncated},
      {"trailing_byte", [](auto& b) { b.push_back(0); }, platform::kFontTrailingBytes},
      {"header_size", [](auto& b) { b[6] = 32; }, platform::kFontBadHeader},
      {"first_after_last", [](auto& b) { b[8] = 'D'; }, platform::kFontBadHeader},
      {"cell_height_zero", [](auto& b) { b[10] = 0; }, platform::kFontBadHeader},
      {"cell_height_absurd", [](auto& b) { b[10] = 250; }, platform::kFontBadHeader},
      {"baseline_below_cell", [](auto& b) { b[11] = 5; }, platform::kFontBadHeader},
      {"row_bytes_zero", [](auto& b) { b[12] = 0; }, platform::kFontBadHeader},
      {"row_bytes_absurd", [](auto& b) { b[12] = 200; }, platform::kFontBadHeader},
      {"reserved_used", [](auto& b) { b[15] = 1; }, platform::kFontBadHeader},
      // Valid numbers whose sizes do not add up to the file.
      {"taller_than_file", [](auto& b) { b[10] = 64; }, platform::kFontTruncated},
      {"range_wider_than_file", [](auto& b) { b[9] = 255; }, platform::kFontTruncated},
      {"range_narrower_than_file", [](auto& b) { b[9] = 'B'; }, platform::kFontTrailingBytes},
  };
  for (const Damage& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    std::vector<std::uint8_t> bytes = tiny_font_bytes();
    test_case.damage(bytes);
    // 0 is the success value, so a refusal that forgets to set the code is noticed.
    int error = 0;
    Font* font = platform::load_font(write_file(test_case.name, bytes), &error);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(error, test_case.error);
    // Normally this passes null. It matters when a damaged file was accepted, as the loop carries
    // on after a failed EXPECT.
    platform::free_font(font);
  }
}

TEST(FontLoad, MissingFileIsReported) {
  int error = 0;
  EXPECT_EQ(platform::load_font(kFontDir + "NOSUCH.GFT", &error), nullptr);
  EXPECT_EQ(error, platform::kFontCannotOpen);
  EXPECT_EQ(platform::load_font(kFontDir + "NOSUCH.GFT"), nullptr);  // no error pointer
  // A folder named like a font must count as one that cannot be opened. On Linux, opening a
  // directory for reading can succeed and fail only at the first read, which could otherwise look
  // like a truncated file.
  std::string folder = test_folder() + "/FOLDER.GFT";
  std::filesystem::create_directories(folder);
  // Clears the code left by the first load, so that it can't pass for this one's result.
  error = 0;
  EXPECT_EQ(platform::load_font(folder, &error), nullptr);
  EXPECT_EQ(error, platform::kFontCannotOpen);
}

// fixed_pitch describes the advances stored in the font itself. It is separate from faces 48 and
// 49, which give any font equal spacing.
struct BuiltFont {
  const char* file;
  int cell_height;
  bool fixed_pitch;
};

// The number in a file name isn't always the cell height: HLV13 has cells of 14 rows.
const BuiltFont kBuiltFonts[] = {
    {"HLV13.GFT", 14, false}, {"HLV16.GFT", 16, false}, {"HLV20.GFT", 20, false},
    {"SSM15.GFT", 15, true},  {"BIT5X8.GFT", 8, true},  {"BIT5X7.GFT", 7, true},
};

TEST(FontLoad, BuiltFontsHoldPrintableAsciiInTheirCells) {
  for (const BuiltFont& built : kBuiltFonts) {
    SCOPED_TRACE(built.file);
    int error = -1;
    Font* font = platform::load_font(kFontDir + built.file, &error);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(error, 0);
    platform::set_text_font(font);
    // A proportional face makes char_width return the font's own advance. Under a fixed face it
    // would return the text space, and the checks below would say nothing about the font.
    platform::set_text_face(32);
    platform::set_text_gap(0);
    EXPECT_EQ(platform::char_height(), built.cell_height);
    // Codes 32 to 126 are the printable ASCII characters. A width of 0 would mean that the font
    // lacks the character.
    for (int c = 32; c <= 126; ++c) EXPECT_GT(platform::char_width(c), 0) << "character " << c;
    if (built.fixed_pitch) EXPECT_EQ(platform::char_width('i'), platform::char_width('W'));
    else EXPECT_LT(platform::char_width('i'), platform::char_width('W'));
    platform::free_font(font);
    EXPECT_EQ(platform::char_height(), 0);  // freeing the current font unsets it
  }
}

// The fonts draw the database files' text, which is in code page 437: each holds the code
// page's letters and signs above 127, in the code page's order, inside the cell of its ASCII.
TEST(FontLoad, BuiltFontsHoldTheCodePagesLettersAndSignsInTheirCells) {
  // Accented letters of both cases, ß, £, ¥, ¡, ¿, « », °, ±, µ, ½, ¼.
  std::vector<int> letters_and_signs;
  for (int c = 0x80; c <= 0xA5; ++c) {
    if (c != 0x9E) letters_and_signs.push_back(c);  // ₧, the peseta, is not a letter
  }
  for (int c : {0xE1, 0x9C, 0x9D, 0xAD, 0xA8, 0xAE, 0xAF, 0xF8, 0xF1, 0xE6, 0xAB, 0xAC}) {
    letters_and_signs.push_back(c);
  }
  // Single and double lines, corners, crossings and shades: only the fixed faces have them.
  const int box_drawing[] = {0xB0, 0xB1, 0xB2, 0xB3, 0xBA, 0xC4, 0xC5, 0xC9, 0xCD, 0xDA, 0xDB};
  platform::set_active_page(0);
  for (const BuiltFont& built : kBuiltFonts) {
    SCOPED_TRACE(built.file);
    Font* font = platform::load_font(kFontDir + built.file);
    ASSERT_NE(font, nullptr);
    platform::set_text_font(font);
    platform::set_text_face(platform::kFaceTransparent);
    platform::set_text_gap(0);
    platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
    platform::set_text_colors(4, 15);
    platform::clear_text_clip();
    std::vector<int> held = letters_and_signs;
    if (built.fixed_pitch) held.insert(held.end(), std::begin(box_drawing), std::end(box_drawing));
    for (int c : held) {
      SCOPED_TRACE(c);
      EXPECT_GT(platform::char_width(c), 0);
      if (built.fixed_pitch) {
        EXPECT_EQ(platform::char_width(c), platform::char_width('W'));
      }
      // Drawn with its cell's top at row 100, the glyph keeps to the cell's rows.
      fill_page(0, 15);
      const char text[2] = {static_cast<char>(c), 0};
      platform::draw_text(100, 100, text);
      int inside = 0, outside = 0;
      for (int y = 80; y < 80 + 2 * kGftMaxCell; ++y) {
        for (int x = 90; x < 140; ++x) {
          const bool in_cell = y >= 100 && y < 100 + built.cell_height;
          (in_cell ? inside : outside) += platform::page(0).pixel[y][x] == 4;
        }
      }
      EXPECT_GT(inside, 0);
      EXPECT_EQ(outside, 0);
    }
    platform::free_font(font);
  }
}

// ---- Widths ----

TEST_F(TextTest, ProportionalWidthAddsTheGapBetweenCharactersOnly) {
  struct Case {
    const char* text;
    int gap;
    int width;
  };
  // The width is the sum of the advances plus one gap between each two characters the font holds.
  // "ABA" with gap 3 is 3 + 2 + 3 + 2 * 3 = 14. "ACB" with gap 2 is 3 + 2 + 2 = 7, the same as
  // "AB", because 'C' is skipped.
  const Case cases[] = {
      {"", 3, 0},      {"A", 4, 3},     {"AB", 0, 5},    {"AB", 1, 6},
      {"AB", 2, 7},    {"ABA", 3, 14},  {"ABA", 4, 16},  {"BBBB", 1, 11},
      // Characters the font does not have take no room and bring no gap.
      {"C", 2, 0},     {"ACB", 2, 7},   {"AB\x01", 2, 7}, {"\x7F" "AB", 2, 7},
      {"AB\xE9", 2, 7},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(testing::Message() << '"' << test_case.text << "\" gap " << test_case.gap);
    platform::set_text_gap(test_case.gap);
    EXPECT_EQ(platform::text_width(test_case.text), test_case.width);
    platform::set_text_face(33);  // bold leaves the width alone
    EXPECT_EQ(platform::text_width(test_case.text), test_case.width);
    // The face stays set until changed, so the next case would otherwise be measured in bold
    // first.
    platform::set_text_face(32);
  }
  EXPECT_EQ(platform::text_width(nullptr), 0);
  EXPECT_EQ(platform::char_width('C'), 0);
  EXPECT_EQ(platform::char_width('A'), 3);
}

TEST_F(TextTest, FixedWidthIsTheSpacePerCharacterWithoutGap) {
  platform::set_text_gap(4);  // ignored by a fixed face
  for (int face : {48, 49}) {
    // Space 2 is narrower than the advance of 'A', which is 3, so the space must replace the
    // advance and not just widen it.
    for (int space : {2, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "face " << face << " space " << space);
      platform::set_text_face(face);
      platform::set_text_space(space);
      EXPECT_EQ(platform::text_width("ABBA"), 4 * space);
      // Only 'A' and 'B' count here. The literal is split because 'B' is a hex digit and would be
      // read as part of the escape.
      EXPECT_EQ(platform::text_width("AC\x01" "B"), 2 * space);
      EXPECT_EQ(platform::char_width('B'), space);
      EXPECT_EQ(platform::text_width(""), 0);
    }
  }
}

TEST(BuiltFontWidths, EveryFaceFollowsTheWidthRule) {
  const std::string sample = "Records Found 1994";
  for (const BuiltFont& built : kBuiltFonts) {
    SCOPED_TRACE(built.file);
    Font* font = platform::load_font(kFontDir + built.file);
    ASSERT_NE(font, nullptr);
    platform::set_text_font(font);
    platform::set_text_face(32);
    platform::set_text_gap(0);
    int plain = platform::text_width(sample.c_str());
    int sum = 0;
    // The cast keeps a code above 127 from turning negative where char is signed.
    for (char c : sample) sum += platform::char_width(static_cast<unsigned char>(c));
    EXPECT_EQ(plain, sum);
    for (int gap = 1; gap <= 4; ++gap) {
      platform::set_text_gap(gap);
      // The sample has 18 characters, all held by the fonts, so there are 17 gaps: gap 4 adds 68
      // pixels.
      EXPECT_EQ(platform::text_width(sample.c_str()),
                plain + gap * static_cast<int>(sample.size() - 1));
    }
    platform::set_text_face(48);
    for (int space : {2, 5, 6, 7}) {
      platform::set_text_space(space);
      EXPECT_EQ(platform::text_width(sample.c_str()),
                space * static_cast<int>(sample.size()));
    }
    // Control characters are outside every font.
    platform::set_text_face(33);
    platform::set_text_gap(2);
    // With a gap of 2 set, a skipped character that still brought its gap would show up here as a
    // width above 0.
    EXPECT_EQ(platform::text_width("\x01\x1F"), 0);
    // The split literal keeps '5' out of the hex escape. Removing the control character must leave
    // exactly the width of "F5".
    EXPECT_EQ(platform::text_width("F\x1F" "5"), platform::text_width("F5"));
    platform::free_font(font);
  }
}

// ---- Drawing ----

TEST_F(TextTest, TransparentFaceDrawsOnlyGlyphPixels) {
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(picture(10, 8),
            ".....#..\n"
            "..##....\n"
            "..##....\n"
            "........\n");
}

// The background covers the whole width of 6, columns 2 to 7, including the gap column 5 between
// the cells. It also covers all four cell rows, 10 to 13, but not the rows directly above and
// below.
TEST_F(TextTest, OpaqueFacePaintsTheCellsInTheBackgroundColour) {
  platform::set_text_face(0);
  platform::set_text_gap(1);
  platform::draw_text(2, 10, "AB");  // width 3 + 1 + 2
  EXPECT_EQ(picture(10, 10),
            "..oooo#o..\n"
            "..##oooo..\n"
            "..##oooo..\n"
            "..oooooo..\n");
  EXPECT_EQ(pixel(2, 9), 7);
  EXPECT_EQ(pixel(2, 14), 7);
}

// Half the width is rounded down: 5 / 2 gives 2 and 6 / 2 gives 3. With the gap, 'A' moves left to
// 7 while 'B' stays at 7 + 3 + 1 = 11.
TEST_F(TextTest, CentreAlignmentPutsTheMiddleOfTheWidthAtX) {
  platform::set_text_align(platform::kAlignCentre, platform::kAlignTop);
  platform::draw_text(10, 10, "AB");  // width 5: left edge 10 - 2
  EXPECT_EQ(picture(10, 14),
            "...........#..\n"
            "........##....\n"
            "........##....\n"
            "..............\n");
  // A transparent face never erases, so the first string has to be wiped before the second is
  // drawn.
  fill_page(0, 7);
  platform::set_text_gap(1);
  platform::draw_text(10, 10, "AB");  // width 6: left edge 10 - 3
  EXPECT_EQ(pixel(7, 11), 5);
  EXPECT_EQ(pixel(6, 11), 7);
  EXPECT_EQ(pixel(11, 10), 5);
}

// Each ink pixel also colours its right neighbour, so the block of 'A' grows from two columns to
// three and the dot of 'B' to two. 'B' still starts at 2 + 3 = 5.
TEST_F(TextTest, BoldSmearsOnePixelRightAndKeepsTheAdvance) {
  platform::set_text_face(33);
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(picture(10, 8),
            ".....##.\n"
            "..###...\n"
            "..###...\n"
            "........\n");
}

// 'B' starts at 2 + 3 + 3 = 8, after the advance of 'A' and the gap.
TEST_F(TextTest, GapMovesTheNextGlyph) {
  platform::set_text_gap(3);
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(picture(10, 10),
            "........#.\n"
            "..##......\n"
            "..##......\n"
            "..........\n");
}

// Starts are 6 apart whatever the glyph: 2, 8 and 14. A narrow glyph is not centred in its space.
TEST_F(TextTest, FixedFaceDrawsEachGlyphAtTheStartOfItsAdvance) {
  platform::set_text_face(48);
  platform::set_text_space(6);
  platform::set_text_gap(3);  // not used by a fixed face
  platform::draw_text(2, 10, "BAB");
  EXPECT_EQ(picture(10, 16),
            "..#...........#.\n"
            "........##......\n"
            "........##......\n"
            "................\n");
}

// Both corners belong to the clip, so columns 3 to 5 and rows 11 to 13 survive. That cuts off the
// first column of 'A' and the dot of 'B' in row 10. The opaque face shows the limits in the
// background too.
TEST_F(TextTest, ClipKeepsEveryPixelInside) {
  platform::set_text_face(0);
  platform::set_text_clip(3, 11, 5, 13);
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(picture(10, 8),
            "........\n"
            "...#oo..\n"
            "...#oo..\n"
            "...ooo..\n");
  // Corners given in either order make the same clip.
  fill_page(0, 7);
  platform::set_text_clip(5, 13, 3, 11);
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(pixel(3, 11), 5);
  EXPECT_EQ(pixel(2, 11), 7);
  // Once cleared, the whole string is drawn again.
  fill_page(0, 7);
  platform::clear_text_clip();
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(pixel(2, 11), 5);
  EXPECT_EQ(pixel(5, 10), 5);
}

// With a built font of two-byte rows: a string drawn through a clip, or across a screen edge,
// is exactly the part of the whole string inside, in every face; bold's smear counts where it
// lands, so a pixel just left of the clip still smears into it.
TEST_F(TextTest, AClippedStringIsTheWholeStringCutToTheClip) {
  Font* font = platform::load_font(kFontDir + "HLV20.GFT");
  ASSERT_NE(font, nullptr);
  platform::set_text_font(font);
  const char* text = "Wow, Mmm & Qq";
  struct Clip {
    int x1, y1, x2, y2;
  };
  // The clips include a single column, the whole screen, and one with both corners swapped.
  const Clip clips[] = {{103, 52, 150, 60}, {100, 40, 107, 80}, {141, 50, 141, 70},
                        {0, 0, 639, 349},   {200, 0, 300, 349}, {119, 55, 104, 48}};
  for (int face : {0, 1, 32, 33}) {
    for (const Clip& clip : clips) {
      SCOPED_TRACE(::testing::Message() << "face " << face << " clip " << clip.x1 << ","
                                        << clip.y1 << " " << clip.x2 << "," << clip.y2);
      platform::set_text_face(face);
      fill_page(0, 7);
      platform::clear_text_clip();
      platform::draw_text(100, 50, text);
      // This is a copy, not a reference: page 0 is wiped and drawn again while the unclipped
      // picture is still needed.
      const platform::Page whole = platform::page(0);
      fill_page(0, 7);
      platform::set_text_clip(clip.x1, clip.y1, clip.x2, clip.y2);
      platform::draw_text(100, 50, text);
      int wrong = 0;
      for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < platform::kScreenWidth; ++x) {
          // The corners may come swapped, so the test sorts them itself before deciding what lies
          // inside.
          const bool inside = x >= std::min(clip.x1, clip.x2) && x <= std::max(clip.x1, clip.x2) &&
                              y >= std::min(clip.y1, clip.y2) && y <= std::max(clip.y1, clip.y2);
          // Differences are added up and checked once, so a failure gives one message and not one
          // for every wrong pixel.
          wrong += pixel(x, y) != (inside ? whole.pixel[y][x] : 7);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
    // Across the left and the bottom edge of the screen: the same string moved, cut there.
    platform::clear_text_clip();
    fill_page(0, 7);
    platform::draw_text(100, 50, text);
    const platform::Page whole = platform::page(0);
    fill_page(0, 7);
    // The string now starts at x -20 and y 340. Its 20 rows would reach 359, so the last ten fall
    // below the bottom row, 349.
    platform::draw_text(100 - 120, 50 + 290, text);
    int wrong = 0;
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        // Undoes the move to find the matching pixel of the whole picture. Since x and y start at
        // 0, only the right and top limits of that picture need checking below.
        const int from_x = x + 120;
        const int from_y = y - 290;
        const int expected =
            from_x < platform::kScreenWidth && from_y >= 0 ? whole.pixel[from_y][from_x] : 7;
        wrong += pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << "face " << face;
  }
  platform::clear_text_clip();
  // Makes the fixture's font current again before the built one is freed.
  platform::set_text_font(tiny);
  platform::free_font(font);
}

TEST_F(TextTest, TextAtTheScreenEdgeIsCutNotWrapped) {
  platform::set_text_face(0);
  platform::draw_text(638, 348, "AB");
  // 'A' has its ink in its first two columns, which are the last two of the screen, and its second
  // row is the last screen row.
  EXPECT_EQ(pixel(638, 349), 5);
  EXPECT_EQ(pixel(639, 349), 5);
  EXPECT_EQ(pixel(639, 348), 15);
  // The background of 'A' reaches column 640. In a page stored row by row, column 640 of row 348
  // is the same byte as column 0 of row 349.
  EXPECT_EQ(platform::page(0).pixel[349][0], 7);  // nothing spilled into the next row
  // The cell of 'A' covers columns -2 to 0, so only its third column, which has no ink, is on the
  // screen.
  platform::draw_text(-2, 0, "AB");
  EXPECT_EQ(pixel(0, 0), 15);  // the background of the cells that reach the screen
  EXPECT_EQ(pixel(1, 0), 5);   // 'B' at column 1
  EXPECT_EQ(pixel(0, 1), 15);  // 'A' lies wholly left of the screen
  platform::draw_text(5, -3, "AB");
  EXPECT_EQ(pixel(5, 0), 15);  // only the last row of the cells reaches the screen
  EXPECT_EQ(pixel(5, 1), 7);
}

TEST_F(TextTest, DrawsIntoTheActivePage) {
  platform::set_active_page(1);
  platform::draw_text(2, 10, "A");
  platform::set_active_page(0);
  // The pixel helper sees page 0 only, so page 1 is read directly. Row 11, column 2 is the top
  // left pixel of the block of 'A'.
  EXPECT_EQ(platform::page(1).pixel[11][2], 5);
  EXPECT_EQ(pixel(2, 11), 7);
}

TEST_F(TextTest, NothingIsDrawnWithoutAFont) {
  platform::set_text_font(nullptr);
  // The opaque face makes the check stricter, as even a painted background would show up in the
  // picture.
  platform::set_text_face(0);
  platform::draw_text(2, 10, "AB");
  EXPECT_EQ(picture(10, 8), "........\n........\n........\n........\n");
  EXPECT_EQ(platform::text_width("AB"), 0);
  EXPECT_EQ(platform::char_height(), 0);
}

// The engraved look: colour 5 at x, colour 15 at x + 1, both transparent.
TEST(TwoPassText, TransparentSecondPassLeavesBothColours) {
  Font* font = platform::load_font(kFontDir + "HLV13.GFT");
  ASSERT_NE(font, nullptr);
  platform::set_active_page(0);
  fill_page(0, 7);
  platform::clear_text_clip();
  platform::set_text_font(font);
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  platform::set_text_gap(1);
  // Counts the pixels of one colour in a rectangle whose edges are all included.
  auto count = [](int x1, int x2, int y1, int y2, int color) {
    int found = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) found += pixel(x, y) == color;
    }
    return found;
  };
  int width = 0;
  for (int face : {33, 1}) {
    fill_page(0, 7);
    platform::set_text_face(face);
    width = platform::text_width("Records");
    platform::set_text_colors(5, 15);
    platform::draw_text(100, 50, "Records");
    platform::set_text_colors(15, 15);
    // Ink and background are both 15 in this pass, so the face alone decides whether the first
    // pass survives: 33 covers glyph pixels only, 1 covers the whole cells.
    platform::draw_text(101, 50, "Records");
    // The two extra columns leave room for the second pass, one to the right, and for the bold
    // smear. Rows 50 to 63 are the 14 rows of an HLV13 cell.
    int inks = count(100, 100 + width + 2, 50, 50 + 13, 5);
    if (face == 33) {
      EXPECT_GT(inks, 20);
      EXPECT_GT(count(100, 100 + width + 2, 50, 50 + 13, 15), 20);
      EXPECT_GT(count(100, 100 + width + 2, 50, 50 + 13, 7), 0);  // background untouched
    } else {
      // An opaque second pass paints over all but the first column of the first.
      EXPECT_EQ(count(101, 100 + width + 2, 50, 50 + 13, 5), 0);
    }
  }
  platform::free_font(font);
}

// A sample line of every font, for the eye: build/text_samples.png.
TEST(FontSamples, RenderEveryFontIntoAPicture) {
  platform::set_active_page(0);
  fill_page(0, 15);
  platform::clear_text_clip();
  platform::set_text_align(platform::kAlignLeft, platform::kAlignTop);
  struct Sample {
    const char* file;
    int face;
    int space;
    int gap;
  };
  const Sample samples[] = {
      {"HLV13.GFT", 33, 0, 1}, {"HLV16.GFT", 33, 0, 3}, {"HLV20.GFT", 33, 0, 3},
      {"SSM15.GFT", 32, 0, 0}, {"BIT5X8.GFT", 48, 6, 0}, {"BIT5X7.GFT", 48, 6, 0},
  };
  int y = 10;
  for (const Sample& sample : samples) {
    Font* font = platform::load_font(kFontDir + sample.file);
    ASSERT_NE(font, nullptr) << sample.file;
    platform::set_text_font(font);
    platform::set_text_face(sample.face);
    platform::set_text_space(sample.space);
    platform::set_text_gap(sample.gap);
    std::string line = std::string(sample.file) + ": Sales Cycle Planner 0123456789 !?()-.,";
    platform::set_text_colors(5, 15);
    platform::draw_text(10, y, line.c_str());
    platform::set_text_colors(15, 15);
    platform::draw_text(11, y, line.c_str());
    platform::set_text_colors(4, 15);
    platform::draw_text(10, y + platform::char_height() + 2, "The quick brown fox jumps over the lazy dog");
    // Code page 437: M\u00fcller, \u00c9mile, Nu\u00f1ez, signs, box drawing and shades.
    platform::set_text_colors(1, 15);
    platform::draw_text(10, y + 2 * platform::char_height() + 4,
                        "M\x81ller \x90mile Nu\xA4" "ez \x9C\x9D\xAD\xA8\xAE\xAF\xF8\xF1\xE6\xAB\xAC\xE1 "
                        "\xDA\xC4\xC2\xBF\xB3\xC9\xCD\xCB\xBB\xBA \xB0\xB1\xB2\xDB");
    y += 3 * platform::char_height() + 14;
    platform::free_font(font);
  }
  EXPECT_TRUE(platform::write_png(platform::page(0), std::string(KAVRO_BUILD_DIR) + "/text_samples.png"));
}

}  // namespace
