// Documents and form streams from outside: each input below once crashed the process, ran
// out of memory or time, or left the component half loaded. Each is refused with a clear
// exception before anything changes, within the component's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/evolution/BytesPatchKit.h"
#include "tests/evolution/GATestKit.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace gatest;
using kvtest::Patch;

namespace {

// The inputs live in tests/data/evolution (KV_TEST_DATA under CTest).
std::filesystem::path DataFile(const char* Name) {
  const char* root = std::getenv("KV_TEST_DATA");
  const std::filesystem::path dir = root ? std::filesystem::path(root)
                                         : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
  return dir / "evolution" / Name;
}

// The stream buffer iterators take every byte, where formatted reading would skip white space. A
// file that does not open is reported as a failure and gives empty bytes; the test goes on,
// because a function that returns a value cannot use a fatal assertion.
TBytes ReadBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  EXPECT_TRUE(in.good()) << File;
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the action and returns the text of the exception it raised. The marker for "nothing raised"
// is a text of its own, so a missing exception cannot pass for one with an empty message.
// Exceptions of other classes pass through and fail the test.
String MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"<no exception>";
}

// Everything a load may change, with the gene and individual objects themselves.
struct TState {
  Integer Generation, GeneSize, TournamentField, InitialPopulation, InitialDuplicatesRetries;
  TGAFitnessMethod FitnessMethod;
  TGACrossoverMethod CrossoverMethod;
  TGASelectionMethod SelectionMethod;
  double CrossoverProbability, MutationProbability;
  // Addresses are compared, not contents: a load that frees the genes and builds equal ones in
  // their place still counts as a change, because handlers may hold the old objects. The addresses
  // are not followed through this struct.
  std::vector<const TKvGAGene*> Genes;
  std::vector<String> GeneText;  // name, kind, size and offset of each gene
  std::vector<const TKvGAIndividual*> Individuals;
  std::vector<String> IndividualText;  // name and bits of each individual
  // Compares member by member, so a field added above takes part without further work once StateOf
  // fills it.
  bool operator==(const TState&) const = default;
};

TState StateOf(const TKvCustomGeneticAlgorithm* ga) {
  // The values are matched to the fields by position. The first five are all Integers, so two
  // swapped here would still compile; keep this list in the order of the declaration.
  TState s{ga->GetGeneration(), ga->GetGeneSize(), ga->GetTournamentField(), ga->GetInitialPopulation(),
           ga->GetInitialDuplicatesRetries(), ga->GetFitnessMethod(), ga->GetCrossoverMethod(),
           ga->GetSelectionMethod(), ga->GetCrossoverProbability(), ga->GetMutationProbability(),
           {}, {}, {}, {}};
  for (Integer i = 0; i < ga->GetGenes()->GetCount(); ++i) {
    const TKvGAGene* g = ga->GetGenes()->GetItem(i);
    s.Genes.push_back(g);
    // The third gene of the fixture reads "held gtInteger 4@8": 4 bits, placed after two genes of
    // 4 bits each.
    s.GeneText.push_back(g->GetName() + u" " + GetEnumName(g->GetGeneType()) + u" " + IntToStr(g->GetSize()) + u"@" +
                         IntToStr(g->GetOffset()));
  }
  for (Integer i = 0; i < ga->GetPopulation()->GetCount(); ++i) {
    const TKvGAIndividual* item = ga->GetPopulation()->GetItem(i);
    s.Individuals.push_back(item);
    s.IndividualText.push_back(item->GetName() + u" " + Text(item->GetBits()));
  }
  return s;
}

// A component in use, as an application has it: settings away from their defaults, three
// genes, 20 evolved individuals, and a fitness handler that holds a gene, as the README's
// first program does.
struct TLoadedAlgorithm {
  // Held points to a gene that Ga owns. It stays valid only while no load replaces the genes,
  // which is what the tests of refused input rely on.
  std::unique_ptr<TTestAlgorithm> Ga = NewAlgorithm();
  TKvGAGene* Held = nullptr;

