// Placeholder bodies until the real code lands.
#include "engine/record_file.h"

int RecordFile::create(const char*, std::uint16_t) { return -1; }
RecordFile* RecordFile::open(const char*, const char*) { return nullptr; }
int RecordFile::close(RecordFile*) { return -1; }
int RecordFile::lock(RecordFile*, int) { return -1; }
int RecordFile::insert(RecordFile*, const void*) { return -1; }
int RecordFile::remove(RecordFile*) { return -1; }
int RecordFile::next(RecordFile*) { return -1; }
int RecordFile::set_cursor(RecordFile*, const std::uint32_t*) { return -1; }
int RecordFile::get_cursor(RecordFile*, std::uint32_t*) { return -1; }
int RecordFile::read(RecordFile*, void*) { return -1; }
int RecordFile::read_part(RecordFile*, std::uint16_t, void*, std::uint16_t) { return -1; }
std::uint16_t RecordFile::record_size(const RecordFile*) { return 0; }
std::uint32_t RecordFile::record_count(const RecordFile*) { return 0; }
