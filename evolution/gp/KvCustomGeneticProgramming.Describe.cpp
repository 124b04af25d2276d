// The genetic-programming component's description: its settings as lines of text.
#include <cmath>

#include "evolution/gp/KvCustomGeneticProgramming.h"

namespace kv {

namespace {

// The display name, with the comment in brackets when there is one.
template <class T>
String Entry(const TKvGPInstruction<T>* Instruction) {
  // The pointer is used without a test, so callers must pass a real instruction. An instruction
  // with an empty comment gives the bare name, with no empty brackets.
  String text = Instruction->GetDisplayName();
  if (!Instruction->GetComment().empty()) text += u" (" + Instruction->GetComment() + u")";
  return text;
}

}  // namespace

// Appends to Strings without clearing it, so lines already there stay in front. The two headings
// stand unindented, settings get one TabStr, and the terminals and functions themselves get two.
template <class T>
void TKvCustomGeneticProgramming<T>::Describe(TStrings* Strings, const String& TabStr) {
  CheckArgumentNotNil(Strings);
  const String& t = TabStr;
  Strings->Add(u"Operating Conditions");
  Strings->Add(t + u"Fitness Method = " + GetEnumName(GetFitnessMethod()));
  Strings->Add(t + u"Crossover Probability = " + this->DescribePercent(GetCrossoverProbability()) + u"%");
  Strings->Add(t + u"Inversion Probability = " + this->DescribePercent(GetInversionProbability()) + u"%");
  Strings->Add(t + u"Mutation Probability = " + this->DescribePercent(GetMutationProbability()) + u"%");
  // Each method's share of the weight sum; with every weight 0 no method runs, and each
  // share is written as 0.
  String distribution;
  for (size_t i = 0; i < std::size(FMutationWeights.Weights); ++i) {
    // The index doubles as the enumerator's value, so the weights must lie in the order of
    // TGPMutationMethod, or shares appear under the wrong names.
    const auto method = static_cast<TGPMutationMethod>(i);
    // Weights 1 and 3 with sum 4 give shares 0.25 and 0.75; the cast makes the division a
    // floating-point one.
    const double share =
        FMutationWeightSum == 0 ? 0.0 : static_cast<double>(FMutationWeights.Weights[i]) / FMutationWeightSum;
    if (i > 0) distribution += u", ";
    distribution += GetEnumName(method) + u"(" + this->DescribePercent(share) + u"%)";
  }
  Strings->Add(t + u"Mutation Distribution = " + distribution);
  Strings->Add(t + u"Selection Method = " + GetEnumName(GetSelectionMethod()));
  Strings->Add(t + u"Selection Non-terminals Probability = " + this->DescribePercent(FSelectionNonTerminalsProbability) + u"%");
  // Without a strategy both lines are left out, so later lines have no fixed position in the list.
  if (FBloatStrategy != TGPBloatStrategy::bsNone) {
    Strings->Add(t + u"Anti-Bloating Strategy = " + GetEnumName(FBloatStrategy));
    Strings->Add(t + u"Anti-Bloating Limit = " + IntToStr(FBloatLimit));
  }
  Strings->Add(t + u"Terminals (" + IntToStr(GetTerminalsCount()) + u")");
  // Terminals share one line, joined by commas, while each function below gets its own. With no
  // terminals that line holds just the double indent.
  String terminals;
  for (size_t i = 0; i < FTerminals.size(); ++i) {
    if (i > 0) terminals += u", ";
    terminals += Entry(FTerminals[i]);
  }
  Strings->Add(t + t + terminals);
  Strings->Add(t + u"Functions (" + IntToStr(GetFunctionsCount()) + u")");
  for (const TInstruction* function : FOperations) Strings->Add(t + t + Entry(function));

  Strings->Add(u"Initial Conditions");
  Strings->Add(t + u"Population = " + IntToStr(GetInitialPopulation()));
  // Depth 0 stands for no fixed maximum, so the number is not printed.
  if (FInitializationDepth != 0)
    Strings->Add(t + u"Initial Tree Depth = Max of " + IntToStr(FInitializationDepth));
  else
    Strings->Add(t + u"Initial Tree Depth is based on number of operations");
  Strings->Add(t + u"Initialization Method = " + GetEnumName(FInitializationMethod));

  this->DescribeTermination(Strings, t);
}

// The template's body is in this .cpp, so another T needs its own instantiation here to link.
template void TKvCustomGeneticProgramming<TGAFloat>::Describe(TStrings*, const String&);
template void TKvCustomGeneticProgramming<Variant>::Describe(TStrings*, const String&);

}  // namespace kv
