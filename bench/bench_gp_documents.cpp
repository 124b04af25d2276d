// Genetic-programming component documents at the node limits, loaded through LoadFromStream:
// the check against a staged instruction set, the load, and the evaluation of every program.
//
// BM_LoadWideProgram: one program whose root has n - 1 leaf children (n up to the program
// node limit, 2^18); the time grows with n, not with its square.
// BM_LoadPopulationAtTheLimit: 64 programs of 16,384 nodes, the population node limit (2^20).
// BM_RefusePopulationPastTheLimit: the same with one node more, refused before a program is
// built (the parse of the document is most of it).
// BM_MergeReplacingEveryInstruction (and the executor's), BM_ExecutorMergeKeepingItsProgram: see
// below.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGPComponents.h"
#include "evolution/gp/KvGeneticProgramming.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

class TBenchGP : public TKvCustomGeneticProgramming<TGAFloat> {
  KV_CLASS(TBenchGP, TKvCustomGeneticProgramming<TGAFloat>)
 public:
  using TKvCustomGeneticProgramming<TGAFloat>::TKvCustomGeneticProgramming;
  TKvGPInstructions<TGAFloat>* CreateInstructions(TClass) override {
    return New<TKvGPFloatInstructions>(this).release();
  }
  TKvGPNode<TGAFloat>* CreateNode(TKvGPInstruction<TGAFloat>* Item, TKvGPNode<TGAFloat>* aParent) override {
    std::unique_ptr<TKvGPNode<TGAFloat>> node = New<TKvGPFloatNode>(Item);
    if (aParent) aParent->AddChild(node.get());
    return node.release();
  }
};

// plus (adds all its children) and x; the fitness is the program's value at x = 1.
std::unique_ptr<TBenchGP> Adder() {
  auto gp = New<TBenchGP>(nullptr);
  TKvGPInstruction<TGAFloat>* plus = gp->GetInstructions()->Add();
  plus->SetName(u"plus");
  plus->SetArity(2);
  plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = 0;
    for (Integer i = 0; i < n->GetChildCount(); ++i) r += n->GetChild(i)->Execute(c);
  });
  gp->GetInstructions()->Add()->SetName(u"x");
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 1);
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
  });
  gp->SetInitialPopulation(2);
  gp->SetInitializationDepth(2);
  gp->Initialize();
  return gp;
}

std::string WideIndividual(int64_t Nodes) {
  std::string xml = "<Individual><DNA Instruction=\"plus\">";
  for (int64_t i = 1; i < Nodes; ++i) xml += "<Child Instruction=\"x\"/>";
  return xml + "</DNA></Individual>";
}

// GP's document with Population as its "Population" content, as UTF-8 bytes.
TBytes Document(TBenchGP& GP, const std::string& Population) {
  TStringStream out(u"");
  GP.SaveToStream(&out);
  const std::string saved = StringToUtf8(out.DataString());
  const size_t from = saved.find("<Population>");
  const size_t to = saved.find("</Population>") + std::string("</Population>").size();
  const std::string text = saved.substr(0, from) + "<Population>" + Population + "</Population>" + saved.substr(to);
  return TBytes(text.begin(), text.end());
}

void Load(benchmark::State& State, TBenchGP& GP, const TBytes& Bytes, bool Refused) {
  for (auto _ : State) {
    TBytesStream stream(Bytes);
    try {
      GP.LoadFromStream(&stream);
      if (Refused) State.SkipWithError("the document past the limit was loaded");
    } catch (const Exception&) {
      if (!Refused) State.SkipWithError("the document at the limit was refused");
    }
  }
}

