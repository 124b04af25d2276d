// Number text from long patterns and wide directives: FormatFloat with a pattern of N digit
// placeholders and Format with a width of N. Both should grow linearly with N (the complexity
// line at the end of each family shows it).
#include <benchmark/benchmark.h>

#include "platform/rtl/SysUtils.h"

namespace {

void BM_FormatFloatLongPattern(benchmark::State& state) {
  const kv::String pattern(static_cast<size_t>(state.range(0)), u'0');
  const kv::TFormatSettings fs = kv::TFormatSettings::Invariant();
  for (auto _ : state) benchmark::DoNotOptimize(kv::FormatFloat(pattern, 42.0, fs));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatFloatLongPattern)->RangeMultiplier(4)->Range(1 << 12, 1 << 21)->Complexity();

void BM_FormatFloatLongExponent(benchmark::State& state) {
  const kv::String pattern = u"0E+" + kv::String(static_cast<size_t>(state.range(0)), u'0');
  const kv::TFormatSettings fs = kv::TFormatSettings::Invariant();
  for (auto _ : state) benchmark::DoNotOptimize(kv::FormatFloat(pattern, 2000.0, fs));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatFloatLongExponent)->RangeMultiplier(4)->Range(1 << 12, 1 << 21)->Complexity();

void BM_FormatWideDirective(benchmark::State& state) {
  const kv::String format = u"%" + kv::IntToStr(state.range(0)) + u"d";
  for (auto _ : state) benchmark::DoNotOptimize(kv::Format(format, {7}));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatWideDirective)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

}  // namespace

BENCHMARK_MAIN();
