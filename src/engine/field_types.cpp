// The comparisons of the field types 0..26. Values are read little-endian from unaligned bytes.
#include "engine/field_types.h"

#include <cmath>
#include <cstring>

namespace {

// Orders two stored field values by their type number. The public functions pick an entry from a
// table of comparison functions; numeric entries decode both sides with a reader and pass them to
// sign_of, while text and raw entries work on the bytes directly. No state is kept between calls.
// sign_of answers 0 when neither side is smaller, so a NaN ties with every number.
template <typename T>
int sign_of(T a, T b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

// Starts at the last byte so that the first ends up lowest, whatever the host's byte order: 34 12
// gives 0x1234. A size above 8 would shift the top bytes out.
std::uint64_t little_endian(const std::uint8_t* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

std::int8_t as_int8(const std::uint8_t* p) { return static_cast<std::int8_t>(p[0]); }
std::uint8_t as_uint8(const std::uint8_t* p) { return p[0]; }
std::int16_t as_int16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(little_endian(p, 2));
}
std::uint16_t as_uint16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(little_endian(p, 2));
}
std::int32_t as_int32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(little_endian(p, 4));
}
std::uint32_t as_uint32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(little_endian(p, 4));
}
float as_float(const std::uint8_t* p) {
  std::uint32_t bits = as_uint32(p);
  float value;
  // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
  // 1065353216.
  std::memcpy(&value, &bits, 4);
  return value;
}
double as_double(const std::uint8_t* p) {
  std::uint64_t bits = little_endian(p, 8);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}
// The 80-bit extended format: 64-bit mantissa with an explicit integer bit, 15-bit exponent
// (bias 16383) and a sign bit. Built arithmetically so it does not depend on the host's long
// double.
long double as_extended(const std::uint8_t* p) {
  std::uint64_t mantissa = little_endian(p, 8);
  unsigned sign_exponent = as_uint16(p + 8);
  int exponent = static_cast<int>(sign_exponent & 0x7FFF);
  bool negative = (sign_exponent & 0x8000) != 0;
  long double value;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit; only a zero fraction means infinity.
    value = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
  } else if (exponent == 0) {
    // Exponent 0 scales like exponent 1, hence -16382. The further 63 is there because the
    // mantissa is taken as a whole number whose integer bit is bit 63.
    value = std::ldexp(static_cast<long double>(mantissa), -16382 - 63);
  } else {
    // For 1.0 the exponent is 16383 and the mantissa 2^63, scaled by 2^-63.
    value = std::ldexp(static_cast<long double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

// One value of `size` bytes, or an array of them over the length: the first element that
// differs decides.
template <typename T, T (*Read)(const std::uint8_t*), int Size, bool Array>
int compare_values(const void* a, const void* b, int length) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  // A partial last element is ignored: 7 bytes of 2-byte elements compare as 3.
  int count = Array ? length / Size : 1;
  // A single value shorter than its type counts as equal, so the reader never runs past the
  // length.
  if (!Array && length < Size) return 0;
  for (int i = 0; i < count; ++i) {
    int result = sign_of(Read(x + i * Size), Read(y + i * Size));
    if (result != 0) return result;
  }
  return 0;
}

int compare_text(const void* a, const void* b, int length) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  for (int i = 0; i < length; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    // The bytes are equal here, so both texts end together and whatever follows the NUL has no
    // effect. A text that ends earlier has already sorted first.
    if (x[i] == 0) break;
  }
  return 0;
}

// Folds ASCII letters only, independent of locale. Folding to upper case also fixes the order: '_'
// sorts after every letter, which lower case would reverse.
int upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int compare_text_ignore_case(const void* a, const void* b, int length) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  for (int i = 0; i < length; ++i) {
    int cx = upper(x[i]);
    int cy = upper(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) break;
  }
  return 0;
}

int compare_raw(const void* a, const void* b, int length) {
  int result = std::memcmp(a, b, static_cast<std::size_t>(length));
  // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
  return sign_of(result, 0);
}

// A far address compares by its offset word, the first two bytes.
std::uint16_t as_far_offset(const std::uint8_t* p) { return as_uint16(p); }

// The position is the type number, so reordering entries changes how existing types sort. Up to
// 23, even types are single values and odd ones arrays of the same element.
const KeyCompare compare_by_type[field_type_count] = {
    compare_values<std::int8_t, as_int8, 1, false>,
    compare_values<std::int8_t, as_int8, 1, true>,
    compare_values<std::uint8_t, as_uint8, 1, false>,
    compare_values<std::uint8_t, as_uint8, 1, true>,
    compare_values<std::int16_t, as_int16, 2, false>,
    compare_values<std::int16_t, as_int16, 2, true>,
    compare_values<std::uint16_t, as_uint16, 2, false>,
    compare_values<std::uint16_t, as_uint16, 2, true>,
    compare_values<std::int16_t, as_int16, 2, false>,
    compare_values<std::int16_t, as_int16, 2, true>,
    compare_values<std::uint16_t, as_uint16, 2, false>,
    compare_values<std::uint16_t, as_uint16, 2, true>,
    compare_values<std::int32_t, as_int32, 4, false>,
    compare_values<std::int32_t, as_int32, 4, true>,
    compare_values<std::uint32_t, as_uint32, 4, false>,
    compare_values<std::uint32_t, as_uint32, 4, true>,
    compare_values<float, as_float, 4, false>,
    compare_values<float, as_float, 4, true>,
    compare_values<double, as_double, 8, false>,
    compare_values<double, as_double, 8, true>,
    compare_values<long double, as_extended, 10, false>,
    compare_values<long double, as_extended, 10, true>,
    compare_values<std::uint16_t, as_far_offset, 4, false>,
    compare_values<std::uint16_t, as_far_offset, 4, true>,
    compare_text,
    compare_text_ignore_case,
    compare_raw,
};

}  // namespace

KeyCompare field_compare(int type) {
  if (type < 0 || type >= field_type_count) return nullptr;
  return compare_by_type[type];
}

int compare_field(int type, const void* a, const void* b, int length) {
  KeyCompare compare = field_compare(type);
  // An unknown type makes any two values look equal; field_compare's null tells the cases apart.
  return compare ? compare(a, b, length) : 0;
}

// Looks at the first four bytes only, and fewer than four compare as equal.
int compare_uint32(const void* a, const void* b, int length) {
  return compare_values<std::uint32_t, as_uint32, 4, false>(a, b, length);
}
