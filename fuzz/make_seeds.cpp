// Writes the fuzz targets' seeds with the library itself: genetic-algorithm documents and
// forms of a small evolved component, and string-list files in each encoding.
//   make_seeds <folder>   (writes <folder>/ga_document, <folder>/ga_form, <folder>/string_list)
#include <filesystem>
#include <string>

#include "evolution/KvGeneticAlgorithm.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;

namespace {

TKvGAGene* AddGene(TKvGAGenes* Genes, const String& Name, TGeneType Type, Integer Size, bool Signed = false) {
  TKvGAGene* gene = Genes->Add();
  gene->SetName(Name);
  gene->SetPreserveSignBit(Signed);
  gene->SetSize(Size);
  gene->SetGeneType(Type);
  return gene;
}

std::unique_ptr<TKvGeneticAlgorithm> Sample(int Variant) {
  std::unique_ptr<TKvGeneticAlgorithm> ga = New<TKvGeneticAlgorithm>(nullptr);
  AddGene(ga->GetGenes(), u"flag", TGeneType::gtBoolean, 1);
  AddGene(ga->GetGenes(), u"count", TGeneType::gtInteger, 8, Variant == 1);
  if (Variant != 2) AddGene(ga->GetGenes(), u"weight", TGeneType::gtFloat, Variant == 1 ? 65 : 16, Variant == 1);
  TKvGAGene* colour = AddGene(ga->GetGenes(), u"colour", TGeneType::gtEnumeration, 0);
  for (const char16_t* name : {u"Red", u"Green", u"Blue", u"Black"}) colour->GetEnumerations()->Add(name);
  ga->SetInitialPopulation(6 + Variant);
  ga->SetCrossoverMethod(static_cast<TGACrossoverMethod>(Variant % 5));
  ga->SetSelectionMethod(static_cast<TGASelectionMethod>(Variant % 5));
  ga->SetTournamentField(3);
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    fitness = static_cast<TKvGAIndividual*>(item)->GetBits()->NumberOfOnes();
  });
  SetRandSeed(static_cast<UInt64>(Variant) + 1);
  ga->Evolve(2);
  return ga;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path root(argv[1]);
  for (const char* dir : {"ga_document", "ga_form", "string_list"}) std::filesystem::create_directories(root / dir);
  auto file = [&](const char* dir, const std::string& name) { return Utf8ToString((root / dir / name).string()); };
  for (int variant = 0; variant < 3; ++variant) {
    std::unique_ptr<TKvGeneticAlgorithm> ga = Sample(variant);
    const std::string n = std::to_string(variant);
    ga->SaveToFile(file("ga_document", "component" + n + ".xml"));
    WriteFileAtomically(file("ga_form", "component" + n + ".kvf"),
                        [&](TStream* stream) { WriteComponent(stream, ga.get()); });
  }
  TStringList lines;
  for (const char16_t* line : {u"name=value", u"\"quoted, text\"", u"caf\u00E9 \u4E2D\u6587", u"", u"last"})
    lines.Add(line);
  lines.SaveToFile(file("string_list", "utf8_bom.txt"), TEncoding::UTF8());
  lines.SaveToFile(file("string_list", "utf16le.txt"), TEncoding::Unicode());
  lines.SaveToFile(file("string_list", "utf16be.txt"), TEncoding::BigEndianUnicode());
  lines.SaveToFile(file("string_list", "plain.txt"), TEncoding::Default());
  return 0;
}
