// Bitmap text of the platform: fonts loaded from .GFT files, the current text attributes,
// drawing a string and measuring it.
#pragma once

#include <string>

namespace platform {

struct Font;  // a loaded .GFT font; its layout is private to text.cpp

// Loads a font file. On failure returns nullptr and sets *error (non-zero) when given.
Font* load_font(const std::string& path, int* error = nullptr);
void free_font(Font* font);

// Why load_font refused a file.
inline constexpr int kFontCannotOpen = 1;      // missing or unreadable
inline constexpr int kFontBadMagic = 2;        // not a .GFT file
inline constexpr int kFontBadVersion = 3;      // a .GFT version this program does not know
inline constexpr int kFontBadHeader = 4;       // header numbers out of their ranges
inline constexpr int kFontTruncated = 5;       // shorter than its header says
inline constexpr int kFontTrailingBytes = 6;   // longer than its header says

// Face bits: kFaceTransparent draws only glyph pixels, kFaceFixed advances by `space` per
// character, kFaceBold emboldens.
inline constexpr int kFaceBold = 1;
inline constexpr int kFaceFixed = 16;
inline constexpr int kFaceTransparent = 32;
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignCentre = 2;
inline constexpr int kAlignTop = 8;

// The current text attributes; they stay until changed.
void set_text_font(Font* font);
void set_text_colors(int foreground, int background);
void set_text_align(int horizontal, int vertical);
void set_text_face(int face);
void set_text_space(int space);
void set_text_gap(int gap);
void set_text_clip(int x1, int y1, int x2, int y2);  // inclusive; text outside is not drawn
void clear_text_clip();

// Draws the string with its top at y and x its left edge (or its centre when centred).
void draw_text(int x, int y, const char* text);
// Width in pixels with the current font and attributes: with a fixed face `space` per
// character, otherwise each glyph's width plus the gap, no gap after the last character;
// characters the font does not have add nothing.
int text_width(const char* text);
// The width of the one-character string (0 when the font does not have it).
int char_width(unsigned char c);
// The cell height of the current font (0 when no font is set).
int char_height();

}  // namespace platform
