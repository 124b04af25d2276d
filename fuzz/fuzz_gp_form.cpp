// Fuzz target: untrusted bytes as a form stream read into a genetic-programming component that
// has evolved (ReadComponent). A read that fails must leave the component as it was (its saved
// document and its written form) and able to evolve. A read that succeeds must save (which
// reads every program: none may point at an instruction the read let go), may evolve a
// generation, and the form the component then writes must read again, into a component with
// the default settings, to the same form.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzGP.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using kvfuzz::Check;
using kvfuzz::WrittenForm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  SetRandSeed(Size);
  std::unique_ptr<TKvGeneticProgramming> gp = kvfuzz::NewFuzzComponent();
  gp->Evolve(1);
  const std::string saved = kvfuzz::SaveText(*gp);
  const TBytes form = WrittenForm(gp.get());
  try {
    TBytesStream stream(TBytes(Data, Data + Size));
    ReadComponent(&stream, gp.get());
  } catch (const Exception&) {
    // Refused input: a readable error, and nothing of the component changed.
    Check(kvfuzz::SaveText(*gp) == saved);
    Check(WrittenForm(gp.get()) == form);
    gp->Evolve(1);
    return 0;
  }
  try {
    kvfuzz::SaveText(*gp);
  } catch (const Exception&) {
    // A form may hold instructions without a name, which a document cannot hold: a readable
    // error of the save.
  }
  // The form's instructions come without handlers: the functions add up their children.
  kvfuzz::SumFunctions(gp->GetInstructions());
  try {
    if (gp->GetPopulation()->GetCount() == 0) gp->Initialize();
    gp->Evolve(1);
  } catch (const Exception&) {
    // The set read may be unable to build programs ("No terminals found"), or its programs to
    // run (a function short of arguments): readable errors too.
  }
  const TBytes after = WrittenForm(gp.get());
  // Read into a component with the default settings: a form holds only the settings that
  // differ from the defaults.
  std::unique_ptr<TKvGeneticProgramming> again = New<TKvGeneticProgramming>(nullptr);
  again->SetLimits(kvfuzz::GPFuzzLimits());
  TBytesStream written(after);
  ReadComponent(&written, again.get());  // what the component wrote reads again: raising is a finding
  Check(WrittenForm(again.get()) == after);
  return 0;
}
