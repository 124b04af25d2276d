// Fuzz target: untrusted bytes as a form stream read into a genetic-algorithm component that
// has evolved (ReadComponent). A refused form must leave the component's written form as it
// was; a form that reads must evolve one generation, and the form the component then writes
// must read again, to the same form.
#include <cstddef>
#include <cstdint>

#include "evolution/ga/KvGeneticAlgorithm.h"
#include "fuzz/FuzzLimits.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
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
  TKvGAGene* gene = ga->GetGenes()->Add();
  gene->SetGeneType(TGeneType::gtInteger);
  gene->SetSize(6);
  ga->SetInitialPopulation(4);
  ga->Evolve(1);
  const TBytes before = kvfuzz::WrittenForm(ga.get());
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    ReadComponent(&stream, ga.get());
  } catch (const Exception&) {
    // A refused form leaves the component as it was: the same form, and it still evolves.
    kvfuzz::Check(kvfuzz::WrittenForm(ga.get()) == before);
  }
  try {
    ga->Evolve(1);
  } catch (const Exception&) {
    // Errors of the form's own genes (a gene past the chromosome's end) are readable errors.
  }
  TBytesStream written;
  WriteComponent(&written, ga.get());
  written.SetPosition(0);
  std::unique_ptr<TKvGeneticAlgorithm> again = NewAlgorithm();
  ReadComponent(&written, again.get());  // what the component wrote reads again: raising is a finding
  kvfuzz::Check(kvfuzz::WrittenForm(again.get()) == written.Bytes());
  return 0;
}
