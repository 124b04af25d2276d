// Sorting the library's lists: a TStringList of seeded random words by its locale comparison
// (Sort, case-blind and case-sensitive), and a TList<Integer> and a TPointerList of seeded
// random keys by a compare function; of the quicksort lists, a TFreeList of seeded random keys
// by a compare function and a generic string list of the words by its comparison. Every run
// sorts the same shuffled content afresh; the refill is outside the timing.
//
//   StringList/Sort/<n>/<case-sensitive>, List/Sort/<n>, PointerList/Sort/<n>,
//   FreeList/Sort/<n>, GenericStringList/Sort/<n>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/containers/GLists.FreeList.h"
#include "common/generics/KvGenericStringList.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace kv;

// N words of 4 to 12 letters, upper and lower case mixed, from a fixed seed.
std::vector<String> Words(int64_t N) {
  std::mt19937 gen(20240611);
  std::uniform_int_distribution<int> length(4, 12), letter(0, 51);
  std::vector<String> words(static_cast<size_t>(N));
  for (String& w : words) {
    const int n = length(gen);
    for (int i = 0; i < n; ++i) {
      const int c = letter(gen);
      w.push_back(static_cast<char16_t>(c < 26 ? u'a' + c : u'A' + (c - 26)));
    }
  }
  return words;
}

std::vector<Integer> Keys(int64_t N) {
  std::mt19937 gen(777);
  std::uniform_int_distribution<Integer> key(0, 1 << 30);
  std::vector<Integer> keys(static_cast<size_t>(N));
  for (Integer& k : keys) k = key(gen);
  return keys;
}

// Times List.Sort by Sort, the list emptied and refilled by Fill before each run outside the
// timing; state.range(0) items.
template <class List, class Fill, class Sort>
void TimeSorts(benchmark::State& state, List& list, Fill fill, Sort sort) {
  for (auto _ : state) {
    state.PauseTiming();
    list.Clear();
    fill();
    state.ResumeTiming();
    sort();
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StringListSort(benchmark::State& state) {
  const std::vector<String> words = Words(state.range(0));
  TStringList list;
  list.SetCaseSensitive(state.range(1) != 0);
  TimeSorts(state, list, [&] { for (const String& w : words) list.Add(w); }, [&] { list.Sort(); });
}

Integer CompareKeys(void* A, void* B) {
  const auto a = reinterpret_cast<intptr_t>(A), b = reinterpret_cast<intptr_t>(B);
  return a < b ? -1 : a > b ? 1 : 0;
}

void ListSort(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TList<Integer> list;
  TimeSorts(state, list, [&] { for (Integer k : keys) list.Add(k); },
            [&] { list.Sort([](Integer a, Integer b) { return a < b ? -1 : a > b ? 1 : 0; }); });
}

void PointerListSort(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TPointerList list;
  TimeSorts(state, list, [&] { for (Integer k : keys) list.Add(reinterpret_cast<void*>(static_cast<intptr_t>(k))); },
            [&] { list.Sort(CompareKeys); });
}

void FreeListSort(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TFreeList list(false);  // the items are keys, not objects
  TimeSorts(state, list, [&] { for (Integer k : keys) list.Add(reinterpret_cast<TObject*>(static_cast<intptr_t>(k))); },
            [&] { list.Sort(CompareKeys); });
}

void GenericStringListSort(benchmark::State& state) {
  const std::vector<String> words = Words(state.range(0));
  generics::TStringList<Integer> list;
  TimeSorts(state, list, [&] { for (const String& w : words) list.Add(w); }, [&] { list.Sort(); });
}

}  // namespace

BENCHMARK(StringListSort)->Name("StringList/Sort")->ArgsProduct({{1000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(ListSort)->Name("List/Sort")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PointerListSort)->Name("PointerList/Sort")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeListSort)->Name("FreeList/Sort")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(GenericStringListSort)->Name("GenericStringList/Sort")->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
