// Bitmap text of the platform: loading .GFT fonts, the current text attributes, and drawing and
// measuring strings on the active graphics page.
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/gft_format.h"
#include "platform/graphics.h"

namespace platform {

struct Font {
  int first_char = 0;
  int last_char = 0;
  int cell_height = 0;
  int row_bytes = 0;
  std::vector<std::uint8_t> widths;  // one per character first_char..last_char
  std::vector<std::uint8_t> masks;   // cell_height * row_bytes bytes per character
};

namespace {

struct TextState {
  Font* font = nullptr;
  int foreground = 15;
  int background = 0;
  int horizontal = kAlignLeft;
  int vertical = kAlignTop;
  int face = 0;
  int space = 0;
  int gap = 0;
  bool clipped = false;
  int clip_x1 = 0;
  int clip_y1 = 0;
  int clip_x2 = kScreenWidth - 1;
  int clip_y2 = kScreenHeight - 1;
};

TextState text_state;

// No valid font file is larger; reading stops one byte beyond it, enough to see trailing bytes.
constexpr std::size_t kLargestFontFile =
    sizeof(GftHeader) + 256 + 256 * kGftMaxCellHeight * kGftMaxRowBytes;

Font* refuse(int* error, int code) {
  if (error != nullptr) *error = code;
  return nullptr;
}

// The glyph width of c, or 0 when the font does not have it.
int glyph_width(const Font& font, unsigned char c) {
  if (c < font.first_char || c > font.last_char) return 0;
  return font.widths[c - font.first_char];
}

// How far the pen moves for a character the font has (callers skip the others: they take no
// room at all).
int advance_of(const Font& font, unsigned char c) {
  if (text_state.face & kFaceFixed) return text_state.space;
  return glyph_width(font, c);
}

// The gap goes between the characters the font has, so none follows the last one.
int gap_before(bool first) {
  if (first || (text_state.face & kFaceFixed)) return 0;
  return text_state.gap;
}

// The one clipping rule for text: inside the screen and inside the clip rectangle if any. The
// area text may be drawn in, as inclusive edges (empty when left > right or top > bottom).
struct TextArea {
  int left;
  int top;
  int right;
  int bottom;
};

TextArea text_area() {
  TextArea area = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  if (text_state.clipped) {
    area.left = std::max(area.left, text_state.clip_x1);
    area.top = std::max(area.top, text_state.clip_y1);
    area.right = std::min(area.right, text_state.clip_x2);
    area.bottom = std::min(area.bottom, text_state.clip_y2);
  }
  return area;
}

// The glyph's cell is clipped to the area once; then only the set bits of its rows inside the
// area are visited, whole zero bytes skipped.
void draw_glyph(Page& target, const Font& font, unsigned char c, int left, int top,
                const TextArea& area) {
  // Bold smears each pixel one to the right; the advance stays that of the plain glyph.
  const bool bold = text_state.face & kFaceBold;
  const long long cell_right = static_cast<long long>(left) + font.row_bytes * 8 - 1 + (bold ? 1 : 0);
  const int first_row = std::max(top, area.top);
  const long long last_row = std::min<long long>(static_cast<long long>(top) + font.cell_height - 1,
                                                 area.bottom);
  if (cell_right < area.left || left > area.right || first_row > last_row) return;
  const std::uint8_t* rows =
      &font.masks[static_cast<std::size_t>(c - font.first_char) * font.cell_height *
                  font.row_bytes];
  const auto color = static_cast<std::uint8_t>(text_state.foreground);
  for (int y = first_row; y <= last_row; ++y) {
    const std::uint8_t* mask = rows + (y - top) * font.row_bytes;
    std::uint8_t* row = target.pixel[y];
    for (int byte = 0; byte < font.row_bytes; ++byte) {
      unsigned bits = mask[byte];
      while (bits != 0) {
        const int bit = std::countl_zero(static_cast<std::uint8_t>(bits));
        bits &= ~(0x80u >> bit);
        const long long x = static_cast<long long>(left) + byte * 8 + bit;
        if (x >= area.left && x <= area.right) row[x] = color;
        if (bold && x + 1 >= area.left && x + 1 <= area.right) row[x + 1] = color;
      }
    }
  }
}

}  // namespace

Font* load_font(const std::string& path, int* error) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    return refuse(error, kFontCannotOpen);
  }
  std::streamoff size = file.tellg();
  if (size < 0) {
    return refuse(error, kFontCannotOpen);
  }
  std::size_t wanted = std::min(static_cast<std::size_t>(size), kLargestFontFile + 1);
  std::vector<std::uint8_t> bytes(wanted);
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted))) {
    return refuse(error, kFontCannotOpen);
  }

  if (bytes.size() < sizeof(GftHeader)) {
    // Too short for a header: a file that does not even start right is not a font at all.
    std::size_t known = std::min<std::size_t>(bytes.size(), 4);
    bool magic_so_far = std::equal(bytes.begin(), bytes.begin() + known, kGftMagic);
    return refuse(error, magic_so_far ? kFontTruncated : kFontBadMagic);
  }
  GftHeader header = gft_decode_header(bytes.data());
  switch (gft_check_header(header)) {
    case GftHeaderCheck::kGood:
      break;
    case GftHeaderCheck::kBadMagic:
      return refuse(error, kFontBadMagic);
    case GftHeaderCheck::kBadVersion:
      return refuse(error, kFontBadVersion);
    case GftHeaderCheck::kBadHeader:
      return refuse(error, kFontBadHeader);
  }
  std::size_t expected = gft_file_size(header);
  if (static_cast<std::size_t>(size) < expected) {
    return refuse(error, kFontTruncated);
  }
  if (static_cast<std::size_t>(size) > expected) {
    return refuse(error, kFontTrailingBytes);
  }

  Font* font = new Font;
  font->first_char = header.first_char;
  font->last_char = header.last_char;
  font->cell_height = header.cell_height;
  font->row_bytes = header.row_bytes;
  std::size_t count = static_cast<std::size_t>(gft_char_count(header));
  auto widths = bytes.begin() + sizeof(GftHeader);
  font->widths.assign(widths, widths + static_cast<std::ptrdiff_t>(count));
  font->masks.assign(widths + static_cast<std::ptrdiff_t>(count), bytes.end());
  if (error != nullptr) *error = 0;
  return font;
}

