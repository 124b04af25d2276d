// One generation of the base genetic component over 1,000 individuals with a trivial fitness
// (the individual's one number), serially and on the thread pool: what the generation loop
// itself costs (selection, reproduction road, statistics, selection preparation).
#include <benchmark/benchmark.h>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {

class TBenchIndividual : public TKvIndividual {
  KV_CLASS(TBenchIndividual, TKvIndividual)
 public:
  explicit TBenchIndividual(TCollection* Collection) : TKvIndividual(Collection) {}
  double Value = 0;

 protected:
  // The cast yields null for a source of another type, and Value is then left alone; the base
  // class does its part of the copy in both cases.
  void DoAssign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TBenchIndividual*>(Source)) Value = s->Value;
    TKvIndividual::DoAssign(Source);
  }
};

// The cast is unchecked. It holds because CreatePopulation builds the population with
// TBenchIndividual as its item class, whatever class it is asked for.
TBenchIndividual* AsBench(TKvIndividual* i) { return static_cast<TBenchIndividual*>(i); }

class TBenchComponent : public TKvCustomGeneticComponent {
  KV_CLASS(TBenchComponent, TKvCustomGeneticComponent)
 public:
  explicit TBenchComponent(TComponent* AOwner) : TKvCustomGeneticComponent(AOwner) {}

 protected:
  std::unique_ptr<TKvPopulation> CreatePopulation(TKvIndividualClass) override {
    return New<TKvPopulation>(this, TBenchIndividual::StaticClass());
  }
  void DoInitialize() override {
    for (Integer i = 0; i < GetPopulation()->GetCount(); ++i) {
      AsBench(GetPopulation()->GetItem(i))->Value = Random() * 100;
      GetPopulation()->GetItem(i)->MarkNeedFitness();
    }
  }
  // Both children receive the parents' mean: 20 and 40 give 30. c2 may be null, so it is tested
  // before use. Each child is marked after its value changes, because a fitness computed earlier
  // would no longer match.
  bool DoCrossover(TKvIndividual* p1, TKvIndividual* p2, TKvIndividual* c1, TKvIndividual* c2) override {
    const double mean = (AsBench(p1)->Value + AsBench(p2)->Value) / 2;
    AsBench(c1)->Value = mean;
    c1->MarkNeedFitness();
    if (c2) {
      AsBench(c2)->Value = mean;
      c2->MarkNeedFitness();
    }
    return true;
  }
  bool DoMutate(TKvIndividual* item) override {
    // Shifts the value by a draw centred on zero: a draw of 0.75 turns 10 into 10.25.
    AsBench(item)->Value += Random() - 0.5;
    item->MarkNeedFitness();
    return true;
  }
};

std::unique_ptr<TBenchComponent> MakeComponent(TGASelectionMethod method) {
  auto ga = New<TBenchComponent>(nullptr);
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& f) { f = AsBench(item)->Value; });
  ga->SetSelectionMethod(method);
  ga->SetMutationProbability(0.2);
  // The size is set before Initialize, and BM_Generation repeats the number 1000 in its item
  // count, so the two must change together.
  ga->SetInitialPopulation(1000);
  ga->Initialize();
  return ga;
}

void BM_Generation(benchmark::State& state, bool parallel) {
  // Seeding comes before MakeComponent because DoInitialize draws the starting values; the serial
  // and parallel runs thus start from the same random sequence. Iterations then continue on one
  // evolving population rather than a fresh one.
  SetRandSeed(12345);
  auto ga = MakeComponent(static_cast<TGASelectionMethod>(state.range(0)));
  for (auto _ : state) {
    if (parallel)
      ga->ParallelEvolve();
    else
      ga->Evolve();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetLabel(StringToUtf8(GetEnumName(ga->GetSelectionMethod())));
}

void BM_SerialGeneration(benchmark::State& state) { BM_Generation(state, false); }
void BM_ParallelGeneration(benchmark::State& state) { BM_Generation(state, true); }

// The enum value travels as an integer argument, which BM_Generation casts back.
void SelectionMethods(benchmark::internal::Benchmark* b) {
  for (TGASelectionMethod m : {TGASelectionMethod::smRoulette, TGASelectionMethod::smTournament,
                               TGASelectionMethod::smStochasticTournament, TGASelectionMethod::smElitist})
    b->Arg(static_cast<int>(m));
}

}  // namespace

BENCHMARK(BM_SerialGeneration)->Apply(SelectionMethods)->Unit(benchmark::kMicrosecond);
// Wall-clock time is used because the work is spread over pool threads, which the main thread's
// CPU time would not include.
BENCHMARK(BM_ParallelGeneration)->Apply(SelectionMethods)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
