// Drawing the planner's phase screens, beside one copy of a whole 640 x 350 page in the same
// run: each phase screen drawn in full (the work area, the keycons and their bar, the labels,
// the boxes and every answer filled in, as when a plan is edited), against the page copy that
// bounds what any redraw can cost.
//
//   kavro_drawing_bench [Google Benchmark flags]
//
// The fonts are read from the build's fonts/ folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "frame/shared_state.h"
#include "planner/plan_records.h"
#include "planner/plan_screens.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

void LoadFonts() {
  static const char* const kNames[6] = {"HLV13.GFT", "HLV16.GFT", "HLV20.GFT",
                                        "SSM15.GFT", "BIT5X8.GFT", "BIT5X7.GFT"};
  platform::Font* fonts[6];
  for (int slot = 0; slot < 6; ++slot) {
    const std::string path = std::string(KAVRO_BUILD_DIR) + "/fonts/" + kNames[slot];
    fonts[slot] = platform::load_font(path);
    if (fonts[slot] == nullptr) {
      std::cerr << "kavro_drawing_bench: cannot load " << path << "\n";
      std::exit(1);
    }
  }
  shared_state.font_hlv13 = fonts[0];
  shared_state.font_hlv16 = fonts[1];
  shared_state.font_hlv20 = fonts[2];
  shared_state.font_ssm15 = fonts[3];
  shared_state.font_bit5x8 = fonts[4];
  shared_state.font_bit5x7 = fonts[5];
}

// A plan being edited with every slot of every phase answered.
void FillPlan() {
  shared_state.planner_phase_set = 2;
  FormPlanKey(shared_state.plan_record, "Northwind Trading Company", 2);
  for (int field = 1; field <= 6; ++field) {
    const int end = field < 6 ? kPlanFieldOffset[field + 1]
                              : static_cast<int>(sizeof shared_state.plan_record);
    for (int slot = 1; kPlanFieldOffset[field] + slot * kPlanSlotLength <= end; ++slot) {
      std::snprintf(PlanSlot(field, slot), kPlanSlotLength, "Answer %d of part %d", slot, field);
    }
  }
}

void BM_PageCopy(benchmark::State& state) {
  for (auto _ : state) {
    platform::copy_area(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, 0, 0, 0, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageCopy)->Unit(benchmark::kMicrosecond);

void BM_PhaseScreen(benchmark::State& state) {
  const int phase = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DrawPhaseScreen(phase);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PhaseScreen)->DenseRange(0, kPlanPhaseCount - 1)->ArgName("phase")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("KAVRO_VIDEO", "headless", 1);
  platform::start_graphics();
  reset_shared_state();
  for (int row = 0; row < 8; ++row) shared_state.fill_pattern[row] = row % 2 == 0 ? 0xAA : 0x55;
  LoadFonts();
  FillPlan();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
