// The shared reads and checks of the genetic algorithm's XML loads.
#include "evolution/ga/KvGADocumentChecks.h"

#include "common/values/KvEncodedBits.h"
#include "evolution/ga/KvGAGenes.h"
#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

// Walks the gene elements once in document order and fills a plain spec, so a failure at any
// element leaves the caller's genotype untouched. The running total repeats the size steps that
// LoadFromSpec later makes gene by gene.
TGenotypeSpec ReadGenotype(const TIntf<IXMLGenoType>& GenoType, const TKvGeneticLimits& Limits,
                           const String& DefaultGeneName) {
  TGenotypeSpec spec;
  spec.Size = GenoType->Get_Size();
  if (spec.Size < 0) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  // The attribute may be smaller than the sum of the genes; it is checked alone here, and
  // GeneSize() later takes the larger of the two.
  CheckGeneticLimit(u"GeneSize", spec.Size, Limits.MaxChromosomeBits);
  const TIntf<IXMLNodeList> children = GenoType->GetChildNodes();
  Int64 total = 0;
  for (Integer i = 0; i < children->GetCount(); ++i) {
    // The genes come from the one child list, not from a list per type, because the order of the
    // elements decides the offsets.
    const TIntf<IXMLGeneType> element = IntfCast<IXMLGeneType>(children->GetNode(i));
    TGeneSpec gene;
    gene.Name = element->Get_Name();
    gene.Size = element->Get_Size();
    // The default name serves the messages only; gene.Name stays empty in the spec.
    const String name = gene.Name.empty() ? DefaultGeneName : gene.Name;
    if (gene.Size < 0) throw EGAException(SInvalidGeneSize, {gene.Size, name});
    TIntf<IXMLNumericGeneType> numeric;
    if (Supports(element, numeric)) {
      gene.Numeric = true;
      gene.PreserveSignBit = numeric->Get_PreserveSignBit();
      gene.MaxValue = numeric->Get_MaxValue();
      gene.MinValue = numeric->Get_MinValue();
    }
    // From here on size is what the gene takes once loaded, while gene.Size stays the element's
    // own number. They differ for an enumeration: five values under a "Size" of 2 make size 3.
    Integer size = gene.Size;
    if (Supports<IXMLBooleanGeneType>(element)) {
      gene.Type = TGeneType::gtBoolean;
    } else if (Supports<IXMLFloatGeneType>(element)) {
      gene.Type = TGeneType::gtFloat;
    } else if (Supports<IXMLIntegerGeneType>(element)) {
      gene.Type = TGeneType::gtInteger;
    } else if (TIntf<IXMLEnumerationGeneType> enumeration; Supports(element, enumeration)) {
      gene.Type = TGeneType::gtEnumeration;
      const TIntf<IXMLString_List> values = enumeration->Get_Enumeration();
      gene.Values.reserve(static_cast<size_t>(values->GetCount()));
      for (Integer k = 0; k < values->GetCount(); ++k) gene.Values.push_back(values->Get_Item(k));
      // Each value appended sets the size to the bits the values need.
      if (!gene.Values.empty()) size = BitsRequired(static_cast<Cardinal>(gene.Values.size()));
    }
    // The sign bit does not count towards the 64 bits of a float field: 65 bits pass with
    // PreserveSignBit and fail without it.
    const Integer floatBits = gene.PreserveSignBit ? size - 1 : size;
    if (gene.Type == TGeneType::gtFloat && floatBits > 64)
      throw EGAException(SFloatGeneTooLong, {name, floatBits});
    // The element's size is set before an enumeration's values change it: both must fit.
    CheckGeneticLimit(u"Gene size", gene.Size, Limits.MaxChromosomeBits);
    // With a limit of 100 and 98 bits taken, an enumeration with "Size" 4 is refused here even if
    // its values need only 2 bits.
    CheckGeneticLimit(u"Genotype size", total + gene.Size, Limits.MaxChromosomeBits);
    CheckGeneticLimit(u"Genotype size", total + size, Limits.MaxChromosomeBits);
    total += size;
    spec.Genes.push_back(std::move(gene));
  }
  // The cast cannot lose bits, as each sum was checked against the limit before it was added.
  spec.GenesSize = static_cast<Integer>(total);
  return spec;
}

// The cheap tests on the count come before the bit texts are read. The product is formed in 64
// bits: 100000 chromosomes of 50000 bits make 5000000000, past a 32-bit Integer.
void CheckChromosomes(const TIntf<IXMLChromosomes>& Chromosomes, Integer GeneSize, const TKvGeneticLimits& Limits) {
  const Integer count = Chromosomes->GetCount();
  CheckGeneticLimit(u"Population size", count, Limits.MaxPopulation);
  const Int64 bits = Int64{count} * std::max(GeneSize, 0);
  if (bits > Limits.MaxPopulationBits)
    throw EGAException(SPopulationBitsExceeded, {count, GeneSize, Limits.MaxPopulationBits});
  for (Integer i = 0; i < count; ++i)
    TKvEncodedBits::CheckBitString(GeneSize, Chromosomes->Get_Chromosome(i)->Get_Genes()->Get_Bits());
}

// The genotype must be read first, because the chromosomes are checked against the length it will
// have once loaded, not against its "Size" attribute alone.
TGADomainSpec ReadDomain(const TIntf<IXMLGADomainType>& Domain, const TKvGeneticLimits& Limits,
                         const String& DefaultGeneName) {
  CheckArgumentNotNil(Domain);
  TGADomainSpec spec;
  spec.Genotype = ReadGenotype(Domain->Get_GenoType(), Limits, DefaultGeneName);
  spec.Chromosomes = Domain->Get_Chromosomes();
  CheckChromosomes(spec.Chromosomes, spec.Genotype.GeneSize(), Limits);
  return spec;
}

}  // namespace kv
