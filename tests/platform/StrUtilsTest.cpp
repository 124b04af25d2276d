/*
 * Checks string comparison, case conversion, searching and character classes. Two families run
 * side by side: the Ansi routines follow the user locale and full Unicode case rules, while the
 * plain ones compare code units or fold ASCII letters only. Most tests are tables whose rows hold
 * the expected answer of each routine, so that a row shows where the families part. The locale is
 * a setting shared by all threads, so the fixture sets en-US before each test and puts the former
 * one back afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace kv;

namespace {

// The compare routines promise only the sign of their result, so results are reduced to -1, 0 or 1
// before they are matched with a table.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Pins the user locale for a test and restores the previous one afterwards.
class StrUtils : public ::testing::Test {
 protected:
  // The old locale must be read before it is replaced, as TearDown has no other source for it.
  // TearDown runs even when an assertion ends the test early, so a test may switch locale and
  // leave it so.
  void SetUp() override {
    FSaved = UserLocale();
    SetUserLocale(u"en-US");
  }
  void TearDown() override { SetUserLocale(FSaved); }

 private:
  String FSaved;
};

}  // namespace

TEST_F(StrUtils, OrdinalAndLocaleOrders) {
  // Signs of CompareStr, CompareText, AnsiCompareStr, AnsiCompareText for S1 against S2.
  struct Case { const char16_t* S1; const char16_t* S2; int Str, Text, AnsiStr, AnsiText; } cases[] = {
      {u"a", u"B", 1, -1, -1, -1},        // code units put upper case first; the locale does not
      {u"a", u"A", 1, 0, -1, 0},          // case only: equal without case, lower first with it
      {u"_", u"A", 1, -1, -1, -1},        // CompareText folds to lower case: '_' < 'a'
      {u"\u00E9", u"f", 1, 1, -1, -1},    // é sorts with e in the locale
      {u"\u00E9", u"E", 1, 1, 1, 1},      // the accent still counts without case
      {u"\u00E9", u"e\u0301", 1, 1, 0, 0},  // canonically equivalent forms are the same string
      {u"a\u0001", u"a", 1, 1, 1, 0},     // ignorable control: only case-sensitive compare sees it
      {u"abc", u"abc", 0, 0, 0, 0},
      {u"ab", u"abc", -1, -1, -1, -1},
      {u"", u"a", -1, -1, -1, -1},
  };
  // In the first row 'a' is 97 and 'B' is 66, so CompareStr is positive; CompareText folds to 'a'
  // and 'b' and turns negative, as do both locale compares.
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.S1) + " vs " + StringToUtf8(c.S2));
    EXPECT_EQ(Sign(CompareStr(c.S1, c.S2)), c.Str);
    EXPECT_EQ(Sign(CompareText(c.S1, c.S2)), c.Text);
    EXPECT_EQ(Sign(AnsiCompareStr(c.S1, c.S2)), c.AnsiStr);
    EXPECT_EQ(Sign(AnsiCompareText(c.S1, c.S2)), c.AnsiText);
    // Each order is antisymmetric.
    EXPECT_EQ(Sign(CompareStr(c.S2, c.S1)), -c.Str);
    // Negating the expected value also covers ties, since -0 is 0: strings equal one way round
    // must be equal the other way.
    EXPECT_EQ(Sign(CompareText(c.S2, c.S1)), -c.Text);
    EXPECT_EQ(Sign(AnsiCompareStr(c.S2, c.S1)), -c.AnsiStr);
    EXPECT_EQ(Sign(AnsiCompareText(c.S2, c.S1)), -c.AnsiText);
    // The Same* routines agree with their compare routines.
    EXPECT_EQ(SameStr(c.S1, c.S2), c.Str == 0);
    EXPECT_EQ(SameText(c.S1, c.S2), c.Text == 0);
    EXPECT_EQ(AnsiSameStr(c.S1, c.S2), c.AnsiStr == 0);
    EXPECT_EQ(AnsiSameText(c.S1, c.S2), c.AnsiText == 0);
  }
  // The same pair of umlaut strings separates the two foldings: the locale compare matches them
  // without case, SameText leaves letters outside ASCII as they are.
  EXPECT_TRUE(AnsiSameText(u"\u00C4\u00D6\u00DC", u"\u00E4\u00F6\u00FC"));
  EXPECT_FALSE(SameText(u"\u00C4\u00D6\u00DC", u"\u00E4\u00F6\u00FC"));
}

TEST_F(StrUtils, LocaleChangeReachesThisAndOtherThreads) {
  // German sorts ä with a; Swedish puts it after z.
  SetUserLocale(u"de-DE");
  EXPECT_LT(AnsiCompareStr(u"\u00E4", u"z"), 0);
  SetUserLocale(u"sv-SE");
  EXPECT_EQ(UserLocale(), u"sv-SE");
  EXPECT_GT(AnsiCompareStr(u"\u00E4", u"z"), 0);
  EXPECT_GT(AnsiCompareText(u"\u00C4", u"z"), 0);
  int fromThread = 0;
  // The thread is new and never sets a locale itself, so a positive result shows that it sees the
  // setting made here. The join comes before fromThread is read, which keeps the plain int free of
  // a data race.
  std::thread([&] { fromThread = AnsiCompareStr(u"\u00E4", u"z"); }).join();
  EXPECT_GT(fromThread, 0);
  SetUserLocale(u"de-DE");
  std::thread([&] { fromThread = AnsiCompareStr(u"\u00E4", u"z"); }).join();
  EXPECT_LT(fromThread, 0);
}

TEST_F(StrUtils, MalformedLocaleIsRefusedAndKeepsTheSetting) {
  for (const char16_t* tag : {u"not a locale!", u"x"}) {
    // The refusal must come before anything is stored: the locale is still the en-US from SetUp
    // after each bad tag.
    EXPECT_THROW(SetUserLocale(tag), EArgumentException);
    EXPECT_EQ(UserLocale(), u"en-US");
  }
}

TEST_F(StrUtils, CaseConversion) {
  struct Case { const char16_t* Source; const char16_t* AnsiUpper; const char16_t* AnsiLower; const char16_t* Upper; const char16_t* Lower; } cases[] = {
      {u"stra\u00DFe", u"STRASSE", u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe"},  // ß grows to SS
      {u"\u00C4\u00D6\u00DC", u"\u00C4\u00D6\u00DC", u"\u00E4\u00F6\u00FC", u"\u00C4\u00D6\u00DC", u"\u00C4\u00D6\u00DC"},
      {u"\u00E4\u00F6\u00FC", u"\u00C4\u00D6\u00DC", u"\u00E4\u00F6\u00FC", u"\u00E4\u00F6\u00FC", u"\u00E4\u00F6\u00FC"},
      {u"MiXed 1_z", u"MIXED 1_Z", u"mixed 1_z", u"MIXED 1_Z", u"mixed 1_z"},
      {u"\u0130", u"\u0130", u"i\u0307", u"\u0130", u"\u0130"},  // İ lowers to i + combining dot
      {u"", u"", u"", u"", u""},
  };
  // Upper and Lower change ASCII letters only, so the umlaut rows come back from them untouched.
  // The Ansi results may differ in length from the source: the six characters of the first row
  // become seven in upper case.
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Source));
    EXPECT_EQ(AnsiUpperCase(c.Source), c.AnsiUpper);
    EXPECT_EQ(AnsiLowerCase(c.Source), c.AnsiLower);
    EXPECT_EQ(UpperCase(c.Source), c.Upper);
    EXPECT_EQ(LowerCase(c.Source), c.Lower);
  }
  // Case mapping follows the user locale.
  EXPECT_EQ(AnsiUpperCase(u"i"), u"I");
  // Turkish pairs i with dotted İ and dotless ı with I, so both directions differ from en-US.
  // TearDown undoes the change.
  SetUserLocale(u"tr-TR");
  EXPECT_EQ(AnsiUpperCase(u"i"), u"\u0130");
  EXPECT_EQ(AnsiLowerCase(u"I"), u"\u0131");
}

TEST_F(StrUtils, StartsEndsAndPos) {
  // The part sought is the first argument and the text the second. A part longer than the text
  // gives false, and an empty part matches at either end.
  EXPECT_TRUE(AnsiStartsText(u"\u00C4B", u"\u00E4bc"));
  EXPECT_FALSE(AnsiStartsText(u"bc", u"\u00E4bc"));
  EXPECT_TRUE(AnsiEndsText(u"XYZ", u"abcxyz"));
  EXPECT_FALSE(AnsiEndsText(u"abcxyz!", u"abcxyz"));
  EXPECT_TRUE(AnsiStartsText(u"", u"abc"));
  EXPECT_TRUE(AnsiEndsText(u"", u""));

  EXPECT_TRUE(AnsiStartsStr(u"\u00E4b", u"\u00E4bc"));
  EXPECT_FALSE(AnsiStartsStr(u"\u00C4b", u"\u00E4bc"));
  EXPECT_TRUE(AnsiEndsStr(u"xyz", u"abcxyz"));
  EXPECT_FALSE(AnsiEndsStr(u"XYZ", u"abcxyz"));
  EXPECT_FALSE(AnsiEndsStr(u"abcxyz!", u"abcxyz"));
  EXPECT_TRUE(AnsiStartsStr(u"", u"abc"));
  EXPECT_TRUE(AnsiEndsStr(u"", u""));
  // Positions count from 1 and 0 means not found, so "cb" in "abcb" is at 3. Unlike the starts and
  // ends checks, a search for an empty string finds nothing.
  EXPECT_EQ(AnsiPos(u"cb", u"abcb"), 3);
  EXPECT_EQ(AnsiPos(u"", u"abc"), 0);
  EXPECT_EQ(AnsiPos(u"x", u""), 0);

  struct Case { const char16_t* Sub; const char16_t* S; int32_t Offset; int32_t Want; } cases[] = {
      {u"b", u"abcb", 1, 2}, {u"b", u"abcb", 3, 4}, {u"b", u"abcb", 5, 0}, {u"cb", u"abcb", 1, 3},
      {u"", u"abc", 1, 0},   {u"a", u"abc", 0, 0},  {u"x", u"abc", 1, 0}, {u"abcd", u"abc", 1, 0},
  };
  // Offset is the 1-based position where the search starts, but the result still counts from the
  // start of the string: "b" in "abcb" from 3 gives 4. Offset 5 is past the end and offset 0 is
  // below the range; both give 0, even though "a" does occur in "abc".
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Sub) + " in " + StringToUtf8(c.S));
    EXPECT_EQ(Pos(c.Sub, c.S, c.Offset), c.Want);
  }
}

TEST_F(StrUtils, CharacterClasses) {
  struct Case { Char C; bool Letter, Digit, White, Upper, Lower; Char ToUp, ToLow; } cases[] = {
      {u'A', true, false, false, true, false, u'A', u'a'},
      {u'\u00E9', true, false, false, false, true, u'\u00C9', u'\u00E9'},
      {u'\u00DF', true, false, false, false, true, u'\u00DF', u'\u00DF'},  // no one-to-one upper case
      {u'\u03A9', true, false, false, true, false, u'\u03A9', u'\u03C9'},
      {u'5', false, true, false, false, false, u'5', u'5'},
      {u'\u0663', false, true, false, false, false, u'\u0663', u'\u0663'},  // Arabic-Indic three
      {u' ', false, false, true, false, false, u' ', u' '},
      {u'\t', false, false, true, false, false, u'\t', u'\t'},
      {u'\u00A0', false, false, true, false, false, u'\u00A0', u'\u00A0'},
      {u'_', false, false, false, false, false, u'_', u'_'},
      {u'\xD800', false, false, false, false, false, u'\xD800', u'\xD800'},  // lone surrogate
  };
  // ToUpper and ToLower return a single Char, so ß stays as it is here, while AnsiUpperCase can
  // expand it to SS.
  for (const auto& c : cases) {
    // Traced as a number because the lone surrogate row is not a character that could be printed
    // as text.
    SCOPED_TRACE(static_cast<int>(c.C));
    EXPECT_EQ(IsLetter(c.C), c.Letter);
    EXPECT_EQ(IsDigit(c.C), c.Digit);
    EXPECT_EQ(IsLetterOrDigit(c.C), c.Letter || c.Digit);
    EXPECT_EQ(IsWhiteSpace(c.C), c.White);
    EXPECT_EQ(IsUpper(c.C), c.Upper);
    EXPECT_EQ(IsLower(c.C), c.Lower);
    EXPECT_EQ(ToUpper(c.C), c.ToUp);
    EXPECT_EQ(ToLower(c.C), c.ToLow);
  }
}
