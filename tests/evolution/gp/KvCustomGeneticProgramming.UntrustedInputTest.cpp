// Genetic-programming documents and settings from untrusted sources: deep programs, limits,
// loads that fail without changing anything, names that round-trip, bounded initialisation,
// and numbers that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "evolution/gp/KvGPExecutor.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"
#include "tests/evolution/GPComponentKit.h"

using namespace kv;
using namespace kvtest;

namespace {

using enum TGPGeneticInstruction;

void Sum(TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
  r = 0;
  for (Integer i = 0; i < n->GetChildCount(); ++i) r += n->GetChild(i)->Execute(c);
}

// plus (arity 2), neg (arity 1), x, one; the fitness is the program's value at x = 2.
std::unique_ptr<TTestGP> Arithmetic() {
  auto gp = New<TTestGP>(nullptr);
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
std::string DocumentWith(TTestGP& GP, const std::string& Dna) {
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
  gp->SetLimits(TKvGeneticLimits{});
  gp->GetInstructions()->GetItemByName(u"neg")->SetArity(2);
  gp->SetInitializationDepth(22);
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
  small->SetLimits(limits);
  EXPECT_EQ(MessageOf([&] { Load(*small, six); }), "Population size 6 exceeds the limit of 5");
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
