// Helpers for the genetic-algorithm suites: an algorithm with its protected steps opened, gene
// set-up and bit text.
#pragma once

#include <initializer_list>
#include <memory>
#include <typeinfo>

#include "evolution/ga/KvGeneticAlgorithm.h"

namespace gatest {

using namespace kv;

class TTestAlgorithm : public TKvGeneticAlgorithm {
  KV_CLASS(TTestAlgorithm, TKvGeneticAlgorithm)
 public:
  explicit TTestAlgorithm(TComponent* AOwner = nullptr) : TKvGeneticAlgorithm(AOwner) {}
  using TKvCustomGeneticAlgorithm::DoCrossover;
  using TKvCustomGeneticAlgorithm::DoInvert;
  using TKvCustomGeneticAlgorithm::DrawCrossoverBit;
  using TKvCustomGeneticAlgorithm::InitializeChromosomes;

 protected:
  // Overrides nothing of the algorithm's: keeps its built-in steps (a descendant declares its own).
  TKvBuiltInSteps BuiltInSteps() const override {
    if (typeid(*this) != typeid(TTestAlgorithm)) return {};
    return {TKvBuiltInStep::bsFittest, TKvBuiltInStep::bsWeightedFitness, TKvBuiltInStep::bsReproduction};
  }
};

inline std::unique_ptr<TTestAlgorithm> NewAlgorithm() { return New<TTestAlgorithm>(); }

// Appends genes of the given sizes and kind.
inline void AddGenes(TKvGAGenes* Genes, std::initializer_list<Integer> Sizes,
                     TGeneType Type = TGeneType::gtInteger) {
  for (Integer size : Sizes) {
    TKvGAGene* gene = Genes->Add();
    gene->SetGeneType(Type);
    gene->SetSize(size);
  }
}

// Replaces the bits with the text's, "1" for a set bit, the first character for bit 0.
inline void SetText(TKvEncodedBits* Bits, StringView Text) {
  Bits->SetSize(static_cast<Integer>(Text.size()));
  Bits->SetAsBitString(0, static_cast<Integer>(Text.size()), Text);
}

inline String Text(const TKvEncodedBits* Bits) { return Bits->ToBitString(); }

}  // namespace gatest
