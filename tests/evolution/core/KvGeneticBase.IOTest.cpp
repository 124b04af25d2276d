/*
 * Checks how the settings of the genetic component leave it and come back: as descriptive text, as
 * a component form, and as an XML document in a stream or file. The form tests use
 * TPublishedGeneComponent, whose property list decides what is streamed, while the XML tests save
 * one component and load another or load documents written by hand. A load that meets a bad number
 * must throw and keep the earlier settings, and a save that fails must keep the earlier file.
 * Number formatting is process-wide state, so the test that changes it does so through
 * TCommaDecimals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

// The test component publishes the six float settings, as the concrete components do.
class TPublishedGeneComponent : public TGeneComponent, public TPublishedProperties {
  KV_CLASS(TPublishedGeneComponent, TGeneComponent)
 public:
  explicit TPublishedGeneComponent(TComponent* AOwner = nullptr) : TGeneComponent(AOwner) {}
  // When set, saving throws after the document has been filled, which imitates a failure halfway
  // through a save.
  bool FailSaveToXML = false;

  const TPropList& GetPropList() const override {
    using C = TPublishedGeneComponent;
    // The list is built on the first call and shared by all instances. The Stored predicate of
    // each property decides whether its value is written to a form.
    static const TPropList props({
        Property<C>(u"FitnessCutoff", &C::GetFitnessCutoff, &C::SetFitnessCutoff).Stored(&C::IsFitnessCutoffStored),
        Property<C>(u"DiversityLimit", &C::GetDiversityLimit, &C::SetDiversityLimit)
            .Stored(&C::IsDiversityLimitStored),
        Property<C>(u"ElitistPct", &C::GetElitistPct, &C::SetElitistPct).Stored(&C::IsElitistPctStored),
        Property<C>(u"CrossoverProbability", &C::GetCrossoverProbability, &C::SetCrossoverProbability)
            .Stored(&C::IsCrossoverProbabilityStored),
        Property<C>(u"InversionProbability", &C::GetInversionProbability, &C::SetInversionProbability)
            .Stored(&C::IsInversionProbabilityStored),
        Property<C>(u"MutationProbability", &C::GetMutationProbability, &C::SetMutationProbability)
            .Stored(&C::IsMutationProbabilityStored),
    });
    return props;
  }
  void SaveToXML(const TIntf<IXMLGeneticDocumentType>& Doc) override {
    TGeneComponent::SaveToXML(Doc);
    if (FailSaveToXML) throw EGAException(u"save failed midway");
  }
};

// The property names a component's form holds, in order, with their float values.
std::vector<std::pair<String, double>> FormFloats(TComponent* c) {
  // Writes the component to memory and reads the form back by hand, so a test sees exactly what
  // was stored and in which order.
  TMemoryStream s;
  WriteComponent(&s, c);
  s.SetPosition(0);
  TReader r(&s);
  // The signature and two strings precede the properties and have to be read off first.
  r.ReadSignature();
  r.ReadStr();
  r.ReadStr();
  std::vector<std::pair<String, double>> out;
  while (!r.EndOfList()) {
    String name = r.ReadStr();
    // Every value is read as a float, which holds as long as the component publishes nothing but
    // float properties.
    out.emplace_back(name, r.ReadFloat());
  }
  return out;
}

// Switches the process to decimal commas for the life of the object. Saved is initialised before
// the constructor body runs, so it holds the earlier settings, and the destructor puts them back
// even when a test returns early.
struct TCommaDecimals {
  TFormatSettings Saved = FormatSettings();
  TCommaDecimals() {
    TFormatSettings fs = Saved;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    SetFormatSettings(fs);
  }
  ~TCommaDecimals() { SetFormatSettings(Saved); }
};

// Binary mode keeps the bytes unchanged for an exact comparison. A file that cannot be opened
// gives an empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Describe puts the tab text in front of each setting but not of the headings, so a visible dash
// makes the two easy to tell apart in a search.
String Lines(TKvCustomGeneticComponent* c, const String& tab = u"-") {
  TStringList list;
  c->Describe(&list, tab);
  return list.GetText();
}

}  // namespace

TEST(GeneticDescription, DefaultToStringText) {
  auto c = NewGeneComponent();
  EXPECT_EQ(c->ToString(),
            u"Operating Conditions\n"
            u"   Fitness Method = fmMinimize\n"
            u"   Crossover Probability = 98.00%\n"
            u"   Inversion Probability = 10.00%\n"
            u"   Mutation Probability = 1.00%\n"
            u"   Selection Method = smStochasticTournament\n"
            u"Initial Conditions\n"
            u"   Population = 100\n"
            u"There are no Termination Conditions\n");
}

TEST(GeneticDescription, TerminationLinesFollowTheSwitches) {
  auto c = NewGeneComponent();
  c->SetFitnessMethod(TGAFitnessMethod::fmWeightedMaximize);
  c->SetUseFitnessCutoff(true);
  c->SetFitnessCutoff(2.5);
  // The comparison sign follows the direction of the fitness method: a maximising run ends at or
  // above the cutoff, a minimising one at or below it.
  EXPECT_NE(Lines(c.get()).find(u"Termination Conditions\n-Fitness >= 2.5\n"), String::npos);
  c->SetFitnessMethod(TGAFitnessMethod::fmWeightedMinimize);
  EXPECT_NE(Lines(c.get()).find(u"-Fitness <= 2.5\n"), String::npos);

  // The cutoff keeps its value of 2.5, but its line disappears with the switch. The diversity
  // limit then prints its default of 0.02 as 2.00%.
  c->SetUseFitnessCutoff(false);
  c->SetUseDiversityLimit(true);
  String text = Lines(c.get());
  EXPECT_NE(text.find(u"Initial Conditions\n-Population = 100\nTermination Conditions\n-Diversity less than 2.00%\n"),
            String::npos);
  EXPECT_EQ(text.find(u"There are no"), String::npos);

  c->SetUseGenerationLimit(true);
  c->SetGenerationLimit(250);
  c->SetCrossoverProbability(1);
  text = Lines(c.get());
  EXPECT_NE(text.find(u"-Diversity less than 2.00%\n-Maximum number of generations = 250\n"), String::npos);
  // A probability of exactly 1 prints as 100%, without the two decimals that other percentages
  // carry.
  EXPECT_NE(text.find(u"-Crossover Probability = 100%\n"), String::npos);
}

TEST(GeneticDescription, NumbersUseTheProcessDecimalSeparator) {
  TCommaDecimals comma;
  auto c = NewGeneComponent();
  c->SetUseFitnessCutoff(true);
  c->SetFitnessCutoff(0.75);
  const String text = Lines(c.get());
  EXPECT_NE(text.find(u"-Crossover Probability = 98,00%\n"), String::npos);
  EXPECT_NE(text.find(u"-Fitness <= 0,75\n"), String::npos);
}

TEST(GeneticFormStreaming, OnlyFloatsThatDifferFromTheirDefaultsAreWritten) {
  auto c = New<TPublishedGeneComponent>();
  EXPECT_TRUE(FormFloats(c.get()).empty());

  // 0 differs from the default and is written once, by the defined property.
  c->SetMutationProbability(0);
  EXPECT_EQ(FormFloats(c.get()), (std::vector<std::pair<String, double>>{{u"MutationProbability", 0.0}}));

  // Putting the default back must remove the property from the form again, so the loop below
  // accepts only the two names changed here.
  c->SetMutationProbability(MUTATION_PROBABILITY);
  c->SetElitistPct(0.5);
  c->SetFitnessCutoff(0);
  const auto written = FormFloats(c.get());
  ASSERT_FALSE(written.empty());
  for (const auto& [name, value] : written) {
    EXPECT_TRUE(name == u"ElitistPct" || name == u"FitnessCutoff") << StringToUtf8(name);
    EXPECT_EQ(value, name == u"ElitistPct" ? 0.5 : 0.0);
  }
}

TEST(GeneticFormStreaming, FormRoundTripRestoresTheSettings) {
  auto a = New<TPublishedGeneComponent>();
  // The values differ from the defaults, so each is written. The zeros check that a stored 0 is
  // not taken for a missing value.
  a->SetFitnessCutoff(0);
  a->SetDiversityLimit(0.25);
  a->SetElitistPct(0.3);
  a->SetCrossoverProbability(0.6);
  a->SetInversionProbability(0);
  a->SetMutationProbability(0.05);
  TMemoryStream form;
  WriteComponent(&form, a.get());
  // Writing leaves the position at the end of the stream, so it has to go back before reading.
  form.SetPosition(0);
  auto b = New<TPublishedGeneComponent>();
  ReadComponent(&form, b.get());
  EXPECT_EQ(b->GetFitnessCutoff(), 0.0);
  EXPECT_EQ(b->GetDiversityLimit(), 0.25);
  // The comparison is exact because the form keeps the full double; 0.3 would come back changed if
  // it passed through a single.
  EXPECT_EQ(b->GetElitistPct(), 0.3);
  EXPECT_EQ(b->GetCrossoverProbability(), 0.6);
  EXPECT_EQ(b->GetInversionProbability(), 0.0);
  EXPECT_EQ(b->GetMutationProbability(), 0.05);
}

TEST(GeneticSettingsDocument, RoundTripThroughAStream) {
  auto a = NewGeneComponent();
  a->SetFitnessMethod(TGAFitnessMethod::fmWeightedMaximize);
  a->SetGeneration(17);
  a->SetUseDiversityLimit(true);
  a->SetUseFitnessCutoff(true);
  a->SetGenerationLimit(40);
  a->SetUseGenerationLimit(true);
  TMemoryStream stream;
  a->SaveToStream(&stream);
  // The length is passed explicitly, as the stream's memory is not a terminated string.
  const std::string text(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
  // Searching backwards from position 0 can only match at the very start, so this pins the
  // declaration, the root and the first element.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<GeneticDocument>\n  <DiversityLimit>", 0), 0u) << text;

  stream.SetPosition(0);
  auto b = NewGeneComponent();
  b->LoadFromStream(&stream);
  EXPECT_EQ(b->GetFitnessMethod(), TGAFitnessMethod::fmWeightedMaximize);
  EXPECT_EQ(b->GetGeneration(), 17);
  EXPECT_TRUE(b->GetUseDiversityLimit());
  EXPECT_TRUE(b->GetUseFitnessCutoff());
  EXPECT_EQ(b->GetGenerationLimit(), 40);
  EXPECT_TRUE(b->GetUseGenerationLimit());
  EXPECT_EQ(b->GetFitnessCutoff(), 1.0);
  // The diversity limit travels as a single: it comes back rounded, and then differs from
  // its default.
  EXPECT_EQ(b->GetDiversityLimit(), static_cast<double>(0.02f));
  // Loading restores settings and the generation number but does not create a population.
  EXPECT_FALSE(b->GetInitialized());
}

TEST(GeneticSettingsDocument, LoadingAppliesWhatItKnowsAndNothingOfAFailedDocument) {
  auto load = [](TKvCustomGeneticComponent* c, const String& body) {
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(u"<GeneticDocument>" + body + u"</GeneticDocument>");
    c->LoadFromXML(GetGeneticDocument(doc));
  };
  auto c = NewGeneComponent();
  c->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  c->SetGenerationLimit(5);
  load(c.get(), u"<FitnessMethod>fmSomething</FitnessMethod><GenerationLimit>0</GenerationLimit>"
                u"<DiversityLimit>7</DiversityLimit>");
  // The unknown method name is passed over and the earlier method stays, while the limit of 0 is
  // raised to 1.
  EXPECT_EQ(c->GetFitnessMethod(), TGAFitnessMethod::fmMaximize);
  EXPECT_EQ(c->GetGenerationLimit(), 1);
  EXPECT_EQ(c->GetDiversityLimit(), 1.0);  // through the clamping setter

  c->SetDiversityLimit(0.5);
  // The valid 0.1 stands before the bad value, so a loader that applied each element as it read it
  // would leave 0.1 behind instead of 0.5.
  EXPECT_THROW(load(c.get(), u"<DiversityLimit>0.1</DiversityLimit><Generation>x</Generation>"), EConvertError);
  EXPECT_EQ(c->GetDiversityLimit(), 0.5);
  EXPECT_THROW(load(c.get(), u"<DiversityLimit>0.1</DiversityLimit><FitnessCutoff>nan</FitnessCutoff>"),
               EConvertError);
  EXPECT_EQ(c->GetDiversityLimit(), 0.5);
}

// Numbers beyond what the settings hold, and method names that pretty-printers pad with white
// space, read as what they say or are refused: never as another value.
TEST(GeneticSettingsDocument, NumbersAndPaddedNamesReadAsWritten) {
  // Limits above 2147483647 are lowered to it as long as they fit in 32 unsigned bits, so
  // 4294967295 is the last one accepted; 4294967296 and negative numbers are refused. The method
  // names are padded with spaces, line breaks and tabs, and with carriage returns written as
  // character references, which an XML parser does not normalise away.
  const struct {
    const char16_t* Body;
    Integer GenerationLimit;  // 0: the load is refused and changes nothing
    TGAFitnessMethod FitnessMethod;
  } cases[] = {
      {u"<GenerationLimit>3000000000</GenerationLimit>", 2147483647, TGAFitnessMethod::fmMinimize},
      {u"<GenerationLimit>4294967295</GenerationLimit>", 2147483647, TGAFitnessMethod::fmMinimize},
      {u"<GenerationLimit>4294967296</GenerationLimit>", 0, TGAFitnessMethod::fmMinimize},
      {u"<GenerationLimit>-1</GenerationLimit>", 0, TGAFitnessMethod::fmMinimize},
      {u"<FitnessMethod> fmMaximize </FitnessMethod>", 1, TGAFitnessMethod::fmMaximize},
      {u"<FitnessMethod>\n    fmWeightedMaximize\n  </FitnessMethod>", 1, TGAFitnessMethod::fmWeightedMaximize},
      {u"<FitnessMethod>\t&#13;fmWeightedMinimize&#13;</FitnessMethod>", 1, TGAFitnessMethod::fmWeightedMinimize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Body));
    auto component = NewGeneComponent();
    // The start value of 2 differs from every accepted result. A document without a
    // GenerationLimit element brings it to 1 instead of keeping 2.
    component->SetGenerationLimit(2);
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(u"<GeneticDocument>" + String(c.Body) + u"</GeneticDocument>");
    // Zero is free to mark a refusal, because a loaded limit of 0 would end up as 1.
    if (c.GenerationLimit == 0) {
      EXPECT_THROW(component->LoadFromXML(GetGeneticDocument(doc)), EConvertError);
      EXPECT_EQ(component->GetGenerationLimit(), 2);
    } else {
      component->LoadFromXML(GetGeneticDocument(doc));
      EXPECT_EQ(component->GetGenerationLimit(), c.GenerationLimit);
    }
    // This holds for refused documents too, where the method must still be the initial fmMinimize.
    EXPECT_EQ(component->GetFitnessMethod(), c.FitnessMethod);
  }
}

TEST(GeneticSettingsDocument, AFailedSaveLeavesTheOldFileIntact) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "genetic_save_test";
  // Leftovers of an interrupted run would upset the count of directory entries below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "settings.xml";
  const String name = Utf8ToString(file.string());

  auto c = New<TPublishedGeneComponent>();
  c->SetGeneration(3);
  c->SaveToFile(name);
  const std::string before = Slurp(file);
  // The later comparison means something only if the first save really wrote the settings.
  ASSERT_NE(before.find("<Generation>3</Generation>"), std::string::npos);

  // The new number would show up in the file if the failing save had touched it.
  c->SetGeneration(4);
  c->FailSaveToXML = true;
  EXPECT_THROW(c->SaveToFile(name), EGAException);
  EXPECT_EQ(Slurp(file), before);
  // A single entry means that the failed save left no partly written file beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  auto d = NewGeneComponent();
  d->LoadFromFile(name);
  EXPECT_EQ(d->GetGeneration(), 3);
  std::filesystem::remove_all(dir);
}
