// Plan saves per second in one data directory shared by 1, 2, 4 and 8 writer processes. Each
// writer saves as the planner's F2 does on the database: opens SALESPLN.KDB, locks it for
// writing with lock_with_retry, searches the plan's key, inserts a new plan or replaces its
// edited one, and closes (which makes the change durable); new plans and edits of its own
// first plan take turns. The total rate is the figure to watch: it must hold as writers are
// added, and no save may fail (the "failed" counter).
//
//   kavro_shared_save_bench [--bench_dir=DIR] [Google Benchmark flags]
//
// DIR (default the system's temporary directory) holds a fresh directory for each run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/databases.h"
#include "planner/plan_records.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_dir;
constexpr double kSecondsEachRun = 2.0;

// One save of a plan: true when it was stored.
bool save(const std::string& record) {
  Database* plans = Database::open("SALESPLN.KDB", "r+", salespln_field_count, salespln_fields);
  if (plans == nullptr) return false;
  bool saved = lock_with_retry(plans, 4) == 0;
  if (saved) {
    const int found = Database::key_search(plans, 0, record.data());
    saved = found == 1 ? Database::replace(plans, record.data()) == 0
                       : found == 0 && Database::insert(plans, record.data()) == 0;
  }
  return Database::close(plans) == 0 && saved;
}

// A writer: saves until the time is up, then reports its saves and failures.
void writer(int number, int report) {
  std::string record(salespln_record_size, '\0');
  long saves = 0;
  long failed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSecondsEachRun);
  for (long k = 0; std::chrono::steady_clock::now() < end; ++k) {
    std::memset(record.data(), 0, record.size());
    const std::string customer = "Writer " + std::to_string(number) +
                                 (k % 2 == 0 ? " new " + std::to_string(k) : std::string());
    FormPlanKey(record.data(), customer.c_str(), 1);
    std::snprintf(record.data() + kPlanFieldOffset[1], kPlanSlotLength, "save %ld", k);
    (save(record) ? saves : failed)++;
  }
  long counts[2] = {saves, failed};
  (void)!write(report, counts, sizeof counts);
}

void BM_SharedSaves(benchmark::State& state) {
  const int writers = static_cast<int>(state.range(0));
  long total = 0;
  long failed = 0;
  double seconds = 0;
  for (auto _ : state) {
    const fs::path dir = bench_dir / ("shared-saves-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    if (Database::create("SALESPLN.KDB", salespln_record_size, salespln_field_count,
                         salespln_fields) != 0) {
      state.SkipWithError(engine_error_text(engine_error));
      return;
    }
    int report[2];
    if (pipe(report) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
      pid_t child = fork();
      if (child == 0) {
        writer(w, report[1]);
        _exit(0);
      }
      children.push_back(child);
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    for (int w = 0; w < writers; ++w) {
      long counts[2] = {0, 0};
      if (read(report[0], counts, sizeof counts) == sizeof counts) {
        total += counts[0];
        failed += counts[1];
      }
    }
    close(report[0]);
    close(report[1]);
    fs::current_path(bench_dir);
    fs::remove_all(dir);
  }
  state.counters["saves_per_second"] = benchmark::Counter(static_cast<double>(total) / seconds);
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));
}

BENCHMARK(BM_SharedSaves)
    ->ArgName("writers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench_dir = take_bench_dir(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
