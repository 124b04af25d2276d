// Mutation and inversion of programs: one of six methods (subtree, replacement, constant,
// shrink, hoist and point mutation) drawn by their weights, and inversion as a point mutation
// of the whole tree. The component's operations (TKvCustomGeneticProgramming::DoMutate,
// Mutate, the six Do...Mutation operations and DoInvert) are defined in KvGPMutation.cpp; this
// header holds the weighted draw and the published properties of the six weights.
//
// Thread-safety: pure functions; safe from any number of threads.
#pragma once

#include "evolution/core/KvGAConsts.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

// The method that the draw R (0 .. sum of the weights - 1) picks: the methods are gone through
// in order, each taken when R is below its weight and otherwise its weight subtracted from R.
// False when no method is picked (all weights 0, or R past the sum).
bool PickMutationMethod(const TGPMutationMethodWeights& Weights, Integer R, TGPMutationMethod& Method);

// The published integer property of one mutation weight (MutateSubtreeWeight ...
// MutatePointWeight) with its declared default (25, 0, 0, 25, 25, 0), for the property table of
// a component class C that has the getters and setters of the six weights.
template <class C>
TPropInfo MutationWeightProperty(TGPMutationMethod Method) {
  using enum TGPMutationMethod;
  const Integer d = DefaultMutationWeights[Method];
  switch (Method) {
    case mmSubtree:
      return Property<C>(u"MutateSubtreeWeight", &C::GetMutateSubtreeWeight, &C::SetMutateSubtreeWeight).Default(d);
    case mmReplacement:
      return Property<C>(u"MutateReplacementWeight", &C::GetMutateReplacementWeight, &C::SetMutateReplacementWeight)
          .Default(d);
    case mmConstant:
      return Property<C>(u"MutateConstantWeight", &C::GetMutateConstantWeight, &C::SetMutateConstantWeight)
          .Default(d);
    case mmShrink:
      return Property<C>(u"MutateShrinkWeight", &C::GetMutateShrinkWeight, &C::SetMutateShrinkWeight).Default(d);
    case mmHoist:
      return Property<C>(u"MutateHoistWeight", &C::GetMutateHoistWeight, &C::SetMutateHoistWeight).Default(d);
    default:
      return Property<C>(u"MutatePointWeight", &C::GetMutatePointWeight, &C::SetMutatePointWeight).Default(d);
  }
}

}  // namespace kv
