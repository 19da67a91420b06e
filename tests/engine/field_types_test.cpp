// Field types: each type's comparison over little-endian values, arrays and texts.
#include "engine/field_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_test_support.h"

namespace {

// Byte pairs from a table go through compare_field in both argument orders, and the sign of the
// result is matched with the expected one, so a comparison that is right in one direction alone
// still fails. The helpers text, f32, f64 and f80 turn values into the bytes a field would hold.
// Two more tests pin where text comparison ends and which type numbers field_compare accepts.
struct Case {
  int type;
  Bytes a;
  Bytes b;
  int expected;  // sign of compare(a, b)
};

// Reduces a result to -1, 0 or 1, so the tests depend on the sign of a comparison and not on its
// size.
int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Pads with NULs up to length, and cuts a longer value without leaving a NUL: text("Ann", 8) is
// three letters and five zero bytes.
Bytes text(const std::string& value, std::size_t length) {
  Bytes bytes(length, 0);
  std::memcpy(bytes.data(), value.data(), std::min(value.size(), length));
  return bytes;
}

Bytes f32(float value) {
  Bytes bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

Bytes f64(double value) {
  Bytes bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

// 80-bit extended numbers written out by hand: mantissa with the integer bit, then sign and
// exponent (bias 16383).
Bytes f80(std::uint64_t mantissa, std::uint16_t sign_exponent) {
  // The low half of the mantissa goes first, then the high half, then sign and exponent: ten bytes
  // with no padding.
  Image image;
  image.u32(static_cast<std::uint32_t>(mantissa)).u32(static_cast<std::uint32_t>(mantissa >> 32));
  image.u16(sign_exponent);
  return image.bytes;
}

TEST(FieldTypes, EachTypeComparesItsValues) {
  const Case cases[] = {
      {0, {0xFF}, {0x01}, -1},        // -1 < 1 signed
      {2, {0xFF}, {0x01}, 1},         // 255 > 1 unsigned
      {1, {1, 0x80}, {1, 0x7F}, -1},  // second element decides, signed
      {3, {1, 0x80}, {1, 0x7F}, 1},
      {4, {0x00, 0x80}, {0xFF, 0x7F}, -1},  // -32768 < 32767
      {6, {0x00, 0x80}, {0xFF, 0x7F}, 1},
      {8, {0xFE, 0xFF}, {0x01, 0x00}, -1},  // machine int: -2 < 1
      {10, {0xFE, 0xFF}, {0x01, 0x00}, 1},
      {5, {1, 0, 0, 0x80}, {1, 0, 0, 0}, -1},  // arrays of int16
      {7, {1, 0, 0, 0x80}, {1, 0, 0, 0}, 1},
      {12, {0, 0, 0, 0x80}, {1, 0, 0, 0}, -1},
      {14, {0, 0, 0, 0x80}, {1, 0, 0, 0}, 1},
      {14, {0x01, 0x02, 0, 0}, {0x02, 0x01, 0, 0}, 1},  // little-endian, not byte order
      {13, {5, 0, 0, 0, 1, 0, 0, 0}, {5, 0, 0, 0, 2, 0, 0, 0}, -1},
      {16, f32(-1.5f), f32(0.25f), -1},
      {16, f32(2.0f), f32(2.0f), 0},
      {18, f64(1e10), f64(-1e10), 1},
      {20, f80(0x8000000000000000ull, 0x3FFF), f80(0x8000000000000000ull, 0x4000), -1},  // 1 < 2
      {20, f80(0x8000000000000000ull, 0xBFFF), f80(0xC000000000000000ull, 0x3FFF), -1},  // -1 < 1.5
      {22, {0x10, 0x00, 0x99, 0x99}, {0x10, 0x00, 0x11, 0x11}, 0},  // segment word ignored
      {22, {0x00, 0x01, 0, 0}, {0xFF, 0x00, 0, 0}, 1},
      {24, text("Smith", 8), text("smith", 8), -1},
      {24, text("Ann", 8), text("Anna", 8), -1},
      {26, text("Ann", 8), {'A', 'n', 'n', 0, 'x', 0, 0, 0}, -1},  // raw bytes look past the NUL
      {25, text("SMITH", 8), text("smith", 8), 0},
      {25, text("abc", 8), text("ABD", 8), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // compare_field takes one length for both sides, so a pair of unequal sizes would be read past
    // the end of the shorter one.
    ASSERT_EQ(c.a.size(), c.b.size());
    int length = static_cast<int>(c.a.size());
    EXPECT_EQ(sign(compare_field(c.type, c.a.data(), c.b.data(), length)), c.expected);
    // Swapping the arguments must turn the sign round; for equal values the expected 0 stays 0.
    EXPECT_EQ(sign(compare_field(c.type, c.b.data(), c.a.data(), length)), -c.expected);
  }
}

TEST(FieldTypes, TextStopsAtTheFirstNulAndTheFieldLength) {
  Bytes a = text("Same", 8);
  Bytes b = text("Same", 8);
  // Byte 4 is the NUL after "Same", so the differing byte 5 lies behind it: types 24 and 25 must
  // not see it, type 26 must.
  a[5] = 'x';
  b[5] = 'y';
  EXPECT_EQ(compare_field(24, a.data(), b.data(), 8), 0);
  EXPECT_EQ(compare_field(25, a.data(), b.data(), 8), 0);
  EXPECT_NE(compare_field(26, a.data(), b.data(), 8), 0);
  Bytes full_a = {'a', 'b', 'c', 'x'};
  Bytes full_b = {'a', 'b', 'c', 'y'};
  EXPECT_EQ(compare_field(24, full_a.data(), full_b.data(), 3), 0);  // no NUL: the length ends it
}

TEST(FieldTypes, OnlyTypesZeroToTwentySixExist) {
  EXPECT_NE(field_compare(0), nullptr);
  EXPECT_NE(field_compare(26), nullptr);
  // The numbers just outside both ends of the range give a null function, which a caller has to
  // test for before calling it.
  EXPECT_EQ(field_compare(27), nullptr);
  EXPECT_EQ(field_compare(-1), nullptr);
}

}  // namespace
