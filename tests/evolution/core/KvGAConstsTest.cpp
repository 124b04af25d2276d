/*
 * Pins the constants that other code relies on by value: enumeration ordinals and names, the bits
 * of sets, the byte layout of the mutation weights, and the text of messages. Names are tested in
 * both directions, from value to name and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "evolution/core/KvGAConsts.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;

TEST(KvGAConsts, EnumerationNamesAndOrdinals) {
  EXPECT_EQ(static_cast<int>(TGAFitnessMethod::fmWeightedMaximize), 3);
  EXPECT_EQ(static_cast<int>(TGASelectionMethod::smCustom), 5);
  EXPECT_EQ(static_cast<int>(TGPBloatStrategy::bsLexicographicParsimonyPressure), 17);
  EXPECT_EQ(EnumCount<TGPBloatStrategy>(), 18);
  EXPECT_EQ(EnumCount<TExecutionState>(), 10);
  EXPECT_EQ(GetEnumName(TGAFitnessMethod::fmWeightedMaximize), u"fmWeightedMaximize");
  EXPECT_EQ(GetEnumName(TGPBloatStrategy::bsLexicographicParsimonyPressure), u"bsLexicographicParsimonyPressure");
  EXPECT_EQ(GetEnumName(TGACrossoverMethod::cmLongwordBoundary), u"cmLongwordBoundary");
  // An ordinal without a member gives an empty name rather than an error.
  EXPECT_EQ(GetEnumName(static_cast<TGASelectionMethod>(9)), u"");

  // Every name maps back to its own ordinal.
  for (Integer i = 0; i < EnumCount<TGPBloatStrategy>(); ++i) {
    TGPBloatStrategy v{};
    ASSERT_TRUE(TryGetEnumValue(GetEnumName(static_cast<TGPBloatStrategy>(i)), v));
    EXPECT_EQ(static_cast<Integer>(v), i);
  }
  TGASelectionMethod sm = TGASelectionMethod::smRandom;
  // The lookup ignores case.
  EXPECT_TRUE(TryGetEnumValue(u"SMELITIST", sm));
  EXPECT_EQ(sm, TGASelectionMethod::smElitist);
  EXPECT_FALSE(TryGetEnumValue(u"smSomething", sm));
  EXPECT_FALSE(TryGetEnumValue(u"", sm));
  // The two failed lookups above left the variable as it was, so a caller can preset a fallback.
  EXPECT_EQ(sm, TGASelectionMethod::smElitist);
}

TEST(KvGAConsts, SetsAndWeights) {
  const TGAGeneticOperations all = {TGAGeneticOperation::goCrossover, TGAGeneticOperation::goMutate,
                                    TGAGeneticOperation::goInvert};
  // Each member sets the bit of its ordinal: 1 + 2 + 4 = 7.
  EXPECT_EQ(all.Bits(), 7u);
  // The finished states are the ordinals 5 to 9 of the ten.
  EXPECT_EQ(FinishedStates.Bits(), 0b1111100000u);
  unsigned char bytes[6];
  // Copying the raw bytes shows that the weights lie one byte each, in order and without padding.
  std::memcpy(bytes, &DefaultMutationWeights, sizeof bytes);
  const unsigned char expected[6] = {25, 0, 0, 25, 25, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
  EXPECT_EQ(DefaultMutationWeights[TGPMutationMethod::mmHoist], 25);
}

TEST(KvGAConsts, ExceptionsAndMessages) {
  try {
    // Catching by the base type shows that a handler for EGAException also receives EGPException.
    throw EGPException(String(SNoTerminalsFound));
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"No terminals found");
    EXPECT_NE(dynamic_cast<const EKvException*>(&e), nullptr);
  }
  EXPECT_EQ(EGAException(SValueNotEnumeration, {u"abc"}).Message(), u"\"abc\" is not a valid enumerated value");
  EXPECT_EQ(EGPException(SInvalidNumInstructionArgs, {2, u"Add"}).Message(),
            u"Invalid number of arguments (2) for \"Add\" instruction");
  EXPECT_EQ(EGPException(SUnknownInstruction, {u"x"}).Message(), u"Unknown instruction \"x\"");
  EXPECT_EQ(String(SInvalidTerminalNode), u"Invalid terminal node.  Node requires greater than 0 children");
  EXPECT_EQ(String(SNoInstructionsFound), u"No nodes found");
}
