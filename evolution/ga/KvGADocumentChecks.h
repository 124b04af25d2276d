// Private to the genetic algorithm's units: the reads and checks that the XML loads of the
// genotype, the population and the algorithm's documents share. Each reads and checks a whole
// element before the caller changes anything, so that a load that fails changes nothing.
// Public headers do not include it.
//
// Thread-safety: functions over their arguments; the results are plain values.
#pragma once

#include <algorithm>
#include <vector>

#include "evolution/core/KvGAConsts.h"
#include "platform/rtl/Interfaces.h"

namespace kv {

struct IXMLGenoType;
struct IXMLChromosomes;
struct IXMLGADomainType;

// One gene element, read and converted.
struct TGeneSpec {
  String Name;
  Integer Size = 0;  // the element's "Size"
  TGeneType Type = TGeneType::gtUnknown;
  bool Numeric = false;
  bool PreserveSignBit = false;
  double MaxValue = 0;
  double MinValue = 0;
  std::vector<String> Values;  // an enumeration gene's values
};

// A genotype element, read, converted and checked against the limits.
struct TGenotypeSpec {
  Integer Size = 0;       // the attribute "Size"
  Integer GenesSize = 0;  // the bits the genes take once loaded
  std::vector<TGeneSpec> Genes;
  // The chromosome length once loaded: GeneSize grows to what the genes need.
  Integer GeneSize() const { return std::max(Size, GenesSize); }
};

// Reads the whole genotype element before anything changes: every conversion, every gene
// element, the sizes against the limits (no offset can overflow) and the float layout.
// DefaultGeneName names a gene without a name in messages.
TGenotypeSpec ReadGenotype(const TIntf<IXMLGenoType>& GenoType, const TKvGeneticLimits& Limits,
                           const String& DefaultGeneName);

// Checks a chromosomes element for a population whose new chromosomes have GeneSize bits:
// the number of chromosomes and their bits against the limits, and every bit text.
void CheckChromosomes(const TIntf<IXMLChromosomes>& Chromosomes, Integer GeneSize, const TKvGeneticLimits& Limits);

// A domain element read and checked whole: its genotype and its chromosomes element, whose
// chromosomes fit the genotype's GeneSize and the limits.
struct TGADomainSpec {
  TGenotypeSpec Genotype;
  TIntf<IXMLChromosomes> Chromosomes;
};

// Reads the genotype (ReadGenotype) and checks the chromosomes (CheckChromosomes) of Domain.
TGADomainSpec ReadDomain(const TIntf<IXMLGADomainType>& Domain, const TKvGeneticLimits& Limits,
                         const String& DefaultGeneName);

}  // namespace kv
