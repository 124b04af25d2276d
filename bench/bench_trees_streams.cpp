// The height-balanced tree against std::map, and text-stream reading speed.
//
//   HBTree/Insert, HBTree/Find vs StdMap/Insert, StdMap/Find: 10^5 and 10^6 distinct keys
//   in a seeded random order. HBTree/Walk, HBTree/Search: an in-order walk of such a tree with
//   a caller's iterator, and a search whose match is the last node walked.
//   TextStream/Lines, TextStream/Tokens: reading an 8 MB text held in memory, in UTF-8 (mostly
//   ASCII with some accented letters) and in UTF-16 LE; bytes per second in the report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "common/containers/GTree.h"
#include "common/streams/GStreams.h"

namespace {

using namespace kv;

std::vector<Integer> Keys(int64_t N) {
  std::vector<Integer> keys(static_cast<size_t>(N));
  std::iota(keys.begin(), keys.end(), 0);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
  return keys;
}

void* ItemOf(Integer K) { return reinterpret_cast<void*>(static_cast<intptr_t>(K) + 1); }

void HBTreeInsert(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  for (auto _ : state) {
    TGHeightBalancedTree tree;
    for (Integer k : keys) tree.Add(ItemOf(k), k);
    benchmark::DoNotOptimize(tree.GetRoot());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapInsert(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  for (auto _ : state) {
    std::map<Integer, void*> map;
    for (Integer k : keys) map.emplace(k, ItemOf(k));
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void HBTreeFind(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TGHeightBalancedTree tree;
  for (Integer k : keys) tree.Add(ItemOf(k), k);
  for (auto _ : state) {
    TGHeightBalancedTreeNode* parent = nullptr;
    for (Integer k : keys) benchmark::DoNotOptimize(tree.FindNode(parent, k, ItemOf(k)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapFind(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  std::map<Integer, void*> map;
  for (Integer k : keys) map.emplace(k, ItemOf(k));
  for (auto _ : state)
    for (Integer k : keys) benchmark::DoNotOptimize(map.find(k));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// An in-order walk of the whole tree with a caller's iterator, and a search for the item the
// walk reaches last (FindItemNode stops the walk at its match).
void HBTreeWalk(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TGHeightBalancedTree tree;
  for (Integer k : keys) tree.Add(ItemOf(k), k);
  for (auto _ : state) {
    intptr_t sum = 0;
    tree.Traverse(tree.GetRoot(), TTreeIterator([&sum](TGCustomTreeNode* N, Integer) {
                    sum += reinterpret_cast<intptr_t>(N->GetItem());
                  }),
                  TTraversalOrder::toInOrder, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void HBTreeSearch(benchmark::State& state) {
  const std::vector<Integer> keys = Keys(state.range(0));
  TGHeightBalancedTree tree;
  for (Integer k : keys) tree.Add(ItemOf(k), k);
  const void* last = ItemOf(static_cast<Integer>(state.range(0)) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(tree.FindItemNode(tree.GetRoot(), last, TTraversalOrder::toInOrder));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(HBTreeInsert)->Name("HBTree/Insert")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapInsert)->Name("StdMap/Insert")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HBTreeFind)->Name("HBTree/Find")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapFind)->Name("StdMap/Find")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HBTreeWalk)->Name("HBTree/Walk")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HBTreeSearch)->Name("HBTree/Search")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// About 8 MB of text: lines of words, one word in eight with an accented letter.
String SampleText() {
  static const String words[] = {u"alpha", u"beta",  u"gamma", u"delta", u"epsilon", u"zeta", u"eta", u"caf\u00e9"};
  std::mt19937 rng(7);
  String text;
  while (text.size() < 8u << 20) {
    const int n = 4 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      if (i) text += u' ';
      text += words[rng() % 8];
    }
    text += u"\r\n";
  }
  return text;
}

TBytes Encoded(bool Utf16) {
  const String text = SampleText();
  TEncoding* encoding = Utf16 ? TEncoding::Unicode() : TEncoding::UTF8();
  TBytes bytes = encoding->GetPreamble();
  const TBytes body = encoding->GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

void TextLines(benchmark::State& state) {
  const TBytes bytes = Encoded(state.range(0) != 0);
  TBytesStream inner(bytes);
  for (auto _ : state) {
    inner.SetPosition(0);
    TGTextStream s(&inner);
    int64_t lines = 0;
    while (!s.GetLine().empty()) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.SetLabel(state.range(0) ? "UTF-16" : "UTF-8");
}

void TextTokens(benchmark::State& state) {
  const TBytes bytes = Encoded(state.range(0) != 0);
  TBytesStream inner(bytes);
  for (auto _ : state) {
    inner.SetPosition(0);
    TGTextStream s(&inner);
    int64_t tokens = 0;
    for (;;) {
      s.SkipSpaces();
      if (s.EndOfData()) break;
      benchmark::DoNotOptimize(s.GetToken());
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.SetLabel(state.range(0) ? "UTF-16" : "UTF-8");
}

BENCHMARK(TextLines)->Name("TextStream/Lines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TextTokens)->Name("TextStream/Tokens")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
