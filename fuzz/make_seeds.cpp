// Writes the fuzz targets' seeds with the library itself: genetic-algorithm documents and
// forms of a small evolved component, string-list files in each encoding, path strings and
// "Path" stream values (each behind the path target's mode byte), text in each encoding, graph
// component streams and hash-table streams (each behind its target's mode byte), and
// genetic-programming component documents, forms and executor program texts.
//   make_seeds <folder>   (writes <folder>/ga_document, <folder>/ga_form, <folder>/string_list,
//                          <folder>/path, <folder>/text_stream, <folder>/graph_stream,
//                          <folder>/hash_table_stream, <folder>/gp_document, <folder>/gp_program,
//                          <folder>/gp_form)
#include <filesystem>
#include <string>

#include "common/containers/GHashTable.h"
#include "common/graphs/ActivityNetwork.h"
#include "common/graphs/GGraph.h"
#include "common/streams/FilerHelper.h"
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
  for (const char* dir : {"ga_document", "ga_form", "string_list", "path", "text_stream", "graph_stream",
                          "hash_table_stream", "gp_document", "gp_program", "gp_form"})
    std::filesystem::create_directories(root / dir);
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
    // The form of the same component, with some settings away from their defaults.
    gp->SetBloatStrategy(static_cast<TGPBloatStrategy>(variant * 3));
    gp->SetTournamentField(3 + variant);
    gp->SetParsimonyCoefficient(0.5 * variant);
    gp->GetInstructions()->GetItem(variant)->SetComment(u"seed");
    WriteFileAtomically(file("gp_form", "component" + n + ".kvf"),
                        [&](TStream* stream) { WriteComponent(stream, gp.get()); });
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

  // Text behind the text target's mode byte (0 detect, 1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE, 4
  // default; the block size in the byte's higher digits).
  const String text = u"  12 -7 2.5e3 word\r\nline two\tx\r caf\u00E9 \u20AC \U0001F600 \"q\",;\n";
  const struct {
    uint8_t Mode;
    TEncoding* Encoding;
    bool Preamble;
  } texts[] = {{0, TEncoding::UTF8(), true},           {0, TEncoding::Unicode(), true},
               {0, TEncoding::BigEndianUnicode(), true}, {1, TEncoding::UTF8(), false},
               {2, TEncoding::Unicode(), false},       {3 + 5, TEncoding::BigEndianUnicode(), false},
               {4 + 10, TEncoding::Default(), false}};
  k = 0;
  for (const auto& t : texts) {
    WriteFileAtomically(file("text_stream", "text" + std::to_string(k++)), [&](TStream* stream) {
      stream->WriteBuffer(&t.Mode, 1);
      const TBytes preamble = t.Preamble ? t.Encoding->GetPreamble() : TBytes();
      const TBytes bytes = t.Encoding->GetBytes(text);
      if (!preamble.empty()) stream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
      stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    });
  }

  // Graph component streams behind the graph target's mode byte (the class: 0 plain, 1 label,
  // 2 activity network).
  for (uint8_t mode = 0; mode < 3; ++mode) {
    std::unique_ptr<TGCustomGraph> graph;
    if (mode == 0) graph = New<TGGraph>(nullptr);
    if (mode == 1) graph = New<TGLabelGraph>(nullptr);
    if (mode == 2) graph = New<TActivityNetwork>(nullptr);
    graph->SetDirected(true);
    TGGraphNode* a = graph->CreateNode(u"A");
    TGGraphNode* b = graph->CreateNode(u"B");
    a->AddEdge(b);
    b->AddEdge(graph->CreateNode(u"C"));
    WriteFileAtomically(file("graph_stream", "graph" + std::to_string(mode)), [&](TStream* stream) {
      stream->WriteBuffer(&mode, 1);
      WriteComponent(stream, graph.get());
    });
  }

  // Hash-table streams behind the table target's mode byte (0 integer, 1 pointer, 2 string keys).
  for (uint8_t mode = 0; mode < 3; ++mode) {
    std::unique_ptr<TGCustomHashtable> table;
    if (mode == 0) table = std::make_unique<TGHashIntTable>(211, 1.5f);
    if (mode == 1) table = std::make_unique<TGHashtable>(31, 0.5f);
    if (mode == 2) table = std::make_unique<TGStringHashtable>(57, 2.0f);
    table->SetHashType(static_cast<TGHashType>(mode + 1));
    WriteFileAtomically(file("hash_table_stream", "table" + std::to_string(mode)), [&](TStream* stream) {
      stream->WriteBuffer(&mode, 1);
      TWriter writer(stream);
      TWriterHelper(&writer).WriteRootPersistent(table.get());
    });
  }
  return 0;
}