  TLoadedAlgorithm() {
    // A fixed seed makes the initial chromosomes and the seven generations repeatable.
    SetRandSeed(7);
    // Two genes of 4 bits and the held one of 4 give a GeneSize of 12. Later tests count on it, on
    // the tournament of 3 and on the population of 20, in their limits and in the bytes and text
    // they patch.
    AddGenes(Ga->GetGenes(), {4, 4});
    Held = Ga->GetGenes()->Add();
    Held->SetName(u"held");
    Held->SetGeneType(TGeneType::gtInteger);
    Held->SetSize(4);
    Ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
    Ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
    Ga->SetTournamentField(3);
    Ga->SetInitialPopulation(20);
    // The handler captures this object's address, so the fixture must stay where it was built.
    // Reading Held at each evaluation also means that evolving after a refused load would touch a
    // freed gene if the load had replaced it.
    Ga->SetOnEvaluateFitness([this](TObject*, TKvIndividual* item, TGAFitness& fitness) {
      fitness = Held->GeneAsInteger(static_cast<TKvGAIndividual*>(item)->GetBits());
    });
    Ga->Evolve(7);
  }
};

}  // namespace

// ---- Documents ------------------------------------------------------------------------------

TEST(GeneticAlgorithmUntrustedInput, RefusedDocumentsChangeNothing) {
  struct TCase {
    const char* File;
    const char16_t* Message;  // a part of the message; empty: any clear exception
  };
  // The population case passes the total limit by one chromosome: 16 of 16777216 bits make exactly
  // 268435456, and 17 make 285212672, although each chromosome alone is within its own limit.
  const TCase cases[] = {
      // A genotype size past the largest Integer once wrapped the bit loops into negative offsets.
      {"doc_genotype_size_max.xml", u"GeneSize 2147483647 exceeds the limit of 16777216"},
      // Eight chromosomes of 2^31 - 64 bits once took 4.2 GB.
      {"doc_eight_huge_chromosomes.xml", u"GeneSize 2147483584 exceeds the limit of 16777216"},
      {"doc_population_bits.xml", u"17 chromosomes of 16777216 bits exceed the limit of 268435456 bits"},
      // A tournament of 2^31 - 1 contestants once took 79 s a generation.
      {"doc_tournament_field_max.xml", u"TournamentField 2147483647 exceeds the limit of 1000"},
      // A float gene past the float layout loaded and evolved, then could never be saved.
      {"doc_float_gene_65.xml", u"Float gene \"x\" holds at most 64 bits besides its sign bit (65 bits)"},
      // These once cut the chromosomes, freed the genes, replaced the population or changed
      // the settings before they failed.
      {"doc_negative_gene_size.xml", u"Invalid size -1 of gene \"b\""},
      {"doc_bad_probability.xml", u""},
      {"doc_bad_second_chromosome.xml", u"Invalid Bit String Input"},
      {"doc_foreign_gene_element.xml", u""},
  };
  // One component goes through all the cases, so damage from one refused document would also show
  // in the cases after it.
  TLoadedAlgorithm fixture;
  TKvCustomGeneticAlgorithm* ga = fixture.Ga.get();
  ASSERT_EQ(ga->GetGeneration(), 7);
  ASSERT_EQ(ga->GetPopulation()->GetCount(), 20);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TState before = StateOf(ga);
    const String message = MessageOf([&] { ga->LoadFromFile(Utf8ToString(DataFile(c.File).string())); });
    // Needed beside the search below: an empty expected part is found in any text, the marker for
    // "no exception" included.
    EXPECT_NE(message, u"<no exception>");
    // A search and not an equality, because a load from a file puts the file's name before the
    // message.
    EXPECT_NE(message.find(c.Message), String::npos) << StringToUtf8(message);
    EXPECT_EQ(StateOf(ga), before);
    // The same through a stream.
    TBytesStream stream(ReadBytes(DataFile(c.File)));
    EXPECT_THROW(ga->LoadFromStream(&stream), Exception);
    EXPECT_EQ(StateOf(ga), before);
  }
  // The handler's gene is the component's own still: evolution goes on.
  EXPECT_EQ(ga->Evolve(1), 1);
  EXPECT_EQ(ga->GetGenes()->GetItem(2), fixture.Held);
}

