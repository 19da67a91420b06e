// Every input under fuzz/corpus/TARGET runs through its fuzz target again, so that an input
// that once crashed a target, hung it or broke one of its promises stays mended. A target
// that breaks a promise aborts the program, naming the promise; the last input named on the
// error stream is the one at fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const std::uint8_t*, std::size_t);
};

std::ostream& operator<<(std::ostream& out, const Target& target) { return out << target.name; }

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryInputRunsThrough) {
  const fs::path corpus = fs::path(KAVRO_SOURCE_DIR) / "fuzz/corpus" / GetParam().name;
  std::vector<fs::path> inputs;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no corpus in " << corpus;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::cerr << "replaying " << input.filename().string() << std::endl;
    alarm(60);  // an input that takes a minute hangs the target: the alarm ends the program
    EXPECT_EQ(GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
        << input;
    alarm(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(Target{"database_files", fuzz_database_files},
                                           Target{"launch_and_script", fuzz_launch_and_script}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
