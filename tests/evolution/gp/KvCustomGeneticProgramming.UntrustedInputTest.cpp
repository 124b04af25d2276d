// Genetic-programming documents and settings from untrusted sources: deep programs, limits,
// loads that fail without changing anything, names that round-trip, bounded initialisation,
// and numbers that are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "evolution/gp/KvGPComponents.h"
#include "evolution/gp/KvGPExecutor.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"
#include "tests/evolution/GPComponentKit.h"
#include "tests/evolution/BytesPatchKit.h"

using namespace kv;
using namespace kvtest;

namespace {

using enum TGPGeneticInstruction;

void Sum(TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
  r = 0;
  for (Integer i = 0; i < n->GetChildCount(); ++i) r += n->GetChild(i)->Execute(c);
}

// plus (arity 2), neg (arity 1), x, one; the fitness is the program's value at x = 2.
template <class C = TTestGP>
std::unique_ptr<C> Arithmetic() {
  auto gp = New<C>(nullptr);
  Add(*gp, u"plus", gpFunction, 2)->SetOnExecute(&Sum);
  Add(*gp, u"neg", gpFunction, 1)->SetOnExecute(&Sum);
  Add(*gp, u"x", gpVariable);
  Add(*gp, u"one", gpConstant)->SetValue(1);
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 2);
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
  });
  gp->SetInitialPopulation(6);
  gp->SetInitializationDepth(3);
  return gp;
}

std::string Utf8(const String& S) { return StringToUtf8(S); }

template <class C>
std::string Save(C& Component) {
  TStringStream stream(u"");
  Component.SaveToStream(&stream);
  return Utf8(stream.DataString());
}

template <class C>
void Load(C& Component, const std::string& Text) {
  TStringStream stream(Utf8ToString(Text));
  Component.LoadFromStream(&stream);
}

// Text with the first occurrence of From replaced by To (From must occur).
std::string Replace(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

// A "DNA" element for a chain of Depth neg nodes above an x leaf (depth Depth).
std::string NegChain(int Depth) {
  std::string xml = "<DNA Instruction=\"neg\">";
  for (int i = 1; i < Depth; ++i) xml += "<Child Instruction=\"neg\">";
  xml += "<Child Instruction=\"x\"/>";
  for (int i = 1; i < Depth; ++i) xml += "</Child>";
  return xml + "</DNA>";
}

// A component document holding one individual whose program is Dna.
template <class C>
std::string DocumentWith(C& GP, const std::string& Dna) {
  const std::string saved = Save(GP);
  const size_t from = saved.find("<Population>");
  const size_t to = saved.find("</Population>");
  return saved.substr(0, from) + "<Population><Individual>" + Dna + "</Individual></Population>" +
         saved.substr(to + std::string("</Population>").size());
}

// The instructions and the population of a saved component: what a load restores (the
// statistics and the fittest individual are found again by the next evaluation).
std::string Programs(const std::string& Saved) {
  const size_t instructions = Saved.find("<Instructions>");
  const size_t population = Saved.find("<Population>");
  return Saved.substr(instructions, Saved.find("</Instructions>") - instructions) +
         Saved.substr(population, Saved.find("</Population>") - population);
}

// The form WriteComponent writes, and a read of Bytes into Component.
TBytes Form(TComponent* Component) {
  TBytesStream stream;
  WriteComponent(&stream, Component);
  return stream.Bytes();
}

void ReadForm(TComponent* Component, const TBytes& Bytes) {
  TBytesStream stream(Bytes);
  ReadComponent(&stream, Component);
}

// A form whose component ends with a property no component has.
TBytes WithPropertyAtEnd(TBytes Bytes) {
  Bytes.resize(Bytes.size() - 2);  // the ends of the property and component lists
  TBytesStream tail;
  TWriter writer(&tail);
  writer.WritePropName(u"NoSuchProperty");
  writer.WriteInteger(1);
  writer.WriteListEnd();
  writer.WriteListEnd();
  const TBytes more = tail.Bytes();
  Bytes.insert(Bytes.end(), more.begin(), more.end());
  return Bytes;
}

std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return Utf8(E.Message());
  }
  return "(no exception)";
}

}  // namespace

// ---- Depth ------------------------------------------------------------------------------

TEST(GPUntrustedInput, DeepestLoadableProgramRunsOnTheCallerAndOnPoolThreads) {
  TRandomGenerator g(7);
  TRandomScope scope(g);
  auto gp = Arithmetic();
  gp->Initialize();
  Load(*gp, DocumentWith(*gp, NegChain(GPMaxProgramDepth)));
  TKvGPIndividual<TGAFloat>* deep = gp->GetPopulation()->GetItem(0);
  ASSERT_EQ(deep->GetDNA()->Depth(), GPMaxProgramDepth);
  EXPECT_EQ(deep->GetFitness(), 2);
  // Evaluated again on pool threads (each child is a copy of the deep program or a part of it).
  gp->SetOperations({});
  TParallelLimit threads(4);
  EXPECT_NO_THROW(gp->ParallelEvolve(1));
  EXPECT_EQ(gp->GetPopulation()->GetItem(0)->GetFitness(), 2);
}

