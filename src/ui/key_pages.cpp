// Reading one page of a list's keys: find the page's first key by stepping over whole leaves
// along their left and right links, from the nearest known place, then read sixteen keys on.
#include "ui/key_pages.h"

#include <algorithm>
#include <cstring>

#include "engine/database.h"
#include "engine/error.h"

namespace {

std::uint32_t header_u32(const BTreeIndex* index, int offset) {
  const std::uint8_t* bytes = index->header + offset;
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The leaves are out of step with each other or with the header.
int Damaged() {
  engine_error = -49;
  return -1;
}

// A key position: the leaf the cursor's buffer holds, and a 1-based place in it.
struct Place {
  std::uint32_t node = 0;
  std::int64_t index = 0;
};

// Loads a leaf into the cursor, on its first key. A block that is no leaf with keys is damage.
int EnterLeaf(BTreeIndex* index, std::uint32_t leaf) {
  const IndexPosition first = {leaf, 1};
  if (BTreeIndex::set_cursor(index, &first) != 0) return engine_error == -46 ? Damaged() : -1;
  const BTreeNode& node = index->cursor_buffer;
  if (!node.children.empty() && node.children[0] != 0) return Damaged();
  return 0;
}

// Moves the place `steps` keys on, leaf by leaf to the right; every leaf entered must link
// back to the one it was reached from. Each leaf holds a key, so the walk always ends.
int StepForward(BTreeIndex* index, Place& place, std::int64_t steps) {
  while (place.index + steps > index->cursor_buffer.count) {
    steps -= index->cursor_buffer.count - place.index + 1;
    const std::uint32_t from = place.node;
    const std::uint32_t right = index->cursor_buffer.right;
    if (right == 0) return Damaged();
    if (EnterLeaf(index, right) != 0) return -1;
    if (index->cursor_buffer.left != from) return Damaged();
    place = {right, 1};
  }
  place.index += steps;
  return 0;
}

// Moves the place `steps` keys back, leaf by leaf to the left.
int StepBack(BTreeIndex* index, Place& place, std::int64_t steps) {
  while (place.index - steps < 1) {
    steps -= place.index;
    const std::uint32_t from = place.node;
    const std::uint32_t left = index->cursor_buffer.left;
    if (left == 0) return Damaged();
    if (EnterLeaf(index, left) != 0) return -1;
    if (index->cursor_buffer.right != from) return Damaged();
    place = {left, index->cursor_buffer.count};
  }
  place.index -= steps;
  return 0;
}

// Puts the place on the mark's key when the mark still fits the index: the same number of
// keys, and its leaf still holding its key at its position. False otherwise.
bool EnterMark(BTreeIndex* index, const KeyPageMark& mark, std::vector<char>& key, Place& place) {
  if (mark.page < 0 || mark.key_count != BTreeIndex::key_count(index) ||
      mark.key.size() != BTreeIndex::key_size(index))
    return false;
  if (EnterLeaf(index, mark.start.node) != 0) return false;
  if (mark.start.index < 1 || mark.start.index > index->cursor_buffer.count) return false;
  place = {mark.start.node, mark.start.index};
  for (int i = 1; i < mark.start.index; ++i) {
    if (BTreeIndex::next(index) != 0) return false;
  }
  if (BTreeIndex::current_key(index, key.data()) != 0) return false;
  return std::equal(key.begin(), key.end(), mark.key.begin());
}

}  // namespace

int ReadKeyPage(BTreeIndex* index, std::int32_t page, KeyPageMark* mark, std::vector<char>& keys) {
  keys.clear();
  KeyPageMark unused;
  KeyPageMark& kept = mark != nullptr ? *mark : unused;
  const KeyPageMark last_read = kept;
  kept = {};
  if (index == nullptr || page < 0) {
    engine_error = 22;
    return -1;
  }
  const std::int64_t count = BTreeIndex::key_count(index);
  const std::int64_t wanted = static_cast<std::int64_t>(kKeysPerPage) * page;
  if (wanted >= count) return 0;
  const std::size_t key_size = BTreeIndex::key_size(index);
  std::vector<char> key(key_size);

  // The page's first key, from the nearest of the first key, the last and the mark.
  const std::int64_t from_first = wanted;
  const std::int64_t from_last = count - 1 - wanted;
  const std::int64_t from_mark =
      last_read.page >= 0
          ? std::abs(wanted - static_cast<std::int64_t>(kKeysPerPage) * last_read.page)
          : count;
  Place place;
  if (from_mark < std::min(from_first, from_last) && EnterMark(index, last_read, key, place)) {
    const std::int64_t shift = wanted - static_cast<std::int64_t>(kKeysPerPage) * last_read.page;
    if ((shift >= 0 ? StepForward(index, place, shift) : StepBack(index, place, -shift)) != 0)
      return -1;
  } else if (from_first <= from_last) {
    const std::uint32_t first = header_u32(index, index_header_first_offset);
    if (EnterLeaf(index, first) != 0) return -1;
    if (index->cursor_buffer.left != 0) return Damaged();
    place = {first, 1};
    if (StepForward(index, place, from_first) != 0) return -1;
  } else {
    const std::uint32_t last = header_u32(index, index_header_last_offset);
    if (EnterLeaf(index, last) != 0) return -1;
    if (index->cursor_buffer.right != 0) return Damaged();
    place = {last, index->cursor_buffer.count};
    if (StepBack(index, place, from_last) != 0) return -1;
  }

  // The cursor is in the place's leaf: it moves to the place inside the leaf (going back means
  // setting it there), and from there the page's keys are read.
  if (index->cursor_index > place.index) {
    const IndexPosition at = {place.node, static_cast<std::int16_t>(place.index)};
    if (BTreeIndex::set_cursor(index, &at) != 0) return -1;
  }
  while (index->cursor_index < place.index) {
    if (BTreeIndex::next(index) != 0) return -1;
  }
  keys.resize(kKeysPerPage * key_size);
  int filled = 0;
  while (filled < kKeysPerPage && index->cursor_node != 0) {
    if (BTreeIndex::current_key(index, keys.data() + filled * key_size) != 0) return -1;
    ++filled;
    if (BTreeIndex::next(index) != 0) return -1;
  }
  keys.resize(filled * key_size);
  if (filled > 0) {
    kept.page = page;
    kept.start = {place.node, static_cast<std::int16_t>(place.index)};
    kept.key_count = static_cast<std::uint32_t>(count);
    kept.key.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(key_size));
  }
  return filled;
}

int ReadListPage(Database* database, std::int32_t page, char (*entries)[105], KeyPageMark* mark) {
  for (int i = 0; i < 16; ++i) std::memset(entries[i], 0, 105);
  if (database == nullptr || database->indexes.empty() || database->indexes[0] == nullptr ||
      page < 0) {
    engine_error = 22;
    return -1;
  }
  BTreeIndex* index = database->indexes[0];
  const std::size_t key_size = BTreeIndex::key_size(index);
  const std::size_t key_length = std::min<std::size_t>(database->fields[0].length, kListKeyLength);
  std::vector<char> keys;
  const int filled = ReadKeyPage(index, page, mark, keys);
  for (int i = 0; i < filled; ++i) {
    std::memcpy(entries[i], keys.data() + i * key_size, std::min(key_length, key_size));
    entries[i][kListKeyLength - 1] = '\0';
  }
  return filled;
}
