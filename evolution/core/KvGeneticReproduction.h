// The reproduction settings that the genetic algorithm's and the genetic-programming
// component's documents both hold in their "Reproduction" element: the crossover, inversion
// and mutation probabilities, and "SelectionMethod" with its elitist percentage and tournament
// field. The two documents bind the element to interfaces of their own with the same fields,
// so the readers and writers here take either.
//
// Thread-safety: the functions keep no state; the component is used by one thread at a time.
#pragma once

#include "evolution/core/KvGeneticBase.h"
#include "platform/xml/XMLBinding.h"

namespace kv {

// The shared settings as a document holds them, read and converted.
struct TReproductionSettings {
  double CrossoverProbability, InversionProbability, MutationProbability;
  String SelectionMethod;
  double ElitistPercent;
  Integer TournamentField;
};

// Reads and converts the shared settings in document order, changing nothing: raises what a
// value that does not convert raises.
template <class R>
TReproductionSettings ReadReproduction(const R& Reproduction) {
  TReproductionSettings s;
  s.CrossoverProbability = Reproduction->Get_CrossoverProbability();
  s.InversionProbability = Reproduction->Get_InversionProbability();
  s.MutationProbability = Reproduction->Get_MutationProbability();
  const auto selection = Reproduction->Get_SelectionMethod();
  s.SelectionMethod = selection->Get_Method();
  s.ElitistPercent = selection->Get_ElitistPercent();
  s.TournamentField = selection->Get_TournamentField();
  CheckFiniteSetting(u"CrossoverProbability", s.CrossoverProbability);
  CheckFiniteSetting(u"InversionProbability", s.InversionProbability);
  CheckFiniteSetting(u"MutationProbability", s.MutationProbability);
  CheckFiniteSetting(u"ElitistPercent", s.ElitistPercent);
  return s;
}

// Sets the shared settings of Component; a selection method name that is none of the methods
// leaves that setting as it was.
void ApplyReproduction(TKvCustomGeneticComponent& Component, const TReproductionSettings& Settings);

// Writes the shared settings of Component, the probabilities narrowed to the document's Single.
template <class R>
void SaveReproduction(const TKvCustomGeneticComponent& Component, const R& Reproduction) {
  Reproduction->Set_CrossoverProbability(NarrowToSingle(Component.GetCrossoverProbability()));
  Reproduction->Set_InversionProbability(NarrowToSingle(Component.GetInversionProbability()));
  Reproduction->Set_MutationProbability(NarrowToSingle(Component.GetMutationProbability()));
  const auto selection = Reproduction->Get_SelectionMethod();
  selection->Set_Method(GetEnumName(Component.GetSelectionMethod()));
  selection->Set_ElitistPercent(NarrowToSingle(Component.GetElitistPct()));
  selection->Set_TournamentField(Component.GetTournamentField());
}

}  // namespace kv