TEST(GPUntrustedInput, DeeperProgramIsRefusedByTheLoadersAndBeforeItRuns) {
  auto gp = Arithmetic();
  gp->Initialize();
  const std::string before = Save(*gp);
  const std::string message = "Program tree nests deeper than " + std::to_string(GPMaxProgramDepth) + " levels";
  EXPECT_EQ(MessageOf([&] { Load(*gp, DocumentWith(*gp, NegChain(GPMaxProgramDepth + 1))); }), message);
  EXPECT_EQ(Save(*gp), before);

  // The executor's program text: the program it held stays.
  auto executor = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  executor->SetInstructions(gp->GetInstructions());
  TStringList lines;
  lines.SetText(Utf8ToString("<GPDomain><FittestIndividual>" + NegChain(3) + "</FittestIndividual></GPDomain>"));
  executor->SetGPProgramLines(&lines);
  executor->Parse();
  const std::string held = Save(*executor);
  lines.SetText(Utf8ToString("<GPDomain><FittestIndividual>" + NegChain(GPMaxProgramDepth + 1) +
                             "</FittestIndividual></GPDomain>"));
  executor->SetGPProgramLines(&lines);
  EXPECT_EQ(MessageOf([&] { executor->Parse(); }), message);
  EXPECT_EQ(Save(*executor), held);

  // A program built in code past the bound raises when run, instead of exhausting the stack.
  std::unique_ptr<TKvGPNode<TGAFloat>> root(gp->CreateNode(gp->GetInstructions()->GetItemByName(u"neg"), nullptr));
  TKvGPNode<TGAFloat>* node = root.get();
  for (int i = 0; i < GPMaxProgramDepth; ++i) node = gp->CreateNode(gp->GetInstructions()->GetItemByName(u"neg"), node);
  gp->CreateNode(gp->GetInstructions()->GetItemByName(u"x"), node);
  TKvGPContext<TGAFloat> context;
  EXPECT_EQ(MessageOf([&] { root->Execute(&context); }), message);
  executor->SetGPProgram(root.get());
  EXPECT_EQ(MessageOf([&] { executor->Execute(&context); }), message);
}

// ---- Limits -----------------------------------------------------------------------------

TEST(GPUntrustedInput, LimitsRefuseBeforeAnythingIsBuiltAndCanBeRaised) {
  auto gp = Arithmetic();
  EXPECT_EQ(MessageOf([&] { gp->SetInitializationDepth(33); }), "InitializationDepth 33 exceeds the limit of 32");
  EXPECT_EQ(gp->GetInitializationDepth(), 3);
  TKvGeneticLimits limits;
  limits.MaxInitializationDepth = 40;
  gp->SetLimits(limits);
  gp->SetInitializationDepth(33);
  EXPECT_EQ(gp->GetInitializationDepth(), 33);

  // Full trees of 22 levels over a binary function: 2^22 - 1 nodes each, refused at once.
  // (Limits below the current settings would be refused: the depth comes down first.)
  gp->SetInitializationDepth(22);
  gp->SetLimits(TKvGeneticLimits{});
  gp->GetInstructions()->GetItemByName(u"neg")->SetArity(2);
  gp->SetInitialPopulation(4);
  EXPECT_EQ(MessageOf([&] { gp->Initialize(); }), "Initial program nodes 4194303 exceeds the limit of 262144");
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(gp->GetPopulation()->GetItem(i)->GetDNA()->GetInstruction(), nullptr);
  // Each tree fits, the population does not.
  gp->SetInitializationDepth(17);
  limits = TKvGeneticLimits{};
  limits.MaxPopulationNodes = 3 * ((1 << 17) - 1);
  gp->SetLimits(limits);
  EXPECT_EQ(MessageOf([&] { gp->Initialize(); }), "Initial population nodes 524284 exceeds the limit of 393213");

  // Grown trees are counted as they are built: half and half, the two full trees take 62 of
  // the 64 nodes, and the grown ones need more than one each.
  limits = TKvGeneticLimits{};
  limits.MaxPopulationNodes = 64;
  gp->SetLimits(limits);
  gp->SetInitializationMethod(TGPInitializationMethod::imHalfAndHalf);
  gp->SetInitializationDepth(5);
  gp->GetInstructions()->GetItemByName(u"x")->SetArity(2);
  gp->GetInstructions()->GetItemByName(u"x")->SetOperation(gpFunction);
  TRandomGenerator g(1);
  TRandomScope scope(g);
  EXPECT_EQ(MessageOf([&] { gp->Initialize(); }), "Initial programs exceed the limit of 64 nodes per population");

  // Documents: more individuals than the population limit.
  auto small = Arithmetic();
  small->Initialize();
  const std::string six = Save(*small);
  limits = TKvGeneticLimits{};
  limits.MaxPopulation = 5;
  small->SetInitialPopulation(5);
  small->SetLimits(limits);
  EXPECT_EQ(MessageOf([&] { Load(*small, six); }), "Population size 6 exceeds the limit of 5");
}

