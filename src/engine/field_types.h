// Field types 0..26 of the database layer and the comparison that orders each type in an index.
// Every comparison takes two values of `length` bytes and returns -1, 0 or 1 (or the sign of a
// difference), like a byte-wise compare.
#pragma once

#include <cstdint>

using KeyCompare = int (*)(const void* a, const void* b, int length);

constexpr int field_type_count = 27;
constexpr int field_type_text = 24;  // text, case matters, stops at NUL
constexpr int field_type_text_ignore_case = 25;
constexpr int field_type_raw = 26;  // raw bytes over the whole length

// The comparison of a field type, null for a type outside 0..26.
KeyCompare field_compare(int type);

// Compares two values as a field of the type (0 for a type outside 0..26).
int compare_field(int type, const void* a, const void* b, int length);

// The unsigned 32-bit comparison that orders the block-number part of an index key.
int compare_uint32(const void* a, const void* b, int length);
