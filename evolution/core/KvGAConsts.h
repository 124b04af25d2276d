// What every evolutionary class shares: the float aliases of genetic values, fitnesses and
// probabilities, the enumerations and sets of the genetic algorithm and of genetic
// programming, the default probabilities and limits, the exception classes and their messages.
//
// The enumeration value names travel in documents, description texts and form streams;
// GetEnumName and TryGetEnumValue (platform/rtl/EnumNames.h) map between a value and its name.
//
// Thread-safety: constants, plain values and exception classes; a value belongs to whoever
// holds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/KvConstants.h"
#include "platform/rtl/EnumNames.h"
#include "platform/rtl/Types.h"

namespace kv {

// ---- Float and array types ----------------------------------------------------------------

using TGAFloat = double;
using TGAFitness = double;
using TGAProbability = double;
using TGAFitnessArray = std::vector<TGAFitness>;
using TGAProbabilityArray = std::vector<TGAProbability>;
using TGAProbabilityTable = std::vector<TGAProbabilityArray>;
using TIntegerArray = std::vector<Integer>;

// ---- Enumerations -------------------------------------------------------------------------

enum class TGeneType : uint8_t { gtUnknown, gtBoolean, gtInteger, gtFloat, gtEnumeration };

enum class TGACrossoverMethod : uint8_t {
  cmGeneBoundary,
  cmBitBoundary,
  cmByteBoundary,
  cmWordBoundary,
  cmLongwordBoundary
};

enum class TGAFitnessMethod : uint8_t { fmMinimize, fmMaximize, fmWeightedMinimize, fmWeightedMaximize };

enum class TGASelectionMethod : uint8_t {
  smRoulette,
  smRandom,
  smTournament,
  smStochasticTournament,
  smElitist,
  smCustom
};

enum class TGAGeneticOperation : uint8_t { goCrossover, goMutate, goInvert };

enum class TExecutionState : uint8_t {
  esInitializing,
  esInitialized,
  esEncoding,
  esEncoded,
  esExecuting,
  esInvalidOperation,
  esInvalidState,
  esError,
  esFinishing,
  esFinished
};

enum class TExecutionLimit : uint8_t { elNumberOfSteps, elNumberOfMilliseconds, elNone };

enum class TGPGeneticInstruction : uint8_t { gpVariable, gpConstant, gpFunction };

enum class TGPCrossoverMethod : uint8_t { cmSubtree };

enum class TGPMutationMethod : uint8_t { mmSubtree, mmReplacement, mmConstant, mmShrink, mmHoist, mmPoint };

enum class TGPPointMutationMethod : uint8_t { pmmPerNode, pmmPerTree };

enum class TGPBloatStrategy : uint8_t {
  bsNone,
  bsSizeLimit,
  bsDepthLimit,
  bsTarpeianSize,
  bsTarpeianDepth,
  bsUnfitSize,
  bsUnfitDepth,
  bsShrinkDepth,
  bsShrinkSize,
  bsHoistDepth,
  bsHoistSize,
  bsSizeFairCrossover,
  bsDepthFairCrossover,
  bsSizeParsimonyPressure,
  bsDepthParsimonyPressure,
  bsCovariantSizeParsimonyPressure,
  bsCovariantDepthParsimonyPressure,
  bsLexicographicParsimonyPressure
};

enum class TGPInitializationMethod : uint8_t {
  imFull,
  imGrow,
  imRampedFull,
  imRampedGrow,
  imHalfAndHalf,
  imRampedHalfAndHalf
};

// ---- Sets ---------------------------------------------------------------------------------
// Bit n of a set's Bits() is the member of ordinal n.

using TGAGeneticOperations = TSet<TGAGeneticOperation>;
using TGPGeneticInstructions = TSet<TGPGeneticInstruction>;
using TExecutionStates = TSet<TExecutionState>;

// Six byte-sized weights, one per mutation method.
struct TGPMutationMethodWeights {
  Byte Weights[6];
  constexpr Byte& operator[](TGPMutationMethod m) { return Weights[static_cast<size_t>(m)]; }
  constexpr const Byte& operator[](TGPMutationMethod m) const { return Weights[static_cast<size_t>(m)]; }
  constexpr bool operator==(const TGPMutationMethodWeights&) const = default;
};
static_assert(sizeof(TGPMutationMethodWeights) == 6, "six weights of one byte each");

// ---- Defaults -----------------------------------------------------------------------------

inline constexpr double CROSSOVER_PROBABILITY = 0.98;
inline constexpr double GP_CROSSOVER_PROBABILITY = 0.9;
inline constexpr double DEFAULT_ELITIST_PCT = 0.1;
inline constexpr double DEFAULT_FITNESS_CUTOFF = 1.0;
inline constexpr double DEFAULT_DIVERSITY_LIMIT = 0.02;
inline constexpr double MUTATION_PROBABILITY = 0.01;
inline constexpr double INVERSION_PROBABILITY = 0.1;
inline constexpr double NONTERMINALS_SELECTION_PROBABILITY = 0.9;
inline constexpr double DEFAULT_PARSIMONY_COEFFICIENT = 1.0;
inline constexpr double DEFAULT_TARPEIAN_PROBABILITY = 0.3;
inline constexpr double DEFAULT_ADAPTION_SAMPLE_SIZE = 0.25;

inline constexpr TGPMutationMethodWeights DefaultMutationWeights = {{25, 0, 0, 25, 25, 0}};

inline constexpr TExecutionStates FinishedStates = {
    TExecutionState::esInvalidOperation, TExecutionState::esInvalidState, TExecutionState::esError,
    TExecutionState::esFinishing, TExecutionState::esFinished};

// ---- Load limits --------------------------------------------------------------------------

// Upper bounds on the sizes that documents, form streams and the setters may ask of a genetic
// component. They are checked before anything is allocated, so that a small document cannot
// cost gigabytes or minutes. The defaults are generous for real use; an application that needs
// more raises them on its component (SetLimits).
// Threads: a plain value; each copy belongs to whoever holds it.
struct TKvGeneticLimits {
  static constexpr Integer DefaultMaxChromosomeBits = Integer{1} << 24;
  static constexpr Integer DefaultMaxPopulation = 100000;
  static constexpr Int64 DefaultMaxPopulationBits = Int64{1} << 28;
  static constexpr Integer DefaultMaxTournamentField = 1000;
  static constexpr Integer DefaultMaxInitialDuplicatesRetries = 1000000;
  static constexpr Integer DefaultMaxInitializationDepth = 32;
  static constexpr Integer DefaultMaxProgramNodes = Integer{1} << 18;
  static constexpr Int64 DefaultMaxPopulationNodes = Int64{1} << 20;

