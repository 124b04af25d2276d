/*
 * Supplies what the concrete genetic-programming classes need beyond their generic bases: the
 * factories for their instruction sets and nodes, and the property lists of the published classes.
 * Each factory pair is stamped out by one macro, and its CreateNode goes through MakeNode. The
 * property lists come from templates over the component class, so the float, binary and variant
 * components share one definition, and the binary one merely reorders its copy. Each list is built
 * at the first GetPropList call and then shared by all instances of the class.
 */
#include "evolution/gp/KvGPComponents.h"

#include "evolution/gp/KvGPMutation.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace kv {

// Compares exact types, so a class derived from one of these gives false, and so do the executors,
// which are not listed. A new component class counts as a library class only once it is added
// here.
bool IsLibraryGeneticProgrammingClass(const std::type_info& Type) {
  return Type == typeid(TKvCustomGeneticProgramming<TGAFloat>) || Type == typeid(TKvCustomGeneticProgramming<Variant>) ||
         Type == typeid(geneticprogramming::TKvCustomGeneticProgramming) ||
         Type == typeid(TKvCustomBinaryGeneticProgramming) || Type == typeid(TKvCustomGeneticProgrammingVariant) ||
         Type == typeid(TKvGeneticProgramming) || Type == typeid(TKvBinaryGeneticProgramming) ||
         Type == typeid(TKvGeneticProgrammingVariant);
}

