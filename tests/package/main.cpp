// Built against the installed package: one include, a seeded run, a thread limit, a domain
// saved and loaded back. Prints "package ok" and returns 0 when all of it works.
#include <cstdio>
#include <filesystem>

#include "evolution/KvGA.h"

using namespace kv;

int main() {
  SetRandSeed(7);
  TParallelLimit limit(2);

  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  for (int i = 0; i < 8; ++i) {
    TKvGAGene* gene = ga->GetGenes()->Add();
    gene->SetGeneType(TGeneType::gtBoolean);
    gene->SetSize(1);
  }
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetInitialPopulation(20);
  // Genes are looked up through the component on every call: a load replaces them.
  ga->SetOnEvaluateFitness([&ga](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    const TKvGABits* bits = static_cast<TKvGAIndividual*>(item)->GetBits();
    fitness = 0;
    for (Integer i = 0; i < ga->GetGenes()->GetCount(); ++i)
      if (ga->GetGenes()->GetItem(i)->GeneAsBoolean(bits)) fitness += 1;
  });
  ga->ParallelEvolve(10);
  if (ga->GetFittestIndividual() == nullptr || ga->GetMaxFitness() < 1) return 1;

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_package_check.xml";
  TIntf<IXMLGADomainType> domain = NewGADomain();
  ga->SaveToXML(domain);
  domain->GetOwnerDocument()->SaveToFile(Utf8ToString(file.string()));
  ga->LoadFromXML(LoadGADomain(Utf8ToString(file.string())));
  std::filesystem::remove(file);
  if (ga->GetPopulation()->GetCount() != 20 || ga->GetGenes()->GetCount() != 8) return 1;

  std::printf("package ok: best %.0f of 8 after %d generations\n", ga->GetMaxFitness(), ga->GetGeneration());
  return 0;
}
