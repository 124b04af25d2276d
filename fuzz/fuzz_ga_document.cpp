// Fuzz target: untrusted bytes as a genetic-algorithm component document. A document that
// loads must evolve one generation, and what the component then saves must load again.
#include <cstddef>
#include <cstdint>

#include "evolution/ga/KvGeneticAlgorithm.h"
#include "fuzz/FuzzLimits.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

std::unique_ptr<TKvGeneticAlgorithm> NewAlgorithm() {
  std::unique_ptr<TKvGeneticAlgorithm> ga = New<TKvGeneticAlgorithm>(nullptr);
  ga->SetLimits(kvfuzz::FuzzLimits());
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    fitness = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
  });
  return ga;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  SetRandSeed(Size);
  std::unique_ptr<TKvGeneticAlgorithm> ga = NewAlgorithm();
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    ga->LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;  // refused input: a readable error is the expected outcome
  }
  try {
    ga->Evolve(1);
  } catch (const Exception&) {
    // Errors of the loaded domain itself (a gene past the chromosome's end, a crossover
    // method without genes to step by) are readable errors too.
  }
  TBytesStream saved;
  try {
    ga->SaveToStream(&saved);
  } catch (const Exception&) {
    return 0;  // an enumeration index past its values, a gene past the chromosome's end
  }
  saved.SetPosition(0);
  std::unique_ptr<TKvGeneticAlgorithm> again = NewAlgorithm();
  again->LoadFromStream(&saved);  // what the component saved loads again: raising is a finding
  return 0;
}