namespace {

// Makes a node of class N for Item and attaches it to aParent when given.
template <class N, class T>
TKvGPNode<T>* MakeNode(TKvGPInstruction<T>* Item, TKvGPNode<T>* aParent) {
  // The unique_ptr holds the node until it is attached, so an exception from AddChild frees it
  // instead of leaking it. Without a parent, the caller receives a node that nothing else refers
  // to and must take charge of it.
  std::unique_ptr<TKvGPNode<T>> node = New<N>(Item);
  if (aParent) aParent->AddChild(node.get());
  return node.release();
}

// The published properties of a genetic-programming component of class C, in the order the
// float and variant components list them.
template <class C>
std::vector<TPropInfo> ComponentProperties() {
  // The order written here is the order of the finished list. MoveProperty later finds entries by
  // these names, so renaming Generation, GenerationLimit or UseGenerationLimit means changing the
  // binary component's GetPropList too. Instructions has no setter: the set can be reached through
  // the property but not replaced.
  return {
      Property<C>(u"BloatLimit", &C::GetBloatLimit, &C::SetBloatLimit).Default(10),
      Property<C>(u"BloatStrategy", &C::GetBloatStrategy, &C::SetBloatStrategy).Default(TGPBloatStrategy::bsNone),
      Property<C>(u"DiversityLimit", &C::GetDiversityLimit, &C::SetDiversityLimit).Stored(false),
      Property<C>(u"CrossoverMethod", &C::GetCrossoverMethod, &C::SetCrossoverMethod)
          .Default(TGPCrossoverMethod::cmSubtree),
      Property<C>(u"ElitistPct", &C::GetElitistPct, &C::SetElitistPct).Stored(false),
      Property<C>(u"FitnessCutoff", &C::GetFitnessCutoff, &C::SetFitnessCutoff).Stored(false),
      Property<C>(u"FitnessMethod", &C::GetFitnessMethod, &C::SetFitnessMethod).Default(TGAFitnessMethod::fmMinimize),
      Property<C>(u"Generation", &C::GetGeneration, &C::SetGeneration).Default(0),
      Property<C>(u"GenerationLimit", &C::GetGenerationLimit, &C::SetGenerationLimit).Default(0),
      Property<C>(u"InitializationMethod", &C::GetInitializationMethod, &C::SetInitializationMethod)
          .Default(TGPInitializationMethod::imFull),
      Property<C>(u"InitializationDepth", &C::GetInitializationDepth, &C::SetInitializationDepth).Default(0),
      Property<C>(u"InitialPopulation", &C::GetInitialPopulation, &C::SetInitialPopulation).Default(100),
      Property<C>(u"InitialDuplicatesRetries", &C::GetInitialDuplicatesRetries, &C::SetInitialDuplicatesRetries)
          .Default(10),
      Property<C>(u"Instructions", &C::GetInstructions, nullptr),
      Property<C>(u"CrossoverProbability", &C::GetCrossoverProbability, &C::SetCrossoverProbability).Stored(false),
      Property<C>(u"InversionProbability", &C::GetInversionProbability, &C::SetInversionProbability).Stored(false),
      MutationWeightProperty<C>(TGPMutationMethod::mmSubtree),
      MutationWeightProperty<C>(TGPMutationMethod::mmReplacement),
      MutationWeightProperty<C>(TGPMutationMethod::mmConstant),
      MutationWeightProperty<C>(TGPMutationMethod::mmShrink),
      MutationWeightProperty<C>(TGPMutationMethod::mmHoist),
      MutationWeightProperty<C>(TGPMutationMethod::mmPoint),
      Property<C>(u"MutationProbability", &C::GetMutationProbability, &C::SetMutationProbability).Stored(false),
      EventProperty(u"OnConstantMutation"),
      EventProperty(u"OnCrossover"),
      EventProperty(u"OnEvaluateFitness"),
      EventProperty(u"OnReproduction"),
      EventProperty(u"OnMutation"),
      EventProperty(u"OnEvolve"),
      EventProperty(u"OnInitialization"),
      EventProperty(u"OnInitializeChild"),
      EventProperty(u"OnSelection"),
      // The float settings below the events stream through DefineProperties.
      Property<C>(u"ParsimonyCoefficient", &C::GetParsimonyCoefficient, &C::SetParsimonyCoefficient).Stored(false),
      Property<C>(u"PointMutationMethod", &C::GetPointMutationMethod, &C::SetPointMutationMethod)
          .Default(TGPPointMutationMethod::pmmPerNode),
      Property<C>(u"PointMutationProbability", &C::GetPointMutationProbability, &C::SetPointMutationProbability)
          .Stored(false),
      Property<C>(u"SelectionMethod", &C::GetSelectionMethod, &C::SetSelectionMethod)
          .Default(TGASelectionMethod::smStochasticTournament),
      Property<C>(u"SelectionNonTerminalsProbability", &C::GetSelectionNonTerminalsProbability,
                  &C::SetSelectionNonTerminalsProbability)
          .Stored(false),
      Property<C>(u"TournamentField", &C::GetTournamentField, &C::SetTournamentField).Default(7),
      Property<C>(u"UseFitnessCutoff", &C::GetUseFitnessCutoff, &C::SetUseFitnessCutoff).Default(false),
      Property<C>(u"UseDiversityLimit", &C::GetUseDiversityLimit, &C::SetUseDiversityLimit).Default(false),
      Property<C>(u"UseGenerationLimit", &C::GetUseGenerationLimit, &C::SetUseGenerationLimit).Default(false),
  };
}

// Moves the property named Name to stand after the one named After (to the end when After
// is empty).
void MoveProperty(std::vector<TPropInfo>& List, StringView Name, StringView After) {
  // Builds a predicate for a given name; the name is captured by value because the inner lambda
  // outlives the call that makes it.
  auto named = [](StringView N) { return [N](const TPropInfo& P) { return P.GetName() == N; }; };
  // Name must be in the list, since the iterator found is dereferenced without a test. The same
  // holds for a non-empty After, whose position is advanced by one.
  auto it = std::find_if(List.begin(), List.end(), named(Name));
  // Copied out before the erase, which destroys the element and invalidates the iterator.
  TPropInfo moved = *it;
  List.erase(it);
  // Searched after the erase, because a position found earlier could have shifted. Moving A after
  // B in A, B, C leaves B, C, then finds the place before C and gives B, A, C.
  auto at = After.empty() ? List.end() : std::find_if(List.begin(), List.end(), named(After)) + 1;
  List.insert(at, std::move(moved));
}

// Executors run a program rather than evolve one, so their list has none of the evolution
// settings. Both properties lack a setter.
template <class C>
std::vector<TPropInfo> ExecutorProperties() {
  return {
      Property<C>(u"Instructions", &C::GetInstructions, nullptr),
      Property<C>(u"GPProgramLines", &C::GetGPProgramLines, nullptr),
  };
}

}  // namespace

