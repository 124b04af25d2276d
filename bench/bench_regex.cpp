// The regular-expression matcher on 1 MB of text against std::regex (ECMAScript, searching for
// the first match) for three patterns where both give the same answer: a literal near the end,
// a class with repetition at the end, and (a*)*b on a run of a's with no b, where a
// backtracking engine takes time exponential in the run's length. std::regex is measured on a
// shorter run for the last pattern (its time per character grows with the run) and the size is
// in the benchmark's name.
// Then large expressions on 100 KB of text, each compiled and matched once per iteration (the
// cost a new expression pays): runs of repetitions that every position can enter, and
// expressions near the state limit whose sets of live states keep changing.
// Last, an expression of many wide alternations on 1 MB whose sets of live states outnumber
// what the step cache keeps.
#include <benchmark/benchmark.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/text/GRegularExpression.h"

namespace {

constexpr size_t kTextSize = 1 << 20;

std::string Filler() {
  std::string text;
  text.reserve(kTextSize);
  const char* words = "the quick brown fox jumps over the lazy dog ";
  while (text.size() < kTextSize - 16) text += words;
  return text;
}

const std::string& LiteralText() {
  static const std::string text = Filler() + "needle";
  return text;
}
const std::string& ClassText() {
  static const std::string text = Filler() + "4711";
  return text;
}

void KvLiteral(benchmark::State& state) {
  kv::TGRegularExpression rx("needle");
  int32_t len = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rx.Match(LiteralText(), len, false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LiteralText().size()));
}
void StdLiteral(benchmark::State& state) {
  const std::regex rx("needle");
  std::smatch m;
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_search(LiteralText(), m, rx));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LiteralText().size()));
}
// Shortest match: [0-9]+ reports one digit, and so does [0-9] in std::regex.
void KvClass(benchmark::State& state) {
  kv::TGRegularExpression rx("[0-9]+");
  int32_t len = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rx.Match(ClassText(), len, false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ClassText().size()));
}
void StdClass(benchmark::State& state) {
  const std::regex rx("[0-9]");
  std::smatch m;
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_search(ClassText(), m, rx));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ClassText().size()));
}
void KvPathological(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  kv::TGRegularExpression rx("(a*)*b");
  int32_t len = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rx.Match(text, len, false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
void StdPathological(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  const std::regex rx("(a*)*b");
  std::smatch m;
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_search(text, m, rx));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

std::string Repeat(const std::string& Part, int Count) {
  std::string out;
  for (int i = 0; i < Count; ++i) out += Part;
  return out;
}

const std::string& RandomAB() {
  static const std::string text = [] {
    std::mt19937 random(1);
    std::string t(100000, 'a');
    for (char& c : t) c = random() % 2 ? 'a' : 'b';
    return t;
  }();
  return text;
}

struct TLargeCase {
  std::string Pattern;
  std::string Text;
  bool WholeText;
};

const std::vector<TLargeCase>& LargeCases() {
  static const std::vector<TLargeCase> cases = {
      {Repeat("a*", 600) + "b", std::string(100000, 'a'), false},   // no match, 1,802 states
      {Repeat(".*", 900) + "z", RandomAB(), false},                 // no match, 2,702 states
      {Repeat(".*", 1360) + "z", RandomAB() + "z", false},          // the whole text, 4,082 states
      {"[ab]*a" + Repeat("[ab]", 2040), RandomAB(), true},          // 4,085 states, new sets each step
      {"(a|b)*a" + Repeat("(a|b)", 680), RandomAB(), true},         // 3,408 states, new sets each step
      {Repeat("(a|b)*", 680) + "z", RandomAB(), false},             // 4,082 states of nested loops
      {RandomAB().substr(100000 - 2048), RandomAB(), false},        // a literal of 4,096 states at the end
  };
  return cases;
}

void KvLarge(benchmark::State& state) {
  const TLargeCase& c = LargeCases()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    kv::TGRegularExpression rx(c.Pattern);
    int32_t len = 0;
    benchmark::DoNotOptimize(rx.Match(c.Text, len, c.WholeText));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.Text.size()));
}

// ".*a" and 16 groups of 80 one-character alternatives (a|b|a|b|...; 3,829 states), the whole
// of 1 MB of random a's and b's asked for. Every 'a' opens a chain through the groups, so the
// sets of live states are the subsets of 16 chains, far more than the step cache keeps, and
// each step meets alternations of 80 branches after alternations of 80.
std::string ManyAlternatives() {
  std::string group = "(";
  for (int i = 0; i < 80; ++i) group += std::string(i > 0 ? "|" : "") + (i % 2 ? 'b' : 'a');
  return ".*a" + Repeat(group + ")", 16);
}

const std::string& RandomABMegabyte() {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::string t(kTextSize, 'a');
    for (char& c : t) c = random() % 2 ? 'a' : 'b';
    return t;
  }();
  return text;
}

// The expression compiled once; each iteration matches a new copy of the text (its first
// character changed), as a caller matching text after text does.
void KvManyAlternatives(benchmark::State& state) {
  kv::TGRegularExpression rx(ManyAlternatives());
  std::string text = RandomABMegabyte();
  int32_t len = 0;
  for (auto _ : state) {
    text[0] = text[0] == 'a' ? 'b' : 'a';
    benchmark::DoNotOptimize(rx.Match(text, len, true));
  }
  state.counters["states"] = static_cast<double>(rx.GetStates().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(KvLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(StdLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(KvClass)->Unit(benchmark::kMillisecond);
BENCHMARK(StdClass)->Unit(benchmark::kMillisecond);
BENCHMARK(KvPathological)->Arg(1 << 20)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(StdPathological)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(KvLarge)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(KvManyAlternatives)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
