// Placeholder bodies until the real code lands.
#include "engine/btree_index.h"

int BTreeIndex::create(const char*, std::uint16_t, std::uint16_t, int, const KeyDescriptor*) { return -1; }
BTreeIndex* BTreeIndex::open(const char*, const char*, int, const KeyDescriptor*) { return nullptr; }
int BTreeIndex::close(BTreeIndex*) { return -1; }
int BTreeIndex::lock(BTreeIndex*, int) { return -1; }
int BTreeIndex::insert(BTreeIndex*, const void*) { return -1; }
int BTreeIndex::remove(BTreeIndex*, const void*) { return -1; }
int BTreeIndex::search(BTreeIndex*, const void*) { return -1; }
int BTreeIndex::first(BTreeIndex*) { return -1; }
int BTreeIndex::next(BTreeIndex*) { return -1; }
int BTreeIndex::current_key(BTreeIndex*, void*) { return -1; }
int BTreeIndex::set_cursor(BTreeIndex*, const IndexPosition*) { return -1; }
std::uint16_t BTreeIndex::order(const BTreeIndex*) { return 0; }
std::uint16_t BTreeIndex::key_size(const BTreeIndex*) { return 0; }
std::uint32_t BTreeIndex::key_count(const BTreeIndex*) { return 0; }
std::uint32_t BTreeIndex::height(const BTreeIndex*) { return 0; }
