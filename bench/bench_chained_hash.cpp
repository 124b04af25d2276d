// The chained hash tables (TGStringHashtable, TGHashIntTable with the default division hash)
// against std::unordered_map on the same keys: inserting into an empty container (growth
// included, no reservation on either side), lookups that hit, lookups that miss, and removing
// every key, at 10^3 and 10^6 keys. Prints the time ratio of each pair at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/containers/GHashTable.h"
#include "platform/rtl/SysUtils.h"

namespace {

using kv::String;

// Distinct keys in a seeded order, and as many keys that are not among them. String keys are
// short (under 16 code units), so the string hash reads every code unit.
struct TKeySet {
  std::vector<String> Strings, MissingStrings;
  std::vector<int32_t> Ints, MissingInts;
};

// Each size's keys are built once, on the first call, and kept, so both sides of a pair get the
// same keys in the same order. The benchmarks call this before their timing loop. A std::map never
// moves its entries, so references handed out stay valid when another size is added.
const TKeySet& Keys(int64_t n) {
  static std::map<int64_t, TKeySet> sets;
  auto it = sets.find(n);
  if (it != sets.end()) return it->second;
  TKeySet k;
  for (int64_t i = 0; i < n; ++i) {
    // A missing key differs from a present one only in its first letter: i = 2 gives k17 and m17,
    // so hits and misses hash strings of equal length.
    k.Strings.push_back(u"k" + kv::IntToStr(i * 7 + 3));
    k.MissingStrings.push_back(u"m" + kv::IntToStr(i * 7 + 3));
  }
  std::shuffle(k.Strings.begin(), k.Strings.end(), std::mt19937(42));
  std::mt19937 rng(7);
  std::vector<int32_t> all;
  // Duplicates are dropped after each pass, and another 2n values are drawn while fewer than 2n
  // distinct ones remain. At n = 1,000,000 a first pass can be expected to lose some, since
  // 2,000,000 draws fall among 2^30 values.
  while (static_cast<int64_t>(all.size()) < 2 * n) {
    // The mask keeps 30 bits and the + 1 shifts the range to 1..2^30, so a key is never 0 or
    // negative and still fits int32_t.
    for (int64_t i = 0; i < 2 * n; ++i) all.push_back(static_cast<int32_t>(rng() & 0x3FFFFFFF) + 1);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
  }
  // The vector is sorted here; without the shuffle the first half, the present keys, would hold
  // only the smaller values, and in ascending order. Values beyond the first 2n go unused.
  std::shuffle(all.begin(), all.end(), std::mt19937(8));
  k.Ints.assign(all.begin(), all.begin() + n);
  k.MissingInts.assign(all.begin() + n, all.begin() + 2 * n);
  return sets.emplace(n, std::move(k)).first->second;
}

struct TStringHash {
  size_t operator()(const String& s) const { return std::hash<kv::StringView>{}(s); }
};
using TStdStrings = std::unordered_map<String, void*, TStringHash>;
using TStdInts = std::unordered_map<int32_t, void*>;

// The + 1 keeps the value of key 0 from being a null pointer. These pointers are only summed as
// integers, never dereferenced.
void* Value(size_t i) { return reinterpret_cast<void*>(i + 1); }

// ---- the operations on each container, by key kind ----------------------------------------

template <class TTable>
void Fill(TTable& t, const std::vector<String>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) t.Put(keys[i], Value(i));
}
void Fill(kv::TGHashIntTable& t, const std::vector<int32_t>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) t.Put(keys[i], Value(i));
}
// The conditional yields the same hasher as TStdStrings and TStdInts, so both map types match this
// parameter. A change of hasher has to be made in both places.
template <class K>
void Fill(std::unordered_map<K, void*, std::conditional_t<std::is_same_v<K, String>, TStringHash, std::hash<K>>>& m,
          const std::vector<K>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], Value(i));
}

template <class K>
const std::vector<K>& Present(const TKeySet& s) {
  if constexpr (std::is_same_v<K, String>) return s.Strings;
  else return s.Ints;
}
template <class K>
const std::vector<K>& Missing(const TKeySet& s) {
  if constexpr (std::is_same_v<K, String>) return s.MissingStrings;
  else return s.MissingInts;
}

// K alone selects the two contenders, here and in TStdTable, so the two benchmarks of a pair
// differ only in the container.
template <class K>
using TKvTable = std::conditional_t<std::is_same_v<K, String>, kv::TGStringHashtable, kv::TGHashIntTable>;
template <class K>
using TStdTable = std::conditional_t<std::is_same_v<K, String>, TStdStrings, TStdInts>;

