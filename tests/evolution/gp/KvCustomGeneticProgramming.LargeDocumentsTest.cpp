// Genetic-programming documents at the node limits: a program as wide as a program may be, a
// population of as many nodes as a population may hold (loaded within bounded memory), and
// documents one node past the limits, which are refused before anything is built.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "evolution/gp/KvGPExecutor.h"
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

// plus (arity 2, adds all its children) and x; the fitness is the program's value at x = 2.
std::unique_ptr<TTestGP> Adder() {
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"plus", gpFunction, 2)->SetOnExecute(&Sum);
  Add(*gp, u"x", gpVariable);
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 2);
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
  });
  gp->SetInitialPopulation(2);
  gp->SetInitializationDepth(2);
  return gp;
}

template <class C>
std::string Save(C& Component) {
  TStringStream stream(u"");
  Component.SaveToStream(&stream);
  return StringToUtf8(stream.DataString());
}

template <class C>
void Load(C& Component, const std::string& Text) {
  TBytesStream stream(TBytes(Text.begin(), Text.end()));
  Component.LoadFromStream(&stream);
}

// A "DNA" element: plus at the root with Nodes - 1 x leaves as its children.
std::string WideDna(Integer Nodes) {
  std::string xml = "<DNA Instruction=\"plus\">";
  for (Integer i = 1; i < Nodes; ++i) xml += "<Child Instruction=\"x\"/>";
  return xml + "</DNA>";
}

// GP's document with the population replaced by Population (the "Individual" elements).
std::string DocumentWith(TTestGP& GP, const std::string& Population) {
  const std::string saved = Save(GP);
  const size_t from = saved.find("<Population>");
  const size_t to = saved.find("</Population>") + std::string("</Population>").size();
  return saved.substr(0, from) + "<Population>" + Population + "</Population>" + saved.substr(to);
}

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
long StatusKiB(const std::string& Key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, Key.size(), Key) == 0) return std::stol(line.substr(Key.size()));
  return -1;
}

// Brings the peak resident size (VmHWM) down to the present one; false when the system
// does not allow it.
bool ResetPeakMemory() {
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    if (!clear.flush()) return false;
  }
  const long rss = StatusKiB("VmRSS:"), peak = StatusKiB("VmHWM:");
  return rss > 0 && peak - rss < 4096;
}

std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return StringToUtf8(E.Message());
  }
  return "(no exception)";
}

}  // namespace

TEST(GPLargeDocuments, WideProgramAtTheNodeLimitLoadsAndOneMoreNodeIsRefused) {
  auto gp = Adder();
  gp->Initialize();
  const Integer limit = gp->GetLimits().MaxProgramNodes;
  const std::string atLimit = DocumentWith(*gp, "<Individual>" + WideDna(limit) + "</Individual>");
  const std::string overLimit = DocumentWith(*gp, "<Individual>" + WideDna(limit + 1) + "</Individual>");
  Load(*gp, atLimit);
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 1);
  TKvGPIndividual<TGAFloat>* wide = gp->GetPopulation()->GetItem(0);
  EXPECT_EQ(wide->GetDNA()->GetChildCount(), limit - 1);
  EXPECT_EQ(wide->GetDNA()->Size(), limit);
  EXPECT_EQ(wide->GetFitness(), 2.0 * (limit - 1));

  // One node more is refused, and the component keeps what it held.
  const std::string message = "Program nodes " + std::to_string(limit + 1) + " exceeds the limit of " +
                              std::to_string(limit);
  EXPECT_EQ(MessageOf([&] { Load(*gp, overLimit); }), message);
  ASSERT_EQ(gp->GetPopulation()->GetCount(), 1);
  EXPECT_EQ(gp->GetPopulation()->GetItem(0), wide);
  EXPECT_EQ(wide->GetDNA()->Size(), limit);

  // The executor holds a program at its limit (a lower one here) and refuses a wider one.
  auto executor = New<TKvCustomGeneticProgrammingExecutor<TGAFloat>>(nullptr);
  executor->SetInstructions(gp->GetInstructions());
  TKvGeneticLimits limits;
  limits.MaxProgramNodes = 4096;
  executor->SetLimits(limits);
  TStringList lines;
  lines.SetText(Utf8ToString("<GPDomain><FittestIndividual>" + WideDna(4096) + "</FittestIndividual></GPDomain>"));
  executor->SetGPProgramLines(&lines);
  executor->Parse();
  ASSERT_NE(executor->GetGPProgram(), nullptr);
  EXPECT_EQ(executor->GetGPProgram()->Size(), 4096);
  lines.SetText(Utf8ToString("<GPDomain><FittestIndividual>" + WideDna(4097) + "</FittestIndividual></GPDomain>"));
  executor->SetGPProgramLines(&lines);
  EXPECT_EQ(MessageOf([&] { executor->Parse(); }), "Program nodes 4097 exceeds the limit of 4096");
  EXPECT_EQ(executor->GetGPProgram()->Size(), 4096);
}

TEST(GPLargeDocuments, PopulationAtTheNodeLimitLoadsWithinBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the memory a sanitized build takes says nothing of the library's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the memory a sanitized build takes says nothing of the library's";
#endif
#endif
  auto gp = Adder();
  gp->Initialize();
  // 64 programs of 16384 nodes: the population's limit exactly; then one node more.
  const TKvGeneticLimits limits = gp->GetLimits();
  const Integer programs = 64;
  const Integer nodes = static_cast<Integer>(limits.MaxPopulationNodes / programs);
  std::string population;
  for (Integer i = 0; i < programs; ++i) population += "<Individual>" + WideDna(nodes) + "</Individual>";
  const std::string atLimit = DocumentWith(*gp, population);
  const std::string overLimit = DocumentWith(*gp, population + "<Individual>" + WideDna(1) + "</Individual>");
  population = std::string();
  TBytesStream first(TBytes(atLimit.begin(), atLimit.end()));
  TBytesStream second(TBytes(overLimit.begin(), overLimit.end()));

  if (!ResetPeakMemory()) GTEST_SKIP() << "the peak resident size cannot be reset here";
  long before = StatusKiB("VmRSS:");
  gp->LoadFromStream(&first);
  const long loadKiB = StatusKiB("VmHWM:") - before;
  ASSERT_EQ(gp->GetPopulation()->GetCount(), programs);
  Int64 loaded = 0;
  for (Integer i = 0; i < programs; ++i) loaded += gp->GetPopulation()->GetItem(i)->GetDNA()->Size();
  EXPECT_EQ(loaded, limits.MaxPopulationNodes);
  // The document's tree, the population and its copy in the previous generation take about
  // 300 MB; a node object per element kept with the document took 800 MB more.
  EXPECT_LT(loadKiB, 360 * 1024);

  // One node more is refused before a program is built: the parsed document is all it costs.
  ASSERT_TRUE(ResetPeakMemory());
  before = StatusKiB("VmRSS:");
  EXPECT_EQ(MessageOf([&] { gp->LoadFromStream(&second); }),
            "Population program nodes " + std::to_string(limits.MaxPopulationNodes + 1) + " exceeds the limit of " +
                std::to_string(limits.MaxPopulationNodes));
  EXPECT_LT(StatusKiB("VmHWM:") - before, 200 * 1024);
  EXPECT_EQ(gp->GetPopulation()->GetCount(), programs);
}
