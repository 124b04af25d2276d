// Seeded runs whose final populations must not depend on the compiler that built the library
// or this program: a genetic algorithm and a genetic-programming run, each with Evolve and with
// ParallelEvolve, tournament selection. Prints one line per run: a digest of the final
// population (each individual's chromosome or program and its fitness) and the best fitness.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "evolution/KvGA.h"
#include "evolution/KvGP.h"
using namespace kv;

namespace {

// FNV-1a over the text.
struct TDigest {
  uint64_t Value = 14695981039346656037ull;
  void Add(const std::string& Text) {
    for (unsigned char c : Text) Value = (Value ^ c) * 1099511628211ull;
  }
  void Add(double Number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g;", Number);
    Add(std::string(text));
  }
};

void Print(const char* Name, const TDigest& Digest, double Best) {
  std::printf("%-12s %016llx best %.17g\n", Name, static_cast<unsigned long long>(Digest.Value), Best);
}

// 40 Boolean genes; a set gene i is worth 1 + i/10, so the fitness is not a plain count.
void GeneticAlgorithm(const char* Name, bool Parallel) {
  SetRandSeed(2024);
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  for (int i = 0; i < 40; ++i) {
    TKvGAGene* gene = ga->GetGenes()->Add();
    gene->SetGeneType(TGeneType::gtBoolean);
    gene->SetSize(1);
  }
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetTournamentField(3);
  ga->SetInitialPopulation(60);
  ga->SetOnEvaluateFitness([&ga](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    const TKvGABits* bits = static_cast<TKvGAIndividual*>(item)->GetBits();
    fitness = 0;
    for (Integer i = 0; i < ga->GetGenes()->GetCount(); ++i)
      if (ga->GetGenes()->GetItem(i)->GeneAsBoolean(bits)) fitness += 1 + i / 10.0;
  });
  if (Parallel) {
    TParallelLimit limit(4);
    ga->ParallelEvolve(25);
  } else {
    ga->Evolve(25);
  }
  TDigest digest;
  for (Integer i = 0; i < ga->GetPopulation()->GetCount(); ++i) {
    TKvGAIndividual* item = ga->GetPopulation()->GetItem(i);  // GetFitness evaluates when needed
    digest.Add(StringToUtf8(item->GetBits()->ToBitString()));
    digest.Add(item->GetFitness());
  }
  Print(Name, digest, ga->GetMaxFitness());
}

// Symbolic regression of y = x^3 - x from +, -, * and x.
void GeneticProgramming(const char* Name, bool Parallel) {
  SetRandSeed(2024);
  auto gp = New<TKvGeneticProgramming>(nullptr);
  auto function = [&gp](const char16_t* name, double (*op)(double, double)) {
    TKvGPInstruction<TGAFloat>* f = gp->GetInstructions()->Add();
    f->SetName(name);
    f->SetArity(2);
    f->SetOnExecute([op](TObject*, const TKvGPNode<TGAFloat>* node, const TKvGPContext<TGAFloat>* context,
                         TGAFloat& result) {
      result = op(node->GetChild(0)->Execute(context), node->GetChild(1)->Execute(context));
    });
  };
  function(u"+", [](double a, double b) { return a + b; });
  function(u"-", [](double a, double b) { return a - b; });
  function(u"*", [](double a, double b) { return a * b; });
  TKvGPInstruction<TGAFloat>* x = gp->GetInstructions()->Add();
  x->SetName(u"x");
  x->SetOperation(TGPGeneticInstruction::gpVariable);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(5);
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(12);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  gp->SetTournamentField(5);
  gp->SetInitialPopulation(200);

  std::vector<std::unique_ptr<TKvGPContext<TGAFloat>>> cases;
  std::vector<double> wanted;
  for (int i = 0; i <= 10; ++i) {
    const double v = -1 + i / 5.0;
    cases.push_back(New<TKvGPContext<TGAFloat>>());
    cases.back()->GetValues()->AddOrSetValue(u"x", v);
    wanted.push_back(v * v * v - v);
  }
  gp->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(item);
    double error = 0;
    for (size_t i = 0; i < cases.size(); ++i) error += std::fabs(program->Execute(cases[i].get()) - wanted[i]);
    fitness = std::isfinite(error) ? error : 1e30;
  });
  if (Parallel) {
    TParallelLimit limit(4);
    gp->ParallelEvolve(12);
  } else {
    gp->Evolve(12);
  }
  TDigest digest;
  for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) {
    auto* item = static_cast<TKvGPIndividual<TGAFloat>*>(gp->GetPopulation()->GetItem(i));
    digest.Add(StringToUtf8(item->GetDNA()->ToString()));
    digest.Add(item->GetFitness());
  }
  Print(Name, digest, gp->GetMinFitness());
}

}  // namespace

int main() {
  try {
    GeneticAlgorithm("ga-evolve", false);
    GeneticAlgorithm("ga-parallel", true);
    GeneticProgramming("gp-evolve", false);
    GeneticProgramming("gp-parallel", true);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seeded_runs: %s\n", e.what());
    return 1;
  }
}
