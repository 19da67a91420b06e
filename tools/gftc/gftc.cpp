// gftc: compiles a BDF bitmap font (as pcf2bdf writes it) into a .GFT font file.
//
//   gftc IN.bdf OUT.GFT [--first N] [--last N] [--code-page] [--ascii-cell]
//
// Characters N are taken by their BDF encoding (Latin-1 fonts give byte codes directly);
// the default range is 32..126. With --code-page the BDF's encodings are Unicode (an
// ISO10646-1 font) and character N is the glyph of code page 437's character N, so that the
// text of the database files draws as it reads; a character the font has no glyph for is left
// out. The cell is the font's own ascent and descent, made taller where a glyph of the range
// reaches beyond them, so no pixel of a glyph is ever lost; with --ascii-cell only ASCII's
// glyphs (32..126) may make it taller, and the others are fitted into it: a glyph too tall
// (an accented capital) first loses blank rows inside it, between the accent and the letter,
// and then what still lies outside the cell.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/gft_format.h"

namespace {

// Turns the text of a BDF font into the bytes of one .GFT file, in two stages. The reader first
// collects the font's line metrics and its glyphs, keyed by encoding, and checks each glyph's
// bitmap against its declared size. The main function then goes over the glyphs of the requested
// range twice: once to find a cell large enough for all of them, once to set their pixels in that
// cell. Any failure ends the process with a message, so later steps rely on what earlier ones
// checked.
struct Glyph {
  int advance = 0;  // DWIDTH x
  int width = 0;    // BBX
  int height = 0;
  int x_offset = 0;
  int y_offset = 0;
  std::vector<std::string> rows;  // hex rows, top first
};

// An ascent or descent of -1 means that the property has not been read. The box fields serve only
// as the fallback for those two.
struct BdfFont {
  int ascent = -1;
  int descent = -1;
  int box_height = 0;
  int box_y_offset = 0;
  std::map<int, Glyph> glyphs;  // by encoding
};

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "gftc: %s\n", message.c_str());
  std::exit(1);
}

// The whole text must be one decimal number, so a missing word, which arrives as an empty string,
// is refused too. The limit of 100000 either way keeps later sums of offsets and sizes far inside
// int, and also catches the extreme values strtol returns on overflow.
int parse_int(const std::string& text, const std::string& what) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < -100000 || value > 100000) {
    die("bad number for " + what + ": '" + text + "'");
  }
  return static_cast<int>(value);
}

