/*
 * Passes already converted reproduction settings to a genetic component through its setters, one
 * after another, so when one setter raises, those before it have already run and those after it
 * have not.
 */
#include "evolution/core/KvGeneticReproduction.h"

namespace kv {

void ApplyReproduction(TKvCustomGeneticComponent& Component, const TReproductionSettings& Settings) {
  Component.SetCrossoverProbability(Settings.CrossoverProbability);
  Component.SetInversionProbability(Settings.InversionProbability);
  Component.SetMutationProbability(Settings.MutationProbability);
  if (TGASelectionMethod method; TryEnumFromXML(Settings.SelectionMethod, method))
    Component.SetSelectionMethod(method);
  Component.SetElitistPct(Settings.ElitistPercent);
  Component.SetTournamentField(Settings.TournamentField);
}

}  // namespace kv
