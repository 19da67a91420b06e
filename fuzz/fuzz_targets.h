// The fuzz targets: each takes any bytes and must neither crash, hang nor break a promise of
// the code it drives (it aborts when one is broken). The libFuzzer programs (fuzz/CMakeLists.txt)
// and the replay of the corpus in the ordinary tests call them.
#pragma once

#include <cstddef>
#include <cstdint>

// One of the module's databases made of the bytes: byte 0 chooses the database, bytes 1..4
// (little-endian) the length of its data file, which follows; the rest is its index. The data
// tool's commands that read and mend it run over it.
int fuzz_database_files(const std::uint8_t* data, std::size_t size);

// The bytes as a headless input script, and as a launch vector (its arguments separated by NUL
// or newline bytes).
int fuzz_launch_and_script(const std::uint8_t* data, std::size_t size);