// Breeding keeps every program within what a load of the population accepts: a crossover (plain
// or fair, for two children or the odd one) or a mutation that would take a program past
// MaxProgramNodes, or past its share of MaxPopulationNodes, leaves the child as it was. The
// evolved population saves and loads again under the same limits.
TEST(GPUntrustedInput, BredProgramsStayWithinTheLimitsTheyLoadUnder) {
  struct TCase {
    const char* Name;
    TGPBloatStrategy Strategy;
    TGPMutationMethod Mutation;  // mmConstant: crossover alone
    Integer MaxProgramNodes;
    Int64 MaxPopulationNodes;
  };
  using enum TGPBloatStrategy;
  using enum TGPMutationMethod;
  const Integer bound = 30;
  const TCase cases[] = {
      {"crossover, program limit", bsNone, mmConstant, bound, 7 * 1000},
      {"crossover, population share", bsNone, mmConstant, 1000, 7 * bound},
      {"size-fair crossover", bsSizeFairCrossover, mmConstant, bound, 7 * 1000},
      {"depth-fair crossover", bsDepthFairCrossover, mmConstant, 1000, 7 * bound},
      {"subtree mutation", bsNone, mmSubtree, bound, 7 * 1000},
      {"replacement mutation", bsNone, mmReplacement, 1000, 7 * bound},
  };
  // Seven programs of 27 nodes, deep and thin: plus over two chains of 12 negations.
  const std::string chain = NegChain(12);
  const std::string child = "<Child" + chain.substr(4, chain.size() - 10) + "</Child>";
  const std::string dna = "<DNA Instruction=\"plus\">" + child + child + "</DNA>";
  std::string programs = dna;
  for (int i = 1; i < 7; ++i) programs += "</Individual><Individual>" + dna;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRandomGenerator g(5);
    TRandomScope scope(g);
    auto gp = Arithmetic();
    TKvGeneticLimits limits;
    limits.MaxProgramNodes = c.MaxProgramNodes;
    limits.MaxPopulationNodes = c.MaxPopulationNodes;
    gp->SetLimits(limits);
    gp->SetInitialPopulation(7);  // the last child is bred alone
    gp->Initialize();
    Load(*gp, DocumentWith(*gp, programs));
    ASSERT_EQ(gp->GetPopulation()->GetItem(0)->GetDNA()->Size(), 27);
    gp->SetFitnessMethod(TGAFitnessMethod::fmMaximize);  // larger sums: larger programs
    gp->SetBloatStrategy(c.Strategy);
    const bool crossover = c.Mutation == mmConstant;
    gp->SetCrossoverProbability(crossover ? 1 : 0);
    gp->SetMutationProbability(crossover ? 0 : 1);
    TGPMutationMethodWeights weights{};
    weights.Weights[static_cast<size_t>(c.Mutation)] = 1;
    gp->SetMutationWeights(weights);
    Integer largest = 0;
    for (int generation = 0; generation < 30; ++generation) {
      gp->Evolve(1);
      for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i)
        largest = std::max(largest, gp->GetPopulation()->GetItem(i)->GetDNA()->Size());
    }
    EXPECT_LE(largest, bound);
    auto loaded = Arithmetic();
    loaded->SetLimits(limits);
    EXPECT_NO_THROW(Load(*loaded, Save(*gp)));
  }
}

// ---- Failed loads change nothing ----------------------------------------------------------