TEST(GeneticAlgorithmUntrustedInput, LimitsCanBeRaisedAndLowered) {
  auto ga = NewAlgorithm();
  TKvGeneticLimits limits;
  limits.MaxChromosomeBits = 16;
  // The document's 65 bits are past this limit of 16. The same file then loads once the limit is
  // 65, which shows that a value equal to the limit is allowed.
  ga->SetLimits(limits);
  const String small = Utf8ToString(DataFile("doc_float_gene_65_signed.xml").string());
  // The whole message is compared here: the file's name, a colon and the reason.
  EXPECT_EQ(MessageOf([&] { ga->LoadFromFile(small); }), small + u": GeneSize 65 exceeds the limit of 16");
  EXPECT_EQ(ga->GetGenes()->GetCount(), 0);
  limits.MaxChromosomeBits = 65;
  ga->SetLimits(limits);
  ga->LoadFromFile(small);
  EXPECT_EQ(ga->GetGeneSize(), 65);

  // The setters answer to the same limits.
  EXPECT_EQ(MessageOf([&] { ga->SetGeneSize(66); }), u"GeneSize 66 exceeds the limit of 65");
  EXPECT_EQ(MessageOf([&] { ga->SetInitialPopulation(100001); }), u"InitialPopulation 100001 exceeds the limit of 100000");
  EXPECT_EQ(MessageOf([&] { ga->SetTournamentField(1001); }), u"TournamentField 1001 exceeds the limit of 1000");
  EXPECT_EQ(MessageOf([&] { ga->SetInitialDuplicatesRetries(std::numeric_limits<Integer>::max()); }),
            u"InitialDuplicatesRetries 2147483647 exceeds the limit of 1000000");
  // The refused setters left the defaults of 100 and 2 in place.
  EXPECT_EQ(ga->GetInitialPopulation(), 100);
  EXPECT_EQ(ga->GetTournamentField(), 2);
  // A population whose chromosomes together pass the limit is refused before it is made.
  auto fresh = NewAlgorithm();
  // Room for ten chromosomes of 65 bits. The default InitialPopulation of 100 would need 6500
  // bits, so the first Evolve is refused before any individual is made.
  limits.MaxPopulationBits = 65 * 10;
  fresh->SetLimits(limits);
  fresh->SetGeneSize(65);
  fresh->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 0; });
  EXPECT_EQ(MessageOf([&] { fresh->Evolve(1); }),
            u"100 chromosomes of 65 bits exceed the limit of 650 bits per population");
  EXPECT_EQ(fresh->GetPopulation()->GetCount(), 0);
  for (int i = 0; i < 20; ++i) fresh->GetPopulation()->Add();
  // Even a smaller GeneSize is checked against the individuals already there: 20 times 40 is 800
  // bits, past 650. The old size of 65 stays.
  EXPECT_EQ(MessageOf([&] { fresh->SetGeneSize(40); }),
            u"20 chromosomes of 40 bits exceed the limit of 650 bits per population");
  EXPECT_EQ(fresh->GetGeneSize(), 65);
}

