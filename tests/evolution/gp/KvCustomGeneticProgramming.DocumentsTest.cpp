// The genetic-programming component's description and documents.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "evolution/gp/KvGPComponents.h"
#include "tests/evolution/GPComponentKit.h"
#include "tests/evolution/documents/DocumentTestKit.h"
#include "tests/RoundTripKit.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using namespace kvtest;

namespace {

using enum TGPGeneticInstruction;

// Collects what Describe writes as a vector, so that a test can compare whole lines. The list
// starts with an entry of its own: seeing "(kept)" at index 0 shows that Describe appends to the
// caller's list and does not clear it. Indices into the result are therefore one higher than the
// position in the description. The tab passed as indent makes nesting visible in the expected
// strings.
std::vector<String> Lines(TKvCustomGeneticComponent& C) {
  TStringList list;
  list.Add(u"(kept)");
  C.Describe(&list, u"\t");
  std::vector<String> out;
  for (Integer i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// A component with two terminals and two functions whose programs are sums of constants.
std::unique_ptr<TTestGP> Arithmetic() {
  // The order in which the instructions are added matters to callers: plus is item 0, x is item 1
  // and one is item 2. The last two are the terminals.
  auto gp = New<TTestGP>(nullptr);
  auto* plus = Add(*gp, u"plus", gpFunction, 2);
  // Executing a child runs that child's own handler, so a whole program is evaluated by recursion
  // from its root. Arity 2 is what gives a plus node the children 0 and 1 read here.
  plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
  });
  Add(*gp, u"x", gpVariable);
  Add(*gp, u"one", gpConstant)->SetValue(1);
  // Fitness is the value of the program with x = 2, so plus(x, plus(one, one)) scores 2 + (1 + 1)
  // = 4. Such sums of small whole numbers are exact in floating point, which lets tests compare
  // fitness with plain equality.
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 2);
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
  });
  return gp;
}

}  // namespace

TEST(GPDescribe, NewComponentGivesTheDefaultLines) {
  auto gp = New<TTestGP>(nullptr);
  // With no strategy chosen there are no "Anti-Bloating" lines. An empty terminal set still gives
  // its one joined line, which is then only the indent, while an empty function set gives nothing
  // below its heading, because functions get a line each. The three equal mutation weights are a
  // third each, written as 33.00%.
  const std::vector<String> expected = {
      u"(kept)",
      u"Operating Conditions",
      u"\tFitness Method = fmMinimize",
      u"\tCrossover Probability = 90.00%",
      u"\tInversion Probability = 10.00%",
      u"\tMutation Probability = 1.00%",
      u"\tMutation Distribution = mmSubtree(33.00%), mmReplacement(0.00%), mmConstant(0.00%), mmShrink(33.00%), "
      u"mmHoist(33.00%), mmPoint(0.00%)",
      u"\tSelection Method = smStochasticTournament",
      u"\tSelection Non-terminals Probability = 90.00%",
      u"\tTerminals (0)",
      u"\t\t",
      u"\tFunctions (0)",
      u"Initial Conditions",
      u"\tPopulation = 100",
      u"\tInitial Tree Depth is based on number of operations",
      u"\tInitialization Method = imFull",
      u"There are no Termination Conditions",
  };
  EXPECT_EQ(Lines(*gp), expected);
}

