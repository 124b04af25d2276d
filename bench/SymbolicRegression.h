// The symbolic-regression problem shared by the GP benchmark and the GP peer comparison:
// y = x^4 + x^3 + x^2 + x on 20 points of [-1, 1], programs over {+, -, *, protected /} and
// x, fitness the sum of the absolute errors (minimised). Population 1,000, 50 generations,
// tournament of 7, ramped half-and-half initialisation of 2 to 6 levels of nodes (1 to 5 edges
// high), crossover 0.9, subtree mutation 0.1 (the only mutation method that runs), depth limit
// 17 (a child deeper than 17 edges is replaced by a copy of its parent). Crossover and mutation
// pick their nodes uniformly, as DEAP's operators do; bench/peers/deap_gp.py is the same problem
// with DEAP. The fitness reads nothing but the program it evaluates, so ParallelEvolve
// evaluates each pair's children as soon as they are bred (EvaluateWhileBreeding: the same
// results as a second loop after all pairs are bred, one parallel region per generation).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "evolution/gp/KvGPComponents.h"

namespace symreg {

inline constexpr kv::Integer kPopulation = 1000;
inline constexpr kv::Integer kGenerations = 50;
inline constexpr int kCases = 20;

inline double Target(double x) { return x * x * x * x + x * x * x + x * x + x; }

// The fitness cases: one context per point, and the true values.
struct TCases {
  std::vector<std::unique_ptr<kv::TKvGPContext<kv::TGAFloat>>> Contexts;
  std::vector<double> Y;
  TCases() {
    for (int i = 0; i < kCases; ++i) {
      const double x = -1.0 + 2.0 * i / (kCases - 1);
      Contexts.push_back(kv::New<kv::TKvGPContext<kv::TGAFloat>>());
      Contexts.back()->GetValues()->AddOrSetValue(u"x", x);
      Y.push_back(Target(x));
    }
  }
  // The sum of the absolute errors of Program over the cases.
  double Error(kv::TKvGPIndividual<kv::TGAFloat>* Program) const {
    double error = 0;
    for (int i = 0; i < kCases; ++i) error += std::fabs(Program->Execute(Contexts[static_cast<size_t>(i)].get()) - Y[static_cast<size_t>(i)]);
    return std::isfinite(error) ? error : 1e30;
  }
};

template <class Op>
void AddFunction(kv::TKvGeneticProgramming& GP, const char16_t* Name, Op Operation) {
  using namespace kv;
  TKvGPInstruction<TGAFloat>* f = GP.GetInstructions()->Add();
  f->SetName(Name);
  f->SetArity(2);
  f->SetOnExecute([Operation](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = Operation(n->GetChild(0)->Execute(c), n->GetChild(1)->Execute(c));
  });
}

// The component with the problem's settings; the fitness handler is the caller's.
inline std::unique_ptr<kv::TKvGeneticProgramming> MakeComponent() {
  using namespace kv;
  auto gp = New<TKvGeneticProgramming>(nullptr);
  AddFunction(*gp, u"add", [](double a, double b) { return a + b; });
  AddFunction(*gp, u"sub", [](double a, double b) { return a - b; });
  AddFunction(*gp, u"mul", [](double a, double b) { return a * b; });
  AddFunction(*gp, u"div", [](double a, double b) { return std::fabs(b) < 1e-6 ? 1.0 : a / b; });
  TKvGPInstruction<TGAFloat>* x = gp->GetInstructions()->Add();
  x->SetName(u"x");
  x->SetOperation(TGPGeneticInstruction::gpVariable);
  gp->SetInitialPopulation(kPopulation);
  gp->SetInitialDuplicatesRetries(0);  // the peer keeps duplicates too
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(6);
  gp->SetFitnessMethod(TGAFitnessMethod::fmMinimize);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  gp->SetTournamentField(7);
  gp->SetCrossoverProbability(0.9);
  gp->SetMutationProbability(0.1);
  gp->SetInversionProbability(0);
  // Subtree mutation alone (of the weights 25, 0, 0, 25, 25, 0 of a new component, shrink and
  // hoist mutation would take two thirds of the mutations).
  gp->SetMutateSubtreeWeight(25);
  gp->SetMutateShrinkWeight(0);
  gp->SetMutateHoistWeight(0);
  // Uniform node choice: with 0.5 a drawn node is kept on the same test whatever its kind (the
  // default 0.9 favours function nodes).
  gp->SetSelectionNonTerminalsProbability(0.5);
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(17);
  gp->SetEvaluateWhileBreeding(true);
  return gp;
}

}  // namespace symreg
