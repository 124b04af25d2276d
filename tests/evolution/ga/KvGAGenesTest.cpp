/*
 * Checks how genes map typed values onto bit fields of a chromosome. Genes lie end to end, so a
 * gene's offset is the sum of the sizes before it and moves whenever an earlier gene changes.
 * Type, size and sign give a gene its range, bounds can narrow it, and writers clamp a value to
 * that range before storing it. Enumeration genes store an index into their value list, and size
 * and range follow that list. Values are reached either through a chromosome passed in or through
 * an individual's index in the algorithm's population.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "tests/evolution/GATestKit.h"
#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace gatest;

namespace {

// The genotype gets no owner, so its genes work on a chromosome passed to them but cannot look one
// up by individual index.
std::unique_ptr<TKvGAGenes> NewGenes() { return New<TKvGAGenes>(nullptr, TKvGAGene::StaticClass()); }

std::vector<Integer> Offsets(const TKvGAGenes* Genes) {
  std::vector<Integer> out;
  for (Integer i = 0; i < Genes->GetCount(); ++i) out.push_back(Genes->GetItem(i)->GetOffset());
  return out;
}

// Type, size and sign are set before the caller sets bounds, because changing them gives the gene
// a new natural range.
TKvGAGene* NewGene(TKvGAGenes* Genes, TGeneType Type, Integer Size, bool Signed = false) {
  TKvGAGene* gene = Genes->Add();
  gene->SetGeneType(Type);
  gene->SetSize(Size);
  gene->SetPreserveSignBit(Signed);
  return gene;
}

}  // namespace

TEST(GAGenes, BitsRequired) {
  // The result is the position of the highest set bit plus one, so 255 gives 8 and 256 gives 9.
  // Zero has no set bit and needs no bits.
  const struct { Cardinal Value; Integer Bits; } cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {255, 8}, {256, 9}, {0xFFFFFFFFu, 32}};
  for (const auto& c : cases) EXPECT_EQ(BitsRequired(c.Value), c.Bits) << c.Value;
}

TEST(GAGenes, OffsetsFollowAddDeleteMoveInsertAndResize) {
  auto genes = NewGenes();
  // Sizes 8, 1 and 32 start at 0, 0 + 8 = 8 and 8 + 1 = 9, and end at 9 + 32 = 41.
  AddGenes(genes.get(), {8, 1, 32});
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 8, 9}));
  EXPECT_EQ(genes->GetSize(), 41);

  genes->Delete(0);
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 1}));
  EXPECT_EQ(genes->GetSize(), 33);

  genes->Move(1, 0);  // the 32-bit gene to the front
  EXPECT_EQ(genes->GetItem(0)->GetSize(), 32);
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 32}));

  // The inserted gene takes index 1 and pushes the one-bit gene behind it: 32 + 4 = 36 is its new
  // offset, and the total is 37.
  TKvGAGene* inserted = genes->Insert(1);
  inserted->SetSize(4);
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 32, 36}));
  EXPECT_EQ(genes->GetSize(), 37);

  genes->GetItem(0)->SetSize(10);
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 10, 14}));

  // A gene freed by other code leaves the genotype, and the rest close up.
  delete genes->GetItem(1);
  EXPECT_EQ(Offsets(genes.get()), (std::vector<Integer>{0, 10}));
  EXPECT_EQ(genes->GetSize(), 11);

  genes->Clear();
  EXPECT_EQ(genes->GetSize(), 0);
}

TEST(GAGenes, NaturalRanges) {
  // Unsigned fields of n bits run from 0 to 2^n - 1, signed ones from -2^(n-1) to 2^(n-1) - 1.
  // Float genes get the same whole-number limits, so 4 signed bits give -8 to 7.
  const struct {
    TGeneType Type;
    Integer Size;
    bool Signed;
    double Min, Max;
  } cases[] = {
      {TGeneType::gtInteger, 8, false, 0, 255},
      {TGeneType::gtInteger, 8, true, -128, 127},
      {TGeneType::gtFloat, 8, false, 0, 255},
      {TGeneType::gtFloat, 4, true, -8, 7},
      {TGeneType::gtInteger, 40, false, 0, 1099511627775.0},
      // Boolean and unknown genes keep what they had: 0 .. 0 for a new gene.
      {TGeneType::gtBoolean, 8, false, 0, 0},
      {TGeneType::gtUnknown, 8, true, 0, 0},
  };
  auto genes = NewGenes();
  for (const auto& c : cases) {
    TKvGAGene* gene = NewGene(genes.get(), c.Type, c.Size, c.Signed);
    EXPECT_EQ(gene->GetMinValue(), c.Min) << static_cast<int>(c.Type) << " " << c.Size;
    EXPECT_EQ(gene->GetMaxValue(), c.Max) << static_cast<int>(c.Type) << " " << c.Size;
  }
}

TEST(GAGenes, RangeSettersFollowTheirOrder) {
  auto genes = NewGenes();
  // The upper bound has to be set before the lower one, since setting MaxValue can reset a
  // MinValue chosen earlier.
  const struct {
    bool MaxFirst;
    double First, Second;
    double Min, Max;
  } cases[] = {
      {true, 100, 0, 0, 100},     // MaxValue 100 alone: MinValue stays 0
      {false, 50, 100, 0, 100},   // MinValue 50, then MaxValue 100: MinValue back to 0
      {true, 100, 50, 50, 100},   // MaxValue 100, then MinValue 50: kept
      {true, 20, 10, 10, 20},
  };
  for (const auto& c : cases) {
    TKvGAGene* gene = NewGene(genes.get(), TGeneType::gtInteger, 8);
    if (c.MaxFirst) {
      gene->SetMaxValue(c.First);
      // A zero here means that MinValue is not set at all, so the first case sees the effect of
      // MaxValue alone.
      if (c.Second != 0) gene->SetMinValue(c.Second);
    } else {
      gene->SetMinValue(c.First);
      gene->SetMaxValue(c.Second);
    }
    EXPECT_EQ(gene->GetMinValue(), c.Min);
    EXPECT_EQ(gene->GetMaxValue(), c.Max);
  }
  // A signed gene keeps a negative lower bound; the pair is stored when it fits the field.
  TKvGAGene* gene = NewGene(genes.get(), TGeneType::gtInteger, 8, true);
  gene->SetMaxValue(50);
  gene->SetMinValue(-50);
  EXPECT_EQ(gene->GetMinValue(), -50);
  EXPECT_EQ(gene->GetMaxValue(), 50);
  // A lower bound above the upper one moves the upper bound.
  gene->SetMinValue(60);
  // The unsigned width of the 8-bit field, 255, is added to the new lower bound. The result, 315,
  // is more than the field can hold, so a moved bound is not cut to the field.
  EXPECT_EQ(gene->GetMaxValue(), 60 + 255);
}

TEST(GAGenes, WritersClampIntoTheRange) {
  auto genes = NewGenes();
  TKvGABits bits;
  TKvGAGene* integer = NewGene(genes.get(), TGeneType::gtInteger, 8);
  integer->SetMaxValue(100);
  TKvGAGene* wide = NewGene(genes.get(), TGeneType::gtInteger, 16);
  // The upper bound comes first here too, or the lower bound of 2.5 would be lost.
  wide->SetMaxValue(10.5);
  wide->SetMinValue(2.5);
  TKvGAGene* real = NewGene(genes.get(), TGeneType::gtFloat, 32);
  real->SetMaxValue(1);
  TKvGAGene* single = NewGene(genes.get(), TGeneType::gtFloat, 32);
  single->SetMaxValue(1);
  TKvGAGene* big = NewGene(genes.get(), TGeneType::gtInteger, 40);
  big->SetMaxValue(1000);

  integer->SetGeneAsInteger(&bits, 300);
  EXPECT_EQ(integer->GeneAsInteger(&bits), 100);
  integer->SetGeneAsInteger(&bits, -7);
  EXPECT_EQ(integer->GeneAsInteger(&bits), 0);
  // The bounds are rounded half to even: 10.5 gives 10, 2.5 gives 2.
  wide->SetGeneAsInteger(&bits, 99);
  EXPECT_EQ(wide->GeneAsInteger(&bits), 10);
  wide->SetGeneAsInt64(&bits, -99);
  EXPECT_EQ(wide->GeneAsInt64(&bits), 2);
  wide->SetGeneAsInteger(&bits, 7);
  EXPECT_EQ(wide->GeneAsInteger(&bits), 7);
  real->SetGeneAsDouble(&bits, 2.5);
  EXPECT_EQ(real->GeneAsDouble(&bits), 1.0);
  single->SetGeneAsFloat(&bits, -3.0f);
  EXPECT_EQ(single->GeneAsFloat(&bits), 0.0f);
  // 2^35 fits into 40 bits, so it is the upper bound of 1000 that cuts the value, not the size of
  // the field.
  big->SetGeneAsInt64(&bits, int64_t{1} << 35);
  EXPECT_EQ(big->GeneAsInt64(&bits), 1000);
  // Not a number is not clamped: the bit string refuses it.
  EXPECT_THROW(real->SetGeneAsDouble(&bits, std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  // A bound the type cannot hold clamps to the type's end.
  TKvGAGene* huge = NewGene(genes.get(), TGeneType::gtInteger, 64);
  huge->SetMaxValue(1e30);
  huge->SetMinValue(1e12);
  // The value 5 is below the lower bound of 1e12, but that bound does not fit an Integer. The
  // largest Integer is stored instead, which is still below the gene's own minimum; reading as
  // Int64 shows the whole field.
  huge->SetGeneAsInteger(&bits, 5);
  EXPECT_EQ(huge->GeneAsInt64(&bits), std::numeric_limits<Integer>::max());
}

TEST(GAGenes, SignedFieldsAndGenesSharingAChromosome) {
  auto genes = NewGenes();
  TKvGAGene* flag = NewGene(genes.get(), TGeneType::gtBoolean, 1);
  TKvGAGene* number = NewGene(genes.get(), TGeneType::gtInteger, 8, true);
  // Nothing sizes the chromosome beforehand. After the writes it has 9 bits: one for the flag and
  // eight for the number.
  TKvGABits bits;
  EXPECT_EQ(number->GetMinValue(), -128);
  number->SetGeneAsInteger(&bits, -5);
  EXPECT_EQ(number->GeneAsInteger(&bits), -5);
  // Writing through a signed gene also sets the sign flag of the chromosome, which the genes
  // sharing it then see.
  EXPECT_TRUE(bits.GetPreserveSignBit());
  flag->SetGeneAsBoolean(&bits, true);
  EXPECT_TRUE(flag->GeneAsBoolean(&bits));
  // The two fields are adjacent, so each is read again after the other was written to show that a
  // write stays inside its own bits.
  EXPECT_EQ(number->GeneAsInteger(&bits), -5);
  number->SetGeneAsInteger(&bits, -100);
  EXPECT_TRUE(flag->GeneAsBoolean(&bits));
  // -128 in a signed 8-bit field is the sign bit alone, which reads as the field's minimum.
  number->SetGeneAsInteger(&bits, -128);
  EXPECT_EQ(number->GeneAsInteger(&bits), -128);
  // The text lists bits from offset 0: the flag, seven clear bits of the number, then its sign bit
  // as the last bit of the field.
  EXPECT_EQ(Text(&bits), u"100000001");
}

TEST(GAGenes, EnumerationValues) {
  auto genes = NewGenes();
  NewGene(genes.get(), TGeneType::gtBoolean, 1);
  TKvGAGene* colour = genes->Add();
  colour->SetName(u"colour");
  colour->SetGeneType(TGeneType::gtEnumeration);
  colour->GetEnumerations()->Add(u"Red");
  colour->GetEnumerations()->Add(u"Green");
  colour->GetEnumerations()->Add(u"Blue");
  // The size comes from the number of values: three values need BitsRequired(3) = 2 bits. The
  // upper bound is the last index, 2.
  EXPECT_EQ(colour->GetSize(), 2);
  EXPECT_EQ(colour->GetOffset(), 1);
  EXPECT_EQ(colour->GetMinValue(), 0);
  EXPECT_EQ(colour->GetMaxValue(), 2);
  EXPECT_EQ(genes->GetSize(), 3);

  TKvGABits bits;
  // Names are matched without regard to case. Index 1 is stored, and reading returns the spelling
  // in the list, not the one that was passed.
  colour->SetGeneAsEnumeration(&bits, u"green");
  EXPECT_EQ(bits.GetAsInteger(1, 2, false), 1);
  EXPECT_EQ(colour->GeneAsEnumeration(&bits), u"Green");
  EXPECT_EQ(colour->AsString(&bits), u"Green");
  try {
    colour->SetGeneAsEnumeration(&bits, u"Yellow");
    FAIL() << "no exception";
  } catch (const EGAException& e) {
    // The message names the gene after the text callers match.
    EXPECT_EQ(e.Message(), u"\"Yellow\" is not a valid enumerated value of gene \"colour\"");
  }
  // Two bits can hold 3, but the list ends at index 2. The index is written to the chromosome
  // directly because the gene's writers would clamp it to 2.
  bits.SetAsInteger(1, 2, 3, false);
  // The unary plus turns both lambdas into plain function pointers, so that the braced list has a
  // single element type.
  for (auto read : {+[](TKvGAGene* g, TKvGABits* b) { g->GeneAsEnumeration(b); },
                    +[](TKvGAGene* g, TKvGABits* b) { g->AsString(b); }}) {
    try {
      read(colour, &bits);
      FAIL() << "no exception";
    } catch (const EGAException& e) {
      EXPECT_EQ(e.Message(), u"No enumerated value found in chromosome for gene \"colour\" (index 3, 3 values)");
      EXPECT_TRUE(e.Message().starts_with(SNoEnumerationFound));
    }
  }

  colour->GetEnumerations()->Add(u"Black");
  // A fourth value widens the field although index 3 would fit in 2 bits: the size follows the
  // count, and BitsRequired(4) is 3.
  EXPECT_EQ(colour->GetSize(), 3);
  EXPECT_EQ(colour->GetMaxValue(), 3);
  EXPECT_EQ(genes->GetSize(), 4);

  // A gene with no values reads nothing.
  TKvGAGene* empty = NewGene(genes.get(), TGeneType::gtEnumeration, 2);
  // The genotype has grown since the last write, so the chromosome is lengthened to cover the new
  // gene. Its clear bits read as index 0, which is already out of range for an empty list.
  bits.SetSize(genes->GetSize());
  try {
    empty->GeneAsEnumeration(&bits);
    FAIL() << "no exception";
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"No enumerated value found in chromosome for gene \"TKvGAGene\" (index 0, 0 values)");
  }
  EXPECT_THROW(empty->SetGeneAsEnumeration(&bits, u"Red"), EGAException);
}

// The range of an enumeration gene follows its values whenever they change, also when the size
// stays: the writers clamp to it, so a stale range stores another value than the one written.
TEST(GAGenes, EnumerationRangeFollowsItsValues) {
  auto genes = NewGenes();
  TKvGAGene* shape = genes->Add();
  shape->SetGeneType(TGeneType::gtEnumeration);
  // This is the gene's own list. The steps below edit it directly, without telling the gene, so
  // the gene has to notice the changes by itself.
  TStrings* values = shape->GetEnumerations();
  values->SetText(u"circle\nsquare\n");
  using TChange = std::function<void()>;
  using TWrite = std::function<void(TKvGABits*)>;
  // The inner lambda copies the value because it runs after this helper has returned, when its
  // parameter no longer exists.
  const auto asInteger = [&](Integer v) { return TWrite([=](TKvGABits* b) { shape->SetGeneAsInteger(b, v); }); };
  const auto asInt64 = [&](Int64 v) { return TWrite([=](TKvGABits* b) { shape->SetGeneAsInt64(b, v); }); };
  // The steps share one list and must run in this order. Step two starts from circle, square and
  // triangle, adds hexagon and drops the first two; the range is then 0 to 1, so writing 2 is
  // clamped to 1 and reads as hexagon. In the last step 9 is clamped to 2, which is z.
  const struct {
    const char* Step;
    TChange Change;
    double MaxValue;
    TWrite Write;
    const char16_t* Reads;
  } steps[] = {
      {"a third added in the same 2 bits", [&] { values->Add(u"triangle"); }, 2, asInteger(2), u"triangle"},
      {"a fourth added, then the first two removed",
       [&] { values->Add(u"hexagon"); values->Delete(0); values->Delete(0); }, 1, asInteger(2), u"hexagon"},
      {"cleared, then three added one by one", [&] { values->Clear(); for (auto v : {u"a", u"b", u"c"}) values->Add(v); },
       2, asInt64(2), u"c"},
      {"replaced by three", [&] { values->SetText(u"x\ny\nz\n"); }, 2, asInt64(9), u"z"},
  };
  TKvGABits bits;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    s.Change();
    EXPECT_EQ(shape->GetMinValue(), 0);
    EXPECT_EQ(shape->GetMaxValue(), s.MaxValue);
    s.Write(&bits);
    EXPECT_EQ(shape->GeneAsEnumeration(&bits), s.Reads);
  }
}

// A genotype document gives an enumeration gene the range of its values, whatever upper bound
// it stores: a document written while the range lagged behind holds the stale one.
TEST(GAGenes, LoadedEnumerationRangeFollowsItsValues) {
  const struct {
    const char* Name;
    const char16_t* Range;
  } cases[] = {
      {"stale upper bound", u"<MinValue>0</MinValue><MaxValue>1</MaxValue>"},
      {"no bounds", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(String(u"<GenoType Size=\"2\"><EnumerationGene><Name>shape</Name><Size>2</Size>") + c.Range +
                     u"<Enumeration>circle</Enumeration><Enumeration>square</Enumeration>"
                     u"<Enumeration>triangle</Enumeration></EnumerationGene></GenoType>");
    auto genes = NewGenes();
    genes->LoadFromXML(GetGenoType(doc));
    TKvGAGene* shape = genes->GetItem(0);
    EXPECT_EQ(shape->GetMinValue(), 0);
    EXPECT_EQ(shape->GetMaxValue(), 2);
    TKvGABits bits;
    // If the stored upper bound of 1 were kept, this write would be clamped to index 1 and read
    // back as square.
    shape->SetGeneAsInteger(&bits, 2);
    EXPECT_EQ(shape->GeneAsEnumeration(&bits), u"triangle");
  }
}

TEST(GAGenes, AsStringByKind) {
  auto genes = NewGenes();
  TKvGAGene* flag = NewGene(genes.get(), TGeneType::gtBoolean, 1);
  TKvGAGene* number = NewGene(genes.get(), TGeneType::gtInteger, 8, true);
  TKvGAGene* real = NewGene(genes.get(), TGeneType::gtFloat, 32);
  TKvGAGene* raw = NewGene(genes.get(), TGeneType::gtUnknown, 4);
  TKvGABits bits;
  flag->SetGeneAsBoolean(&bits, true);
  number->SetGeneAsInteger(&bits, -42);
  real->SetGeneAsFloat(&bits, 2.5f);
  raw->SetGeneAsInteger(&bits, 0);
  // The range of an unknown gene is 0 to 0 here, so the pattern is set as a bit of the chromosome.
  // Such a gene prints its bits in offset order, which puts the second bit second in 0100.
  bits.SetBit(raw->GetOffset() + 1, true);
  EXPECT_EQ(flag->AsString(&bits), u"True");
  EXPECT_EQ(number->AsString(&bits), u"-42");
  EXPECT_EQ(real->AsString(&bits), u"2.5");
  EXPECT_EQ(raw->AsString(&bits), u"0100");
  flag->SetGeneAsBoolean(&bits, false);
  EXPECT_EQ(flag->AsString(&bits), u"False");
}

TEST(GAGenes, DisplayNameAndAssign) {
  auto genes = NewGenes();
  TKvGAGene* source = genes->Add();
  // Without a name the gene shows its class name, and messages about an unnamed gene use the same
  // text.
  EXPECT_EQ(source->GetDisplayName(), u"TKvGAGene");
  source->SetName(u"colour");
  source->SetGeneType(TGeneType::gtEnumeration);
  source->GetEnumerations()->SetText(u"a\nb\nc\nd\ne\n");
  source->SetMinValue(2);
  EXPECT_EQ(source->GetSize(), 3);
  // Raising the lower bound to 2 moves the upper one as well: 2 plus 4, the last index of five
  // values, gives 6.
  EXPECT_EQ(source->GetMaxValue(), 6);

  // The target starts with another type, size, sign and range, so the checks after Assign cannot
  // pass on values it already had.
  TKvGAGene* copy = NewGene(genes.get(), TGeneType::gtInteger, 16, true);
  copy->Assign(source);
  EXPECT_EQ(copy->GetName(), u"colour");
  EXPECT_EQ(copy->GetGeneType(), TGeneType::gtEnumeration);
  EXPECT_EQ(copy->GetSize(), 3);
  EXPECT_TRUE(copy->GetEnumerations()->Equals(source->GetEnumerations()));
  EXPECT_EQ(copy->GetMinValue(), 2);
  EXPECT_EQ(copy->GetMaxValue(), 6);
  EXPECT_FALSE(copy->GetPreserveSignBit());
  // The offset is not copied: it comes from the gene's place behind the 3-bit source.
  EXPECT_EQ(copy->GetOffset(), 3);

  // A gene of another kind drops its values.
  TKvGAGene* number = NewGene(genes.get(), TGeneType::gtInteger, 8);
  number->SetPreserveSignBit(true);
  source->Assign(number);
  EXPECT_EQ(source->GetGeneType(), TGeneType::gtInteger);
  EXPECT_EQ(source->GetEnumerations()->GetCount(), 0);
  EXPECT_EQ(source->GetMinValue(), -128);
  EXPECT_TRUE(source->GetPreserveSignBit());
  // A source that is not a gene is refused with the conversion error.
  EXPECT_THROW(number->Assign(genes.get()), EConvertError);
}

TEST(GAGenes, ValuesInThePopulation) {
  auto ga = NewAlgorithm();
  AddGenes(ga->GetGenes(), {4, 8});
  TKvGAGene* gene = ga->GetGenes()->GetItem(1);
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
  TKvGAIndividual* individual = ga->GetPopulation()->Add();
  // Reading the fitness evaluates it and clears the mark, so the mark found after the write below
  // can only come from that write.
  individual->GetFitness();
  ASSERT_FALSE(individual->GetNeedFitness());
  // The first argument is the individual's index in the population. The write goes to that
  // individual's chromosome and marks its fitness as out of date.
  gene->SetAsInteger(0, 77);
  EXPECT_EQ(gene->GetAsInteger(0), 77);
  EXPECT_EQ(gene->AsString(0), u"77");
  EXPECT_TRUE(individual->GetNeedFitness());
  // With one individual only index 0 exists, and an index past either end raises the list error.
  EXPECT_THROW(gene->GetAsInteger(1), EListError);
  EXPECT_THROW(gene->SetAsBoolean(-1, true), EListError);
  // Genes outside an algorithm have no population to index.
  auto loose = NewGenes();
  EXPECT_THROW(NewGene(loose.get(), TGeneType::gtInteger, 4)->GetAsInteger(0), EInvalidOperation);
}

TEST(GAGenes, FloatGeneBeyondItsLayoutSaturates) {
  auto genes = NewGenes();
  TKvGABits bits;
  // The natural range of 16 bits reaches 65535 and lets 1000 through, so what limits the value
  // here is the floating-point layout, not the clamping.
  TKvGAGene* real = NewGene(genes.get(), TGeneType::gtFloat, 16);
  // 16 bits hold at most (1 - 2^-12) * 2^8: a larger value gives that, not a wrapped exponent.
  real->SetGeneAsDouble(&bits, 1000);
  EXPECT_EQ(real->GeneAsDouble(&bits), 255.9375);
  // At the other end, a value too small for the layout becomes zero instead of raising an error.
  real->SetGeneAsFloat(&bits, 1e-30f);
  EXPECT_EQ(real->GeneAsFloat(&bits), 0.0f);
  real->SetGeneAsDouble(&bits, 3.25);
  EXPECT_EQ(real->GeneAsDouble(&bits), 3.25);
}

// Every reader and writer of a gene value, and the genotype's document functions, raise the
// argument-nil error for a nil chromosome, individual or element.
TEST(GAGenes, NilChromosomesAndElementsRaiseTheArgumentNilError) {
  auto genes = NewGenes();
  TKvGAGene* gene = NewGene(genes.get(), TGeneType::gtInteger, 8);
  // The enumeration writer below is given this name. Since it exists, an unknown-name error cannot
  // take the place of the nil error.
  gene->GetEnumerations()->Add(u"a");
  TKvEncodedBits* none = nullptr;
  const std::function<void()> calls[] = {
      [&] { gene->GeneAsBoolean(none); },
      [&] { gene->GeneAsInteger(none); },
      [&] { gene->GeneAsInt64(none, 0); },
      [&] { gene->GeneAsFloat(none); },
      [&] { gene->GeneAsDouble(none); },
      [&] { gene->GeneAsEnumeration(none); },
      [&] { gene->SetGeneAsBoolean(none, true); },
      [&] { gene->SetGeneAsInteger(none, 1); },
      [&] { gene->SetGeneAsInt64(none, 0, 1); },
      [&] { gene->SetGeneAsFloat(none, 1); },
      [&] { gene->SetGeneAsDouble(none, 1); },
      [&] { gene->SetGeneAsEnumeration(none, u"a"); },
      [&] { gene->AsString(none); },
      [&] { genes->SaveToXML(NewGADomain()->Get_FittestIndividual()->Get_Genes(), nullptr); },
      [&] { genes->SaveToXML(TIntf<IXMLGenoType>()); },
      [&] { genes->LoadFromXML(TIntf<IXMLGenoType>()); },
  };
  for (size_t i = 0; i < std::size(calls); ++i)
    EXPECT_THROW(calls[i](), EArgumentNilException) << "call " << i;
  // The failed load left the gene in place, so the element is checked before the genotype is
  // cleared.
  EXPECT_EQ(genes->GetCount(), 1);
}
