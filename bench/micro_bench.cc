// Micro-benchmarks of the inner work of a run: the Shell sort over all keys of a full run and
// over one full index batch, and the building of one sort key and one index entry. The data is
// that of bench/compare: records of 100 bytes in five fields, sorted on 10 + 3 characters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/four_digits.h"
#include "base/run_tables.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/key_extraction.h"
#include "screen/progress_lines.h"
#include "screen/text_screen.h"
#include "sort/shell_sort.h"

namespace {

using namespace vellumo;

constexpr int RECORD_TEXT = 100;

// NAME 30, CITY 20, AGE# 3, ZIP 5, NOTE 42: the fields of bench/compare's database.
FieldTable benchFields() {
  const struct {
    const char* name;
    int length;
  } header[] = {{"NAME", 30}, {"CITY", 20}, {"AGE#", 3}, {"ZIP", 5}, {"NOTE", 42}};
  FieldTable fields;
  int column = 1;
  for (const auto& field : header) {
    ++fields.fieldCount;
    fields.fields[fields.fieldCount] =
        FieldEntry{field.name, static_cast<int16_t>(column), static_cast<int16_t>(field.length)};
    column += field.length;
  }
  return fields;
}

// NAME on 10 characters, then AGE# on 3, right-justified.
SortSpec benchSortSpec() {
  SortSpec spec;
  spec.count = 2;
  spec.fields[1] = SortField{1, 10};
  spec.fields[2] = SortField{51, -3};
  return spec;
}

std::string randomRecord(std::mt19937& random) {
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::uniform_int_distribution<int> age(1, 120);
  std::string text;
  for (int i = 0; i < 8; ++i) text += static_cast<char>(letter(random));
  text.resize(50, ' ');
  std::string years = std::to_string(age(random));
  years.resize(3, ' ');
  text += years;
  text.resize(RECORD_TEXT, 'x');
  return text;
}

// Keys in slots 1 to n in record order, as extraction leaves them.
std::unique_ptr<KeyArray> unsortedKeys(int n) {
  std::mt19937 random(7);
  const SortSpec spec = benchSortSpec();
  auto keys = std::make_unique<KeyArray>();
  for (int r = 1; r <= n; ++r) (*keys)[r] = makeSortKey(spec, randomRecord(random), r);
  return keys;
}

// A full batch: ranks in no order, each with the entry of its record.
std::unique_ptr<KeyArray> unsortedBatch() {
  std::mt19937 random(11);
  const FieldTable fields = benchFields();
  std::vector<int> ranks(BATCH_SIZE);
  for (int i = 0; i < BATCH_SIZE; ++i) ranks[static_cast<size_t>(i)] = i + 1;
  std::shuffle(ranks.begin(), ranks.end(), random);
  auto keys = std::make_unique<KeyArray>();
  for (int r = 1; r <= BATCH_SIZE; ++r)
    (*keys)[r] = fourDigitNumber(ranks[static_cast<size_t>(r - 1)]) +
                 makeIndexEntry(fields, randomRecord(random), r);
  return keys;
}

void sortFrom(benchmark::State& state, const KeyArray& original, int n) {
  // The pass numbers drawn into a screen nobody sees, as in a run of the batch runner.
  TextScreen screen;
  PassNumberLine passes(screen);
  auto keys = std::make_unique<KeyArray>();
  for (auto _ : state) {
    state.PauseTiming();
    *keys = original;
    state.ResumeTiming();
    shellSort(*keys, n, passes);
    benchmark::DoNotOptimize((*keys)[1].data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ShellSortAllKeys(benchmark::State& state) {
  const auto original = unsortedKeys(MAX_RECORDS);
  sortFrom(state, *original, MAX_RECORDS);
}
BENCHMARK(BM_ShellSortAllKeys)->Unit(benchmark::kMicrosecond);

void BM_ShellSortOneBatch(benchmark::State& state) {
  const auto original = unsortedBatch();
  sortFrom(state, *original, BATCH_SIZE);
}
BENCHMARK(BM_ShellSortOneBatch)->Unit(benchmark::kMicrosecond);

void BM_MakeSortKey(benchmark::State& state) {
  std::mt19937 random(3);
  const std::string record = randomRecord(random);
  const SortSpec spec = benchSortSpec();
  for (auto _ : state) benchmark::DoNotOptimize(makeSortKey(spec, record, 1234));
}
BENCHMARK(BM_MakeSortKey);

// A run works out where the slices lie once and builds every key in its slot.
void BM_KeyLayoutBuild(benchmark::State& state) {
  std::mt19937 random(3);
  const std::string record = randomRecord(random);
  const KeyLayout layout(benchSortSpec(), record.size());
  std::string key(layout.keyLength(), ' ');
  for (auto _ : state) {
    layout.put(key.data(), record, 1234);
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_KeyLayoutBuild);

// Likewise for the pairs of the index entries.
void BM_EntryLayoutPut(benchmark::State& state) {
  std::mt19937 random(5);
  const std::string record = randomRecord(random);
  const EntryLayout layout(benchFields(), record.size());
  std::string entry(layout.entryLength(), ' ');
  for (auto _ : state) {
    layout.put(entry.data(), record, 1234);
    benchmark::DoNotOptimize(entry.data());
  }
}
BENCHMARK(BM_EntryLayoutPut);

void BM_MakeIndexEntry(benchmark::State& state) {
  std::mt19937 random(5);
  const std::string record = randomRecord(random);
  const FieldTable fields = benchFields();
  for (auto _ : state) benchmark::DoNotOptimize(makeIndexEntry(fields, record, 1234));
}
BENCHMARK(BM_MakeIndexEntry);

}  // namespace

BENCHMARK_MAIN();