TEST(GPDescribe, InstructionsStrategyAndTerminationConditions) {
  auto gp = New<TTestGP>(nullptr);
  Add(*gp, u"x", gpVariable)->SetComment(u"input");
  Add(*gp, u"y", gpVariable);
  Add(*gp, u"plus", gpFunction, 2)->SetComment(u"sum");
  Add(*gp, u"neg", gpFunction, 1);
  // A strategy other than bsNone adds two lines to the description, its name and its limit. The
  // limit is not set here, so the value expected below is the default of 10.
  gp->SetBloatStrategy(TGPBloatStrategy::bsHoistSize);
  gp->SetInitializationDepth(6);
  // Two values that show how percentages are rounded: 98.6% is written as 99.00%, yet 0.1% keeps
  // its digit and is written as 0.10%. Rounding to whole percents would lose the second, and
  // rounding to two decimals would leave the first at 98.60%.
  gp->SetMutationProbability(0.986);
  gp->SetInversionProbability(0.001);
  gp->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  gp->SetUseFitnessCutoff(true);
  gp->SetFitnessCutoff(2.5);
  gp->SetUseGenerationLimit(true);
  gp->SetGenerationLimit(40);
  const std::vector<String> lines = Lines(*gp);
  // Matches a complete line, indent included, so a changed tab or a changed suffix counts as
  // missing.
  auto has = [&](const String& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has(u"\tInversion Probability = 0.10%"));
  EXPECT_TRUE(has(u"\tMutation Probability = 99.00%"));
  // Finds the strategy line once and checks the following lines by offset from it, which also
  // fixes their order. The assertion has to come first, because the end iterator must not be
  // dereferenced or advanced.
  const auto strategy = std::find(lines.begin(), lines.end(), u"\tAnti-Bloating Strategy = bsHoistSize");
  ASSERT_NE(strategy, lines.end());
  EXPECT_EQ(*(strategy + 1), u"\tAnti-Bloating Limit = 10");
  EXPECT_EQ(*(strategy + 2), u"\tTerminals (2)");
  // Terminals share one line, separated by commas, with a comment in parentheses only where one
  // was set. Functions below take a line each, in the order they were added.
  EXPECT_EQ(*(strategy + 3), u"\t\tx (input), y");
  EXPECT_EQ(*(strategy + 4), u"\tFunctions (2)");
  EXPECT_EQ(*(strategy + 5), u"\t\tplus (sum)");
  EXPECT_EQ(*(strategy + 6), u"\t\tneg");
  EXPECT_TRUE(has(u"\tInitial Tree Depth = Max of 6"));
  // The termination conditions close the description, so they are taken from the end and do not
  // depend on how many lines come before. The comparison sign follows the fitness method:
  // fmMaximize gives ">=".
  const std::vector<String> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<String>{u"Termination Conditions", u"\tFitness >= 2.5",
                                        u"\tMaximum number of generations = 40"}));
  // No weight at all: every share is written as 0 rather than divided by zero.
  for (auto m : {TGPMutationMethod::mmSubtree, TGPMutationMethod::mmShrink, TGPMutationMethod::mmHoist})
    gp->SetMutationWeight(m, 0);
  // Index 6 is the distribution line: "(kept)" is 0, the heading 1, then fitness method,
  // crossover, inversion and mutation at 2 to 5.
  const std::vector<String> again = Lines(*gp);
  EXPECT_EQ(again[6], u"\tMutation Distribution = mmSubtree(0.00%), mmReplacement(0.00%), mmConstant(0.00%), "
                      u"mmShrink(0.00%), mmHoist(0.00%), mmPoint(0.00%)");
}

// A tournament field beyond the component's limit would make every selection draw that many
// contestants: the load refuses it before any setting changes, as the genetic algorithm's does.
TEST(GPDocuments, ATournamentBeyondTheLimitIsRefusedBeforeAnySettingChanges) {
  auto source = Arithmetic();
  source->SetCrossoverProbability(0.75);
  // Exactly the default limit, so the source accepts it and the same document can be tried against
  // a limit just below it and one equal to it.
  source->SetTournamentField(TKvGeneticLimits::DefaultMaxTournamentField);
  TMemoryStream stream;
  source->SaveToStream(&stream);

  auto target = Arithmetic();
  // Starts from the component's own limits and lowers only the tournament field, by one. The saved
  // field is then the smallest value that is too large, and no other limit can be the reason for
  // the refusal.
  TKvGeneticLimits limits = target->GetLimits();
  limits.MaxTournamentField = TKvGeneticLimits::DefaultMaxTournamentField - 1;
  target->SetLimits(limits);
  // Taken before the load as the reference for "nothing changed". The target still has the default
  // crossover of 0.90, so a load that applied the document's 0.75 before refusing the field would
  // show up.
  const TGAProbability crossover = target->GetCrossoverProbability();
  const Integer field = target->GetTournamentField();
  // Saving leaves the position at the end of the stream, so it has to be rewound before reading.
  stream.SetPosition(0);
  EXPECT_THROW(target->LoadFromStream(&stream), EGAException);
  EXPECT_EQ(target->GetCrossoverProbability(), crossover);
  EXPECT_EQ(target->GetTournamentField(), field);

  // The same bytes load once the limit equals the field, so the limit is inclusive. The rewind is
  // needed again because the refused load has already read from the stream.
  target->SetLimits(source->GetLimits());
  stream.SetPosition(0);
  target->LoadFromStream(&stream);
  EXPECT_EQ(target->GetTournamentField(), TKvGeneticLimits::DefaultMaxTournamentField);
  EXPECT_EQ(target->GetCrossoverProbability(), 0.75);
}

