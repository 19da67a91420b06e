// The pages of the list screens (the plan list, the phone list, the stored-date lists): sixteen
// keys a page in the order of a key index. A KeyPageMark kept by the list remembers where its
// last page began, so that the page after or before it (F6, F4, the arrows) is found a few
// leaves away; any other page is reached from the first leaf, the last leaf or the mark,
// whichever lies nearest, stepping over whole leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/btree_index.h"

struct Database;

inline constexpr int kKeysPerPage = 16;

// The bytes of a key a list entry holds, with its NUL: a plan key's length, and more than a
// phone list key needs.
inline constexpr int kListKeyLength = 74;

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

// The list page `page` (0 = the first 16 entries) of an open, locked database, read from its
// first key index alone (never a record): the keys of up to 16 entries go into entries, each cut
// to kListKeyLength bytes with its NUL (the rest are emptied). The mark, when given, is used and
// kept as ReadKeyPage does. Returns the number of entries filled, or -1 on an engine error.
int ReadListPage(Database* database, std::int32_t page, char (*entries)[105],
                 KeyPageMark* mark = nullptr);