// ---- Factories ----------------------------------------------------------------------------

// The two factories of a concrete class: a set of Instructions owned by the class, and a node
// of class Node.
#define KV_GP_CONCRETE_FACTORIES(Class, T, Instructions, Node)                                     \
  TKvGPInstructions<T>* Class::CreateInstructions(TClass) { return New<Instructions>(this).release(); } \
  TKvGPNode<T>* Class::CreateNode(TKvGPInstruction<T>* Item, TKvGPNode<T>* aParent) {               \
    return MakeNode<Node>(Item, aParent);                                                         \
  }

// Each class declared with KV_GP_CONCRETE_ENGINE needs one line here, or its two overrides have no
// definition. The binary component differs from the float one just in its node class; it shares
// the float instruction set.
KV_GP_CONCRETE_FACTORIES(geneticprogramming::TKvCustomGeneticProgramming, TGAFloat, TKvGPFloatInstructions,
                         TKvGPFloatNode)
KV_GP_CONCRETE_FACTORIES(geneticprogramming::TKvCustomGeneticProgrammingExecutor, TGAFloat,
                         TKvGPFloatInstructions, TKvGPFloatNode)
KV_GP_CONCRETE_FACTORIES(TKvCustomBinaryGeneticProgramming, TGAFloat, TKvGPFloatInstructions, TKvGPBinaryFloatNode)
KV_GP_CONCRETE_FACTORIES(TKvCustomGeneticProgrammingVariant, Variant, TKvGPVariantInstructions, TKvGPVariantNode)
KV_GP_CONCRETE_FACTORIES(TKvCustomGeneticProgrammingVariantExecutor, Variant, TKvGPVariantInstructions,
                         TKvGPVariantNode)

#undef KV_GP_CONCRETE_FACTORIES

// ---- Published properties -----------------------------------------------------------------

const TPropList& TKvGeneticProgramming::GetPropList() const {
  // A function-local static is initialized once, even when several threads make the first call
  // together, and the returned reference stays valid until the program ends.
  static const TPropList props(ComponentProperties<TKvGeneticProgramming>());
  return props;
}

// Kept apart from the float list although the entries match, because the accessors are bound to
// members of this class.
const TPropList& TKvGeneticProgrammingVariant::GetPropList() const {
  static const TPropList props(ComponentProperties<TKvGeneticProgrammingVariant>());
  return props;
}

const TPropList& TKvBinaryGeneticProgramming::GetPropList() const {
  // The same properties, with UseGenerationLimit after Generation and GenerationLimit last.
  static const TPropList props([] {
    // The list is rearranged as a local vector, since the static one is const once built.
    std::vector<TPropInfo> list = ComponentProperties<TKvBinaryGeneticProgramming>();
    // The entries then start the run Generation, UseGenerationLimit, GenerationLimit,
    // InitializationMethod; the next move takes GenerationLimit out of it and leaves it behind
    // UseDiversityLimit.
    MoveProperty(list, u"UseGenerationLimit", u"Generation");
    MoveProperty(list, u"GenerationLimit", u"");
    return list;
  }());
  return props;
}

// Same once-only construction as for the components, from the short executor list.
const TPropList& TKvGeneticProgrammingExecutor::GetPropList() const {
  static const TPropList props(ExecutorProperties<TKvGeneticProgrammingExecutor>());
  return props;
}

// The variant executor needs its own instantiation, as its Instructions and GPProgramLines getters
// belong to another class.
const TPropList& TKvGeneticProgrammingVariantExecutor::GetPropList() const {
  static const TPropList props(ExecutorProperties<TKvGeneticProgrammingVariantExecutor>());
  return props;
}

}  // namespace kv