TEST(GPDocuments, SaveAndLoadReproduceTheSettingsButNotTheStrategies) {
  auto source = Arithmetic();
  // The settings differ from the defaults, so one that the load skipped would be noticed.
  // Fractions such as 0.75, 0.25, 0.125 and 0.375 are exact in binary, so they can be compared
  // with EXPECT_EQ after passing through text.
  source->SetCrossoverProbability(0.75);
  source->SetInversionProbability(0.25);
  source->SetMutationProbability(0.125);
  source->SetSelectionMethod(TGASelectionMethod::smTournament);
  source->SetElitistPct(0.5);
  source->SetTournamentField(4);
  source->SetInitializationMethod(TGPInitializationMethod::imRampedGrow);
  source->SetInitializationDepth(5);
  // Only two weights are changed. Subtree and shrink keep their default of 25, which is where the
  // sum of 25 + 25 + 3 + 7 = 60 expected after the load comes from.
  source->SetMutationWeight(TGPMutationMethod::mmPoint, 7);
  source->SetMutationWeight(TGPMutationMethod::mmHoist, 3);
  source->SetSelectionNonTerminalsProbability(0.5);
  source->SetPointMutationMethod(TGPPointMutationMethod::pmmPerTree);
  source->SetPointMutationProbability(0.375);
  source->SetBloatStrategy(TGPBloatStrategy::bsSizeLimit);
  source->SetBloatLimit(30);
  source->SetParsimonyCoefficient(0.5);
  source->SetTarpeianProbability(0.5);
  source->SetInitialPopulation(6);
  // Replaces the depth of 5 set above, so 3 is the value that is saved and expected back.
  source->SetInitializationDepth(3);
  // Evolving gives the document a population and a generation number to carry, besides the
  // settings.
  source->Evolve(2);

  TMemoryStream stream;
  source->SaveToStream(&stream);
  stream.SetPosition(0);
  // Built by the same function as the source, because handlers are code and do not travel in the
  // document. Without them the loaded programs could not be evaluated.
  auto target = Arithmetic();
  target->LoadFromStream(&stream);

  EXPECT_EQ(target->GetCrossoverProbability(), 0.75);
  EXPECT_EQ(target->GetInversionProbability(), 0.25);
  EXPECT_EQ(target->GetMutationProbability(), 0.125);
  EXPECT_EQ(target->GetSelectionMethod(), TGASelectionMethod::smTournament);
  EXPECT_EQ(target->GetElitistPct(), 0.5);
  EXPECT_EQ(target->GetTournamentField(), 4);
  EXPECT_EQ(target->GetInitializationMethod(), TGPInitializationMethod::imRampedGrow);
  EXPECT_EQ(target->GetInitializationDepth(), 3);
  EXPECT_EQ(target->GetMutationWeights(), source->GetMutationWeights());
  EXPECT_EQ(target->GetMutationWeightSum(), 25u + 25 + 3 + 7);
  EXPECT_EQ(target->GetSelectionNonTerminalsProbability(), 0.5);
  EXPECT_EQ(target->GetPointMutationMethod(), TGPPointMutationMethod::pmmPerTree);
  EXPECT_EQ(target->GetPointMutationProbability(), 0.375);
  EXPECT_EQ(target->GetGeneration(), source->GetGeneration());
  // The strategies and their coefficients are not part of the document.
  EXPECT_EQ(target->GetBloatStrategy(), TGPBloatStrategy::bsNone);
  // The source had 30, so 10 here is the target's own default, left untouched by the load. The
  // coefficient and probability below follow the same pattern.
  EXPECT_EQ(target->GetBloatLimit(), 10);
  EXPECT_EQ(target->GetParsimonyCoefficient(), DEFAULT_PARSIMONY_COEFFICIENT);
  EXPECT_EQ(target->GetTarpeianProbability(), DEFAULT_TARPEIAN_PROBABILITY);
  // The population comes back program by program, evaluated once into the previous generation.
  ASSERT_EQ(target->GetPopulation()->GetCount(), source->GetPopulation()->GetCount());
  // Compares the text of the programs, position by position. The count is asserted first so that
  // the index is valid in both populations.
  for (Integer i = 0; i < source->GetPopulation()->GetCount(); ++i)
    EXPECT_EQ(target->GetPopulation()->GetItem(i)->GetDNA()->ToString(),
              source->GetPopulation()->GetItem(i)->GetDNA()->ToString());
  ASSERT_EQ(target->GetPreviousGeneration()->GetCount(), target->GetPopulation()->GetCount());
  EXPECT_TRUE(target->GetInitialized());
  // The stream holds the component document, not indented.
  const String text = [&] {
    TMemoryStream again;
    target->SaveToStream(&again);
    return Utf8ToString(std::string(reinterpret_cast<const char*>(again.Memory()), static_cast<size_t>(again.GetSize())));
  }();
  EXPECT_NE(text.find(u"<GeneticProgram"), String::npos);
  // An indented document would have a line break followed by two spaces before a child element, so
  // the absence of that sequence shows the compact form.
  EXPECT_EQ(text.find(u"\n  <"), String::npos);
}

