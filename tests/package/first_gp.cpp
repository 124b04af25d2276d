// The README's first genetic-programming program: symbolic regression of y = x^2 + x + 1 with
// +, -, *, the variable x and the constant 1.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "evolution/KvGP.h"  // the GP components, instructions, programs, contexts, documents, seeding
using namespace kv;

using TInstruction = TKvGPInstruction<TGAFloat>;  // TGAFloat is double
using TContext = TKvGPContext<TGAFloat>;
using TNode = TKvGPNode<TGAFloat>;

int main() {
  SetRandSeed(42);  // the same run every time
  auto gp = New<TKvGeneticProgramming>(nullptr);  // programs over double

  // A function: arity 2, and a handler that computes the node's result from its children's.
  auto function = [&gp](const char16_t* name, double (*op)(double, double)) {
    TInstruction* f = gp->GetInstructions()->Add();
    f->SetName(name);
    f->SetArity(2);
    f->SetOnExecute([op](TObject*, const TNode* node, const TContext* context, TGAFloat& result) {
      result = op(node->GetChild(0)->Execute(context), node->GetChild(1)->Execute(context));
    });
  };
  function(u"+", [](double a, double b) { return a + b; });
  function(u"-", [](double a, double b) { return a - b; });
  function(u"*", [](double a, double b) { return a * b; });
  // A variable takes its value, by name, from the context the program runs in.
  TInstruction* x = gp->GetInstructions()->Add();
  x->SetName(u"x");
  x->SetOperation(TGPGeneticInstruction::gpVariable);
  // A constant: every node made from it starts with the instruction's value.
  TInstruction* one = gp->GetInstructions()->Add();
  one->SetName(u"one");
  one->SetOperation(TGPGeneticInstruction::gpConstant);
  one->SetValue(1.0);

  // Set these first: by default the first programs are single nodes (depth 0, imFull) and
  // nothing bounds their growth.
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(6);
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(17);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);  // tournaments of 7, the GP default
  gp->SetInitialPopulation(500);

  // The fitness cases: a context per point, giving x its value.
  std::vector<std::unique_ptr<TContext>> cases;
  std::vector<double> wanted;
  for (int i = 0; i <= 20; ++i) {
    const double v = -1 + i / 10.0;
    cases.push_back(New<TContext>());
    cases.back()->GetValues()->AddOrSetValue(u"x", v);
    wanted.push_back(v * v + v + 1);
  }
  // The fitness is the summed error: fmMinimize is the default.
  gp->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(item);
    double error = 0;
    for (size_t i = 0; i < cases.size(); ++i) error += std::fabs(program->Execute(cases[i].get()) - wanted[i]);
    fitness = std::isfinite(error) ? error : 1e30;
  });

  gp->Evolve(30);  // serial; ParallelEvolve(30) runs on the thread pool
  gp->SaveToFile(u"gp_run.xml");  // settings, instructions and programs

  // A load brings the programs back, each with its fitness, but not the statistics: the
  // fittest individual is null until the population is evaluated.
  gp->LoadFromFile(u"gp_run.xml");
  gp->EvaluateFitness();
  TKvGPIndividual<TGAFloat>* best = gp->GetFittestIndividual();
  std::printf("best: %d nodes, error %g\n%s\n", best->GetDNA()->Size(), best->GetFitness(),
              StringToUtf8(best->GetDNA()->ToString()).c_str());
  return best->GetFitness() < 1e-9 ? 0 : 1;  // 0 when the formula was found
}