  // The length of a chromosome: GeneSize, the genotype's size, the sum of the gene sizes.
  Integer MaxChromosomeBits = DefaultMaxChromosomeBits;
  // The individuals of one population: InitialPopulation, the chromosomes of a document.
  Integer MaxPopulation = DefaultMaxPopulation;
  // The individuals of one population times the bits of their chromosomes.
  Int64 MaxPopulationBits = DefaultMaxPopulationBits;
  // The contestants of one tournament.
  Integer MaxTournamentField = DefaultMaxTournamentField;
  // The retry budget of initialisation without duplicates.
  Integer MaxInitialDuplicatesRetries = DefaultMaxInitialDuplicatesRetries;
  // Genetic programming: the level budget of initial program trees (InitializationDepth, or
  // the number of functions when it is 0).
  Integer MaxInitializationDepth = DefaultMaxInitializationDepth;
  // Genetic programming: the nodes of one program tree, built by initialisation or loaded.
  Integer MaxProgramNodes = DefaultMaxProgramNodes;
  // Genetic programming: the nodes of all program trees of one population. A node costs about
  // 170 bytes while a population is initialised or loaded (the tree, its node list, its text
  // for the duplicate test and the copy in the previous generation).
  Int64 MaxPopulationNodes = DefaultMaxPopulationNodes;

