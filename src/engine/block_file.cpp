// Placeholder bodies until the real code lands.
#include "engine/block_file.h"

BlockFile* BlockFile::open(const char*, const char*, std::uint16_t, std::uint16_t, std::uint16_t) { return nullptr; }
int BlockFile::close(BlockFile*) { return -1; }
int BlockFile::read_header(BlockFile*, void*) { return -1; }
int BlockFile::read_header_part(BlockFile*, std::uint16_t, void*, std::uint16_t) { return -1; }
int BlockFile::write_header(BlockFile*, const void*) { return -1; }
int BlockFile::write_header_part(BlockFile*, std::uint16_t, const void*, std::uint16_t) { return -1; }
int BlockFile::read_block(BlockFile*, std::uint32_t, void*) { return -1; }
int BlockFile::read_block_part(BlockFile*, std::uint32_t, std::uint16_t, void*, std::uint16_t) { return -1; }
int BlockFile::write_block(BlockFile*, std::uint32_t, const void*) { return -1; }
int BlockFile::write_block_part(BlockFile*, std::uint32_t, std::uint16_t, const void*, std::uint16_t) { return -1; }
int BlockFile::allocate_block(BlockFile*, std::uint32_t*) { return -1; }
int BlockFile::free_block(BlockFile*, std::uint32_t) { return -1; }
int BlockFile::set_buffering(BlockFile*, std::uint8_t*, std::uint16_t, std::uint16_t) { return -1; }
int BlockFile::sync(BlockFile*) { return -1; }
int BlockFile::flush(BlockFile*) { return -1; }
int BlockFile::lock(BlockFile*, int) { return -1; }
