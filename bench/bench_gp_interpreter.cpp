// The genetic-programming interpreter: node evaluations per second on one thread.
//
// 1,000 random float programs grown to depth at most 8 over {+, -, *, protected /} and one
// variable x, each run on 10,000 fitness cases through the public road a fitness handler
// takes: a context per case, the root's Execute, the function handlers running their children.
// One benchmark iteration is one program over all cases; the programs take turns. The figure
// is node_evals_per_second (nodes of the program times cases, per second of the run).
// BM_GPCopy measures what breeding adds per program: one deep copy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "evolution/gp/KvGeneticProgramming.h"

using namespace kv;

namespace {

constexpr int kPrograms = 1000;
constexpr int kCases = 10000;
constexpr int kMaxDepth = 8;

using TNode = TKvGPNode<TGAFloat>;
using TContext = TKvGPContext<TGAFloat>;

struct TFixture {
  TKvGPFloatInstructions Instructions{nullptr};
  std::vector<TKvGPInstruction<TGAFloat>*> Functions;
  TKvGPInstruction<TGAFloat>* X = nullptr;
  std::vector<std::unique_ptr<TNode>> Programs;
  std::vector<std::unique_ptr<TContext>> Cases;
  int64_t TotalNodes = 0;

  TKvGPInstruction<TGAFloat>* Function(const char16_t* Name, TFloatNodeEvent Handler) {
    TKvGPInstruction<TGAFloat>* f = Instructions.Add();
    f->SetName(Name);
    f->SetArity(2);
    f->SetOnExecute(std::move(Handler));
    Functions.push_back(f);
    return f;
  }

  TFixture() {
    Function(u"add", [](TObject*, const TNode* n, const TContext* c, TGAFloat& r) {
      r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
    });
    Function(u"sub", [](TObject*, const TNode* n, const TContext* c, TGAFloat& r) {
      r = n->GetChild(0)->Execute(c) - n->GetChild(1)->Execute(c);
    });
    Function(u"mul", [](TObject*, const TNode* n, const TContext* c, TGAFloat& r) {
      r = n->GetChild(0)->Execute(c) * n->GetChild(1)->Execute(c);
    });
    Function(u"div", [](TObject*, const TNode* n, const TContext* c, TGAFloat& r) {
      const TGAFloat a = n->GetChild(0)->Execute(c);
      const TGAFloat b = n->GetChild(1)->Execute(c);
      r = std::fabs(b) < 1e-9 ? 1.0 : a / b;
    });
    X = Instructions.Add();
    X->SetName(u"x");

    std::mt19937_64 rng(20261217);
    for (int i = 0; i < kPrograms; ++i) {
      auto root = std::make_unique<TKvGPFloatNode>(Functions[rng() % 4]);
      Grow(root.get(), 0, rng);
      TotalNodes += root->Size();
      Programs.push_back(std::move(root));
    }
    std::uniform_real_distribution<double> xs(-10, 10);
    for (int c = 0; c < kCases; ++c) {
      auto context = std::make_unique<TContext>();
      context->GetValues()->Add(u"x", xs(rng));
      Cases.push_back(std::move(context));
    }
  }

  // The grow method: below the depth limit a child is a function with probability 0.6.
  void Grow(TNode* node, int depth, std::mt19937_64& rng) {
    for (int k = 0; k < 2; ++k) {
      const bool leaf = depth + 1 >= kMaxDepth || (rng() % 10) >= 6;
      TNode* child = node->CreateNode(leaf ? X : Functions[rng() % 4], node);
      if (!leaf) Grow(child, depth + 1, rng);
    }
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_GPInterpreter(benchmark::State& state) {
  TFixture& f = Fixture();
  size_t program = 0;
  int64_t evals = 0;
  for (auto _ : state) {
    const TNode* root = f.Programs[program].get();
    double sum = 0;
    for (const auto& context : f.Cases) sum += root->Execute(context.get());
    benchmark::DoNotOptimize(sum);
    evals += static_cast<int64_t>(root->Size()) * kCases;
    program = (program + 1) % f.Programs.size();
  }
  state.counters["node_evals_per_second"] = benchmark::Counter(static_cast<double>(evals), benchmark::Counter::kIsRate);
  state.counters["mean_program_size"] = static_cast<double>(f.TotalNodes) / kPrograms;
}
// Every program once per measured run.
BENCHMARK(BM_GPInterpreter)->Iterations(kPrograms)->Unit(benchmark::kMillisecond);

// Reproduction's share of the work: one copy of a program (what breeding makes of every
// parent), in nodes copied per second.
void BM_GPCopy(benchmark::State& state) {
  TFixture& f = Fixture();
  size_t program = 0;
  int64_t nodes = 0;
  for (auto _ : state) {
    std::unique_ptr<TNode> copy(f.Programs[program]->Clone(nullptr));
    benchmark::DoNotOptimize(copy.get());
    nodes += f.Programs[program]->Size();
    program = (program + 1) % f.Programs.size();
  }
  state.counters["nodes_copied_per_second"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GPCopy);

}  // namespace

BENCHMARK_MAIN();
