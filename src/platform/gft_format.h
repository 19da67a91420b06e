// The .GFT bitmap font file: its layout, and the encoding and checking of its header. Shared by
// the font loader (text.cpp) and the font compiler (tools/gftc), so both agree on every byte.
//
// Layout (all integers little-endian):
//
//   offset  size  field
//   0       4     magic        "GFT" followed by 0x1A
//   4       2     version      1
//   6       2     header_size  16 (the size of GftHeader)
//   8       1     first_char   code of the first character held
//   9       1     last_char    code of the last character held (>= first_char)
//   10      1     cell_height  rows of every character cell, 1..kGftMaxCellHeight
//   11      1     baseline     rows from the top of the cell down to the baseline, <= cell_height
//   12      1     row_bytes    bytes of one row mask, 1..kGftMaxRowBytes
//   13      3     reserved     zero
//   16      n     widths       one byte per character first_char..last_char (n = last - first + 1):
//                              its advance in pixels; 0 means the font does not have it
//   16 + n  n * cell_height * row_bytes
//                 masks        for each character in order, cell_height rows from the top, each
//                              row_bytes bytes; bit 7 of the first byte is the leftmost pixel,
//                              column 0 is the character's left edge (its pen position)
//
// Nothing follows the masks: a file is exactly the size these fields give.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct GftHeader {
  std::uint8_t magic[4];
  std::uint16_t version;
  std::uint16_t header_size;
  std::uint8_t first_char;
  std::uint8_t last_char;
  std::uint8_t cell_height;
  std::uint8_t baseline;
  std::uint8_t row_bytes;
  std::uint8_t reserved[3];
};
static_assert(sizeof(GftHeader) == 16, "the .GFT header is 16 bytes on disk");

inline constexpr std::uint8_t kGftMagic[4] = {'G', 'F', 'T', 0x1A};
inline constexpr std::uint16_t kGftVersion = 1;
inline constexpr int kGftMaxCellHeight = 64;
inline constexpr int kGftMaxRowBytes = 8;

inline int gft_char_count(const GftHeader& header) {
  return header.last_char - header.first_char + 1;
}

// The exact file size the header announces.
inline std::size_t gft_file_size(const GftHeader& header) {
  std::size_t count = static_cast<std::size_t>(gft_char_count(header));
  return sizeof(GftHeader) + count +
         count * header.cell_height * static_cast<std::size_t>(header.row_bytes);
}

inline void gft_encode_header(const GftHeader& header, std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = header.magic[i];
  bytes[4] = static_cast<std::uint8_t>(header.version & 0xFF);
  bytes[5] = static_cast<std::uint8_t>(header.version >> 8);
  bytes[6] = static_cast<std::uint8_t>(header.header_size & 0xFF);
  bytes[7] = static_cast<std::uint8_t>(header.header_size >> 8);
  bytes[8] = header.first_char;
  bytes[9] = header.last_char;
  bytes[10] = header.cell_height;
  bytes[11] = header.baseline;
  bytes[12] = header.row_bytes;
  for (int i = 0; i < 3; ++i) bytes[13 + i] = header.reserved[i];
}

inline GftHeader gft_decode_header(const std::uint8_t* bytes) {
  GftHeader header{};
  for (int i = 0; i < 4; ++i) header.magic[i] = bytes[i];
  header.version = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
  header.header_size = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
  header.first_char = bytes[8];
  header.last_char = bytes[9];
  header.cell_height = bytes[10];
  header.baseline = bytes[11];
  header.row_bytes = bytes[12];
  for (int i = 0; i < 3; ++i) header.reserved[i] = bytes[13 + i];
  return header;
}

// What is wrong with a header, in the order the loader checks it.
enum class GftHeaderCheck { kGood, kBadMagic, kBadVersion, kBadHeader };

inline GftHeaderCheck gft_check_header(const GftHeader& header) {
  for (int i = 0; i < 4; ++i) {
    if (header.magic[i] != kGftMagic[i]) return GftHeaderCheck::kBadMagic;
  }
  if (header.version != kGftVersion) return GftHeaderCheck::kBadVersion;
  if (header.header_size != sizeof(GftHeader) || header.first_char > header.last_char ||
      header.cell_height < 1 || header.cell_height > kGftMaxCellHeight ||
      header.baseline > header.cell_height || header.row_bytes < 1 ||
      header.row_bytes > kGftMaxRowBytes || header.reserved[0] != 0 || header.reserved[1] != 0 ||
      header.reserved[2] != 0) {
    return GftHeaderCheck::kBadHeader;
  }
  return GftHeaderCheck::kGood;
}

}  // namespace platform