// The table is created and destroyed inside the timed loop, so growth from empty and the freeing
// of the entries both count. BM_Insert_Std does the same.
template <class K>
void BM_Insert_Kv(benchmark::State& state) {
  const auto& keys = Present<K>(Keys(state.range(0)));
  for (auto _ : state) {
    TKvTable<K> t;
    Fill(t, keys);
    benchmark::DoNotOptimize(t.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
template <class K>
void BM_Insert_Std(benchmark::State& state) {
  const auto& keys = Present<K>(Keys(state.range(0)));
  for (auto _ : state) {
    TStdTable<K> m;
    Fill<K>(m, keys);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// The table is filled once, outside the timing. Hits are probed in the order they were inserted;
// misses are as many as hits, so the two variants do equal numbers of lookups.
template <class K, bool Hit>
void BM_Lookup_Kv(benchmark::State& state) {
  const TKeySet& set = Keys(state.range(0));
  TKvTable<K> t;
  Fill(t, Present<K>(set));
  const auto& probes = Hit ? Present<K>(set) : Missing<K>(set);
  for (auto _ : state) {
    intptr_t sum = 0;
    void* found = nullptr;
    // Only a hit adds to the sum. With 1,000 keys a hit run totals 1 + 2 + ... + 1000 = 500,500
    // per iteration, and a miss run stays at 0.
    for (const K& k : probes)
      if (t.ContainsKey(k, found)) sum += reinterpret_cast<intptr_t>(found);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}
template <class K, bool Hit>
void BM_Lookup_Std(benchmark::State& state) {
  const TKeySet& set = Keys(state.range(0));
  TStdTable<K> m;
  Fill<K>(m, Present<K>(set));
  const auto& probes = Hit ? Present<K>(set) : Missing<K>(set);
  for (auto _ : state) {
    intptr_t sum = 0;
    for (const K& k : probes) {
      // One find serves both the test and the value, matching the single ContainsKey call on the
      // other side.
      const auto it = m.find(k);
      if (it != m.end()) sum += reinterpret_cast<intptr_t>(it->second);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

// Removal empties the table, so every iteration needs a freshly filled one. Filling it is kept out
// of the measured time by the pause.
template <class K>
void BM_Remove_Kv(benchmark::State& state) {
  const auto& keys = Present<K>(Keys(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<TKvTable<K>>();
    Fill(*t, keys);
    state.ResumeTiming();
    for (const K& k : keys) t->Remove(k);
    benchmark::DoNotOptimize(t->GetCount());
    state.PauseTiming();
    // The table lives behind a unique_ptr so that it can be destroyed here, while the clock is
    // stopped; as a plain local it would be destroyed at the end of the body, after ResumeTiming.
    t.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
template <class K>
void BM_Remove_Std(benchmark::State& state) {
  const auto& keys = Present<K>(Keys(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<TStdTable<K>>();
    Fill<K>(*m, keys);
    state.ResumeTiming();
    for (const K& k : keys) m->erase(k);
    benchmark::DoNotOptimize(m->size());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// Registers both sides with the same sizes and unit. The parameter is variadic because a template
// argument list may contain commas, as in String, true. The _Kv and _Std parts of the names
// matter: main pairs the results by them.
#define KV_PAIR(Name, ...)                                                             \
  BENCHMARK_TEMPLATE(BM_##Name##_Kv, __VA_ARGS__)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_TEMPLATE(BM_##Name##_Std, __VA_ARGS__)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)

KV_PAIR(Insert, String);
KV_PAIR(Lookup, String, true);
KV_PAIR(Lookup, String, false);
KV_PAIR(Remove, String);
KV_PAIR(Insert, int32_t);
KV_PAIR(Lookup, int32_t, true);
KV_PAIR(Lookup, int32_t, false);
KV_PAIR(Remove, int32_t);

// Prints as usual and keeps each benchmark's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Aggregates and failed runs are not stored, so a failed benchmark simply gets no ratio. If a
  // name is reported more than once, its last time stands.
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
  std::printf("\nChained table / std::unordered_map time ratio (above 1: the chained table is slower)\n");
  for (const auto& [name, time] : reporter.Times) {
    // Entries without _Kv< are skipped, so a pair is printed once. The peer's name comes from
    // swapping those four characters: BM_Lookup_Kv<String, true>/1000 looks for
    // BM_Lookup_Std<String, true>/1000.
    const size_t at = name.find("_Kv<");
    if (at == std::string::npos) continue;
    std::string peer = name;
    peer.replace(at, 4, "_Std<");
    const auto other = reporter.Times.find(peer);
    // The peer can be absent when a command-line filter left it out or when it failed; the test
    // for a positive time guards the division.
    if (other != reporter.Times.end() && other->second > 0)
      std::printf("  %-40s %.2f\n", name.c_str(), time / other->second);
  }
  benchmark::Shutdown();
  return 0;
}
