// The published properties of the genetic algorithm, as the component filer streams them with
// a form.
#include "evolution/ga/KvGeneticAlgorithm.h"

namespace kv {

// The genes do not exist yet when this constructor returns: AfterConstruction makes them.
// BuiltInSteps compares the exact type, so this class keeps the built-in steps while a class
// derived from it reports none.
TKvGeneticAlgorithm::TKvGeneticAlgorithm(TComponent* AOwner) : TKvCustomGeneticAlgorithm(AOwner) {}
// The genes are released by the base destructor, so nothing is left to free here.
TKvGeneticAlgorithm::~TKvGeneticAlgorithm() = default;

// A Default value is only what the filer compares with when writing; it sets nothing, so it has to
// match the component's initial value. Entries with Stored(false) are left out of the form.
// GeneSize asks IsGeneSizeStored: 0 with no genes is omitted, 64 is written.
const TPropList& TKvGeneticAlgorithm::GetPropList() const {
  using C = TKvGeneticAlgorithm;
  // Keep Genes, GeneSize and Population in this order. Reading genes that span 24 bits raises a
  // GeneSize of 0 to 24, a following GeneSize of 32 widens it, and each individual then added gets
  // a 32-bit chromosome at once instead of being resized later.
  static const TPropList props({
      Property<C>(u"DiversityLimit", &C::GetDiversityLimit, &C::SetDiversityLimit).Stored(false),
      Property<C>(u"CrossoverMethod", &C::GetCrossoverMethod, &C::SetCrossoverMethod)
          .Default(TGACrossoverMethod::cmGeneBoundary),
      Property<C>(u"ElitistPct", &C::GetElitistPct, &C::SetElitistPct).Stored(false),
      Property<C>(u"FitnessCutoff", &C::GetFitnessCutoff, &C::SetFitnessCutoff).Stored(false),
      Property<C>(u"FitnessMethod", &C::GetFitnessMethod, &C::SetFitnessMethod)
          .Default(TGAFitnessMethod::fmMinimize),
      Property<C>(u"Generation", &C::GetGeneration, &C::SetGeneration).Default(0),
      Property<C>(u"GenerationLimit", &C::GetGenerationLimit, &C::SetGenerationLimit).Default(0),
      Property<C>(u"UseGenerationLimit", &C::GetUseGenerationLimit, &C::SetUseGenerationLimit).Default(false),
      Property<C>(u"Genes", &C::GetGenes, nullptr),
      Property<C>(u"GeneSize", &C::GetGeneSize, &C::SetGeneSize).Stored(&C::IsGeneSizeStored),
      Property<C>(u"InitialPopulation", &C::GetInitialPopulation, &C::SetInitialPopulation).Default(100),
      Property<C>(u"InitialDuplicatesRetries", &C::GetInitialDuplicatesRetries, &C::SetInitialDuplicatesRetries)
          .Default(10),
      Property<C>(u"Population", &C::GetPopulation, nullptr),
      Property<C>(u"CrossoverProbability", &C::GetCrossoverProbability, &C::SetCrossoverProbability)
          .Stored(false),
      Property<C>(u"InversionProbability", &C::GetInversionProbability, &C::SetInversionProbability)
          .Stored(false),
      Property<C>(u"MutationProbability", &C::GetMutationProbability, &C::SetMutationProbability)
          .Stored(false),
      EventProperty(u"OnCrossover"),
      EventProperty(u"OnEvaluateFitness"),
      EventProperty(u"OnReproduction"),
      EventProperty(u"OnMutation"),
      EventProperty(u"OnEvolve"),
      EventProperty(u"OnInitialization"),
      EventProperty(u"OnInitializeChild"),
      Property<C>(u"Operations", &C::GetOperations, &C::SetOperations)
          .Default(TGAGeneticOperations{TGAGeneticOperation::goCrossover, TGAGeneticOperation::goMutate,
                                        TGAGeneticOperation::goInvert}),
      Property<C>(u"SelectionMethod", &C::GetSelectionMethod, &C::SetSelectionMethod)
          .Default(TGASelectionMethod::smStochasticTournament),
      EventProperty(u"OnSelection"),
      Property<C>(u"TournamentField", &C::GetTournamentField, &C::SetTournamentField).Default(2),
      Property<C>(u"UseFitnessCutoff", &C::GetUseFitnessCutoff, &C::SetUseFitnessCutoff).Default(false),
      Property<C>(u"UseDiversityLimit", &C::GetUseDiversityLimit, &C::SetUseDiversityLimit).Default(false),
  });
  // The list is built on the first call and shared by all instances, so it can hold accessors but
  // no per-object values.
  return props;
}

}  // namespace kv
