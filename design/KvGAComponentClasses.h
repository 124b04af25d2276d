// The six evolutionary components of the design-time package in palette order, with the help
// topic of each and the class a component must be an instance of to get that topic.
//
// The component classes are Tarnwick's, linked directly. Built against a Tarnwick that does
// not declare the genetic-programming components in a header, the package finds them by name
// in the platform's class registry instead, when it registers. The class that selects a
// genetic-programming topic is each component class's direct ancestor
// (TKvCustomGeneticProgramming for TKvGeneticProgramming, and so on).
//
// Thread safety: stateless; the class registry is synchronised.
#pragma once

#include <array>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

struct TKvPaletteComponent {
  const char16_t* ClassName;
  const char16_t* HelpTopic;
};

inline constexpr std::array<TKvPaletteComponent, 6> KvPaletteComponents{{
    {u"TKvGeneticAlgorithm", u"KvGeneticAlgorithm_TKvGeneticAlgorithm"},
    {u"TKvGeneticProgramming", u"KvGeneticProgramming_TKvGeneticProgramming"},
    {u"TKvGeneticProgrammingVariant", u"KvGeneticProgramming_TKvGeneticProgrammingVariant"},
    {u"TKvBinaryGeneticProgramming", u"KvGeneticProgramming_TKvBinaryGeneticProgramming"},
    {u"TKvGeneticProgrammingExecutor", u"KvGeneticProgramming_TKvGeneticProgrammingExecutor"},
    {u"TKvGeneticProgrammingVariantExecutor", u"KvGeneticProgramming_TKvGeneticProgrammingVariantExecutor"},
}};

// The component class of palette entry Index (0..5). EClassNotFound when a genetic-programming
// class is not registered.
TClass KvPaletteComponentClass(size_t Index);
// The class whose instances take the help topic of entry Index: TKvGeneticAlgorithm, then the
// direct ancestors of the genetic-programming classes; nil when the class is not registered.
TClass KvHelpTopicClass(size_t Index);
// The help topic of a component of class ComponentClass: that of the first entry whose topic
// class it is or descends from; "" when none.
String KvHelpTopicOf(TClass ComponentClass);

}  // namespace kv