BdfFont read_bdf(const std::string& path) {
  std::ifstream in(path);
  if (!in) die("cannot open " + path);
  BdfFont font;
  std::string line;
  int line_number = 0;
  bool started = false;
  // Captures by reference, so each message carries the line number reached when it is built.
  auto where = [&]() { return path + ":" + std::to_string(line_number); };
  while (std::getline(in, line)) {
    ++line_number;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "STARTFONT") {
      started = true;
    } else if (keyword == "FONT_ASCENT") {
      std::string value;
      words >> value;
      font.ascent = parse_int(value, where() + " FONT_ASCENT");
    } else if (keyword == "FONT_DESCENT") {
      std::string value;
      words >> value;
      font.descent = parse_int(value, where() + " FONT_DESCENT");
    } else if (keyword == "FONTBOUNDINGBOX") {
      std::string w, h, x, y;
      words >> w >> h >> x >> y;
      font.box_height = parse_int(h, where() + " FONTBOUNDINGBOX");
      font.box_y_offset = parse_int(y, where() + " FONTBOUNDINGBOX");
    } else if (keyword == "STARTCHAR") {
      if (!started) die(where() + ": not a BDF file");
      Glyph glyph;
      int encoding = -1;
      bool in_bitmap = false;
      bool ended = false;
      while (std::getline(in, line)) {
        ++line_number;
        std::istringstream char_words(line);
        std::string char_keyword;
        char_words >> char_keyword;
        if (char_keyword == "ENDCHAR") {
          ended = true;
          break;
        }
        // After BITMAP every line up to ENDCHAR counts as a row, whatever it holds. This test must
        // come before the keyword tests.
        if (in_bitmap) {
          glyph.rows.push_back(char_keyword);
        } else if (char_keyword == "ENCODING") {
          std::string value;
          char_words >> value;
          encoding = parse_int(value, where() + " ENCODING");
        } else if (char_keyword == "DWIDTH") {
          std::string value;
          char_words >> value;
          glyph.advance = parse_int(value, where() + " DWIDTH");
        } else if (char_keyword == "BBX") {
          std::string w, h, x, y;
          char_words >> w >> h >> x >> y;
          glyph.width = parse_int(w, where() + " BBX");
          glyph.height = parse_int(h, where() + " BBX");
          glyph.x_offset = parse_int(x, where() + " BBX");
          glyph.y_offset = parse_int(y, where() + " BBX");
        } else if (char_keyword == "BITMAP") {
          in_bitmap = true;
        }
      }
      if (!ended) die(where() + ": character without ENDCHAR");
      // pixel_of indexes rows without a check of its own, so the row count must equal the BBX
      // height exactly.
      if (glyph.width < 0 || glyph.height < 0 ||
          static_cast<int>(glyph.rows.size()) != glyph.height) {
        die(where() + ": bitmap rows do not match BBX");
      }
      for (const std::string& row : glyph.rows) {
        // One hex digit holds four pixels: a glyph 9 pixels wide needs at least three digits,
        // since two cover only 8. Longer rows are accepted and their extra digits are never read.
        if (static_cast<int>(row.size()) * 4 < glyph.width) die(where() + ": bitmap row too short");
        for (char digit : row) {
          if (!std::isxdigit(static_cast<unsigned char>(digit))) {
            die(where() + ": bitmap row is not hexadecimal");
          }
        }
      }
      // Characters with a negative or absent encoding are still checked but not kept. A repeated
      // encoding replaces the earlier glyph.
      if (encoding >= 0) font.glyphs[encoding] = glyph;
    }
  }
  if (!started) die(path + " is not a BDF file");
  // Fonts without the ascent properties fall back on their bounding box.
  if (font.ascent < 0) font.ascent = font.box_height + font.box_y_offset;
  // The offset is that of the box's bottom edge from the baseline, negative when below it. A box
  // 16 high at offset -4 gives ascent 12 and descent 4.
  if (font.descent < 0) font.descent = -font.box_y_offset;
  return font;
}

// The leftmost pixel is the highest bit of the first digit. In row "A4", column 5 falls in the
// second digit, 4, with mask 8 >> 1 = 4, so the pixel is set. Row and column must lie within the
// glyph's BBX.
bool pixel_of(const Glyph& glyph, int row, int column) {
  const std::string& hex = glyph.rows[row];
  int digit = std::stoi(hex.substr(column / 4, 1), nullptr, 16);
  return digit & (8 >> (column % 4));
}

void usage() {
  die("usage: gftc IN.bdf OUT.GFT [--first N] [--last N] [--code-page] [--ascii-cell]");
}

bool blank_row(const Glyph& glyph, int row) {
  for (int column = 0; column < glyph.width; ++column) {
    if (pixel_of(glyph, row, column)) return false;
  }
  return true;
}