TEST(GPUntrustedInput, MalformedComponentDocumentsLeaveTheComponentAsItWas) {
  TRandomGenerator g(11);
  TRandomScope scope(g);
  auto gp = Arithmetic();
  gp->Evolve(2);
  const std::string good = Save(*gp);
  const std::string domainStart = "<Domain>";
  const std::string firstIndividual = "<Individual>";
  struct TCase {
    const char* What;
    std::string Document;
    const char* Message;  // nullptr: any exception
  };
  const std::string individual = [&] {
    const size_t from = good.find(firstIndividual);
    return good.substr(from, good.find("</Individual>", from) + 13 - from);
  }();
  const auto withProgram = [&](const std::string& Dna) { return DocumentWith(*gp, Dna); };
  const TCase cases[] = {
      {"unknown instruction", withProgram("<DNA Instruction=\"nosuch\"/>"), "Unknown instruction \"nosuch\""},
      {"unknown child", withProgram("<DNA Instruction=\"neg\"><Child Instruction=\"zz\"/></DNA>"),
       "Unknown instruction \"zz\""},
      {"missing DNA", withProgram(""), "Unknown instruction \"\""},
      {"too few arguments", withProgram("<DNA Instruction=\"plus\"><Child Instruction=\"x\"/></DNA>"),
       "Invalid number of arguments (1) for \"plus\" instruction"},
      {"duplicate names", Replace(good, "<Variable Name=\"x\"", "<Variable Name=\"X\"/><Variable Name=\"x\""),
       "instruction name must be unique"},
      {"constant's bad value", withProgram("<DNA Instruction=\"one\"><Value>abc</Value></DNA>"), nullptr},
      {"nesting past the bound", withProgram(NegChain(GPMaxProgramDepth + 1)), nullptr},
      {"arity-255 function short of children",
       Replace(withProgram("<DNA Instruction=\"wide\"><Child Instruction=\"x\"/></DNA>"), "<Instructions>",
               "<Instructions><Function Name=\"wide\" Arity=\"255\"/>"),
       "Invalid number of arguments (1) for \"wide\" instruction"},
      {"empty name", Replace(good, "<Instructions>", "<Instructions><Variable Name=\"\"/>"),
       "An instruction without a name cannot be saved or loaded"},
      {"only functions", Replace(Replace(good, "<Variable Name=\"x\"", "<Function Arity=\"1\" Name=\"x\""),
                                 "<Constant Name=\"one\"", "<Function Arity=\"1\" Name=\"one\""),
       nullptr},
      {"depth past the limit", Replace(good, "<InitializationDepth>3<", "<InitializationDepth>99<"),
       "InitializationDepth 99 exceeds the limit of 32"},
      {"not a number", Replace(good, "<CrossoverProbability>", "<CrossoverProbability>nan"), nullptr},
      {"no document element", "<?xml version=\"1.0\"?>", nullptr},
      {"unclosed element", good.substr(0, good.size() / 2), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string message = MessageOf([&] { Load(*gp, c.Document); });
    if (c.Message) {
      EXPECT_EQ(message, c.Message);
    }
    EXPECT_NE(message, "(no exception)");
    EXPECT_EQ(Save(*gp), good);
  }
  // Still whole: it evolves, saves, and its saved form loads.
  EXPECT_EQ(gp->Evolve(1), 1);
  const std::string after = Save(*gp);
  auto copy = Arithmetic();
  Load(*copy, after);
  EXPECT_EQ(Programs(Save(*copy)), Programs(after));
}

TEST(GPUntrustedInput, MalformedInstructionAndExecutorDocumentsChangeNothing) {
  auto gp = Arithmetic();
  auto executor = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  executor->SetInstructions(gp->GetInstructions());
  Load(*executor, "<GeneticProgram><Domain><FittestIndividual>" + NegChain(2) +
                      "</FittestIndividual></Domain></GeneticProgram>");
  const std::string held = Save(*executor);
  for (const std::string& dna : {std::string("<DNA Instruction=\"plus\"><Child Instruction=\"zz\"/></DNA>"),
                                 std::string("<DNA Instruction=\"q\"/>"),
                                 NegChain(GPMaxProgramDepth + 1)}) {
    EXPECT_ANY_THROW(Load(*executor, "<GeneticProgram><Domain><Instructions><Variable Name=\"q2\"/>"
                                     "</Instructions><FittestIndividual>" +
                                         dna + "</FittestIndividual></Domain></GeneticProgram>"));
    EXPECT_EQ(Save(*executor), held);
  }
  // An instruction set alone, with a nameless element: neither engine changes.
  const TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(u"<Instructions><Variable Name=\"y\"/><Constant Name=\"\"/></Instructions>");
  const TIntf<IXMLGPInstructions> instructions = GetGPInstructions(doc);
  EXPECT_ANY_THROW(executor->LoadFromXML(instructions));
  EXPECT_EQ(Save(*executor), held);
  gp->Initialize();
  const std::string component = Save(*gp);
  EXPECT_ANY_THROW(gp->LoadFromXML(instructions));
  EXPECT_EQ(Save(*gp), component);
}

// ---- Names ------------------------------------------------------------------------------

TEST(GPUntrustedInput, WhatIsSavedReloadsAndAnUnnamedInstructionIsRefusedOnSave) {
  auto gp = Arithmetic();
  gp->Initialize();
  gp->GetInstructions()->Add();  // a variable without a name
  gp->Initialize();
  EXPECT_EQ(MessageOf([&] { Save(*gp); }), "An instruction without a name cannot be saved or loaded");
  // Named, it saves and loads back to the same text.
  gp->GetInstructions()->GetItem(4)->SetName(u"y");
  gp->Initialize();
  const std::string saved = Save(*gp);
  auto copy = Arithmetic();
  Load(*copy, saved);
  EXPECT_EQ(Programs(Save(*copy)), Programs(saved));
  // An element named like the class names an instruction that the programs can refer to.
  auto executor = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  const String className = gp->GetInstructions()->GetItem(0)->ClassName();
  Load(*executor, "<GeneticProgram><Domain><Instructions><Variable Name=\"" + Utf8(className) +
                      "\"/></Instructions><FittestIndividual><DNA Instruction=\"" + Utf8(className) +
                      "\"/></FittestIndividual></Domain></GeneticProgram>");
  EXPECT_EQ(executor->GetInstructions()->GetItem(0)->GetName(), className);
  const std::string text = Save(*executor);
  auto again = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  Load(*again, text);
  EXPECT_EQ(Save(*again), text);
  // An executor without a program saves a document that loads.
  auto bare = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  bare->SetInstructions(gp->GetInstructions());
  const std::string noProgram = Save(*bare);
  auto bareCopy = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  Load(*bareCopy, noProgram);
  EXPECT_EQ(bareCopy->GetInstructions()->GetCount(), 5);
  EXPECT_EQ(bareCopy->GetGPProgram(), nullptr);
}

// ---- Initialisation ends --------------------------------------------------------------------

TEST(GPUntrustedInput, SetThatCannotMakeDistinctProgramsInitialisesWithSmallTrees) {
  TRandomGenerator g(3);
  TRandomScope scope(g);
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"+", gpFunction, 2)->SetOnExecute(&Sum);
  Add(*gp, u"x", gpVariable);
  gp->Initialize();  // default settings: 100 individuals, full trees, 10 retries
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 100);
  // One program per depth exists; the depth rises a bounded number of times, then the
  // duplicates stay.
  EXPECT_EQ(gp->GetMaxProgramDepth(), 1 + GPMaxDuplicateDepthRaises);
  EXPECT_EQ(gp->GetMinProgramDepth(), 1);
  // Without terminals full trees cannot be built: the message says so, nothing changes.
  auto functions = New<TTestGP>(nullptr);
  Add(*functions, u"+", gpFunction, 2);
  functions->SetInitialPopulation(3);
  EXPECT_EQ(MessageOf([&] { functions->Initialize(); }), "No terminals found");
}