TEST(GeneticAlgorithmUntrustedInput, AFloatGeneOfSixtyFiveBitsWithItsSignBitEvolvesAndSaves) {
  auto ga = NewAlgorithm();
  ga->LoadFromFile(Utf8ToString(DataFile("doc_float_gene_65_signed.xml").string()));
  ASSERT_EQ(ga->GetGenes()->GetCount(), 1);
  TKvGAGene* gene = ga->GetGenes()->GetItem(0);
  EXPECT_EQ(gene->GetSize(), 65);
  EXPECT_TRUE(gene->GetPreserveSignBit());
  // The gene belongs to the component and is captured by address, so this handler is valid only
  // until a load replaces the genes.
  ga->SetOnEvaluateFitness([gene](TObject*, TKvIndividual* item, TGAFitness& f) {
    f = gene->GeneAsDouble(static_cast<TKvGAIndividual*>(item)->GetBits());
  });
  SetRandSeed(3);
  EXPECT_EQ(ga->Evolve(2), 2);
  TMemoryStream saved;
  ga->SaveToStream(&saved);
  // Saving leaves the position at the end of the stream; without the rewind the load would find
  // nothing to read.
  saved.SetPosition(0);
  auto copy = NewAlgorithm();
  copy->LoadFromStream(&saved);
  EXPECT_EQ(copy->GetGenes()->GetItem(0)->GetSize(), 65);

  // Without the sign bit 65 bits is no float layout: the setters refuse it, changing nothing.
  EXPECT_EQ(MessageOf([&] { gene->SetPreserveSignBit(false); }),
            u"Float gene \"x\" holds at most 64 bits besides its sign bit (65 bits)");
  EXPECT_TRUE(gene->GetPreserveSignBit());
  // With the sign bit kept, 65 bits leave 64 for the number, which is the most allowed; 66 would
  // leave 65.
  EXPECT_THROW(gene->SetSize(66), EGAException);
  TKvGAGene* wide = ga->GetGenes()->Add();
  // 70 bits are accepted while the gene has no kind, since the bound belongs to the float layout.
  // Changing the kind must therefore check the size again, and a refusal leaves both the kind and
  // the size as they were.
  wide->SetSize(70);
  EXPECT_THROW(wide->SetGeneType(TGeneType::gtFloat), EGAException);
  EXPECT_EQ(wide->GetGeneType(), TGeneType::gtUnknown);
  // The gene was given no name, so the message shows its class name.
  EXPECT_EQ(MessageOf([&] { wide->SetSize(-5); }), u"Invalid size -5 of gene \"TKvGAGene\"");
  EXPECT_EQ(wide->GetSize(), 70);
}

TEST(GeneticAlgorithmUntrustedInput, TheGenerationCounterNeverWraps) {
  auto ga = NewAlgorithm();
  ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
  ga->LoadFromFile(Utf8ToString(DataFile("doc_generation_max.xml").string()));
  ASSERT_EQ(ga->GetGeneration(), std::numeric_limits<Integer>::max());
  const TState before = StateOf(ga.get());
  // One more generation would pass the largest Integer, so both ways of evolving refuse before
  // they touch the population or the counter.
  EXPECT_EQ(MessageOf([&] { ga->Evolve(1); }), u"The generation counter is at its largest value (2147483647)");
  EXPECT_THROW(ga->ParallelEvolve(1), EGAException);
  EXPECT_EQ(StateOf(ga.get()), before);
  TMemoryStream saved;
  ga->SaveToStream(&saved);
  // The stream's memory is raw bytes with no terminator, so the length has to be given.
  const std::string text(reinterpret_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.GetSize()));
  EXPECT_NE(text.find("<Generation>2147483647</Generation>"), std::string::npos);

  // The same count from a form, read into a component that has evolved already.
  auto fromForm = NewAlgorithm();
  fromForm->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
  fromForm->SetGeneSize(4);
  fromForm->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
  // Evolving first makes the component initialised, so the refusal below cannot come from the
  // first-time setup.
  ASSERT_EQ(fromForm->Evolve(1), 1);
  TBytesStream form(ReadBytes(DataFile("form_generation_max.kvf")));
  ReadComponent(&form, fromForm.get());
  // The count read from the form is in force at once: the next step is refused and the counter
  // keeps its value.
  EXPECT_THROW(fromForm->Evolve(1), EGAException);
  EXPECT_EQ(fromForm->GetGeneration(), std::numeric_limits<Integer>::max());
}

// ---- Form streams ---------------------------------------------------------------------------

