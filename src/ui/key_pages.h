// The pages of the list screens (the plan list, the phone list, the stored-date lists): sixteen
// keys a page in the order of a key index. A KeyPageMark kept by the list remembers where its
// last page began, so that the page after or before it (F6, F4, the arrows) is found a few
// leaves away; any other page is reached from the first leaf, the last leaf or the mark,
// whichever lies nearest, stepping over whole leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/btree_index.h"

inline constexpr int kKeysPerPage = 16;

struct KeyPageMark {
  std::int32_t page = -1;       // the page last read, -1 none
  IndexPosition start;          // the leaf and position of that page's first key
  std::uint32_t key_count = 0;  // keys in the index then
  std::vector<char> key;        // that first key, to see that the place still holds it
};

// Reads page `page` (0 = the first sixteen keys) of an open, locked index into keys: the
// key_size bytes of each key of the page one after another (a page past the last key is
// empty). The mark, when given, is used if it still fits the index and is left on the page
// read. Returns the number of keys read, or -1 with engine_error set (-49 when the leaves are
// out of step with each other or with the header, as a walk finds damage).
int ReadKeyPage(BTreeIndex* index, std::int32_t page, KeyPageMark* mark, std::vector<char>& keys);