// ---- Numbers that are not finite ----------------------------------------------------------

TEST(GPUntrustedInput, NonFiniteSettingsAreRefusedByName) {
  auto gp = Arithmetic();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<const char*, std::function<void(double)>> setters[] = {
      {"CrossoverProbability", [&](double v) { gp->SetCrossoverProbability(v); }},
      {"MutationProbability", [&](double v) { gp->SetMutationProbability(v); }},
      {"InversionProbability", [&](double v) { gp->SetInversionProbability(v); }},
      {"ElitistPct", [&](double v) { gp->SetElitistPct(v); }},
      {"DiversityLimit", [&](double v) { gp->SetDiversityLimit(v); }},
      {"FitnessCutoff", [&](double v) { gp->SetFitnessCutoff(v); }},
      {"SelectionNonTerminalsProbability", [&](double v) { gp->SetSelectionNonTerminalsProbability(v); }},
      {"PointMutationProbability", [&](double v) { gp->SetPointMutationProbability(v); }},
      {"ParsimonyCoefficient", [&](double v) { gp->SetParsimonyCoefficient(v); }},
      {"TarpeianProbability", [&](double v) { gp->SetTarpeianProbability(v); }},
  };
  const std::string before = Save(*gp);
  for (const auto& setter : setters) {
    const auto& name = setter.first;  // a lambda may not capture a structured binding in clang 14
    const auto& set = setter.second;
    EXPECT_EQ(MessageOf([&] { set(nan); }), std::string(name) + " must be a finite number");
    EXPECT_EQ(MessageOf([&] { set(-inf); }), std::string(name) + " must be a finite number");
  }
  EXPECT_EQ(Save(*gp), before);
}

TEST(GPUntrustedInput, NaNFitnessNamesTheIndividualSeriallyAndInParallel) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    TRandomGenerator g(5);
    TRandomScope scope(g);
    auto gp = Arithmetic();
    gp->Initialize();
    gp->SetInversionProbability(1);  // every child is changed, so every child is evaluated
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
      F = Item->GetIndex() == 3 ? std::numeric_limits<double>::quiet_NaN() : 1.0;
    });
    const std::string message = MessageOf([&] { parallel ? gp->ParallelEvolve(1) : gp->Evolve(1); });
    EXPECT_EQ(message, "The fitness of individual 3 (TKvGPIndividual) is not a number");
  }
}

// ---- Form streams -----------------------------------------------------------------------------

TEST(GPUntrustedInput, AFormReplacesTheInstructionsWithTheProgramsBuiltOnThemOrChangesNothing) {
  TRandomGenerator g(13);
  TRandomScope scope(g);
  auto source = Arithmetic<TKvGeneticProgramming>();
  source->SetName(u"Named");
  source->SetTournamentField(5);
  Add(*source, u"y", gpVariable)->SetComment(u"second input");
  source->Evolve(1);
  const TBytes form = Form(source.get());

  auto gp = Arithmetic<TKvGeneticProgramming>();
  gp->Evolve(2);
  const std::string before = Save(*gp);
  TKvGPInstruction<TGAFloat>* plus = gp->GetInstructions()->GetItem(0);
  // A read that fails anywhere (every shorter stream, a property no component has after the
  // instructions) leaves the set and the programs on it: saving reads every node.
  for (size_t size = 0; size < form.size(); ++size) {
    EXPECT_ANY_THROW(ReadForm(gp.get(), TBytes(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(size))));
    ASSERT_TRUE(Save(*gp) == before) << size;
    ASSERT_EQ(gp->GetName(), u"") << size;
  }
  EXPECT_EQ(MessageOf([&] { ReadForm(gp.get(), WithPropertyAtEnd(form)); }), "Property NoSuchProperty does not exist");
  EXPECT_TRUE(Save(*gp) == before);
  EXPECT_EQ(gp->GetInstructions()->GetItem(0), plus);
  EXPECT_EQ(gp->Evolve(1), 1);

  // The whole form: the set is the form's, and the programs built on the old set went with it.
  ReadForm(gp.get(), form);
  EXPECT_EQ(gp->GetName(), u"Named");
  EXPECT_EQ(gp->GetTournamentField(), 5);
  ASSERT_EQ(gp->GetInstructions()->GetCount(), 5);
  EXPECT_EQ(gp->GetInstructions()->GetItem(4)->GetComment(), u"second input");
  EXPECT_EQ(gp->GetFunctionsCount(), 2);
  EXPECT_EQ(gp->GetTerminalsCount(), 3);
  EXPECT_EQ(gp->GetPopulation()->GetCount(), 0);
  EXPECT_EQ(gp->GetPreviousGeneration()->GetCount(), 0);
  EXPECT_NE(Save(*gp).find("<Variable Name=\"y\" Comment=\"second input\"/>"), std::string::npos);
  gp->Initialize();
  EXPECT_EQ(gp->Evolve(1), 1);

  // Forms whose instruction collection is empty or shorter replace the set all the same.
  for (const int kept : {0, 2}) {
    SCOPED_TRACE(kept);
    auto fewer = Arithmetic<TKvGeneticProgramming>();
    while (fewer->GetInstructions()->GetCount() > kept) fewer->GetInstructions()->Delete(0);
    auto target = Arithmetic<TKvGeneticProgramming>();
    target->Evolve(1);
    ReadForm(target.get(), Form(fewer.get()));
    EXPECT_EQ(target->GetInstructions()->GetCount(), kept);
    EXPECT_EQ(target->GetFunctionsCount() + target->GetTerminalsCount(), kept);
    EXPECT_EQ(target->GetPopulation()->GetCount(), 0);
    EXPECT_NO_THROW(Save(*target));
  }
}