void BM_LoadWideProgram(benchmark::State& State) {
  auto gp = Adder();
  const TBytes bytes = Document(*gp, WideIndividual(State.range(0)));
  Load(State, *gp, bytes, false);
  State.SetComplexityN(State.range(0));
  State.counters["nodes_per_second"] =
      benchmark::Counter(static_cast<double>(State.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadWideProgram)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

std::string Population(int64_t Programs, int64_t Nodes) {
  std::string population;
  for (int64_t i = 0; i < Programs; ++i) population += WideIndividual(Nodes);
  return population;
}

void BM_LoadPopulationAtTheLimit(benchmark::State& State) {
  auto gp = Adder();
  const int64_t nodes = gp->GetLimits().MaxPopulationNodes / 64;
  Load(State, *gp, Document(*gp, Population(64, nodes)), false);
}
BENCHMARK(BM_LoadPopulationAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RefusePopulationPastTheLimit(benchmark::State& State) {
  auto gp = Adder();
  const int64_t nodes = gp->GetLimits().MaxPopulationNodes / 64;
  Load(State, *gp, Document(*gp, Population(64, nodes) + WideIndividual(1)), true);
}
BENCHMARK(BM_RefusePopulationPastTheLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

// BM_MergeReplacingEveryInstruction: an instruction document that names none of the n
// instructions of the set (half functions, half variables) and brings n new ones: n are
// appended and n deleted in one load. The time grows with n, not with its square.
template <class E>
void MergeReplacingEveryInstruction(benchmark::State& State) {
  const auto n = static_cast<Integer>(State.range(0));
  const TIntf<IXMLGPInstructions> document = NewGPInstructions();
  for (Integer i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      const TIntf<IXMLFunctionInstructionType> f = document->Get_Function_()->Add();
      f->Set_Name(u"g" + IntToStr(i));
      f->Set_Arity(2);
    } else {
      document->Get_Variable()->Add()->Set_Name(u"w" + IntToStr(i));
    }
  }
  for (auto _ : State) {
    State.PauseTiming();
    auto engine = New<E>(nullptr);
    for (Integer i = 0; i < n; ++i) {
      TKvGPInstruction<TGAFloat>* item = engine->GetInstructions()->Add();
      item->SetName(u"v" + IntToStr(i));
      if (i % 2 == 0) item->SetArity(2);
    }
    State.ResumeTiming();
    engine->LoadFromXML(document);
    State.PauseTiming();
    if (engine->GetInstructions()->GetCount() != n) State.SkipWithError("the set is not the document's");
    engine.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}

void BM_MergeReplacingEveryInstruction(benchmark::State& State) { MergeReplacingEveryInstruction<TBenchGP>(State); }
BENCHMARK(BM_MergeReplacingEveryInstruction)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ExecutorMergeReplacingEveryInstruction(benchmark::State& State) {
  MergeReplacingEveryInstruction<TKvGeneticProgrammingExecutor>(State);
}
BENCHMARK(BM_ExecutorMergeReplacingEveryInstruction)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// BM_ExecutorMergeKeepingItsProgram: an executor whose program of n nodes uses two instructions
// that the document names; the document drops the n others. Each instruction that goes is
// checked against the program: the time grows with n, not with its square.
void BM_ExecutorMergeKeepingItsProgram(benchmark::State& State) {
  const auto n = static_cast<Integer>(State.range(0));
  const TIntf<IXMLGPInstructions> document = NewGPInstructions();
  const TIntf<IXMLFunctionInstructionType> f = document->Get_Function_()->Add();
  f->Set_Name(u"plus");
  f->Set_Arity(2);
  document->Get_Variable()->Add()->Set_Name(u"x");
  for (auto _ : State) {
    State.PauseTiming();
    auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
    TKvGPInstructions<TGAFloat>* set = executor->GetInstructions();
    TKvGPInstruction<TGAFloat>* plus = set->Add();
    plus->SetName(u"plus");
    plus->SetArity(2);
    TKvGPInstruction<TGAFloat>* x = set->Add();
    x->SetName(u"x");
    for (Integer i = 0; i < n; ++i) set->Add()->SetName(u"v" + IntToStr(i));
    {
      TKvGPFloatNode program(plus);
      for (Integer i = 1; i < n; ++i) program.CreateNode(x, &program);
      executor->SetGPProgram(&program);
    }
    State.ResumeTiming();
    executor->LoadFromXML(document);
    State.PauseTiming();
    if (!executor->GetGPProgram() || executor->GetGPProgram()->Size() != n) State.SkipWithError("the program went");
    executor.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_ExecutorMergeKeepingItsProgram)->RangeMultiplier(2)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
