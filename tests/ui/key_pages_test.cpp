// The list pages read from a key index: every page holds the sixteen keys of its place in key
// order however it is reached (from either end, or from the mark of a page read before), a
// page next to the marked one costs a few leaves wherever it lies, a mark the index no longer
// fits is not trusted, and a damaged leaf chain ends the read with the damage error.
#include "ui/key_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/field_types.h"
#include "engine/file_io.h"

namespace {

const KeyDescriptor number_key[1] = {{0, 4, compare_uint32, key_ascending}};
// Order 5: at most four keys a leaf, so a page spans several leaves.
constexpr std::uint16_t kOrder = 5;
const std::size_t kNodeBlock = index_block_size(kOrder, 4);

std::size_t node_at(std::uint32_t block) { return 30 + (block - 1) * kNodeBlock; }

// A page as read: its keys, or {-1 and the engine error} when the read failed.
struct Read {
  int result;
  std::vector<std::uint32_t> keys;
};

class KeyPagesTest : public EngineTest {
 protected:
  std::string file() const { return path("pages.kdx"); }

  // An index of the keys 10, 20, ... (count of them) inserted in a shuffled order; its keys in
  // key order go to `keys`.
  void Make(int count) {
    ASSERT_EQ(BTreeIndex::create(file().c_str(), kOrder, 4, 1, number_key), 0);
    keys.resize(count);
    std::iota(keys.begin(), keys.end(), 1u);
    for (auto& key : keys) key *= 10;
    std::vector<std::uint32_t> order = keys;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    Reopen("r+");
    for (std::uint32_t key : order) ASSERT_EQ(BTreeIndex::insert(index, &key), 0) << key;
    Reopen("r");
  }
  void Reopen(const char* mode) {
    if (index != nullptr) BTreeIndex::close(index);
    index = BTreeIndex::open(file().c_str(), mode, 1, number_key);
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(BTreeIndex::lock(index, mode[1] == '+' ? 4 : 3), 0);
  }
  void TearDown() override {
    if (index != nullptr) BTreeIndex::close(index);
    EngineTest::TearDown();
  }

  Read Page(std::int32_t page, KeyPageMark* mark) {
    std::vector<char> bytes;
    const int result = ReadKeyPage(index, page, mark, bytes);
    if (result < 0) return {engine_error, {}};
    EXPECT_EQ(bytes.size(), 4u * result);
    std::vector<std::uint32_t> read(result);
    if (result > 0) std::memcpy(read.data(), bytes.data(), bytes.size());
    return {result, read};
  }
  // The keys the page holds in key order.
  std::vector<std::uint32_t> Expected(std::int32_t page) const {
    const std::size_t from = std::min<std::size_t>(16 * page, keys.size());
    const std::size_t to = std::min<std::size_t>(from + 16, keys.size());
    return {keys.begin() + from, keys.begin() + to};
  }
  void ExpectPage(std::int32_t page, KeyPageMark* mark) {
    const Read read = Page(page, mark);
    EXPECT_EQ(read.result, static_cast<int>(Expected(page).size())) << "page " << page;
    EXPECT_EQ(read.keys, Expected(page)) << "page " << page;
  }
  std::int32_t LastPage() const { return std::max<std::int32_t>(0, (keys.size() - 1) / 16); }

