#include "design/KvGAComponentClasses.h"

#include "evolution/KvGeneticAlgorithm.h"

namespace kv {

TClass KvPaletteComponentClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
  return FindClass(KvPaletteComponents.at(Index).ClassName);
}

TClass KvHelpTopicClass(size_t Index) {
  if (Index == 0) return TKvGeneticAlgorithm::StaticClass();
  TClass c = GetClass(KvPaletteComponents.at(Index).ClassName);
  return c ? c->ClassParent() : nullptr;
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