// The whole component comes back from its form stream read before its document, into a
// component made as the first one was: the form brings what the document leaves out (the
// initial population and the bloat control), the document the population and the run's state,
// and the instructions keep their handlers.
TEST(GPDocuments, FormStreamThenDocumentRestoresTheWholeComponent) {
  // Makes the source and the target alike: same instructions, same handlers. The form stream is
  // read into the second one, so what it does not bring, the handlers above all, has to be there
  // already.
  const auto make = [] {
    auto gp = New<TKvGeneticProgramming>(nullptr);
    auto* plus = gp->GetInstructions()->Add();
    plus->SetName(u"plus");
    plus->SetArity(2);
    plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
      r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
    });
    auto* one = gp->GetInstructions()->Add();
    one->SetName(u"one");
    one->SetOperation(gpConstant);
    one->SetValue(1);
    // No variable is defined here, so the context stays empty, and a program's fitness is the
    // number of "one" leaves it has.
    gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
      TKvGPContext<TGAFloat> context;
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
    });
    return gp;
  };
  auto source = make();
  source->SetBloatStrategy(TGPBloatStrategy::bsSizeLimit);
  source->SetBloatLimit(30);
  source->SetInitialPopulation(6);
  source->SetInitializationMethod(TGPInitializationMethod::imRampedGrow);
  source->SetInitializationDepth(3);
  // The form and the document are both written after this, so they describe the same moment of the
  // run.
  source->Evolve(2);
  TMemoryStream form;
  WriteComponent(&form, source.get());
  TMemoryStream document;
  source->SaveToStream(&document);

  auto target = make();
  form.SetPosition(0);
  ReadComponent(&form, target.get());
  document.SetPosition(0);
  target->LoadFromStream(&document);

  EXPECT_EQ(target->GetBloatStrategy(), TGPBloatStrategy::bsSizeLimit);
  EXPECT_EQ(target->GetBloatLimit(), 30);
  EXPECT_EQ(target->GetInitialPopulation(), 6);
  EXPECT_EQ(target->GetInitializationMethod(), TGPInitializationMethod::imRampedGrow);
  EXPECT_EQ(target->GetGeneration(), source->GetGeneration());
  ASSERT_EQ(target->GetPopulation()->GetCount(), source->GetPopulation()->GetCount());
  // Position i of the target's previous generation is compared with position i of the source's
  // population, because loading evaluates the programs into the previous generation. Equal fitness
  // needs both the same program and working handlers.
  for (Integer i = 0; i < source->GetPopulation()->GetCount(); ++i) {
    EXPECT_EQ(target->GetPopulation()->GetItem(i)->GetDNA()->ToString(),
              source->GetPopulation()->GetItem(i)->GetDNA()->ToString());
    // The loaded programs run through the handlers of the component they were loaded into.
    EXPECT_EQ(target->GetPreviousGeneration()->GetItem(i)->GetFitness(),
              source->GetPopulation()->GetItem(i)->GetFitness());
  }
  // A further step shows that the restored state can be continued, not only read: the generation
  // counts on from the saved number.
  target->Evolve(1);
  EXPECT_EQ(target->GetGeneration(), source->GetGeneration() + 1);
}

