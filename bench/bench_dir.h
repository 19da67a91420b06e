// The --bench_dir=DIR option that the benchmarks take before Google Benchmark's own flags: the
// directory that holds their database files, by default the system's temporary directory.
#pragma once

#include <cstring>
#include <filesystem>

// Takes every `option`DIR (option ends with '=') out of the arguments, the last one counting,
// and leaves the rest in order; `fallback` when there is none.
inline std::filesystem::path take_path_option(int& argc, char** argv, const char* option,
                                              const std::filesystem::path& fallback) {
  std::filesystem::path dir = fallback;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], option, std::strlen(option)) == 0) {
      dir = argv[i] + std::strlen(option);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return dir;
}

// Takes every --bench_dir=DIR out of the arguments (the last one counts) and leaves the rest,
// in order, for benchmark::Initialize.
inline std::filesystem::path take_bench_dir(int& argc, char** argv) {
  return take_path_option(argc, argv, "--bench_dir=", std::filesystem::temp_directory_path());
}