TEST(GeneticAlgorithmUntrustedInput, RefusedFormsChangeNothing) {
  struct TCase {
    const char* File;
    const char16_t* Message;
  };
  const TCase cases[] = {
      {"form_gene_size_max.kvf", u"GeneSize 2147483647 exceeds the limit of 16777216"},
      {"form_two_huge_genes.kvf", u"Gene size 2147483647 exceeds the limit of 16777216"},
      {"form_initial_population_max.kvf", u"InitialPopulation 2147483647 exceeds the limit of 100000"},
      {"form_negative_gene_size.kvf", u"Invalid size -5 of gene \"TKvGAGene\""},
      {"form_float_gene_65.kvf", u"Float gene \"TKvGAGene\" holds at most 64 bits besides its sign bit (65 bits)"},
      {"form_tournament_field_max.kvf", u"TournamentField 2147483647 exceeds the limit of 1000"},
      {"form_duplicates_retries_max.kvf", u"InitialDuplicatesRetries 2147483647 exceeds the limit of 1000000"},
      // Settings, genes and population read, then a property no component has.
      {"form_fails_at_end.kvf", u"Property NoSuchProperty does not exist"},
  };
  TLoadedAlgorithm fixture;
  TKvCustomGeneticAlgorithm* ga = fixture.Ga.get();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TState before = StateOf(ga);
    TBytesStream stream(ReadBytes(DataFile(c.File)));
    const String message = MessageOf([&] { ReadComponent(&stream, ga); });
    // Each expected part here is non-empty and does not occur in the marker for "no exception", so
    // this one check also proves that the form was refused.
    EXPECT_NE(message.find(c.Message), String::npos) << StringToUtf8(message);
    EXPECT_EQ(StateOf(ga), before);
    // Reading a component puts it in the loading state. A failure halfway must still take it out,
    // or the component would go on behaving as if a form were being read.
    EXPECT_FALSE(ga->GetComponentState().Contains(TComponentStateItem::csLoading));
  }
  EXPECT_EQ(ga->Evolve(1), 1);
}

TEST(GeneticAlgorithmUntrustedInput, AFormReplacesOnlyWhatItHolds) {
  TLoadedAlgorithm fixture;
  TKvCustomGeneticAlgorithm* ga = fixture.Ga.get();
  const TState before = StateOf(ga);
  // Genes only: the genes are the form's, the individuals stay and grow to the new GeneSize.
  TBytesStream signedFloat(ReadBytes(DataFile("form_float_gene_65_signed.kvf")));
  ReadComponent(&signedFloat, ga);
  ASSERT_EQ(ga->GetGenes()->GetCount(), 1);
  EXPECT_EQ(ga->GetGenes()->GetItem(0)->GetSize(), 65);
  EXPECT_EQ(ga->GetGeneSize(), 65);
  const TState after = StateOf(ga);
  // The same objects in the same order: a form without a population must not rebuild the
  // individuals, only resize their chromosomes, here from 12 bits to 65.
  EXPECT_EQ(after.Individuals, before.Individuals);
  EXPECT_EQ(Text(ga->GetPopulation()->GetItem(0)->GetBits()).size(), 65u);
  EXPECT_EQ(after.Generation, before.Generation);

  // A whole component written and read back: the genes and population are the written ones.
  auto source = NewAlgorithm();
  AddGenes(source->GetGenes(), {3, 5});
  // The names n0 to n3 let the check below tell that the last individual is the written one and
  // not one of the 20 that were there.
  for (int i = 0; i < 4; ++i) source->GetPopulation()->Add()->SetName(u"n" + IntToStr(i));
  source->SetGeneration(11);
  TMemoryStream form;
  WriteComponent(&form, source.get());
  form.SetPosition(0);
  ReadComponent(&form, ga);
  EXPECT_EQ(ga->GetGenes()->GetCount(), 2);
  // The two written genes of 3 and 5 bits set the size; the 65 of the form before is gone.
  EXPECT_EQ(ga->GetGeneSize(), 8);
  ASSERT_EQ(ga->GetPopulation()->GetCount(), 4);
  EXPECT_EQ(ga->GetPopulation()->GetItem(3)->GetName(), u"n3");
  EXPECT_EQ(ga->GetGeneration(), 11);
  // The individuals were replaced and not evaluated since, so a fittest individual kept from the
  // old population would point to an object that no longer belongs to it.
  EXPECT_EQ(ga->GetFittestIndividual(), nullptr);
}