// Fits a glyph into a cell of `ascent` rows above the baseline: while it reaches above the
// cell, the highest blank row inside it (not its first or last row) goes, so the accent sits
// closer to its letter and the letter keeps its place on the baseline.
void squeeze_into(Glyph& glyph, int ascent) {
  while (glyph.y_offset + glyph.height > ascent) {
    int blank = -1;
    for (int row = 1; row + 1 < glyph.height && blank < 0; ++row) {
      if (blank_row(glyph, row)) blank = row;
    }
    if (blank < 0) return;
    glyph.rows.erase(glyph.rows.begin() + blank);
    --glyph.height;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  int first = 32;
  int last = 126;
  bool code_page = false;
  bool ascii_cell = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--code-page") {
      code_page = true;
    } else if (argument == "--ascii-cell") {
      ascii_cell = true;
    } else if (argument == "--first" || argument == "--last") {
      if (i + 1 >= argc) usage();
      int value = parse_int(argv[++i], argument);
      (argument == "--first" ? first : last) = value;
    } else if (argument.rfind("--", 0) == 0) {
      usage();
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2) usage();
  if (first < 0 || last > 255 || first > last) die("the range must lie within 0..255, first <= last");

  BdfFont font = read_bdf(paths[0]);

  // The glyph of each character of the range, by its code.
  std::map<int, Glyph> chosen;
  for (int c = first; c <= last; ++c) {
    const int encoding =
        code_page ? static_cast<int>(platform::cp437_to_unicode(static_cast<std::uint8_t>(c))) : c;
    auto found = font.glyphs.find(encoding);
    if (found != font.glyphs.end() && found->second.advance > 0) chosen[c] = found->second;
  }

  // The cell: the font's own line, widened for any glyph of the range reaching beyond it (only
  // for ASCII's with --ascii-cell).
  int ascent = std::max(font.ascent, 0);
  int descent = std::max(font.descent, 0);
  for (const auto& [c, glyph] : chosen) {
    if (ascii_cell && (c < 32 || c > 126)) continue;
    ascent = std::max(ascent, glyph.y_offset + glyph.height);
    descent = std::max(descent, -glyph.y_offset);
  }
  int columns = 1;
  for (auto& [c, glyph] : chosen) {
    if (glyph.advance > 255) die("character " + std::to_string(c) + " is too wide");
    squeeze_into(glyph, ascent);
    // A glyph reaching left of its pen is moved right to start at the pen.
    columns = std::max(columns, std::max(glyph.x_offset, 0) + glyph.width);
  }
  int cell_height = ascent + descent;
  int row_bytes = (columns + 7) / 8;
  if (cell_height < 1 || cell_height > platform::kGftMaxCellHeight) {
    die("cell height " + std::to_string(cell_height) + " is out of range");
  }
  if (row_bytes > platform::kGftMaxRowBytes) die("glyphs are too wide");

  platform::GftHeader header{};
  for (int i = 0; i < 4; ++i) header.magic[i] = platform::kGftMagic[i];
  header.version = platform::kGftVersion;
  header.header_size = sizeof(platform::GftHeader);
  header.first_char = static_cast<std::uint8_t>(first);
  header.last_char = static_cast<std::uint8_t>(last);
  header.cell_height = static_cast<std::uint8_t>(cell_height);
  header.baseline = static_cast<std::uint8_t>(ascent);
  header.row_bytes = static_cast<std::uint8_t>(row_bytes);

  int count = last - first + 1;
  std::vector<std::uint8_t> bytes(platform::gft_file_size(header), 0);
  platform::gft_encode_header(header, bytes.data());
  std::uint8_t* widths = bytes.data() + sizeof(platform::GftHeader);
  std::uint8_t* masks = widths + count;
  int held = 0;
  int cut = 0;  // glyphs that lost pixels outside the cell
  for (const auto& [c, glyph] : chosen) {
    ++held;
    widths[c - first] = static_cast<std::uint8_t>(glyph.advance);
    std::uint8_t* cell = masks + static_cast<std::size_t>(c - first) * cell_height * row_bytes;
    int top = ascent - (glyph.y_offset + glyph.height);
    int left = std::max(glyph.x_offset, 0);
    bool lost = false;
    for (int row = 0; row < glyph.height; ++row) {
      for (int column = 0; column < glyph.width; ++column) {
        if (!pixel_of(glyph, row, column)) continue;
        int x = left + column;
        int y = top + row;
        if (y < 0 || y >= cell_height) {
          lost = true;
          continue;
        }
        cell[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    cut += lost;
  }

  std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) die("cannot write " + paths[1]);
  std::printf("gftc: %s: characters %d..%d (%d held, %d cut to the cell), cell %d rows, "
              "baseline %d\n",
              paths[1].c_str(), first, last, held, cut, cell_height, ascent);
  return 0;
}