  BTreeIndex* index = nullptr;
  std::vector<std::uint32_t> keys;
};

TEST_F(KeyPagesTest, EveryPageHoldsItsKeysHoweverItIsReached) {
  for (int count : {0, 1, 15, 16, 17, 100, 333}) {
    SCOPED_TRACE("keys " + std::to_string(count));
    if (index != nullptr) BTreeIndex::close(index);
    index = nullptr;
    std::filesystem::remove(file());
    Make(count);
    const std::int32_t last = LastPage();
    // Alone, from whichever end lies nearer; past the last key a page is empty.
    for (std::int32_t page = 0; page <= last + 1; ++page) ExpectPage(page, nullptr);
    ExpectPage(300, nullptr);
    // With one mark, paged down, paged back up, and in jumps.
    KeyPageMark mark;
    for (std::int32_t page = 0; page <= last; ++page) ExpectPage(page, &mark);
    for (std::int32_t page = last; page >= 0; --page) ExpectPage(page, &mark);
    for (std::int32_t page : {last, 0, last / 2, last / 2 + 1, last / 2 - 1, 1, last, last + 1,
                              last - 1}) {
      if (page >= 0) ExpectPage(page, &mark);
    }
  }
  std::vector<char> bytes;
  EXPECT_EQ(ReadKeyPage(index, -1, nullptr, bytes), -1);
  EXPECT_EQ(ReadKeyPage(nullptr, 0, nullptr, bytes), -1);
}

TEST_F(KeyPagesTest, APageNextToTheMarkedOneCostsAFewLeavesAnywhere) {
  Make(3000);
  const std::int32_t last = LastPage();
  // A page spans at most nine leaves of two keys or more; the mark's leaf is read once more.
  constexpr long kFewReads = 12;
  for (std::int32_t page : {1, last / 2, last - 1}) {
    for (std::int32_t step : {1, -1}) {
      SCOPED_TRACE("page " + std::to_string(page) + " step " + std::to_string(step));
      KeyPageMark mark;
      ExpectPage(page, &mark);
      const long before = file_call_counts().reads;
      ExpectPage(page + step, &mark);
      EXPECT_LE(file_call_counts().reads - before, kFewReads);
    }
  }
  // The first and the last page are near an end, with no mark at all.
  for (std::int32_t page : {0, last}) {
    const long before = file_call_counts().reads;
    ExpectPage(page, nullptr);
    EXPECT_LE(file_call_counts().reads - before, kFewReads) << "page " << page;
  }
}

TEST_F(KeyPagesTest, AMarkTheIndexNoLongerFitsIsNotUsed) {
  // The mark stands on page 20's first key, 3210.
  struct Case {
    const char* change;
    std::vector<std::uint32_t> removed;
    std::vector<std::uint32_t> inserted;
  };
  const Case cases[] = {
      {"a key inserted before the page", {}, {15}},
      {"the marked key removed, one inserted after it", {3210}, {5005}},
      {"the marked key's leaf emptied and merged away", {3180, 3190, 3200, 3210, 3220, 3230},
       {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    if (index != nullptr) BTreeIndex::close(index);
    index = nullptr;
    std::filesystem::remove(file());
    Make(600);
    KeyPageMark mark;
    ExpectPage(20, &mark);
    ASSERT_EQ(mark.page, 20);
    Reopen("r+");
    for (std::uint32_t key : c.removed) ASSERT_EQ(BTreeIndex::remove(index, &key), 0) << key;
    for (std::uint32_t key : c.inserted) ASSERT_EQ(BTreeIndex::insert(index, &key), 0) << key;
    Reopen("r");
    for (std::uint32_t key : c.removed) keys.erase(std::find(keys.begin(), keys.end(), key));
    keys.insert(keys.end(), c.inserted.begin(), c.inserted.end());
    std::sort(keys.begin(), keys.end());
    KeyPageMark kept = mark;
    ExpectPage(21, &mark);
    ExpectPage(19, &kept);
  }
}

TEST_F(KeyPagesTest, ADamagedLeafChainEndsTheReadWithTheDamageError) {
  Make(200);
  BTreeIndex::close(index);
  index = nullptr;
  const Bytes sound = read_file(file());
  std::vector<std::uint32_t> leaves;
  for (std::uint32_t leaf = get_u32(sound.data() + index_header_first_offset); leaf != 0;
       leaf = get_u32(sound.data() + node_at(leaf) + 4)) {
    leaves.push_back(leaf);
  }
  ASSERT_GE(leaves.size(), 40u);
  const std::size_t middle = leaves.size() / 2;
  struct Case {
    const char* damage;
    std::function<void(Bytes&)> apply;
  };
  const Case cases[] = {
      {"a leaf's left link points to itself",
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[middle]), leaves[middle]); }},
      {"a leaf's right link points back to the first leaf",
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[3]) + 4, leaves[0]); }},
      {"the left links end early",
       [&](Bytes& f) { put_u32(f.data() + node_at(leaves[middle]), 0); }},
      {"the header's last leaf is the first",
       [&](Bytes& f) { put_u32(f.data() + index_header_last_offset, leaves[0]); }},
      {"the header's first leaf is the second",
       [&](Bytes& f) { put_u32(f.data() + index_header_first_offset, leaves[1]); }},
      {"the header counts more keys than the leaves hold",
       [&](Bytes& f) { put_u32(f.data() + index_header_count_offset, 400); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes damaged = sound;
    c.apply(damaged);
    write_file(file(), damaged);
    Reopen("r");
    // Each read ends; it gives a run of keys in key order or says the index is damaged, and
    // some page meets the damage.
    int failures = 0;
    KeyPageMark mark;
    for (KeyPageMark* kept : {static_cast<KeyPageMark*>(nullptr), &mark}) {
      for (std::int32_t page = 0; page <= 25; ++page) {
        const Read read = Page(page, kept);
        if (read.result < 0) {
          EXPECT_EQ(read.result, -49) << "page " << page;
          ++failures;
          continue;
        }
        if (read.keys.empty()) continue;
        const auto at = std::find(keys.begin(), keys.end(), read.keys.front());
        ASSERT_NE(at, keys.end()) << "page " << page;
        EXPECT_TRUE(std::equal(read.keys.begin(), read.keys.end(), at)) << "page " << page;
      }
    }
    EXPECT_GT(failures, 0);
    BTreeIndex::close(index);
    index = nullptr;
  }
}

}  // namespace