// ---- Limits against the settings ---------------------------------------------------------------

TEST(GeneticAlgorithmUntrustedInput, LimitsBelowTheSettingsAreRefusedAndADocumentLoadLeavesTheSettings) {
  TLoadedAlgorithm fixture;
  TKvCustomGeneticAlgorithm* ga = fixture.Ga.get();
  // Each case lowers a single limit to one below what the fixture uses, so the message shows which
  // check refused it. For the total, 20 chromosomes of 12 bits are 240, against a limit of 239.
  const struct {
    const char16_t* Message;
    void (*Lower)(TKvGeneticLimits&);
  } cases[] = {
      {u"InitialPopulation 20 exceeds the limit of 19", [](TKvGeneticLimits& L) { L.MaxPopulation = 19; }},
      {u"TournamentField 3 exceeds the limit of 2", [](TKvGeneticLimits& L) { L.MaxTournamentField = 2; }},
      {u"InitialDuplicatesRetries 10 exceeds the limit of 9", [](TKvGeneticLimits& L) { L.MaxInitialDuplicatesRetries = 9; }},
      {u"GeneSize 12 exceeds the limit of 11", [](TKvGeneticLimits& L) { L.MaxChromosomeBits = 11; }},
      {u"20 chromosomes of 12 bits exceed the limit of 239 bits per population",
       [](TKvGeneticLimits& L) { L.MaxPopulationBits = 239; }},
  };
  for (const auto& c : cases) {
    TKvGeneticLimits limits;
    c.Lower(limits);
    EXPECT_EQ(MessageOf([&] { ga->SetLimits(limits); }), c.Message);
    // The limits are taken as a whole or not at all: after a refusal they still equal the
    // defaults.
    EXPECT_EQ(ga->GetLimits(), TKvGeneticLimits{});
  }

  // A fresh component with the default InitialPopulation of 100 and a limit that allows it:
  // a valid document loads through a stream, keeps InitialPopulation and marks the component
  // initialised.
  TMemoryStream document;
  ga->SaveToStream(&document);
  auto fresh = NewAlgorithm();
  TKvGeneticLimits limits;
  limits.MaxPopulation = 50;
  // The order matters: InitialPopulation must come down to 50 before the limit can, because limits
  // below a current setting are refused.
  EXPECT_EQ(MessageOf([&] { fresh->SetLimits(limits); }), u"InitialPopulation 100 exceeds the limit of 50");
  fresh->SetInitialPopulation(50);
  fresh->SetLimits(limits);
  document.SetPosition(0);
  fresh->LoadFromStream(&document);
  // The document holds 20 individuals, yet InitialPopulation stays 50: it is a setting of the
  // component and is not derived from what was loaded.
  EXPECT_EQ(fresh->GetInitialPopulation(), 50);
  EXPECT_TRUE(fresh->GetInitialized());
  EXPECT_EQ(fresh->GetPopulation()->GetCount(), 20);
  EXPECT_EQ(fresh->GetCrossoverMethod(), TGACrossoverMethod::cmBitBoundary);
  EXPECT_EQ(fresh->GetGeneration(), 7);
}

// ---- One load shape: a failed load of any kind changes nothing -----------------------------

namespace {

std::string Saved(TKvCustomGeneticAlgorithm* ga) {
  TMemoryStream stream;
  ga->SaveToStream(&stream);
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
}

// Text with the first Search after From replaced by To (both must occur).
std::string ReplaceAfter(std::string Text, const std::string& From, const std::string& Search, const std::string& To) {
  // If From is missing, the inner search gives npos and the outer search from there finds nothing
  // either, so one check covers both texts. The text then comes back unchanged, after the failure
  // is recorded.
  const size_t at = Text.find(Search, Text.find(From));
  EXPECT_NE(at, std::string::npos) << Search;
  if (at != std::string::npos) Text.replace(at, Search.size(), To);
  return Text;
}

}  // namespace

