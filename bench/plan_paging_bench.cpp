// Paging through the plan list of a SALESPLN.KDB with 16, 10,000 and 100,000 plans: the page
// of a position read by ReadListPage from the key index alone, beside the same page reached
// with Database::key_first and key_next, which read every plan record before it. Each
// benchmark reads one page: the first, the middle or the last. BM_PageDown is F6 on the list:
// the database opened, locked, the page after the marked one read and the database closed, as
// the list does for every page, near the list's start, middle and end.
//
//   kavro_plan_paging_bench [--bench_dir=DIR] [Google Benchmark flags]
//
// DIR (default the system's temporary directory) holds the database, made once per size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/schemas/databases.h"
#include "planner/plan_records.h"
#include "ui/key_pages.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_dir;

std::string database_path(int count) {
  return (bench_dir / ("plans-" + std::to_string(count) + "-" + std::to_string(getpid()) + ".KDB"))
      .string();
}

std::vector<FieldDef> plan_fields(const std::string& path) {
  std::vector<FieldDef> fields(salespln_fields, salespln_fields + salespln_field_count);
  const std::string index = fs::path(path).stem().string() + ".KDX";
  std::snprintf(fields[0].index_name, sizeof fields[0].index_name, "%s", index.c_str());
  return fields;
}

[[noreturn]] void give_up(const std::string& what) {
  std::cerr << "kavro_plan_paging_bench: " << what << ": " << engine_error_text(engine_error)
            << "\n";
  std::exit(1);
}

// The database of `count` plans (two for each customer), inserted in random order, made once.
const std::string& filled_database(int count) {
  static std::vector<std::pair<int, std::string>> made;
  for (const auto& [size, path] : made) {
    if (size == count) return path;
  }
  const std::string path = database_path(count);
  const std::vector<FieldDef> fields = plan_fields(path);
  fs::remove(path);
  fs::remove(fs::path(path).replace_extension(".KDX"));
  if (Database::create(path.c_str(), salespln_record_size, salespln_field_count, fields.data()) !=
      0)
    give_up("cannot create " + path);
  Database* plans = Database::open(path.c_str(), "r+", salespln_field_count, fields.data());
  if (plans == nullptr || Database::lock(plans, 4) != 0) give_up("cannot open " + path);
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(20240101));
  std::vector<char> record(salespln_record_size);
  for (int i : order) {
    std::fill(record.begin(), record.end(), '\0');
    char customer[32];
    std::snprintf(customer, sizeof customer, "Customer %07d", i / 2);
    FormPlanKey(record.data(), customer, 1 + i % 2);
    std::snprintf(record.data() + kPlanFieldOffset[1], kPlanSlotLength, "products of %d", i);
    if (Database::insert(plans, record.data()) != 0) give_up("insert failed");
  }
  Database::close(plans);
  made.emplace_back(count, path);
  return made.back().second;
}

Database* open_for_reading(const std::string& path) {
  const std::vector<FieldDef> fields = plan_fields(path);
  Database* plans = Database::open(path.c_str(), "r", salespln_field_count, fields.data());
  if (plans == nullptr || Database::lock(plans, 3) != 0) give_up("cannot open " + path);
  return plans;
}

// The page of state.range(1) (0 first, 1 middle, 2 last) of state.range(0) plans.
std::int32_t chosen_page(const benchmark::State& state) {
  const std::int32_t last = (static_cast<std::int32_t>(state.range(0)) - 1) / 16;
  return state.range(1) == 0 ? 0 : state.range(1) == 1 ? last / 2 : last;
}

void BM_PageFromKeyIndex(benchmark::State& state) {
  Database* plans = open_for_reading(filled_database(static_cast<int>(state.range(0))));
  const std::int32_t page = chosen_page(state);
  char entries[16][105];
  for (auto _ : state) {
    if (ReadListPage(plans, page, entries) <= 0) give_up("ReadListPage");
    benchmark::DoNotOptimize(entries);
  }
  Database::close(plans);
}

void BM_PageFromRecordWalk(benchmark::State& state) {
  Database* plans = open_for_reading(filled_database(static_cast<int>(state.range(0))));
  const std::int32_t page = chosen_page(state);
  char entries[16][105];
  for (auto _ : state) {
    if (Database::key_first(plans, 0) != 0) give_up("key_first");
    for (std::int64_t skip = 16LL * page; skip > 0; --skip) {
      if (Database::key_next(plans, 0) != 0) give_up("key_next");
    }
    for (int i = 0; i < 16 && Database::get_field(plans, 0, entries[i]) == 0; ++i) {
      if (Database::key_next(plans, 0) != 0) give_up("key_next");
    }
    benchmark::DoNotOptimize(entries);
  }
  Database::close(plans);
}

// F6 from page state.range(1) - 1 to the chosen page and back by F4, the list's mark kept
// between them; each iteration is one page.
void BM_PageDown(benchmark::State& state) {
  const std::string& path = filled_database(static_cast<int>(state.range(0)));
  const std::vector<FieldDef> fields = plan_fields(path);
  const std::int32_t page = std::max<std::int32_t>(chosen_page(state), 1);
  char entries[16][105];
  KeyPageMark mark;
  std::int32_t shown = page - 1;
  for (auto _ : state) {
    Database* plans = Database::open(path.c_str(), "r", salespln_field_count, fields.data());
    if (plans == nullptr || Database::lock(plans, 3) != 0) give_up("cannot open " + path);
    shown = shown == page ? page - 1 : page;
    if (ReadListPage(plans, shown, entries, &mark) <= 0) give_up("ReadListPage");
    benchmark::DoNotOptimize(entries);
    Database::close(plans);
  }
}

void PageArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({16, 0});
  for (int count : {10000, 100000}) {
    for (int where : {0, 1, 2}) benchmark->Args({count, where});
  }
  benchmark->ArgNames({"plans", "page"});
}

BENCHMARK(BM_PageFromKeyIndex)->Apply(PageArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFromRecordWalk)->Apply(PageArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)
    ->ArgsProduct({{10000, 100000}, {0, 2}})
    ->ArgNames({"plans", "page"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_dir = take_bench_dir(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (int count : {16, 10000, 100000}) {
    fs::remove(database_path(count));
    fs::remove(fs::path(database_path(count)).replace_extension(".KDX"));
  }
  benchmark::Shutdown();
  return 0;
}
