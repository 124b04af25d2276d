// Typed fields and whole-string operations on a 1,000-bit string: the genetic algorithm's
// chromosome work (gene reads in fitness functions, gene writes in initialisation and
// mutation, copies and crossover in reproduction, bit text in documents).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "common/values/KvEncodedBits.h"

using namespace kv;

namespace {

constexpr Integer kBits = 1000;

std::unique_ptr<TKvEncodedBits> RandomString(uint64_t Seed) {
  auto bits = New<TKvEncodedBits>();
  std::mt19937_64 rng(Seed);
  bits->SetSize(kBits);
  for (Integer i = 0; i < kBits; i += 64) bits->WriteBits(i, std::min(64, kBits - i), rng());
  return bits;
}

// Reads every Len-bit field of the string as an integer.
void BM_ReadIntegerFields(benchmark::State& state) {
  const Integer len = static_cast<Integer>(state.range(0));
  const bool sign = state.range(1) != 0;
  auto bits = RandomString(1);
  for (auto _ : state) {
    int64_t sum = 0;
    for (Integer offset = 0; offset + len <= kBits; offset += len) sum += bits->GetAsInteger(offset, len, sign);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kBits / len));
}
BENCHMARK(BM_ReadIntegerFields)->ArgsProduct({{8, 17, 32}, {0, 1}});

void BM_WriteIntegerFields(benchmark::State& state) {
  const Integer len = static_cast<Integer>(state.range(0));
  const bool sign = state.range(1) != 0;
  auto bits = RandomString(2);
  Integer value = 12345;
  for (auto _ : state) {
    for (Integer offset = 0; offset + len <= kBits; offset += len) bits->SetAsInteger(offset, len, value -= 977, sign);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kBits / len));
}
BENCHMARK(BM_WriteIntegerFields)->ArgsProduct({{8, 17, 32}, {0, 1}});

void BM_ReadDoubleFields(benchmark::State& state) {
  const Integer len = static_cast<Integer>(state.range(0));
  auto bits = RandomString(3);
  for (auto _ : state) {
    double sum = 0;
    for (Integer offset = 0; offset + len <= kBits; offset += len) sum += bits->GetAsDouble(offset, len, true);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kBits / len));
}
BENCHMARK(BM_ReadDoubleFields)->Arg(32)->Arg(64);

void BM_WriteDoubleFields(benchmark::State& state) {
  const Integer len = static_cast<Integer>(state.range(0));
  auto bits = RandomString(4);
  // Values of both signs that fit a single-precision field as well as a double one; a value
  // that kept growing would outgrow the 32-bit field, and the setter raises then.
  static constexpr double kValues[4] = {0.1, -2.5e3, 7.25e-5, -1.5e30};
  size_t next = 0;
  for (auto _ : state) {
    for (Integer offset = 0; offset + len <= kBits; offset += len) bits->SetAsDouble(offset, len, kValues[next++ & 3], true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kBits / len));
}
BENCHMARK(BM_WriteDoubleFields)->Arg(32)->Arg(64);

void BM_ReadBooleanFields(benchmark::State& state) {
  auto bits = RandomString(5);
  for (auto _ : state) {
    Integer set = 0;
    for (Integer offset = 0; offset < kBits; ++offset) set += bits->GetAsBoolean(offset, 1);
    benchmark::DoNotOptimize(set);
  }
  state.SetItemsProcessed(state.iterations() * kBits);
}
BENCHMARK(BM_ReadBooleanFields);

// Whole-string operations.
void BM_Assign(benchmark::State& state) {
  auto source = RandomString(6);
  auto target = New<TKvEncodedBits>();
  for (auto _ : state) {
    target->Assign(source.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Assign);

void BM_Clone(benchmark::State& state) {
  auto source = RandomString(7);
  for (auto _ : state) benchmark::DoNotOptimize(source->Clone());
}
BENCHMARK(BM_Clone);

// One-point crossover: the tail of one parent over a copy of the other.
void BM_CrossoverCopyBits(benchmark::State& state) {
  auto parent1 = RandomString(8), parent2 = RandomString(9);
  auto child = New<TKvEncodedBits>();
  Integer point = 1;
  for (auto _ : state) {
    child->Assign(parent1.get());
    child->CopyBits(*parent2, point, point, kBits - point);
    point = point * 7 % kBits;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrossoverCopyBits);

void BM_NumberOfOnes(benchmark::State& state) {
  auto bits = RandomString(10);
  for (auto _ : state) benchmark::DoNotOptimize(bits->NumberOfOnes());
}
BENCHMARK(BM_NumberOfOnes);

void BM_ToBitString(benchmark::State& state) {
  auto bits = RandomString(11);
  for (auto _ : state) benchmark::DoNotOptimize(bits->ToBitString());
}
BENCHMARK(BM_ToBitString);

void BM_SetAsBitString(benchmark::State& state) {
  auto source = RandomString(12);
  const String text = source->ToBitString();
  auto bits = New<TKvEncodedBits>();
  for (auto _ : state) {
    bits->SetAsBitString(0, kBits, text);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetAsBitString);

}  // namespace

BENCHMARK_MAIN();