TEST(GPDocuments, UnknownNamesLeaveSettingsAndAbsentWeightsAreZero) {
  auto gp = Arithmetic();
  // Values other than the defaults, so that a setting left alone can be told from one reset to its
  // default. Fitness and crossover method are not set and are expected to stay at the defaults
  // they started with.
  gp->SetInitializationMethod(TGPInitializationMethod::imGrow);
  gp->SetPointMutationMethod(TGPPointMutationMethod::pmmPerTree);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  TIntf<IXMLDocument> doc = NewXMLDocument();
  // The names in the settings match no value of their enumerations, and the mutation weights are
  // left out altogether. The two cases differ: an unknown name keeps the current setting, while
  // missing weights are read as zero.
  doc->LoadFromXML(
      u"<GeneticProgram><FitnessMethod>fmNothing</FitnessMethod><Reproduction>"
      u"<CrossoverMethod>cmNone</CrossoverMethod><SelectionMethod><Method>smBest</Method></SelectionMethod>"
      u"<InitializationMethod>imRandom</InitializationMethod>"
      u"<PointMutationMethod>pmmSometimes</PointMutationMethod></Reproduction>"
      u"<Domain><Instructions/></Domain></GeneticProgram>");
  gp->LoadFromXML(GetGeneticProgram(doc));
  EXPECT_EQ(gp->GetFitnessMethod(), TGAFitnessMethod::fmMinimize);
  EXPECT_EQ(gp->GetCrossoverMethod(), TGPCrossoverMethod::cmSubtree);
  EXPECT_EQ(gp->GetSelectionMethod(), TGASelectionMethod::smTournament);
  EXPECT_EQ(gp->GetInitializationMethod(), TGPInitializationMethod::imGrow);
  EXPECT_EQ(gp->GetPointMutationMethod(), TGPPointMutationMethod::pmmPerTree);
  // No "MutationWeights": all six weights 0, and so their sum.
  EXPECT_EQ(gp->GetMutationWeightSum(), 0u);
  // Subtree had a non-zero weight in the new component, so the zero comes from the load.
  EXPECT_EQ(gp->GetMutationWeight(TGPMutationMethod::mmSubtree), 0);
}

TEST(GPDocuments, DomainLoadIntoAnUninitialisedComponentKeepsPopulationSizeAndGeneration) {
  auto source = Arithmetic();
  source->SetInitialPopulation(5);
  source->SetInitializationDepth(3);
  source->Evolve(1);
  // Only the domain is saved here, without the surrounding settings, which is why the target's
  // population size and generation are its own to keep.
  TIntf<IXMLGPDomainType> domain = NewGPDomain();
  source->SaveToXML(domain);
  // The fittest individual travels with the domain.
  EXPECT_TRUE(domain->Get_FittestIndividual()->Get_DNA()->HasAttribute(u"Instruction"));

  auto target = Arithmetic();
  // 42 and 7 differ from the source's 5 individuals and its generation, so either value leaking
  // over would be seen.
  target->SetInitialPopulation(42);
  target->SetGeneration(7);
  // Setting the population size and the generation must not initialise the component, otherwise
  // the load below would take the other path.
  ASSERT_FALSE(target->GetInitialized());
  target->LoadFromXML(domain);
  EXPECT_TRUE(target->GetInitialized());
  EXPECT_EQ(target->GetInitialPopulation(), 42);
  EXPECT_EQ(target->GetGeneration(), 7);
  // The setting and the actual population are separate: five loaded programs are present although
  // the initial population stays 42.
  EXPECT_EQ(target->GetPopulation()->GetCount(), 5);

  // A failing load restores them too.
  auto failing = Arithmetic();
  failing->SetInitialPopulation(9);
  failing->SetGeneration(3);
  TIntf<IXMLDocument> bad = NewXMLDocument();
  // The program names an instruction that the component does not have, so the load fails while it
  // is building the population.
  bad->LoadFromXML(u"<GPDomain><Population><Individual><DNA Instruction=\"nowhere\"/></Individual>"
                   u"</Population></GPDomain>");
  EXPECT_THROW(failing->LoadFromXML(GetGPDomain(bad)), EGPException);
  EXPECT_EQ(failing->GetInitialPopulation(), 9);
  EXPECT_EQ(failing->GetGeneration(), 3);
}

