// Writes the fuzz targets' seeds with the library itself: genetic-algorithm documents and
// forms of a small evolved component, string-list files in each encoding, and path strings and
// "Path" stream values (each behind the path target's mode byte), and genetic-programming
// component documents and executor program texts.
//   make_seeds <folder>   (writes <folder>/ga_document, <folder>/ga_form, <folder>/string_list,
//                          <folder>/path, <folder>/gp_document, <folder>/gp_program)
#include <filesystem>
#include <string>

#include "evolution/ga/KvGeneticAlgorithm.h"
#include "fuzz/FuzzGP.h"
#include "graphics/model/KvGraphicsPathData.h"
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
  for (const char* dir : {"ga_document", "ga_form", "string_list", "path", "gp_document", "gp_program"}) std::filesystem::create_directories(root / dir);
  auto file = [&](const char* dir, const std::string& name) { return Utf8ToString((root / dir / name).string()); };
  for (int variant = 0; variant < 3; ++variant) {
    std::unique_ptr<TKvGeneticAlgorithm> ga = Sample(variant);
    const std::string n = std::to_string(variant);
    ga->SaveToFile(file("ga_document", "component" + n + ".xml"));
    WriteFileAtomically(file("ga_form", "component" + n + ".kvf"),
                        [&](TStream* stream) { WriteComponent(stream, ga.get()); });
  }
  // Genetic-programming component documents of a small evolved component (each
  // initialisation method), and the program text of an executor that took its fittest program.
  for (int variant = 0; variant < 3; ++variant) {
    SetRandSeed(variant + 1);
    std::unique_ptr<TKvGeneticProgramming> gp = New<TKvGeneticProgramming>(nullptr);
    kvfuzz::AddArithmetic(*gp);
    gp->SetInitialPopulation(4 + variant);
    gp->SetInitializationDepth(2 + variant);
    gp->SetInitializationMethod(static_cast<TGPInitializationMethod>(variant * 2 + 1));
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
      TKvGPContext<TGAFloat> context;
      context.GetValues()->AddOrSetValue(u"x", 2);
      Fitness = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
    });
    gp->Evolve(2);
    const std::string n = std::to_string(variant);
    gp->SaveToFile(file("gp_document", "component" + n + ".xml"));
    std::unique_ptr<TKvGeneticProgrammingExecutor> executor = New<TKvGeneticProgrammingExecutor>(nullptr);
    executor->Assign(gp.get());
    executor->GetGPProgramLines()->SaveToFile(file("gp_program", "program" + n + ".xml"), TEncoding::UTF8());
  }
  TStringList lines;
  for (const char16_t* line : {u"name=value", u"\"quoted, text\"", u"caf\u00E9 \u4E2D\u6587", u"", u"last"})
    lines.Add(line);
  lines.SaveToFile(file("string_list", "utf8_bom.txt"), TEncoding::UTF8());
  lines.SaveToFile(file("string_list", "utf16le.txt"), TEncoding::Unicode());
  lines.SaveToFile(file("string_list", "utf16be.txt"), TEncoding::BigEndianUnicode());
  lines.SaveToFile(file("string_list", "plain.txt"), TEncoding::Default());

  // Path strings (mode byte 0) and the "Path" stream values of the same paths (mode byte 1).
  const char16_t* Paths[] = {u"M10,10 L90,10 L90,90 Z", u"m 5 5 h 10 v 10 z M20,20 H30 V40",
                             u"M0,0 C10,0 20,10 20,20 S30,40 40,40 Q50,50 60,40 T80,40",
                             u"M10,10 A20,10 30 1,0 50,50 a5,5 0 0 1 10,0 Z", u"M.5-.5l1e1,2.5e-1 1.2.3z"};
  int k = 0;
  for (const char16_t* Text : Paths) {
    const std::string n = std::to_string(k++);
    WriteFileAtomically(file("path", "text" + n), [&](TStream* stream) {
      const std::string Utf8 = StringToUtf8(Text);
      stream->WriteBuffer("\0", 1);
      stream->WriteBuffer(Utf8.data(), static_cast<int64_t>(Utf8.size()));
    });
    gfx::vcl::TKvPathData P;
    P.SetPathString(Text);
    WriteFileAtomically(file("path", "stream" + n), [&](TStream* stream) {
      stream->WriteBuffer("\1", 1);
      P.WritePath(stream);
    });
  }
  return 0;
}
