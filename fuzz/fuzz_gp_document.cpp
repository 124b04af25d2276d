// Fuzz target: untrusted bytes as a genetic-programming component document. A document that
// fails to load leaves the component as it was; one that loads evolves a generation, and what
// the component then saves loads again to the same instructions and programs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzGP.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  SetRandSeed(Size);
  std::unique_ptr<TKvGeneticProgramming> gp = kvfuzz::NewFuzzComponent();
  gp->Evolve(1);
  const std::string before = kvfuzz::SaveText(*gp);
  try {
    kvfuzz::LoadText(*gp, std::string(reinterpret_cast<const char*>(Data), Size));
  } catch (const Exception&) {
    // Refused input: a readable error, and nothing of the component changed.
    if (kvfuzz::SaveText(*gp) != before) std::abort();
    gp->Evolve(1);
    return 0;
  }
  kvfuzz::SumFunctions(gp->GetInstructions());
  try {
    gp->Evolve(1);
  } catch (const Exception&) {
    // The loaded instruction set may be unable to build programs ("No terminals found") or the
    // settings may ask for more than the limits: readable errors too.
  }
  const std::string saved = kvfuzz::SaveText(*gp);
  std::unique_ptr<TKvGeneticProgramming> again = kvfuzz::NewFuzzComponent();
  kvfuzz::LoadText(*again, saved);  // what the component saved loads again: raising is a finding
  if (kvfuzz::DomainPart(kvfuzz::SaveText(*again)) != kvfuzz::DomainPart(saved)) std::abort();
  return 0;
}
