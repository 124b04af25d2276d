// The XML forms of the genotype: the genotype element "GenoType" of the domain documents and
// the decoded gene values of a chromosome.
#include <algorithm>

#include "evolution/ga/KvGADocumentChecks.h"
#include "evolution/ga/KvGAGenes.h"
#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

// The value name that an enumeration gene's field holds, or an empty text when the index is
// past the values list, as random bits can make it. Only "Bits" is read back, so the text is
// for the reader's information and a bad index must not stop the save.
String EnumerationValueOrEmpty(const TKvGAGene* Gene, const TKvEncodedBits* Bits) {
  const TStrings* values = Gene->GetEnumerations();
  const Integer index = Bits->GetAsInteger(Gene->GetOffset(), Gene->GetSize(), false);
  return values && index >= 0 && index < values->GetCount() ? values->Get(index) : String();
}

}  // namespace

void TKvGAGenes::SaveToXML(const TIntf<IXMLGenoType>& GenoType) {
  CheckArgumentNotNil(GenoType);
  for (Integer i = 0; i < GetCount(); ++i) {
    const TKvGAGene* gene = GetItem(i);
    TIntf<IXMLGeneType> element;
    TIntf<IXMLNumericGeneType> numeric;
    switch (gene->GetGeneType()) {
      case TGeneType::gtBoolean:
        element = GenoType->Get_BooleanGene()->Add();
        break;
      case TGeneType::gtInteger:
        element = numeric = GenoType->Get_IntegerGene()->Add();
        break;
      case TGeneType::gtFloat:
        element = numeric = GenoType->Get_FloatGene()->Add();
        break;
      case TGeneType::gtEnumeration:
        element = numeric = GenoType->Get_EnumerationGene()->Add();
        break;
      case TGeneType::gtUnknown:
        continue;
    }
    element->Set_Name(gene->GetDisplayName());
    element->Set_Size(gene->GetSize());
    if (numeric) {
      numeric->Set_MinValue(gene->GetMinValue());
      numeric->Set_MaxValue(gene->GetMaxValue());
      numeric->Set_PreserveSignBit(gene->GetPreserveSignBit());
    }
    if (gene->IsEnumeration()) {
      const TIntf<IXMLString_List> values = IntfCast<IXMLEnumerationGeneType>(element)->Get_Enumeration();
      if (const TStrings* names = gene->GetEnumerations())
        for (Integer k = 0; k < names->GetCount(); ++k) values->Add(names->Get(k));
    }
  }
  // The chromosome length: the larger of what the genes need and the owner's GeneSize, so
  // that a load, which sets GeneSize from it, keeps every bit of the chromosomes.
  GenoType->Set_Size(std::max(GetSize(), FAlgorithm ? FAlgorithm->GetGeneSize() : 0));
}

void TKvGAGenes::LoadFromXML(const TIntf<IXMLGenoType>& GenoType) {
  if (FAlgorithm) FAlgorithm->CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GenoType);
  // Everything is read and checked first; the genes change only once the whole element is
  // known to load, so a failed load keeps the gene objects as they were.
  const TGenotypeSpec spec = ReadGenotype(GenoType, GetLimits(), GetItemClass()->ClassName());
  if (FAlgorithm) {
    FAlgorithm->CheckPopulationBits(FAlgorithm->GetPopulation()->GetCount(), spec.GeneSize());
    FAlgorithm->SetGeneSize(spec.Size);
  }
  LoadFromSpec(spec);
}

void TKvGAGenes::LoadFromSpec(const TGenotypeSpec& Spec) {
  TUpdateScope update(*this);
  Clear();
  for (const TGeneSpec& element : Spec.Genes) {
    TKvGAGene* gene = Add();
    gene->SetName(element.Name);
    gene->SetSize(element.Size);
    if (element.Numeric) gene->SetPreserveSignBit(element.PreserveSignBit);
    gene->SetGeneType(element.Type);
    if (element.Type == TGeneType::gtEnumeration) {
      TStrings* names = gene->GetEnumerations();
      for (const String& value : element.Values) names->Add(value);
      // The range follows the values (0 .. count - 1), moved to the document's lower bound.
      // The stored upper bound is not taken: it may be stale (written while the range did not
      // follow the values) or absent, and either would clamp the writers short of the values.
      gene->SetMinValue(element.MinValue);
    } else if (element.Numeric) {
      gene->SetMaxValue(element.MaxValue);
      gene->SetMinValue(element.MinValue);
    }
  }
}

void TKvGAGenes::SaveToXML(const TIntf<IXMLGenes>& Genes, TKvGAIndividual* Individual) {
  CheckArgumentNotNil(Genes, Individual);
  const TKvGABits* bits = Individual->GetBits();
  for (Integer i = 0; i < GetCount(); ++i) {
    const TKvGAGene* gene = GetItem(i);
    switch (gene->GetGeneType()) {
      case TGeneType::gtBoolean:
        Genes->Get_BooleanGeneValue()->Add(gene->GeneAsBoolean(bits));
        break;
      case TGeneType::gtInteger:
        Genes->Get_IntegerGeneValue()->Add(gene->GeneAsInteger(bits));
        break;
      case TGeneType::gtFloat:
        Genes->Get_FloatGeneValue()->Add(gene->GeneAsFloat(bits));
        break;
      case TGeneType::gtEnumeration:
        Genes->Get_EnumerationGeneValue()->Add(EnumerationValueOrEmpty(gene, bits));
        break;
      case TGeneType::gtUnknown:
        break;
    }
  }
}

}  // namespace kv
