// libFuzzer's entry point for the fuzz program of one target (KAVRO_FUZZ_TARGET names it).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return KAVRO_FUZZ_TARGET(data, size);
}