TEST(GeneticAlgorithmUntrustedInput, AFailedLoadOfAnyKindChangesNothing) {
  TLoadedAlgorithm fixture;
  TKvCustomGeneticAlgorithm* ga = fixture.Ga.get();
  TKvGeneticLimits limits;
  // Limits close to the fixture's own values, so that small patched numbers already pass them: 30
  // against a tournament of 20, 127 against a population of 50. The fixture itself needs 20 times
  // 12, or 240, of the 480 bits.
  limits.MaxPopulation = 50;
  limits.MaxTournamentField = 20;
  limits.MaxPopulationBits = 480;
  ga->SetLimits(limits);
  // The handler refuses an individual named "refused".
  ga->SetOnEvaluateFitness([held = fixture.Held](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    if (item->GetName() == u"refused") throw EGAException(u"refused by the handler");
    fitness = held->GeneAsInteger(static_cast<TKvGAIndividual*>(item)->GetBits());
  });
  const std::string good = Saved(ga);
  TMemoryStream formStream;
  WriteComponent(&formStream, ga);
  const TBytes form(formStream.Memory(), formStream.Memory() + formStream.GetSize());
  // A property name in the form follows a byte with its length. The 0x0A for ten letters keeps
  // this search from stopping inside "InitialPopulation", whose length byte is 0x11. The literal
  // needs its own length of 11, that byte and the ten letters.
  const std::string populationName("\x0APopulation", 11);
  const auto populationAt = static_cast<std::ptrdiff_t>(
      std::search(form.begin(), form.end(), populationName.begin(), populationName.end()) - form.begin());
  // The name takes 11 of these 16 bytes, so the form breaks off 5 bytes into the population's
  // value, after the start of the property has been read.
  TBytes truncated(form.begin(), form.begin() + populationAt + 16);
  // The last two bytes are taken off, an unknown property is put in, and the two list ends written
  // after it close the form again. The reader thus meets the error only after it has read
  // everything else.
  TBytes propertyAtEnd(form.begin(), form.end() - 2);
  {
    TBytesStream tail;
    TWriter writer(&tail);
    writer.WritePropName(u"NoSuchProperty");
    writer.WriteInteger(1);
    writer.WriteListEnd();
    writer.WriteListEnd();
    const TBytes more = tail.Bytes();
    propertyAtEnd.insert(propertyAtEnd.end(), more.begin(), more.end());
  }

  enum class TKind { kXMLText, kStream, kFile, kForm };
  // Each row fails at a later stage of the load. In the forms only the value byte changes: 0x14
  // (20) to 0x7F (127), size 4 to 0xFB (-5 as a signed byte), and GeneSize 0x0C (12) to 0x64
  // (100), where 20 times 100 is 2000 bits against 480. The last document loses 12 characters,
  // which leaves its closing root tag incomplete.
  const struct {
    const char* Position;
    std::string Document;  // for the document kinds
    TBytes FormBytes;      // for the form kind
  } positions[] = {
      {"a setting past the limits", ReplaceAfter(good, "<Reproduction>", "<TournamentField>3<", "<TournamentField>30<"),
       Patch(form, std::string("\x11InitialPopulation\x02\x14", 20), std::string("\x11InitialPopulation\x02\x7F", 20))},
      {"a gene", ReplaceAfter(good, "<GenoType", "<Size>4</Size>", "<Size>-1</Size>"),
       Patch(form, std::string("\x04Size\x02\x04", 7), std::string("\x04Size\x02\xFB", 7))},
      {"a chromosome", ReplaceAfter(good, "<Chromosomes>", "<Bits>", "<Bits>2"), truncated},
      {"the whole (the evaluation, the bits of the population)", ReplaceAfter(good, "<Chromosomes>", "<Name>TKvGAIndividual</Name>", "<Name>refused</Name>"),
       Patch(form, std::string("\x08GeneSize\x02\x0C", 11), std::string("\x08GeneSize\x02\x64", 11))},
      {"the end", good.substr(0, good.size() - 12), propertyAtEnd},
  };
  const std::string file = StringToUtf8(Utf8ToString(::testing::TempDir()) + u"ga_failed_load.xml");
  for (const auto& p : positions) {
    for (const TKind kind : {TKind::kXMLText, TKind::kStream, TKind::kFile, TKind::kForm}) {
      SCOPED_TRACE(std::string(p.Position) + ", kind " + std::to_string(static_cast<int>(kind)));
      const TState before = StateOf(ga);
      const bool initialized = ga->GetInitialized();
      const String message = MessageOf([&] {
        switch (kind) {
          case TKind::kXMLText: {
            // This road parses the text itself, so a document cut at its end fails here, before
            // the component is asked to load anything.
            const TIntf<IXMLDocument> doc = NewXMLDocument();
            doc->LoadFromXML(Utf8ToString(p.Document));
            ga->LoadFromXML(GetGeneticAlgorithm(doc));
            break;
          }
          case TKind::kStream: {
            TBytesStream stream(TBytes(p.Document.begin(), p.Document.end()));
            ga->LoadFromStream(&stream);
            break;
          }
          case TKind::kFile:
            // The unnamed stream is destroyed at the end of this statement, so the text is flushed
            // and the file closed before the load opens it.
            std::ofstream(file, std::ios::binary) << p.Document;
            ga->LoadFromFile(Utf8ToString(file));
            break;
          case TKind::kForm: {
            TBytesStream stream(p.FormBytes);
            ReadComponent(&stream, ga);
            break;
          }
        }
      });
      EXPECT_NE(message, u"<no exception>");
      EXPECT_EQ(StateOf(ga), before);
      EXPECT_EQ(ga->GetInitialized(), initialized);
      // Comparing the saved text also covers what TState does not list. A plain truth check keeps
      // a failure from printing two whole documents.
      EXPECT_TRUE(Saved(ga) == good);
    }
  }
  std::filesystem::remove(file);
  // As in the test of refused documents, this evaluates through the held gene and so shows that
  // none of the twenty loads replaced it.
  EXPECT_EQ(ga->Evolve(1), 1);
  EXPECT_EQ(ga->GetGenes()->GetItem(2), fixture.Held);
}