// A domain load into a component not initialised yet runs the initialisation first: the
// instructions' OnInitialize handlers set them up before the loaded programs are evaluated, and
// an exception from a handler reaches the caller. A load that fails anywhere leaves the new
// component as it was.
TEST(GPDocuments, DomainLoadIntoANewComponentSetsTheInstructionsUpBeforeEvaluating) {
  auto source = Arithmetic();
  source->SetInitialPopulation(3);
  source->SetInitializationDepth(2);
  // Initialising without evolving is enough: the three programs exist and have their fitness,
  // which is stored below as the expected result for the case where the load succeeds.
  source->Initialize();
  TIntf<IXMLGPDomainType> domain = NewGPDomain();
  source->SaveToXML(domain);
  std::vector<TGAFitness> fitness;
  for (Integer i = 0; i < 3; ++i) fitness.push_back(source->GetPopulation()->GetItem(i)->GetFitness());

  // The expected order is the component's own handler first, then the instructions in collection
  // order. The cases below are prefixes of this list, cut after the call that raises.
  const std::vector<String> setUp = {u"initialise", u"set up plus", u"set up x", u"set up one"};
  const struct {
    const char* Name;
    String Raising;  // the call that raises
    std::vector<String> Calls;
  } cases[] = {
      {"the handlers run", u"", {setUp[0], setUp[1], setUp[2], setUp[3], u"evaluate", u"evaluate", u"evaluate"}},
      {"the component's initialisation raises", u"initialise", {setUp[0]}},
      {"an instruction's initialisation raises", u"set up x", {setUp[0], setUp[1], setUp[2]}},
      {"the evaluation raises", u"evaluate", {setUp[0], setUp[1], setUp[2], setUp[3], u"evaluate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The application gives plus its code when the instructions are set up.
    auto target = New<TTestGP>(nullptr);
    Add(*target, u"plus", gpFunction, 2);
    Add(*target, u"x", gpVariable);
    Add(*target, u"one", gpConstant)->SetValue(1);
    target->SetInitialPopulation(42);
    target->SetGeneration(7);
    // The initialisation builds no program: a depth past the limits (one function, so depth 1)
    // does not stop the load.
    TKvGeneticLimits limits;
    limits.MaxInitializationDepth = 0;
    target->SetLimits(limits);
    std::vector<String> calls;
    // Records the name before it throws, so the call that raises is the last entry of the trace.
    // The handlers refer to this iteration's variables, which is why every case builds its own
    // target.
    const auto call = [&](const String& Name) {
      calls.push_back(Name);
      if (Name == c.Raising) throw EGPException(u"refused by " + Name);
    };
    target->SetOnInitialization([&](TObject*, bool&) { call(u"initialise"); });
    for (Integer i = 0; i < 3; ++i) {
      TKvGPInstruction<TGAFloat>* item = target->GetInstructions()->GetItem(i);
      // The item is captured by value because the variable ends with its loop pass, long before
      // the load calls the handler. The rest is captured by reference and outlives the load.
      item->SetOnInitialize([&, item](TObject*) {
        call(u"set up " + item->GetName());
        if (item->GetName() == u"plus")
          item->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* x, TGAFloat& r) {
            r = n->GetChild(0)->Execute(x) + n->GetChild(1)->Execute(x);
          });
      });
    }
    // Evaluation is recorded once per program, hence three entries in the first case and a single
    // one where the first evaluation raises.
    target->SetOnEvaluateFitness([&](TObject*, TKvIndividual* Item, TGAFitness& F) {
      call(u"evaluate");
      TKvGPContext<TGAFloat> context;
      context.GetValues()->AddOrSetValue(u"x", 2);
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
    });
    // The message has to be the handler's own, which shows that the exception reaches the caller
    // unchanged rather than being swallowed or replaced.
    EXPECT_EQ(RaisedMessage([&] { target->LoadFromXML(domain); }), c.Raising.empty() ? u"" : u"refused by " + c.Raising);
    EXPECT_EQ(calls, c.Calls);
    EXPECT_EQ(target->GetInitialPopulation(), 42);
    EXPECT_EQ(target->GetGeneration(), 7);
    EXPECT_EQ(target->GetInitialized(), c.Raising.empty());
    // Still three in each case: neither a completed load nor a failed one adds or removes
    // instructions.
    EXPECT_EQ(target->GetInstructions()->GetCount(), 3);
    if (c.Raising.empty()) {
      ASSERT_EQ(target->GetPopulation()->GetCount(), 3);
      // The population is in the saved order, so the fitness values match by index.
      for (Integer i = 0; i < 3; ++i) EXPECT_EQ(target->GetPopulation()->GetItem(i)->GetFitness(), fitness[static_cast<size_t>(i)]);
    } else {
      EXPECT_EQ(target->GetPopulation()->GetCount(), 0);
      EXPECT_EQ(target->GetPreviousGeneration(), nullptr);
    }
  }
}