// ---- Limits against the settings ---------------------------------------------------------------

TEST(GPUntrustedInput, LimitsBelowTheSettingsAreRefusedAndADocumentLoadLeavesTheSettings) {
  auto gp = Arithmetic();
  const struct {
    const char* Message;
    void (*Lower)(TKvGeneticLimits&);
  } cases[] = {
      {"InitialPopulation 6 exceeds the limit of 5", [](TKvGeneticLimits& L) { L.MaxPopulation = 5; }},
      {"TournamentField 7 exceeds the limit of 6", [](TKvGeneticLimits& L) { L.MaxTournamentField = 6; }},
      {"InitialDuplicatesRetries 10 exceeds the limit of 9", [](TKvGeneticLimits& L) { L.MaxInitialDuplicatesRetries = 9; }},
      {"InitializationDepth 3 exceeds the limit of 2", [](TKvGeneticLimits& L) { L.MaxInitializationDepth = 2; }},
  };
  for (const auto& c : cases) {
    TKvGeneticLimits limits;
    c.Lower(limits);
    EXPECT_EQ(MessageOf([&] { gp->SetLimits(limits); }), c.Message);
    EXPECT_EQ(gp->GetLimits(), TKvGeneticLimits{});
  }

  // A fresh component with the default InitialPopulation of 100 and a limit that allows it:
  // a valid three-individual document loads through a stream and keeps InitialPopulation.
  auto three = Arithmetic();
  three->SetInitialPopulation(3);
  three->Initialize();
  const std::string document = Save(*three);
  auto fresh = Arithmetic();
  fresh->SetInitialPopulation(100);
  TKvGeneticLimits limits;
  limits.MaxPopulation = 50;
  EXPECT_EQ(MessageOf([&] { fresh->SetLimits(limits); }), "InitialPopulation 100 exceeds the limit of 50");
  fresh->SetInitialPopulation(50);
  fresh->SetLimits(limits);
  Load(*fresh, document);
  EXPECT_EQ(fresh->GetInitialPopulation(), 50);
  EXPECT_TRUE(fresh->GetInitialized());
  EXPECT_EQ(fresh->GetPopulation()->GetCount(), 3);
  EXPECT_EQ(Programs(Save(*fresh)), Programs(document));
}

// ---- Evaluation before the commit ------------------------------------------------------------

TEST(GPUntrustedInput, AProgramTheFitnessHandlerRefusesLeavesTheComponentAsItWas) {
  TRandomGenerator g(17);
  TRandomScope scope(g);
  auto gp = Arithmetic();
  // The application's plus reads both arguments.
  gp->GetInstructions()->GetItemByName(u"plus")->SetOnExecute(
      [](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
        r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
      });
  gp->Evolve(2);
  const std::string before = Save(*gp);
  // The document lowers plus to one argument: its one-argument programs pass the checks, and
  // the handler raises on them.
  const std::string document = Replace(DocumentWith(*gp, "<DNA Instruction=\"plus\"><Child Instruction=\"x\"/></DNA>"),
                                       "<Function Name=\"plus\" Comment=\"\" Arity=\"2\"/>",
                                       "<Function Name=\"plus\" Comment=\"\" Arity=\"1\"/>");
  EXPECT_EQ(MessageOf([&] { Load(*gp, document); }), "List index out of bounds (1)");
  EXPECT_TRUE(Save(*gp) == before);
  EXPECT_EQ(gp->GetInstructions()->GetItemByName(u"plus")->GetArity(), 2);
  // A handler that loads or evolves the component in the middle of a load is refused, and
  // the load with it.
  const TKvFitnessEvent fitness = gp->GetOnEvaluateFitness();
  TTestGP* self = gp.get();
  const std::string leaf = DocumentWith(*gp, "<DNA Instruction=\"x\"/>");
  for (const bool evolve : {false, true}) {
    gp->SetOnEvaluateFitness([&, evolve](TObject*, TKvIndividual*, TGAFitness&) {
      if (evolve) self->Evolve(1);
      Load(*self, before);
    });
    EXPECT_EQ(MessageOf([&] { Load(*gp, leaf); }),
              evolve ? "Cannot evolve while the component is evolving" : "Cannot load while the component is evolving");
    gp->SetOnEvaluateFitness(fitness);
    EXPECT_TRUE(Save(*gp) == before);
  }
  EXPECT_EQ(gp->Evolve(1), 1);
  TParallelLimit threads(2);
  EXPECT_EQ(gp->ParallelEvolve(1), 1);
  EXPECT_NO_THROW(Save(*gp));
}

