// Fuzz target: untrusted bytes as a genetic-algorithm component document, loaded into a
// component that has evolved. A document that fails to load leaves the component as it was
// (its saved document) and able to evolve; one that loads evolves a generation, and what the
// component then saves loads again and saves the same document but for what evaluation finds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "evolution/ga/KvGeneticAlgorithm.h"
#include "fuzz/FuzzLimits.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"

using namespace kv;
using kvfuzz::Check;
using kvfuzz::LoadText;
using kvfuzz::SaveText;

namespace {

std::unique_ptr<TKvGeneticAlgorithm> NewAlgorithm() {
  std::unique_ptr<TKvGeneticAlgorithm> ga = New<TKvGeneticAlgorithm>(nullptr);
  ga->SetLimits(kvfuzz::FuzzLimits());
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    fitness = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
  });
  return ga;
}

// A saved document without what a load does not restore: the statistics and the fittest
// individual, which evaluation finds again.
std::string LoadedPart(std::string Saved) {
  for (const char* tag : {"AvgFitness", "MaxFitness", "MinFitness", "FittestIndividual"}) {
    const std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
    const size_t at = Saved.find(open);
    if (at == std::string::npos) continue;
    const size_t end = Saved.find(close, at);
    Saved.erase(at, end == std::string::npos ? std::string::npos : end + close.size() - at);
  }
  return Saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  SetRandSeed(Size);
  std::unique_ptr<TKvGeneticAlgorithm> ga = NewAlgorithm();
  TKvGAGene* gene = ga->GetGenes()->Add();
  gene->SetGeneType(TGeneType::gtInteger);
  gene->SetSize(6);
  ga->SetInitialPopulation(4);
  ga->Evolve(1);
  const std::string before = SaveText(*ga);
  try {
    LoadText(*ga, std::string(reinterpret_cast<const char*>(Data), Size));
  } catch (const Exception&) {
    // Refused input: a readable error, and nothing of the component changed.
    Check(SaveText(*ga) == before);
    ga->Evolve(1);
    return 0;
  }
  try {
    ga->Evolve(1);
  } catch (const Exception&) {
    // Errors of the loaded domain itself (a gene past the chromosome's end, a crossover
    // method without genes to step by) are readable errors too.
  }
  std::string saved;
  try {
    saved = SaveText(*ga);
  } catch (const Exception&) {
    return 0;  // an enumeration index past its values, a gene past the chromosome's end
  }
  std::unique_ptr<TKvGeneticAlgorithm> again = NewAlgorithm();
  LoadText(*again, saved);  // what the component saved loads again: raising is a finding
  Check(LoadedPart(SaveText(*again)) == LoadedPart(saved));
  return 0;
}