TEST(GPDocuments, FileRoundTripAndUnreadableFileNamesTheFile) {
  auto source = Arithmetic();
  source->SetInitialPopulation(4);
  source->SetInitializationDepth(2);
  source->SetTournamentField(3);
  source->Evolve(1);
  const String file = Utf8ToString(::testing::TempDir()) + u"gp_component.xml";
  source->SaveToFile(file);
  auto target = Arithmetic();
  target->LoadFromFile(file);
  EXPECT_EQ(target->GetTournamentField(), 3);
  EXPECT_EQ(target->GetPopulation()->GetCount(), 4);
  // A try block instead of EXPECT_THROW, because the message is examined too: it must contain the
  // name of the file that could not be read. FAIL leaves the test if nothing is raised.
  try {
    target->LoadFromFile(file + u".missing");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(u"gp_component.xml.missing"), String::npos);
  }
}

// A constant mutation handler that overflows leaves a constant that no document holds: the
// component's and the executor's saves refuse it and write nothing, an existing file stays.
TEST(GPDocuments, AConstantMutatedPastTheFloatRangeIsRefusedBySaves) {
  auto gp = Arithmetic();
  gp->SetInitialPopulation(4);
  gp->SetInitializationDepth(2);
  // The default weights give constant mutation a share of 0, so evolving does not call this
  // handler and the first save still has finite constants. It runs only through the direct calls
  // below.
  gp->SetOnConstantMutation([](TObject*, TKvGPNode<TGAFloat>* Node) { Node->SetValue(Node->GetValue() * 1e300); });
  gp->Evolve(1);
  const String file = Utf8ToString(::testing::TempDir()) + u"gp_overflow.xml";
  gp->SaveToFile(file);
  const auto contents = [&file] {
    TBytesStream bytes;
    bytes.LoadFromFile(file);
    return bytes.Bytes();
  };
  // Keeps the bytes of a good save, to show later that a refused one leaves the existing file
  // neither truncated nor rewritten.
  const TBytes saved = contents();

  // A program whose root is the constant, mutated twice: 1e300, then infinity.
  auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(gp->GetPopulation()->GetItem(0));
  // With a single node, the constant is the only thing the mutation can pick. The steps are 1,
  // then 1e300, then 1e600, which is beyond the largest double of about 1.8e308 and becomes
  // infinity.
  program->AssignDNA(gp->CreateNode(gp->GetInstructions()->FindItemName(u"one"), nullptr));
  gp->DoConstantMutation(program);
  gp->DoConstantMutation(program);
  // If the value were still finite the refusals below would prove nothing, so the test stops here
  // in that case.
  ASSERT_TRUE(std::isinf(program->GetDNA()->GetValue()));

  TMemoryStream stream;
  EXPECT_THROW(gp->SaveToStream(&stream), EGPException);
  // The size stays 0, so the constant is refused before the first byte is written. The same stream
  // is used for the executor's save further down and must still be empty there.
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_THROW(gp->SaveToFile(file), EGPException);
  EXPECT_EQ(contents(), saved);

  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  executor->SetInstructions(gp->GetInstructions());
  executor->SetGPProgram(program->GetDNA());
  EXPECT_THROW(executor->GetGPProgramLines(), EGPException);  // the program text
  EXPECT_THROW(executor->SaveToStream(&stream), EGPException);
  EXPECT_EQ(stream.GetSize(), 0);
}