// ---- Instruction elements --------------------------------------------------------------------

TEST(GPUntrustedInput, ARedeclaredKindChangesAsItsSetterChangesIt) {
  auto gp = Arithmetic();
  gp->Initialize();
  // A function redeclared as a variable and used as a leaf; a variable redeclared as a
  // function of two arguments.
  std::string document = DocumentWith(*gp, "<DNA Instruction=\"x\"><Child Instruction=\"plus\"/>"
                                                 "<Child Instruction=\"one\"><Value>1</Value></Child></DNA>");
  document = Replace(document, "<Function Name=\"plus\" Comment=\"\" Arity=\"2\"/>", "<Variable Name=\"plus\"/>");
  document = Replace(document, "<Variable Name=\"x\" Comment=\"\"/>", "<Function Name=\"x\" Arity=\"2\"/>");
  Load(*gp, document);
  const TKvGPInstruction<TGAFloat>* plus = gp->GetInstructions()->GetItemByName(u"plus");
  const TKvGPInstruction<TGAFloat>* x = gp->GetInstructions()->GetItemByName(u"x");
  EXPECT_EQ(plus->GetOperation(), gpVariable);
  EXPECT_EQ(plus->GetArity(), 0);
  EXPECT_EQ(x->GetOperation(), gpFunction);
  EXPECT_EQ(x->GetArity(), 2);
  // The engine files them again: neg and x are the functions, plus and one the terminals.
  ASSERT_EQ(gp->GetFunctionsCount(), 2);
  EXPECT_TRUE(gp->GetFunctions(0) == x || gp->GetFunctions(1) == x);
  ASSERT_EQ(gp->GetTerminalsCount(), 2);
  EXPECT_TRUE(gp->GetTerminals(0) == plus || gp->GetTerminals(1) == plus);
  EXPECT_EQ(gp->GetPopulation()->GetItem(0)->GetDNA()->ToString(), u"(x plus 1)");
  EXPECT_EQ(gp->Evolve(1), 1);
}

TEST(GPUntrustedInput, ArityIsHeldToWhatTheDocumentHoldsAndRoundTrips) {
  auto gp = Arithmetic<TKvGeneticProgramming>();
  TKvGPInstruction<TGAFloat>* plus = gp->GetInstructions()->GetItemByName(u"plus");
  for (const Integer arity : {256, 300, 1 << 20}) {
    EXPECT_EQ(MessageOf([&] { plus->SetArity(arity); }), "Arity " + std::to_string(arity) + " exceeds the limit of 255");
    EXPECT_EQ(plus->GetArity(), 2);
  }
  // The largest arity saves and reads back, through documents and forms.
  plus->SetArity(255);
  const std::string saved = Save(*gp);
  EXPECT_NE(saved.find("Arity=\"255\""), std::string::npos);
  auto copy = Arithmetic<TKvGeneticProgramming>();
  Load(*copy, saved);
  EXPECT_EQ(copy->GetInstructions()->GetItemByName(u"plus")->GetArity(), 255);
  auto fromForm = Arithmetic<TKvGeneticProgramming>();
  ReadForm(fromForm.get(), Form(gp.get()));
  EXPECT_EQ(fromForm->GetInstructions()->GetItemByName(u"plus")->GetArity(), 255);
  // A form with a wider arity is refused as a whole.
  plus->SetArity(222);
  const TBytes wide = Patch(Form(gp.get()), std::string("\x05" "Arity\x03\xDE\x00", 9), std::string("\x05" "Arity\x03\x2C\x01", 9));
  const std::string held = Save(*fromForm);
  EXPECT_EQ(MessageOf([&] { ReadForm(fromForm.get(), wide); }), "Arity 300 exceeds the limit of 255");
  EXPECT_TRUE(Save(*fromForm) == held);
  // The attribute is a byte: "300" is refused, where some bits of it would give another arity.
  const std::string before = Save(*copy);
  EXPECT_EQ(MessageOf([&] { Load(*copy, Replace(saved, "Arity=\"255\"", "Arity=\"300\"")); }),
            "'300' is not a valid integer value");
  EXPECT_TRUE(Save(*copy) == before);
}

// ---- One load shape: a failed load of any kind changes nothing -----------------------------

