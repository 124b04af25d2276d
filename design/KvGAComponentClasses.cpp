#include "design/KvGAComponentClasses.h"

#include "evolution/KvGeneticAlgorithm.h"

// Where Tarnwick declares the genetic-programming component classes, the package binds them
// directly; a Tarnwick without that header offers them only by registered name.
#if __has_include("evolution/KvGPComponents.h")
#include "evolution/KvGPComponents.h"
#define KV_GP_COMPONENTS_LINKED 1
#endif

namespace kv {

namespace {

#ifdef KV_GP_COMPONENTS_LINKED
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
#endif

}  // namespace

TClass KvPaletteComponentClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
#ifdef KV_GP_COMPONENTS_LINKED
  (void)KvPaletteComponents.at(Index);
  return LinkedClass(Index);
#else
  return FindClass(KvPaletteComponents.at(Index).ClassName);
#endif
}

TClass KvHelpTopicClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
#ifdef KV_GP_COMPONENTS_LINKED
  (void)KvPaletteComponents.at(Index);
  return LinkedClass(Index)->ClassParent();
#else
  TClass c = GetClass(KvPaletteComponents.at(Index).ClassName);
  return c ? c->ClassParent() : nullptr;
#endif
}

String KvHelpTopicOf(TClass ComponentClass) {
  if (!ComponentClass) return String();
  for (size_t i = 0; i < KvPaletteComponents.size(); ++i) {
    TClass topicClass = KvHelpTopicClass(i);
    if (topicClass && ComponentClass->InheritsFrom(topicClass)) return KvPaletteComponents[i].HelpTopic;
  }
  return String();
}

}  // namespace kv