// String constants that are blank or hold a carriage return come back as they were written, in
// the instruction set and in the programs, and a second save writes the same document.
TEST(GPDocuments, BlankAndCarriageReturnConstantsRoundTrip) {
  // Texts that XML handling easily alters: a parser turns a literal carriage return into a line
  // feed, and text made only of white space is often dropped as formatting.
  const char16_t* const texts[] = {u" ", u"\t", u"\n", u"a\rb", u"end\r"};
  auto source = New<TKvGeneticProgrammingVariant>(nullptr);
  TKvGPInstruction<Variant>* join = source->GetInstructions()->Add();
  join->SetName(u"join");
  join->SetArity(2);
  for (size_t i = 0; i < std::size(texts); ++i) {
    TKvGPInstruction<Variant>* constant = source->GetInstructions()->Add();
    constant->SetName(u"c" + IntToStr(static_cast<Integer>(i)));
    constant->SetOperation(gpConstant);
    constant->SetValue(Variant(texts[i]));
  }
  // Gives a fixed fitness without executing the program, so join needs no handler and the strings
  // are never combined.
  const auto unit = [](TObject*, TKvIndividual*, TGAFitness& F) { F = 1; };
  source->SetOnEvaluateFitness(unit);
  source->SetInitialPopulation(8);
  source->SetInitializationDepth(3);
  source->Evolve(1);
  TStringStream saved;
  source->SaveToStream(&saved);

  // Starts without instructions, so the ones looked up by name below were created by the load.
  auto target = New<TKvGeneticProgrammingVariant>(nullptr);
  target->SetOnEvaluateFitness(unit);
  TStringStream input(saved.DataString());
  target->LoadFromStream(&input);
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    const TKvGPInstruction<Variant>* constant = target->GetInstructions()->GetItemByName(u"c" + IntToStr(static_cast<Integer>(i)));
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant->GetValue().AsString(), texts[i]);
  }
  target->EvaluateFitness();  // the statistics and the fittest individual, as the source had them
  TStringStream again;
  target->SaveToStream(&again);
  EXPECT_EQ(again.DataString(), saved.DataString());
}

// Variant constants of every type come back as text (a document holds no variant types): the
// text of a number reads back to the number it was, whatever the process's decimal separator,
// a string comes back as itself, and a second save writes the same document.
TEST(GPDocuments, VariantConstantsOfEveryTypeRoundTripAsTheirText) {
  // Pairs each value with the text expected after the load. Unassigned and null variants both come
  // back as empty text, so the two can no longer be told apart.
  std::vector<std::pair<Variant, String>> values = {
      {Variant(true), u"True"}, {Variant(false), u"False"}, {Variant(), u""}, {Variant::Null(), u""}};
  for (const int64_t n : roundtrip::EdgeInt64s()) values.emplace_back(Variant(n), IntToStr(n));
  // No expected text is given for doubles, because they are checked by reading the text back as a
  // number.
  for (const double d : roundtrip::EdgeDoubles()) values.emplace_back(Variant(d), String());
  // Lone surrogates and the NUL character are left out, since XML 1.0 cannot represent them.
  for (const String& text : roundtrip::EdgeTexts(3, {.LoneSurrogates = false, .Nul = false}, 20))
    values.emplace_back(Variant(text), text);
  TFormatSettings comma = FormatSettings();
  comma.DecimalSeparator = u',';
  const TFormatSettings kept = FormatSettings();
  // The comma applies process-wide while the source is saved and is undone before the load. A save
  // that used the process's format would write 1.5 as "1,5", which the invariant format used below
  // does not read back.
  SetFormatSettings(comma);
  auto source = New<TKvGeneticProgrammingVariant>(nullptr);
  for (size_t i = 0; i < values.size(); ++i) {
    TKvGPInstruction<Variant>* constant = source->GetInstructions()->Add();
    constant->SetName(u"c" + IntToStr(static_cast<Integer>(i)));
    constant->SetOperation(gpConstant);
    constant->SetValue(values[i].first);
  }
  TStringStream saved;
  source->SaveToStream(&saved);
  SetFormatSettings(kept);

  auto target = New<TKvGeneticProgrammingVariant>(nullptr);
  TStringStream input(saved.DataString());
  target->LoadFromStream(&input);
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    const TKvGPInstruction<Variant>* constant =
        target->GetInstructions()->GetItemByName(u"c" + IntToStr(static_cast<Integer>(i)));
    ASSERT_TRUE(constant);
    const String text = constant->GetValue().AsString();
    if (values[i].first.VarType() == varDouble) {
      const double d = values[i].first.AsDouble();
      const double back = StrToFloat(text, TFormatSettings::Invariant());
      // Compares bit patterns, because == would accept 0.0 where -0.0 was saved.
      EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d)) << StringToUtf8(text);
    } else {
      EXPECT_EQ(text, values[i].second);
    }
  }
  TStringStream again;
  target->SaveToStream(&again);
  // By now the target's constants are strings and the usual separator is back, yet the document is
  // the same, so neither the variant type nor the separator leaves a trace in it.
  EXPECT_EQ(again.DataString(), saved.DataString());
}
