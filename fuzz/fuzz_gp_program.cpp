// Fuzz target: untrusted bytes as the program text of a genetic-programming executor (the
// "GPDomain" text that Parse reads). Text that fails to parse or load leaves the executor as it
// was; a program that loads runs, and what the executor then saves loads again to the same
// program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzGP.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

using namespace kv;

namespace {

std::unique_ptr<TKvGeneticProgrammingExecutor> NewExecutor() {
  std::unique_ptr<TKvGeneticProgrammingExecutor> executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  TKvGeneticLimits limits;
  limits.MaxProgramNodes = kvfuzz::GPFuzzLimits().MaxProgramNodes;
  executor->SetLimits(limits);
  kvfuzz::AddArithmetic(*executor);
  return executor;
}

TGAFloat Run(TKvGeneticProgrammingExecutor& Executor) {
  TKvGPContext<TGAFloat> context;
  context.GetValues()->AddOrSetValue(u"x", 2);
  return Executor.Execute(&context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::unique_ptr<TKvGeneticProgrammingExecutor> executor = NewExecutor();
  TStringList lines;
  lines.SetText(u"<GPDomain><FittestIndividual><DNA Instruction=\"plus\"><Child Instruction=\"x\"/>"
                u"<Child Instruction=\"one\"><Value>1</Value></Child></DNA></FittestIndividual></GPDomain>");
  executor->SetGPProgramLines(&lines);
  executor->Parse();
  const std::string before = kvfuzz::SaveText(*executor);
  try {
    lines.SetText(Utf8ToString(std::string(reinterpret_cast<const char*>(Data), Size)));
    executor->SetGPProgramLines(&lines);
    executor->Parse();
  } catch (const Exception&) {
    // Refused text: a readable error, and the program and instructions stay.
    if (kvfuzz::SaveText(*executor) != before) std::abort();
    if (Run(*executor) != 3) std::abort();
    return 0;
  }
  kvfuzz::SumFunctions(executor->GetInstructions());
  try {
    Run(*executor);
  } catch (const Exception&) {
    // A function handler of the text's own instructions is none of ours; a program of an
    // instruction set without programs (the one-node program) may lack arguments.
  }
  const std::string saved = kvfuzz::SaveText(*executor);
  std::unique_ptr<TKvGeneticProgrammingExecutor> again = NewExecutor();
  kvfuzz::LoadText(*again, saved);  // what the executor saved loads again: raising is a finding
  if (kvfuzz::DomainPart(kvfuzz::SaveText(*again)) != kvfuzz::DomainPart(saved)) std::abort();
  return 0;
}
