// TKvDictionary against std::unordered_map on the same keys: building a table by insertion and
// looking every key up (plus as many misses). Prints the time ratio of each pair at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/generics/KvDictionary.h"
#include "platform/rtl/SysUtils.h"

namespace {

using kv::String;
using kv::generics::TKvDictionary;

constexpr int32_t kKeys = 10000;

// The same keys for both containers, in a seeded order.
const std::vector<String>& StringKeys() {
  // Built on the first call and shared from then on, so both containers see identical keys. The
  // fixed shuffle seed repeats the order from run to run.
  static const std::vector<String> keys = [] {
    std::vector<String> k;
    for (int32_t i = 0; i < kKeys; ++i) k.push_back(u"Individual-" + kv::IntToStr(i * 7 + 3));
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}
// As many keys as StringKeys returns, which the item count of the lookup benchmarks relies on. The
// different prefix guarantees that none of them is present.
const std::vector<String>& MissingStringKeys() {
  static const std::vector<String> keys = [] {
    std::vector<String> k;
    for (int32_t i = 0; i < kKeys; ++i) k.push_back(u"Missing-" + kv::IntToStr(i));
    return k;
  }();
  return keys;
}
const std::vector<int32_t>& IntKeys() {
  static const std::vector<int32_t> keys = [] {
    std::vector<int32_t> k;
    std::mt19937 rng(7);
    // The mask leaves bit 30 clear in every key. The lookup benchmarks set that bit to make keys
    // that cannot be in the table, so a wider mask here would turn some misses into hits.
    for (int32_t i = 0; i < kKeys; ++i) k.push_back(static_cast<int32_t>(rng() & 0x3FFFFFFF));
    std::sort(k.begin(), k.end());
    // Repeated draws are removed and not replaced, so the list may hold slightly fewer than kKeys
    // values; the benchmarks therefore count with keys.size(). The shuffle that follows undoes the
    // sorted order.
    k.erase(std::unique(k.begin(), k.end()), k.end());
    std::shuffle(k.begin(), k.end(), std::mt19937(8));
    return k;
  }();
  return keys;
}

struct TStringHash {
  size_t operator()(const String& s) const { return std::hash<kv::StringView>{}(s); }
};

// The conditional gives String keys the hasher above and leaves other key types with std::hash.
template <class K>
using TStd = std::unordered_map<K, int32_t, std::conditional_t<std::is_same_v<K, String>, TStringHash, std::hash<K>>>;

template <class K>
const std::vector<K>& Keys() {
  if constexpr (std::is_same_v<K, String>) return StringKeys();
  else return IntKeys();
}

// Construction, growth and destruction of the dictionary all fall within the timed loop, as they
// do for the map in BM_Insert_Std. The value stored is the key's index.
template <class K>
void BM_Insert_Kv(benchmark::State& state) {
  const auto& keys = Keys<K>();
  for (auto _ : state) {
    TKvDictionary<K, int32_t> d;
    for (size_t i = 0; i < keys.size(); ++i) d.Add(keys[i], static_cast<int32_t>(i));
    benchmark::DoNotOptimize(d.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <class K>
void BM_Insert_Std(benchmark::State& state) {
  const auto& keys = Keys<K>();
  for (auto _ : state) {
    TStd<K> m;
    for (size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], static_cast<int32_t>(i));
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// Filled once before timing; each iteration then looks up every present key and an equal number of
// absent ones, so the result blends hits and misses evenly.
template <class K>
void BM_Lookup_Kv(benchmark::State& state) {
  const auto& keys = Keys<K>();
  TKvDictionary<K, int32_t> d;
  for (size_t i = 0; i < keys.size(); ++i) d.Add(keys[i], static_cast<int32_t>(i));
  for (auto _ : state) {
    int64_t sum = 0;
    int32_t v = 0;
    // TryGetValue tests and fetches in one call. The 10,000 string keys hold the values 0 to
    // 9,999, so their hits add 49,995,000 to the sum, and the misses add 0.
    for (const K& k : keys)
      if (d.TryGetValue(k, v)) sum += v;
    if constexpr (std::is_same_v<K, String>) {
      for (const K& k : MissingStringKeys()) sum += d.ContainsKey(k);
    } else {
      // Flipping bit 30, clear in every stored key, gives a key that is not in the table: 5
      // becomes 1,073,741,829. This needs no second key list.
      for (const K& k : keys) sum += d.ContainsKey(k ^ 0x40000000);
    }
    benchmark::DoNotOptimize(sum);
  }
  // The factor 2 counts one hit and one miss for each key.
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(keys.size()));
}

template <class K>
void BM_Lookup_Std(benchmark::State& state) {
  const auto& keys = Keys<K>();
  TStd<K> m;
  for (size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], static_cast<int32_t>(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const K& k : keys) {
      const auto it = m.find(k);
      if (it != m.end()) sum += it->second;
    }
    if constexpr (std::is_same_v<K, String>) {
      // count returns 0 or 1 for a map with unique keys, which makes it the counterpart of
      // ContainsKey.
      for (const K& k : MissingStringKeys()) sum += m.count(k);
    } else {
      for (const K& k : keys) sum += m.count(k ^ 0x40000000);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(keys.size()));
}

// The reported names come from the text written here, such as BM_Insert_Kv<String>. main looks up
// exactly these names, so spelling a type differently or adding an Arg, which appends a suffix,
// would silently drop the ratio.
BENCHMARK_TEMPLATE(BM_Insert_Kv, String);
BENCHMARK_TEMPLATE(BM_Insert_Std, String);
BENCHMARK_TEMPLATE(BM_Lookup_Kv, String);
BENCHMARK_TEMPLATE(BM_Lookup_Std, String);
BENCHMARK_TEMPLATE(BM_Insert_Kv, int32_t);
BENCHMARK_TEMPLATE(BM_Insert_Std, int32_t);
BENCHMARK_TEMPLATE(BM_Lookup_Kv, int32_t);
BENCHMARK_TEMPLATE(BM_Lookup_Std, int32_t);

// Prints as usual and keeps each benchmark's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only successful iteration runs are stored, not aggregates; a later run with the same name
  // overwrites the earlier time.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTKvDictionary / std::unordered_map time ratio (below 1: TKvDictionary faster)\n");
  for (const char* op : {"Insert", "Lookup"})
    for (const char* key : {"String", "int32_t"}) {
      const std::string kv = std::string("BM_") + op + "_Kv<" + key + ">";
      const std::string st = std::string("BM_") + op + "_Std<" + key + ">";
      const auto a = reporter.Times.find(kv), b = reporter.Times.find(st);
      // Either side may be missing after a command-line filter or an error; the pair is then left
      // out of the table.
      if (a != reporter.Times.end() && b != reporter.Times.end() && b->second > 0)
        std::printf("  %-6s %-8s %.2f\n", op, key, a->second / b->second);
    }
  benchmark::Shutdown();
  return 0;
}