  constexpr bool operator==(const TKvGeneticLimits&) const = default;
};

// ---- Exceptions ---------------------------------------------------------------------------

// The exception class of the evolution core and of the genetic algorithm.
KV_DECLARE_EXCEPTION(EGAException, EKvException);
// The exception class of genetic programming; a handler for EGAException catches it too.
KV_DECLARE_EXCEPTION(EGPException, EGAException);

// ---- Messages -----------------------------------------------------------------------------

inline constexpr char16_t SNodeFull[] = u"Node cannot accept anymore children";
inline constexpr char16_t SInvalidTerminalNode[] = u"Invalid terminal node.  Node requires greater than 0 children";
inline constexpr char16_t SNoFitnessFunction[] = u"No fitness function defined";
inline constexpr char16_t SNoSelectionFunction[] = u"No custom selection function defined";
inline constexpr char16_t SNoConstantMutation[] = u"No constant mutation function defined";
inline constexpr char16_t SNoEnumerationFound[] = u"No enumerated value found in chromosome";
inline constexpr char16_t SValueNotEnumeration[] = u"\"%s\" is not a valid enumerated value";
// The same two errors naming the gene; each starts with the text above, so that a caller that
// matches the start still matches. SGeneNoEnumerationFound: the gene's name, the index the
// field holds and the number of values; SGeneValueNotEnumeration: the value and the gene's name.
inline constexpr char16_t SGeneNoEnumerationFound[] =
    u"No enumerated value found in chromosome for gene \"%s\" (index %d, %d values)";
inline constexpr char16_t SGeneValueNotEnumeration[] = u"\"%s\" is not a valid enumerated value of gene \"%s\"";
inline constexpr char16_t SInstructionNotUnique[] = u"instruction name must be unique";
inline constexpr char16_t SUnknownInstruction[] = u"Unknown instruction \"%s\"";
inline constexpr char16_t SInvalidInstructionIndex[] = u"%i is an invalid instruction set encoding";
inline constexpr char16_t SInvalidNumInstructionArgs[] = u"Invalid number of arguments (%d) for \"%s\" instruction";
inline constexpr char16_t SMissingVirtualMachine[] = u"Missing Virtual Machine";
inline constexpr char16_t SMissingGeneticProgram[] = u"Missing Genetic Program Engine";
inline constexpr char16_t SInvalidOperationCode[] = u"INVALID OPERATION";
inline constexpr char16_t SNoTerminalsFound[] = u"No terminals found";
inline constexpr char16_t SNoOperationsFound[] = u"No operations found";
inline constexpr char16_t SNoInstructionsFound[] = u"No nodes found";
inline constexpr char16_t SNoInstructionAssigned[] = u"No instruction assigned to node";
// Raised when a selection handler leaves its parent unassigned (nil).
inline constexpr char16_t SNoParentSelected[] = u"Selection chose no parent";
// Raised when custom selection answers an individual that is not of the population it was
// asked to select from (a child being bred, another component's individual): its index in its
// own population (-1 in none) and its display name.
inline constexpr char16_t SParentNotInPopulation[] =
    u"Selection chose individual %d (%s), which is not in the population it selects from";
// Raised when a document, a form stream or a setter asks for more than the component's limits
// (TKvGeneticLimits) allow: the value's name, the value and the limit.
inline constexpr char16_t SLimitExceeded[] = u"%s %d exceeds the limit of %d";
// Raised when a function would join (or, in a set, take) an arity above the largest that its
// engine's nodes hold (MaxNodeArity): the arity, the instruction's name and the limit.
inline constexpr char16_t SInstructionArityExceeded[] = u"Arity %d of instruction \"%s\" exceeds the limit of %d";
// A population of Count chromosomes of Size bits each, beyond MaxPopulationBits.
inline constexpr char16_t SPopulationBitsExceeded[] =
    u"%d chromosomes of %d bits exceed the limit of %d bits per population";
// Raised when an event handler of a component that is evolving or initialising (a generation,
// OnEvolve included, or Initialize) calls back into the component to evolve, initialise, load
// or assign it.
inline constexpr char16_t SEvolveWhileEvolving[] = u"Cannot evolve while the component is evolving";
inline constexpr char16_t SInitializeWhileEvolving[] = u"Cannot initialize while the component is evolving";
inline constexpr char16_t SLoadWhileEvolving[] = u"Cannot load while the component is evolving";
inline constexpr char16_t SAssignWhileEvolving[] = u"Cannot assign while the component is evolving";
// Raised when a handler changes what the running generation works on: the instruction set or
// an instruction's name, kind or arity, the genes or a gene's size, or the membership of a
// population (adding, deleting, clearing, replacing individuals).
inline constexpr char16_t SInstructionsWhileEvolving[] = u"Cannot change the instructions while the component is evolving";
inline constexpr char16_t SGenesWhileEvolving[] = u"Cannot change the genes while the component is evolving";
inline constexpr char16_t SPopulationWhileEvolving[] = u"Cannot change the population while the component is evolving";
// A probability, share or weight that is NaN or infinite: the setting's name.
inline constexpr char16_t SNotFinite[] = u"%s must be a finite number";
// A fitness handler that left NaN as the fitness of an individual (index and display name).
inline constexpr char16_t SFitnessNotANumber[] = u"The fitness of individual %d (%s) is not a number";
// Raised by an evolution step when the generation counter cannot count one more generation.
inline constexpr char16_t SGenerationOverflow[] = u"The generation counter is at its largest value (%d)";

// ---- Enumeration names --------------------------------------------------------------------

// The value names of each enumeration, in ordinal order (see platform/rtl/EnumNames.h).
KV_ENUM_NAMES(TGeneType, u"gtUnknown", u"gtBoolean", u"gtInteger", u"gtFloat", u"gtEnumeration");
KV_ENUM_NAMES(TGACrossoverMethod, u"cmGeneBoundary", u"cmBitBoundary", u"cmByteBoundary", u"cmWordBoundary",
              u"cmLongwordBoundary");
KV_ENUM_NAMES(TGAFitnessMethod, u"fmMinimize", u"fmMaximize", u"fmWeightedMinimize", u"fmWeightedMaximize");
KV_ENUM_NAMES(TGASelectionMethod, u"smRoulette", u"smRandom", u"smTournament", u"smStochasticTournament",
              u"smElitist", u"smCustom");
KV_ENUM_NAMES(TGAGeneticOperation, u"goCrossover", u"goMutate", u"goInvert");
KV_ENUM_NAMES(TExecutionState, u"esInitializing", u"esInitialized", u"esEncoding", u"esEncoded", u"esExecuting",
              u"esInvalidOperation", u"esInvalidState", u"esError", u"esFinishing", u"esFinished");
KV_ENUM_NAMES(TExecutionLimit, u"elNumberOfSteps", u"elNumberOfMilliseconds", u"elNone");
KV_ENUM_NAMES(TGPGeneticInstruction, u"gpVariable", u"gpConstant", u"gpFunction");
KV_ENUM_NAMES(TGPCrossoverMethod, u"cmSubtree");
KV_ENUM_NAMES(TGPMutationMethod, u"mmSubtree", u"mmReplacement", u"mmConstant", u"mmShrink", u"mmHoist",
              u"mmPoint");
KV_ENUM_NAMES(TGPPointMutationMethod, u"pmmPerNode", u"pmmPerTree");
KV_ENUM_NAMES(TGPBloatStrategy, u"bsNone", u"bsSizeLimit", u"bsDepthLimit", u"bsTarpeianSize",
              u"bsTarpeianDepth", u"bsUnfitSize", u"bsUnfitDepth", u"bsShrinkDepth", u"bsShrinkSize",
              u"bsHoistDepth", u"bsHoistSize", u"bsSizeFairCrossover", u"bsDepthFairCrossover",
              u"bsSizeParsimonyPressure", u"bsDepthParsimonyPressure", u"bsCovariantSizeParsimonyPressure",
              u"bsCovariantDepthParsimonyPressure", u"bsLexicographicParsimonyPressure");
KV_ENUM_NAMES(TGPInitializationMethod, u"imFull", u"imGrow", u"imRampedFull", u"imRampedGrow", u"imHalfAndHalf",
              u"imRampedHalfAndHalf");

}  // namespace kv
