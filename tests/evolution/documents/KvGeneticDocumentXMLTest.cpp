/*
 * Checks the XML binding of the GeneticDocument settings: how single, integer, unsigned, Boolean
 * and string fields are read and written, and how files are loaded. The field tests parse literal
 * text or fill a new document and compare its XML. The loading tests write chosen bytes to a
 * temporary file, so that they control the encoding and the malformed content exactly. A wrong
 * root or broken syntax fails on loading, but a value that does not convert fails only when its
 * getter is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "DocumentTestKit.h"
#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/xml/XMLBinding.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kvtest;

namespace {

TIntf<IXMLGeneticDocumentType> Bind(StringView xml) { return GetGeneticDocument(Parse(xml)); }

// Binary mode keeps line ends and the byte order mark untouched. The unnamed stream is closed at
// the end of the statement, so the file is complete before the caller loads it.
void WriteBytes(const String& file, const TBytes& bytes) {
  std::ofstream(StringToUtf8(file), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(XMLValueKinds, AbsentEmptyAndPresentElements) {
  TIntf<IXMLGeneticDocumentType> empty = Bind(
      u"<GeneticDocument><DiversityLimit/><Generation/><GenerationLimit></GenerationLimit>"
      u"<UseFitnessCutoff/><FitnessMethod/></GeneticDocument>");
  TIntf<IXMLGeneticDocumentType> absent = Bind(u"<GeneticDocument/>");
  // The average fitness and the generation limit switch are missing from both documents; the other
  // fields are empty in one and absent in the other.
  for (const auto& d : {empty, absent}) {
    EXPECT_EQ(d->Get_DiversityLimit(), 0.0f);
    EXPECT_EQ(d->Get_AvgFitness(), 0.0f);
    EXPECT_EQ(d->Get_Generation(), 0);
    EXPECT_EQ(d->Get_GenerationLimit(), 0u);
    EXPECT_FALSE(d->Get_UseFitnessCutoff());
    EXPECT_FALSE(d->Get_UseGenerationLimit());
    EXPECT_EQ(d->Get_FitnessMethod(), u"");
  }

  TIntf<IXMLGeneticDocumentType> present = Bind(
      u"<GeneticDocument><DiversityLimit>0.25</DiversityLimit><Generation>-12</Generation>"
      u"<GenerationLimit>4294967295</GenerationLimit><UseFitnessCutoff>TRUE</UseFitnessCutoff>"
      u"<UseDiversityLimit>1</UseDiversityLimit><UseGenerationLimit>True</UseGenerationLimit>"
      u"<FitnessMethod>fmSomething</FitnessMethod></GeneticDocument>");
  EXPECT_EQ(present->Get_DiversityLimit(), 0.25f);
  EXPECT_EQ(present->Get_Generation(), -12);
  // The largest unsigned 32-bit value, which a signed conversion could not hold.
  EXPECT_EQ(present->Get_GenerationLimit(), 4294967295u);
  EXPECT_TRUE(present->Get_UseFitnessCutoff());
  // This field takes the word true, in the spellings above, and reads the text 1 as false without
  // raising. Gene value lists differ: there 1 counts as true.
  EXPECT_FALSE(present->Get_UseDiversityLimit());
  EXPECT_TRUE(present->Get_UseGenerationLimit());
  EXPECT_EQ(present->Get_FitnessMethod(), u"fmSomething");
}

TEST(GeneticDocument, WritesOneElementPerFieldInTheOrderOfFirstWrites) {
  TIntf<IXMLGeneticDocumentType> doc = NewGeneticDocument();
  doc->Set_Generation(1);
  doc->Set_FitnessMethod(u"fmMaximize");
  doc->Set_UseGenerationLimit(true);
  // The second write replaces the text of the existing element, so Generation keeps its first
  // place and now holds 2.
  doc->Set_Generation(2);
  // The single nearest to 0.02 is written with the digits of a double, 0.019999999552965164, and
  // reads back as the same single.
  doc->Set_DiversityLimit(0.02f);
  EXPECT_EQ(doc->GetOwnerDocument()->GetXML(),
            u"<?xml version=\"1.0\"?><GeneticDocument><Generation>2</Generation>"
            u"<FitnessMethod>fmMaximize</FitnessMethod><UseGenerationLimit>true</UseGenerationLimit>"
            u"<DiversityLimit>0.019999999552965164</DiversityLimit></GeneticDocument>");
  EXPECT_EQ(doc->Get_Generation(), 2);
  EXPECT_EQ(doc->Get_DiversityLimit(), 0.02f);
}

TEST(GeneticDocument, SettingsSurviveASaveAndLoadThroughAFile) {
  const String file = TempFile("genetic_document_roundtrip.xml");
  {
    TIntf<IXMLGeneticDocumentType> doc = NewGeneticDocument();
    doc->Set_DiversityLimit(0.125f);
    doc->Set_AvgFitness(-3.5f);
    doc->Set_MaxFitness(1e30f);
    doc->Set_MinFitness(-0.0f);
    doc->Set_FitnessCutoff(1.0f);
    doc->Set_FitnessMethod(u"fmWeightedMaximize");
    // The largest signed 32-bit value; the limit below does the same for the unsigned field.
    doc->Set_Generation(2147483647);
    doc->Set_UseDiversityLimit(true);
    doc->Set_UseFitnessCutoff(false);
    doc->Set_GenerationLimit(4294967295u);
    doc->Set_UseGenerationLimit(true);
    doc->GetOwnerDocument()->SaveToFile(file);
  }
  TIntf<IXMLGeneticDocumentType> doc = LoadGeneticDocument(file);
  EXPECT_EQ(doc->Get_DiversityLimit(), 0.125f);
  EXPECT_EQ(doc->Get_AvgFitness(), -3.5f);
  EXPECT_EQ(doc->Get_MaxFitness(), 1e30f);
  EXPECT_EQ(doc->Get_FitnessCutoff(), 1.0f);
  EXPECT_EQ(doc->Get_FitnessMethod(), u"fmWeightedMaximize");
  EXPECT_EQ(doc->Get_Generation(), 2147483647);
  EXPECT_TRUE(doc->Get_UseDiversityLimit());
  EXPECT_FALSE(doc->Get_UseFitnessCutoff());
  EXPECT_EQ(doc->Get_GenerationLimit(), 4294967295u);
  EXPECT_TRUE(doc->Get_UseGenerationLimit());
}

TEST(GeneticDocument, ReproductionCreatesItsSelectionMethodOnFirstAccess) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  // Binds a Reproduction element as the root of its own document, without the settings around it.
  // The document is still empty, so the call also creates the root, from the given name and class.
  auto repro = GetDocumentRoot<KvGeneticDocumentXML::IXMLReproductionType>(
      doc, u"Reproduction", KvGeneticDocumentXML::TXMLReproductionType::StaticClass());
  EXPECT_EQ(repro->Get_CrossoverProbability(), 0.0f);
  // This access creates SelectionMethod before any probability is written, which is why it comes
  // first in the text below.
  TIntf<IXMLReproductionType_SelectionMethod> sel = repro->Get_SelectionMethod();
  EXPECT_EQ(sel->Get_Method(), u"");
  EXPECT_EQ(sel->Get_ElitistPercent(), 0.0f);
  EXPECT_EQ(sel->Get_TournamentField(), 0);
  repro->Set_MutationProbability(0.01f);
  sel->Set_Method(u"smElitist");
  sel->Set_TournamentField(4);
  // A second access finds the element made earlier instead of adding another one.
  EXPECT_EQ(repro->Get_SelectionMethod()->Get_TournamentField(), 4);
  EXPECT_EQ(doc->GetXML(),
            u"<?xml version=\"1.0\"?><Reproduction><SelectionMethod><Method>smElitist</Method>"
            u"<TournamentField>4</TournamentField></SelectionMethod>"
            u"<MutationProbability>0.009999999776482582</MutationProbability></Reproduction>");
}

TEST(GeneticDocument, LoadRefusesOtherRootsDoctypesAndMalformedText) {
  const String file = TempFile("genetic_document_load.xml");
  // Each call overwrites the same file, so a case sees only its own text.
  auto load = [&file](const std::string& text) {
    WriteBytes(file, TBytes(text.begin(), text.end()));
    return LoadGeneticDocument(file);
  };
  EXPECT_EQ(load("<GeneticDocument><Generation>7</Generation></GeneticDocument>")->Get_Generation(), 7);
  EXPECT_THROW(load("<GeneticAlgorithm/>"), EIntfCastError);
  try {
    load("<!DOCTYPE GeneticDocument [<!ENTITY x \"7\">]><GeneticDocument><Generation>&x;</Generation></GeneticDocument>");
    // Reached only if the load did not raise, in which case the test must not pass silently.
    FAIL();
  } catch (const EDOMParseError& e) {
    // A document type definition is refused as such, so the entity it declares never gets to
    // supply the number.
    EXPECT_NE(e.Message().find(u"document type definition"), String::npos);
  }
  try {
    load("<GeneticDocument><Generation>7</Generation>");
    FAIL();
  } catch (const EDOMParseError& e) {
    // The text is 43 characters long (17 + 12 + 1 + 13). Offset 42 is its last character, where
    // the input ends with GeneticDocument still open. The message starts with the file name.
    EXPECT_EQ(e.Message(), file + u": XML document is not well-formed: Start-end tags mismatch (offset 42)");
  }
  // A missing file fails on opening, with an error of its own and not a parse error.
  EXPECT_THROW(LoadGeneticDocument(file + u".missing"), EFOpenError);
  // A value that does not convert fails when it is read.
  EXPECT_THROW(load("<GeneticDocument><Generation>seven</Generation></GeneticDocument>")->Get_Generation(),
               EConvertError);
}

TEST(GeneticDocument, LoadsAUtf16DocumentWithAByteOrderMark) {
  const String file = TempFile("genetic_document_utf16.xml");
  const String text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<GeneticDocument>\r\n  <Generation>42</Generation>\r\n"
      u"  <FitnessMethod>fm\u00c4</FitnessMethod>\r\n</GeneticDocument>\r\n";
  // GetBytes encodes the text alone, so the byte order mark has to be put in front of it by hand.
  TBytes bytes = TEncoding::Unicode()->GetPreamble();
  const TBytes body = TEncoding::Unicode()->GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  WriteBytes(file, bytes);
  TIntf<IXMLGeneticDocumentType> doc = LoadGeneticDocument(file);
  EXPECT_EQ(doc->Get_Generation(), 42);
  // The letter outside ASCII shows that the bytes were decoded as UTF-16, and the line breaks and
  // indentation between the elements do not get in the way of the fields.
  EXPECT_EQ(doc->Get_FitnessMethod(), u"fm\u00c4");
}