void free_font(Font* font) {
  if (text_state.font == font) text_state.font = nullptr;
  delete font;
}

void set_text_font(Font* font) { text_state.font = font; }

void set_text_colors(int foreground, int background) {
  text_state.foreground = foreground & 15;
  text_state.background = background & 15;
}

void set_text_align(int horizontal, int vertical) {
  text_state.horizontal = horizontal;
  text_state.vertical = vertical;
}

void set_text_face(int face) { text_state.face = face; }
void set_text_space(int space) { text_state.space = std::max(space, 0); }
void set_text_gap(int gap) { text_state.gap = std::max(gap, 0); }

void set_text_clip(int x1, int y1, int x2, int y2) {
  text_state.clipped = true;
  text_state.clip_x1 = std::min(x1, x2);
  text_state.clip_y1 = std::min(y1, y2);
  text_state.clip_x2 = std::max(x1, x2);
  text_state.clip_y2 = std::max(y1, y2);
}

void clear_text_clip() { text_state.clipped = false; }

int text_width(const char* text) {
  const Font* font = text_state.font;
  if (font == nullptr || text == nullptr) return 0;
  int width = 0;
  bool first = true;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (glyph_width(*font, c) == 0) continue;
    width += gap_before(first) + advance_of(*font, c);
    first = false;
  }
  return width;
}

int char_width(unsigned char c) {
  char text[2] = {static_cast<char>(c), '\0'};
  return text_width(text);
}

int char_height() { return text_state.font == nullptr ? 0 : text_state.font->cell_height; }

// Every vertical alignment is taken as the top of the cell: that is the only one in use.
void draw_text(int x, int y, const char* text) {
  const Font* font = text_state.font;
  if (font == nullptr || text == nullptr) return;
  Page& target = page(active_page());
  int width = text_width(text);
  int left = text_state.horizontal == kAlignCentre ? x - width / 2 : x;

  const TextArea area = text_area();
  if (!(text_state.face & kFaceTransparent)) {
    // The background is the string's box inside the area, row by row.
    const long long from = std::max<long long>(left, area.left);
    const long long to = std::min<long long>(static_cast<long long>(left) + width - 1, area.right);
    const long long bottom =
        std::min<long long>(static_cast<long long>(y) + font->cell_height - 1, area.bottom);
    for (long long row = std::max(y, area.top); row <= bottom && from <= to; ++row) {
      std::memset(&target.pixel[row][from], text_state.background, to - from + 1);
    }
  }

  int pen = left;
  bool first = true;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (glyph_width(*font, c) == 0) continue;
    pen += gap_before(first);
    first = false;
    draw_glyph(target, *font, c, pen, y, area);
    pen += advance_of(*font, c);
  }
}

}  // namespace platform
