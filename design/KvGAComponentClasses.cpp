/*
 * Maps a palette index to a component class and to that class's direct ancestor, then searches
 * those ancestors to find the help topic for a given class.
 */
#include "design/KvGAComponentClasses.h"

#include "evolution/ga/KvGeneticAlgorithm.h"

#include "evolution/gp/KvGPComponents.h"

namespace kv {

namespace {

TClass LinkedClass(size_t Index) {
  switch (Index) {
    case 1: return TKvGeneticProgramming::StaticClass();
    case 2: return TKvGeneticProgrammingVariant::StaticClass();
    case 3: return TKvBinaryGeneticProgramming::StaticClass();
    case 4: return TKvGeneticProgrammingExecutor::StaticClass();
    case 5: return TKvGeneticProgrammingVariantExecutor::StaticClass();
    default: return TKvGeneticAlgorithm::StaticClass();
  }
}

}  // namespace

// An index of 6 or more throws std::out_of_range in at(); without that check LinkedClass would
// answer it with its default, TKvGeneticAlgorithm.
TClass KvPaletteComponentClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
  (void)KvPaletteComponents.at(Index);
  return LinkedClass(Index);
}

TClass KvHelpTopicClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
  (void)KvPaletteComponents.at(Index);
  return LinkedClass(Index)->ClassParent();
}

String KvHelpTopicOf(TClass ComponentClass) {
  if (!ComponentClass) return String();
  for (size_t i = 0; i < KvPaletteComponents.size(); ++i) {
    // The first match wins, so palette order decides when a class descends from several topic
    // classes.
    TClass topicClass = KvHelpTopicClass(i);
    if (topicClass && ComponentClass->InheritsFrom(topicClass)) return KvPaletteComponents[i].HelpTopic;
  }
  return String();
}

}  // namespace kv
