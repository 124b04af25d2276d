// The README's first program: a seeded genetic algorithm that finds x = 1234 for a 16-bit
// integer gene, keeps the best individual of the run and saves the run.
#include <cstdio>
#include "evolution/KvGA.h"          // the genetic algorithm, its documents, seeding, thread limits
using namespace kv;

int main() try {
  SetRandSeed(42);                   // the same run every time; Randomize() for a new one each time

  auto ga = New<TKvGeneticAlgorithm>(nullptr);    // components are made with kv::New
  TKvGAGene* gene = ga->GetGenes()->Add();         // a 16-bit integer gene named "x"
  gene->SetName(u"x");
  gene->SetGeneType(TGeneType::gtInteger);
  gene->SetSize(16);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);   // the default minimises
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetMutationProbability(0.02);

  // Look the gene up through the component on every call (by index, or by name as here), never
  // through a pointer kept from before: loading a genotype replaces the gene objects.
  auto geneNamed = [&ga](StringView name) -> TKvGAGene* {
    TKvGAGenes* genes = ga->GetGenes();
    for (Integer i = 0; i < genes->GetCount(); ++i)
      if (genes->GetItem(i)->GetName() == name) return genes->GetItem(i);
    throw EGAException(u"no gene " + String(name));
  };
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    const double v = geneNamed(u"x")->GeneAsInteger(static_cast<TKvGAIndividual*>(item)->GetBits());
    fitness = -(v - 1234) * (v - 1234);
  });

  // The fittest individual belongs to the current generation: keep a copy of the best one of
  // the whole run after each generation.
  std::unique_ptr<TKvEncodedBits> best;
  TGAFitness bestFitness = 0;
  ga->SetOnEvolve([&](TObject*) {
    TKvGAIndividual* fittest = ga->GetFittestIndividual();
    if (fittest && (!best || fittest->GetFitness() > bestFitness)) {
      bestFitness = fittest->GetFitness();
      best = fittest->GetBits()->Clone();
    }
  });

  ga->Evolve(50);                    // serial; ParallelEvolve(50) runs on the thread pool
  std::printf("x = %d\n", geneNamed(u"x")->GeneAsInteger(best.get()));   // 1234
  ga->SaveToFile(u"run.xml");        // settings, genotype and chromosomes
} catch (const Exception& e) {       // every error the library raises is a kv::Exception
  std::fprintf(stderr, "error: %s\n", e.what());   // what() is UTF-8; Message() is the UTF-16 text
  return 1;
}
