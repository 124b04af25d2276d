/*
 * Checks the string matching helpers and the conversions between line numbers and character
 * offsets. Matching is tested in layers: the compare functions picked by option and case
 * sensitivity, then single matches that may skip a word, then searches through a list of entries.
 * Offsets are tested for a plain text and for a string list, which count line breaks differently.
 * The fixture keeps the shared user locale at en-US during a test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

using namespace kv;

namespace {

class HelperFunctionsMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = UserLocale();
    SetUserLocale(u"en-US");
  }
  // The locale is shared beyond this fixture, so the value saved in SetUp has to go back even when
  // an expectation failed.
  void TearDown() override { SetUserLocale(FSaved); }

 private:
  String FSaved;
};

using enum TCompareStringsOption;

std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

TEST_F(HelperFunctionsMatch, CompareFunctionCombinations) {
  struct Case {
    TCompareStringsOption Option;
    // The part looked for comes first and the text second, which is the order of the compare
    // functions. IsMatchStr and IsMatchText take them the other way round.
    const char16_t* Sub;
    const char16_t* Text;
    // An empty part matches as a start and as an end but not as a contained text, so callers
    // cannot treat the options alike for empty input.
    bool Sensitive, Insensitive;
  } cases[] = {
      {csoStartsWith, u"Ab", u"Abc", true, true},
      {csoStartsWith, u"ab", u"Abc", false, true},
      {csoStartsWith, u"bc", u"Abc", false, false},
      {csoStartsWith, u"\u00C4", u"\u00E4x", false, true},
      {csoStartsWith, u"", u"Abc", true, true},
      {csoStartsWith, u"Abcd", u"Abc", false, false},
      {csoEndsWith, u"Bc", u"aBc", true, true},
      {csoEndsWith, u"BC", u"aBc", false, true},
      {csoEndsWith, u"aB", u"aBc", false, false},
      {csoEndsWith, u"", u"aBc", true, true},
      {csoContains, u"rown", u"Brown fox", true, true},
      {csoContains, u"ROWN", u"Brown fox", false, true},
      {csoContains, u"fax", u"Brown fox", false, false},
      {csoContains, u"SS", u"stra\u00DFe", false, true},  // upper-cased, the sharp s is SS
      {csoContains, u"", u"Brown fox", false, false},     // the position search finds no empty text
      {csoEquals, u"Same", u"Same", true, true},
      {csoEquals, u"same", u"Same", false, true},
      {csoEquals, u"Same ", u"Same", false, false},
      {csoEquals, u"", u"", true, true},
      {csoEquals, u"e\u0301", u"\u00E9", true, true},  // canonically equivalent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Sub) + " / " + U8(c.Text) + " option " + std::to_string(static_cast<int>(c.Option)));
    // The lookup returns a plain function pointer, called at once. The flag chooses the
    // case-sensitive column when true and the other one when false.
    EXPECT_EQ(GetStrCompareFunction(true, c.Option)(c.Sub, c.Text), c.Sensitive);
    EXPECT_EQ(GetStrCompareFunction(false, c.Option)(c.Sub, c.Text), c.Insensitive);
  }
  // Comparing addresses shows that the library functions themselves are handed out for this
  // option, not wrappers around them.
  EXPECT_EQ(GetStrCompareFunction(true, csoContains), &KvAnsiContainsStr);
  EXPECT_EQ(GetStrCompareFunction(false, csoContains), &KvAnsiContainsText);
}

TEST_F(HelperFunctionsMatch, IsMatchWithWordSkipping) {
  struct Case {
    TCompareStringsOption Option;
    const char16_t* Text;
    const char16_t* Sub;
    // Skipping shortens the text before the comparison: for a start match everything up to the
    // first blank goes, for an end match everything from the last blank on. Mr Smith becomes
    // Smith, so Smi matches; Smith Jr also becomes Smith, so ith matches.
    Integer Skip;
    bool Str, Text_;
  } cases[] = {
      {csoStartsWith, u"Mr Smith", u"Smi", 1, true, true},
      {csoStartsWith, u"Mr Smith", u"Smi", 0, false, false},
      {csoStartsWith, u"Mr Smith", u"smi", 7, false, true},     // any count above 0 skips one word
      {csoStartsWith, u"Dr J Smith", u"J Sm", 2, true, true},  // only the first blank
      {csoStartsWith, u"Smith", u"Smi", 1, true, true},        // no blank: the text stays
      {csoStartsWith, u"Mr Smith", u"Mr", 1, false, false},
      {csoEndsWith, u"Smith Jr", u"ith", 1, true, true},
      {csoEndsWith, u"Smith Jr", u"ith", 0, false, false},
      {csoEndsWith, u"Smith Jr", u"ITH", 1, false, true},
      {csoEndsWith, u"A B C", u"A B", 1, true, true},          // only the last blank
      {csoContains, u"Mr Smith", u"Mr", 1, true, true},        // other modes skip nothing
      {csoEquals, u"Mr Smith", u"Smith", 1, false, false},
      {csoEquals, u"Mr Smith", u"mr smith", 1, false, true},
      {csoStartsWith, u"Mr Sm", u"Smith", 1, false, false},    // longer than the shortened text
      {csoContains, u"abc", u"abcd", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Text) + " / " + U8(c.Sub));
    EXPECT_EQ(IsMatchStr(c.Option, c.Text, c.Sub, c.Skip), c.Str);
    EXPECT_EQ(IsMatchText(c.Option, c.Text, c.Sub, c.Skip), c.Text_);
  }
}

TEST_F(HelperFunctionsMatch, FindMatchReturnsTheFirstMatchingEntry) {
  const std::vector<String> names = {u"Jones", u"smith", u"Smith", u"Sm"};
  // With the first word skipped, Smith is tested against each entry in turn. The entry smith fails
  // on letter case, so index 2 wins, and Sm at index 3 would match but comes later. Without letter
  // case the search already stops at index 1.
  EXPECT_EQ(FindMatchStr(csoStartsWith, u"Mr Smith", names, 1), 2);
  EXPECT_EQ(FindMatchText(csoStartsWith, u"Mr Smith", names, 1), 1);
  // The entries are looked for inside the text and not the reverse: Smithers contains Smith.
  EXPECT_EQ(FindMatchStr(csoContains, u"Smithers", names, 0), 2);
  EXPECT_EQ(FindMatchStr(csoEquals, u"Brown", names, 0), -1);
  // An empty list gives -1, the same answer as a list without a match.
  EXPECT_EQ(FindMatchStr(csoEquals, u"Brown", std::span<const String>(), 0), -1);
  EXPECT_EQ(FindMatchText(csoEndsWith, u"x", std::span<const String>(), 1), -1);
  EXPECT_EQ(FindMatchText(csoEndsWith, u"Smith Jr", {u"Jr", u"SMITH"}, 1), 1);
  EXPECT_EQ(FindMatchStr(csoEquals, u"x", {}, 0), -1);
}

TEST_F(HelperFunctionsMatch, LineOffsetConversions) {
  // Text: a line break (CR LF or a lone CR) counts one character; a lone LF is a character.
  const String text = u"ab\r\ncd\ref\ngh";
  struct TextCase {
    // Lines and offsets count from 0. The breaks sit at offsets 2 and 5, so the lines start at 0,
    // 3 and 6. A negative line and a line past the last both give 0.
    Integer Line, Start;
  } starts[] = {{0, 0}, {-3, 0}, {1, 3}, {2, 6}, {3, 0}};
  for (const TextCase& c : starts) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(GetSelStart(text, c.Line), c.Start);
  }
  struct IndexCase {
    Integer Offset, Line;
  } indexes[] = {{-1, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 2}, {12, 2}, {100, 2}};
  for (const IndexCase& c : indexes) {
    SCOPED_TRACE(c.Offset);
    EXPECT_EQ(GetSelStartIndex(text, c.Offset), c.Line);
  }
  EXPECT_EQ(GetSelStart(u"ab\r\ncd", 1), 3);
  EXPECT_EQ(GetSelStartIndex(u"ab\r\ncd", 3), 1);
  EXPECT_EQ(GetSelStartIndex(u"ab\r\ncd", 2), 0);
  EXPECT_EQ(GetSelStart(u"ab\r", 1), 3);  // the empty line after a final break
  EXPECT_EQ(GetSelStartIndex(u"", 5), 0);

  // String list: every line break counts two characters.
  TStringList lines;
  lines.Add(u"ab");
  lines.Add(u"cd");
  lines.Add(u"");
  lines.Add(u"efg");
  struct ListStart {
    Integer Line, Start;
  } listStarts[] = {{0, 0}, {-1, 0}, {1, 4}, {2, 8}, {3, 10}, {4, 15}, {9, 15}};
  for (const ListStart& c : listStarts) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(GetSelStart(&lines, c.Line), c.Start);
  }
  struct ListIndex {
    Integer Offset, Line;
  } listIndexes[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}, {14, 3}, {15, 3}, {99, 3}};
  for (const ListIndex& c : listIndexes) {
    SCOPED_TRACE(c.Offset);
    EXPECT_EQ(GetSelStartIndex(&lines, c.Offset), c.Line);
  }
  // Round trip: the start of every line lies in that line.
  for (Integer i = 0; i < lines.GetCount(); ++i) EXPECT_EQ(GetSelStartIndex(&lines, GetSelStart(&lines, i)), i);

  TStringList empty;
  // An empty list has no line to point at and gives -1, while an empty text gives 0 above. Callers
  // of the list form must allow for that before indexing.
  EXPECT_EQ(GetSelStartIndex(&empty, 0), -1);
  EXPECT_EQ(GetSelStart(&empty, 3), 0);
}