namespace {

// What a load may change, the instruction and individual objects included.
struct TGPState {
  std::string Saved;
  String Description;
  bool Initialized;
  Integer Generation, InitialPopulation, TournamentField, InitializationDepth;
  TGPBloatStrategy BloatStrategy;
  double PointMutationProbability;
  std::vector<const void*> Objects;  // the instructions, then the individuals
  bool operator==(const TGPState&) const = default;
};

TGPState StateOf(TKvGeneticProgramming& GP) {
  TGPState s{Save(GP), GP.ToString(), GP.GetInitialized(), GP.GetGeneration(), GP.GetInitialPopulation(),
             GP.GetTournamentField(), GP.GetInitializationDepth(), GP.GetBloatStrategy(), GP.GetPointMutationProbability(),
             {}};
  for (Integer i = 0; i < GP.GetInstructions()->GetCount(); ++i) s.Objects.push_back(GP.GetInstructions()->GetItem(i));
  for (Integer i = 0; i < GP.GetPopulation()->GetCount(); ++i) s.Objects.push_back(GP.GetPopulation()->GetItem(i));
  return s;
}

}  // namespace

TEST(GPUntrustedInput, AFailedLoadOfAnyKindChangesNothing) {
  TRandomGenerator g(19);
  TRandomScope scope(g);
  auto gp = Arithmetic<TKvGeneticProgramming>();
  gp->GetInstructions()->GetItemByName(u"x")->SetComment(u"input");
  TKvGeneticLimits limits;
  limits.MaxPopulation = 50;
  limits.MaxTournamentField = 20;
  gp->SetLimits(limits);
  // The handler refuses a program worth 1313.
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 2);
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
    if (F == 1313) throw EGAException(u"refused by the handler");
  });
  gp->Evolve(2);
  const std::string good = Save(*gp);
  auto source = Arithmetic<TKvGeneticProgramming>();
  source->GetInstructions()->GetItemByName(u"x")->SetComment(u"input");
  source->GetInstructions()->GetItemByName(u"plus")->SetArity(222);
  // Settings of the class's own that the form changes before it fails.
  source->SetInitializationMethod(TGPInitializationMethod::imGrow);
  source->SetBloatStrategy(TGPBloatStrategy::bsSizeLimit);
  source->SetPointMutationProbability(0.25);
  const TBytes form = Form(source.get());
  const size_t instructionsAt = std::search(form.begin(), form.end(), std::begin("Instructions"), std::end("Instructions") - 1) - form.begin();

  enum class TKind { kXMLText, kStream, kFile, kForm };
  const struct {
    const char* Position;
    std::string Document;  // for the document kinds
    TBytes FormBytes;      // for the form kind
  } positions[] = {
      {"a setting past the limits", Replace(good, "<TournamentField>7<", "<TournamentField>30<"),
       Patch(form, std::string("\x11InitialPopulation\x02\x06", 20), std::string("\x11InitialPopulation\x02\x3C", 20))},
      {"an instruction", Replace(good, "<Variable Name=\"x\"", "<Variable Name=\"X\"/><Variable Name=\"x\""),
       Patch(form, std::string("\x05" "Arity\x03\xDE\x00", 9), std::string("\x05" "Arity\x03\x2C\x01", 9))},
      {"a program", DocumentWith(*gp, "<DNA Instruction=\"neg\"><Child Instruction=\"nosuch\"/></DNA>"),
       TBytes(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(instructionsAt + 40))},
      {"the evaluation",
       Replace(Replace(DocumentWith(*gp, "<DNA Instruction=\"one\"><Value>1313</Value></DNA>"), "<InitializationDepth>3<",
                       "<InitializationDepth>5<"),
               "<InitializationMethod>imFull<", "<InitializationMethod>imGrow<"),
       Patch(form, "\x07" "Comment", "\x07" "Commenx")},
      {"the end", good.substr(0, good.size() - 12), WithPropertyAtEnd(form)},
  };
  const std::string file = StringToUtf8(Utf8ToString(::testing::TempDir()) + u"gp_failed_load.xml");
  for (const auto& p : positions) {
    for (const TKind kind : {TKind::kXMLText, TKind::kStream, TKind::kFile, TKind::kForm}) {
      SCOPED_TRACE(std::string(p.Position) + ", kind " + std::to_string(static_cast<int>(kind)));
      const TGPState before = StateOf(*gp);
      const std::string message = MessageOf([&] {
        switch (kind) {
          case TKind::kXMLText: {
            const TIntf<IXMLDocument> doc = NewXMLDocument();
            doc->LoadFromXML(Utf8ToString(p.Document));
            gp->LoadFromXML(GetGeneticProgram(doc));
            break;
          }
          case TKind::kStream:
            Load(*gp, p.Document);
            break;
          case TKind::kFile:
            std::ofstream(file, std::ios::binary) << p.Document;
            gp->LoadFromFile(Utf8ToString(file));
            break;
          case TKind::kForm:
            ReadForm(gp.get(), p.FormBytes);
            break;
        }
      });
      EXPECT_NE(message, "(no exception)");
      EXPECT_TRUE(StateOf(*gp) == before);
      EXPECT_TRUE(Save(*gp) == good);
    }
  }
  std::filesystem::remove(file);
  EXPECT_EQ(gp->Evolve(1), 1);
}