// ---- What is saved loads ---------------------------------------------------------------------

TEST(GeneticAlgorithmUntrustedInput, BoundsADocumentCannotHoldAreRefusedAndLargeOnesRoundTrip) {
  auto ga = NewAlgorithm();
  AddGenes(ga->GetGenes(), {8}, TGeneType::gtFloat);
  TKvGAGene* gene = ga->GetGenes()->GetItem(0);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Only the messages can be compared here: a NaN is unequal even to itself, so reading the value
  // back would prove nothing.
  for (const double v : {inf, -inf, nan}) {
    EXPECT_EQ(MessageOf([&] { gene->SetMaxValue(v); }), u"MaxValue must be a finite number");
    EXPECT_EQ(MessageOf([&] { gene->SetMinValue(v); }), u"MinValue must be a finite number");
    EXPECT_EQ(MessageOf([&] { ga->SetFitnessCutoff(v); }), u"FitnessCutoff must be a finite number");
  }
  // Finite values past the single range save and load (the cutoff as the largest single).
  gene->SetMaxValue(1e300);
  ga->SetFitnessCutoff(-1e300);
  TMemoryStream saved;
  ga->SaveToStream(&saved);
  saved.SetPosition(0);
  auto copy = NewAlgorithm();
  copy->LoadFromStream(&saved);
  EXPECT_EQ(copy->GetGenes()->GetItem(0)->GetMaxValue(), 1e300);
  EXPECT_EQ(copy->GetFitnessCutoff(), -static_cast<double>(std::numeric_limits<float>::max()));
}
