/*
 * Checks character, case, word, hash and copy-name helpers against tables of input and expected
 * result. Case mapping follows one user locale that the whole process shares, so the fixture saves
 * that locale, sets en-US before a test body runs and puts the saved one back afterwards. Two
 * tests switch to tr-TR halfway, and the rows they check before the switch hold for en-US. Table
 * loops name the current row through SCOPED_TRACE, so a failed expectation can be tied to its
 * input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace kv;

namespace {

class HelperFunctionsChars : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saving must come before the set on the next line, or TearDown would restore en-US
    // instead of the locale that was active before the test.
    FSaved = UserLocale();
    SetUserLocale(u"en-US");
  }
  // Runs after a failed assertion as well, so the tr-TR setting some tests leave behind does not
  // reach the next test.
  void TearDown() override { SetUserLocale(FSaved); }

 private:
  String FSaved;
};

std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

TEST_F(HelperFunctionsChars, CharacterClassesAndMaps) {
  struct Case {
    Char C;
    // The flags are independent: a digit is also a number character, while '+' and '.' are number
    // characters without being digits.
    bool Digit, LetterOrDigit, White, Lower, Upper, NumberChar;
    Char Low, Up;
  } cases[] = {
      {u'7', true, true, false, false, false, true, u'7', u'7'},
      {u'\u0663', true, true, false, false, false, true, u'\u0663', u'\u0663'},  // Arabic-Indic three
      {u'\u00B2', false, false, false, false, false, false, u'\u00B2', u'\u00B2'},  // superscript two: no Nd
      {u'a', false, true, false, true, false, false, u'a', u'A'},
      {u'\u00C9', false, true, false, false, true, false, u'\u00E9', u'\u00C9'},
      {u'\u00DF', false, true, false, true, false, false, u'\u00DF', u'\u00DF'},  // upper case is two letters
      {u'\t', false, false, true, false, false, false, u'\t', u'\t'},
      {u'\u2003', false, false, true, false, false, false, u'\u2003', u'\u2003'},  // em space
      {u'\xD835', false, false, false, false, false, false, u'\xD835', u'\xD835'},  // lone surrogate
      {u'+', false, false, false, false, false, true, u'+', u'+'},
      {u'.', false, false, false, false, false, true, u'.', u'.'},
      {u',', false, false, false, false, false, false, u',', u','},
  };
  for (const Case& c : cases) {
    // The code is traced as a number because one row holds a lone surrogate, which has no valid
    // text form.
    SCOPED_TRACE(static_cast<int>(c.C));
    EXPECT_EQ(KvIsDigit(c.C), c.Digit);
    EXPECT_EQ(KvIsLetterOrDigit(c.C), c.LetterOrDigit);
    EXPECT_EQ(KvIsWhiteSpace(c.C), c.White);
    EXPECT_EQ(KvIsLower(c.C), c.Lower);
    EXPECT_EQ(KvIsUpper(c.C), c.Upper);
    EXPECT_EQ(IsNumberChar(c.C), c.NumberChar);
    EXPECT_EQ(KvToLower(c.C), c.Low);
    EXPECT_EQ(KvToUpper(c.C), c.Up);
  }
  // The maps follow the user locale.
  SetUserLocale(u"tr-TR");
  EXPECT_EQ(KvToUpper(u'i'), u'\u0130');
  EXPECT_EQ(KvToLower(u'I'), u'\u0131');
}

TEST_F(HelperFunctionsChars, CharInSetAndNumberSymbols) {
  EXPECT_TRUE(KvCharInSet(u'\n', {u'\r', u'\n'}));
  EXPECT_FALSE(KvCharInSet(u'x', {u'\r', u'\n'}));
  // An empty list of characters contains nothing, so the answer is false rather than an error.
  EXPECT_FALSE(KvCharInSet(u'x', std::span<const Char>()));
  const std::vector<Char> last = {u'a', u'b', u'\u20AC'};
  EXPECT_TRUE(KvCharInSet(u'\u20AC', last));  // the last entry is compared too

  // Built from single members plus a range, so the checks below cover both ways of filling a set:
  // '-' comes from the list and '5' from the range.
  const TSysCharSet breaks = TSysCharSet{' ', '-', '\''} + TSysCharSet::Range('0', '9');
  EXPECT_TRUE(KvCharInSet('-', breaks));
  EXPECT_TRUE(KvCharInSet('5', breaks));
  EXPECT_FALSE(KvCharInSet('a', breaks));
  EXPECT_TRUE(KvCharInSet(u'5', breaks));
  // Where char is signed, 0xE9 is held as -23, so the lookup has to go by the unsigned code 233.
  // The next check finds the same member through the 16-bit character of that code.
  EXPECT_TRUE(KvCharInSet(static_cast<char>(0xE9), TSysCharSet{static_cast<char>(0xE9)}));
  EXPECT_TRUE(KvCharInSet(u'\u00E9', TSysCharSet{static_cast<char>(0xE9)}));
  // Codes of 256 and above are never in an 8-bit set, whatever their low byte.
  EXPECT_FALSE(KvCharInSet(static_cast<Char>(0x0100 + '-'), breaks));
  EXPECT_FALSE(KvCharInSet(static_cast<Char>(0x0135), breaks));  // low byte '5'
  EXPECT_FALSE(IsNumberSymbol(static_cast<Char>(0x0100 + '+')));
  EXPECT_FALSE(IsNumberSymbol(static_cast<Char>(0x2E2E)));  // low byte '.'
}

TEST_F(HelperFunctionsChars, CaseConversionAndTitleCase) {
  // Whole-string conversion may change the length: six characters become seven. The
  // single-character KvToUpper has room for one result only and leaves the sharp s as it is.
  EXPECT_EQ(KvUpperCase(u"stra\u00DFe"), u"STRASSE");
  EXPECT_EQ(KvLowerCase(u"\u00C4BC"), u"\u00E4bc");
  struct Case {
    const char16_t* Source;
    // A letter is upper-cased when it starts a run of letters and lower-cased inside one.
    // Apostrophes, digits, underscores and hyphens end a run, which is why 2nd becomes 2Nd and
    // o'neil becomes O'Neil.
    const char16_t* Title;
  } cases[] = {
      {u"o'neil mcDONALD 2nd", u"O'Neil Mcdonald 2Nd"},
      {u"", u""},
      {u"HELLO world", u"Hello World"},
      {u"\u00E9T\u00C9", u"\u00C9t\u00E9"},
      {u"\u00DFa", u"Sa"},                 // the first character of "SS"
      {u"a\xD835\xDC00" u"b", u"A\xD835\xDC00" u"B"},  // a surrogate ends the run of letters
      {u"x_y-z", u"X_Y-Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Source));
    EXPECT_EQ(TitleCase(c.Source), c.Title);
  }
  SetUserLocale(u"tr-TR");
  EXPECT_EQ(TitleCase(u"istanbul IZMIR"), u"\u0130stanbul Izm\u0131r");
}

TEST_F(HelperFunctionsChars, FiltersAndCharacterSearch) {
  // The result is a position counted from 1: the comma has index 5, so 6 is expected. That leaves
  // 0 free to mean that none of the characters occurs, which is also the answer for an empty text
  // or an empty character list.
  EXPECT_EQ(ContainsCharacters(u"hello, world", u",;"), 6);
  EXPECT_EQ(ContainsCharacters(u"hello", u",;"), 0);
  EXPECT_EQ(ContainsCharacters(u"", u"a"), 0);
  EXPECT_EQ(ContainsCharacters(u"abc", u""), 0);

  EXPECT_EQ(StringFilter(u"a-b_c-d", u"-_"), u"abcd");
  EXPECT_EQ(StringFilter(u"abc", u"xyz"), u"abc");
  String filtered = u"stale";
  // This form returns whether anything was removed and hands the text back through its last
  // argument. The old content is overwritten in both outcomes, so the argument is valid even after
  // false.
  EXPECT_TRUE(StringFilter(u"(1) 2", u"() ", filtered));
  EXPECT_EQ(filtered, u"12");
  EXPECT_FALSE(StringFilter(u"plain", u"()", filtered));
  EXPECT_EQ(filtered, u"plain");
}

TEST_F(HelperFunctionsChars, ExtractWord) {
  struct Case {
    const char16_t* Text;
    // Counts words from 0, and a negative index acts as 0. An index past the last word returns the
    // whole text, so a,b,c with index 3 gives a,b,c; a caller cannot take an empty result as the
    // sign of a missing word.
    Integer Index;
    const char16_t* Delims;
    const char16_t* Word;
  } cases[] = {
      {u"a,b,c", 0, u",", u"a"},        {u"a,b,c", 1, u",", u"b"},
      {u"a,b,c", 2, u",", u"c"},        {u"a,b,c", 5, u",", u"a,b,c"},  // past the last word
      {u"a,b,c", 3, u",", u"a,b,c"},    {u"a,b,c", -1, u",", u"a"},
      {u"one two;three", 2, u" ;", u"three"},
      {u"solo", 0, u",", u"solo"},      {u"solo", 1, u",", u"solo"},
      {u"a,,b", 1, u",", u""},          {u"a,,b", 2, u",", u"b"},       // empty words count
      {u"a,", 1, u",", u""},            {u",a", 0, u",", u""},
      {u"", 0, u",", u""},              {u"a b", 1, u"", u"a b"},      // no delimiters: one word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Text) + " #" + std::to_string(c.Index));
    EXPECT_EQ(ExtractWord(c.Text, c.Index, c.Delims), c.Word);
  }
}

TEST_F(HelperFunctionsChars, HashValues) {
  // hash * 31 + code, wrapping in 32 bits; long texts sample every (length div 8)-th character.
  struct Case {
    const char16_t* Text;
    // For abc, 97 * 31 + 98 is 3105, and 3105 * 31 + 99 is 96354. With step 3 only the first of
    // the three characters is taken, which leaves 97.
    Cardinal Hash, Step3, Step0;
  } cases[] = {
      {u"", 0u, 0u, 0u},
      {u"a", 97u, 97u, 97u},
      {u"abc", 96354u, 97u, 96354u},
      {u"Hello, World!", 1498789909u, 69745259u, 1498789909u},
      {u"abcdefghijklmnop", 2207330440u, 2872553577u, 2201088264u},
      {u"The quick brown fox jumps over the lazy dog", 2634055139u, 582637935u, 3685539155u},
      {u"\u00E9t\u00E9", 227742u, 233u, 227742u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(CalculateHash(c.Text), c.Hash);
    EXPECT_EQ(CalculateHash(c.Text, 3), c.Step3);
    EXPECT_EQ(CalculateHash(c.Text, 0), c.Step0);
    // Zero and negative steps both mean every character, not the length-based sampling of the
    // default. The 16-character row shows the difference, as its first and last columns disagree.
    EXPECT_EQ(CalculateHash(c.Text, -4), c.Step0);
  }
  // 15 characters take every one; 16 take every second.
  EXPECT_EQ(CalculateHash(u"abcdefghijklmno"), CalculateHash(u"abcdefghijklmno", 1));
  EXPECT_EQ(CalculateHash(u"abcdefghijklmnop"), CalculateHash(u"abcdefghijklmnop", 2));
  // A step past the end takes the first character only.
  EXPECT_EQ(CalculateHash(u"xyz", 1000), static_cast<Cardinal>(u'x'));
}

TEST_F(HelperFunctionsChars, RenameCopy) {
  // Trailing digits are read as a number and raised by one, with no digits counting as 0. Copy is
  // inserted unless the rest already ends with it in some letter case: Item007 gives 7 + 1 and the
  // stem Item, hence ItemCopy8 without the leading zeros.
  struct Case {
    const char16_t* Name;
    const char16_t* Copy;
  } cases[] = {
      {u"Button", u"ButtonCopy1"},       {u"ButtonCopy1", u"ButtonCopy2"},
      {u"Button7", u"ButtonCopy8"},      {u"", u"Copy1"},
      {u"Copy", u"Copy1"},               {u"buttoncopy9", u"buttoncopy10"},
      {u"Item007", u"ItemCopy8"},        {u"42", u"Copy43"},
      {u"Copy2147483646", u"Copy2147483647"},
      {u"Label\u0663", u"Label\u0663Copy1"},  // only 0 to 9 are counted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    EXPECT_EQ(RenameCopy(c.Name), c.Copy);
  }
  // 2147483647 still fits a 32-bit integer, so it converts and the increment fails. The longer
  // number below fails earlier, in the conversion, and therefore raises another exception type.
  EXPECT_THROW(RenameCopy(u"Copy2147483647"), EIntOverflow);
  EXPECT_THROW(RenameCopy(u"Name99999999999"), EConvertError);
}
