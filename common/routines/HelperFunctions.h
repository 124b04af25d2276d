// Free routines of the general-purpose package: character tests and case conversion, string
// filters, words and hashes, copy names, the string-matching family, line/offset conversions
// for edit controls, float comparison and protected division, sets and their text, creating,
// cloning and streaming persistent objects, swapping event handlers, writing text to streams,
// rectangle routines, and the importer of class declarations from Pascal source files.
//
// The routines keep no state and may be called from any thread (on objects that thread may
// use). Matching and case conversion follow the process's user locale (SetUserLocale). Integer
// arithmetic is overflow-checked (EIntOverflow "Integer overflow"), except in the hashes,
// which wrap in unsigned 32-bit arithmetic.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "platform/paslex/CachedPasLex.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Rects.h"
#include "platform/rtl/SysCharSet.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kv {

class TEncoding;
class TReader;
class TStream;
class TStrings;
class TWriter;

// ---------------------------------------------------------------------------------------
// Characters. The classes are Unicode's, per UTF-16 code unit: a surrogate is neither a
// letter nor a digit, nor upper or lower case.

// A decimal digit of any script (general category Nd).
bool KvIsDigit(Char C);
bool KvIsLetterOrDigit(Char C);
bool KvIsWhiteSpace(Char C);
bool KvIsLower(Char C);
bool KvIsUpper(Char C);
// The locale's mapping when it is one character, else the one-to-one Unicode mapping, else C.
Char KvToLower(Char C);
Char KvToUpper(Char C);

// Whether C equals one of Chars (every entry is compared, first to last).
bool KvCharInSet(Char C, std::span<const Char> Chars);
bool KvCharInSet(Char C, std::initializer_list<Char> Chars);
// Whether the 8-bit character C is in Chars.
bool KvCharInSet(char C, const TSysCharSet& Chars);
// Whether C's code is below 256 and in Chars.
bool KvCharInSet(Char C, const TSysCharSet& Chars);

// "+", "-" or "." (and no character of code 256 or above, whatever its low byte).
bool IsNumberSymbol(Char C);
// KvIsDigit or IsNumberSymbol.
bool IsNumberChar(Char C);

// ---------------------------------------------------------------------------------------
// Strings.

// The text upper-cased, lower-cased by the locale (full mapping: the length may change).
String KvUpperCase(StringView S);
String KvLowerCase(StringView S);
// The first letter of every run of letters upper-cased and the others lower-cased, each
// replaced by the first character of its locale mapping; other characters stay:
// "o'neil mcDONALD 2nd" gives "O'Neil Mcdonald 2Nd".
String TitleCase(StringView S);

// The position (from 1) of the first character of S that is one of Chars; 0 when none is.
Integer ContainsCharacters(StringView S, StringView Chars);
// S without the characters that are among Chars, the others in their order.
String StringFilter(StringView S, StringView Chars);
// True when S holds one of Chars; Filtered receives S filtered as above (S itself when the
// result is false).
bool StringFilter(StringView S, StringView Chars, String& Filtered);

// Word WordIndex (from 0) of S, which every character among Delims splits: "a,,b" holds the
// words "a", "" and "b", and "a," the words "a" and "" (an empty word gives ""). A negative
// index gives the first word, an index past the last word the whole of S; a text without
// delimiters is one word.
String ExtractWord(StringView S, Integer WordIndex, StringView Delims);

// hash := hash * 31 + character code, in 32-bit arithmetic that wraps, from 0: over every
// character of a text shorter than 16 characters, else over the characters at positions 1,
// 1 + s, 1 + 2s, ... with s = length div 8. "" hashes to 0.
Cardinal CalculateHash(StringView S);
// The same recurrence over the characters at positions 1, 1 + Step, 1 + 2 * Step, ...; a
// Step below 1 counts as 1.
Cardinal CalculateHash(StringView S, Integer Step);

// The name for a copy: the trailing digits (n, 0 without any) are stripped, "Copy" is
// appended unless the rest ends with it (letter case ignored), then n + 1: "Button" gives
// "ButtonCopy1", "ButtonCopy1" "ButtonCopy2", "Button7" "ButtonCopy8", "" "Copy1". Raises
// EConvertError when the digits do not fit a 32-bit integer and EIntOverflow for n = 2^31 - 1.
String RenameCopy(StringView Name);

// ---------------------------------------------------------------------------------------
// String matching. The case-sensitive forms compare by the locale's collation (AnsiSameStr),
// the others ignoring case (AnsiSameText); "contains" searches code units (AnsiPos).
// An empty sub-text: starts-with and ends-with hold, contains does not, equals holds only
// for an empty text.

enum class TCompareStringsOption { csoStartsWith, csoEndsWith, csoContains, csoEquals };

// Whether AText matches ASubText in the function's mode.
using TCompareStringsFunction = bool (*)(StringView ASubText, StringView AText);

// Whether ASubText occurs in AText, case-sensitively.
bool KvAnsiContainsStr(StringView ASubText, StringView AText);
// Whether ASubText occurs in AText once both are upper-cased by the locale.
bool KvAnsiContainsText(StringView ASubText, StringView AText);

// AnsiStartsStr / AnsiStartsText, AnsiEndsStr / AnsiEndsText, KvAnsiContainsStr /
// KvAnsiContainsText or AnsiSameStr / AnsiSameText, by Option and CaseSensitive.
TCompareStringsFunction GetStrCompareFunction(bool CaseSensitive, TCompareStringsOption Option);

// Whether AText matches ASubText in Option's mode, case-sensitively (IsMatchStr) or not
// (IsMatchText). With WordSkip above 0, csoStartsWith first drops AText up to and including
// its first blank, and csoEndsWith drops its last blank and what follows (when AText holds a
// blank). A sub-text longer than the (shortened) text never matches.
bool IsMatchStr(TCompareStringsOption Option, StringView AText, StringView ASubText, Integer WordSkip);
bool IsMatchText(TCompareStringsOption Option, StringView AText, StringView ASubText, Integer WordSkip);
// The index of the first of Strings that matches as the sub-text, or -1.
Integer FindMatchStr(TCompareStringsOption Option, StringView AText, std::span<const String> Strings,
                     Integer WordSkip);
Integer FindMatchText(TCompareStringsOption Option, StringView AText, std::span<const String> Strings,
                      Integer WordSkip);
Integer FindMatchStr(TCompareStringsOption Option, StringView AText, std::initializer_list<String> Strings,
                     Integer WordSkip);
Integer FindMatchText(TCompareStringsOption Option, StringView AText, std::initializer_list<String> Strings,
                      Integer WordSkip);

// ---------------------------------------------------------------------------------------
// Line indexes and character offsets (from 0) of multi-line text in edit controls. The
// string-list forms count every line break as two characters; the text forms count a line
// break (CR LF, or a lone CR; a lone LF is an ordinary character) as one.

// The offset at which line LineIndex begins: 0 for an index of 0 or below; for an index at or
// past the count, the offset just past the last line's break (every line's length plus 2).
Integer GetSelStart(const TStrings* Lines, Integer LineIndex);
// The offset at which line LineIndex begins; 0 for an index of 0 or below or when the text has
// fewer line breaks than LineIndex.
Integer GetSelStart(StringView Text, Integer LineIndex);
// The number of line breaks among the first SelStart characters (the line that holds that
// offset); 0 for an offset of 0 or below.
Integer GetSelStartIndex(StringView Text, Integer SelStart);
// The line that holds the offset (a line holds its characters and its two break characters);
// the last line for an offset past all lines, 0 for a negative one, -1 for an empty list.
Integer GetSelStartIndex(const TStrings* Lines, Integer SelStart);

// ---------------------------------------------------------------------------------------
// Floats.

// True when A >= B - 0.0001 and A <= B + 0.0001, the bounds computed in double precision
// (single arguments widened first); false when A or B is not a number. Epsilon takes no
// part: the tolerance is always 0.0001.
bool FloatEquals(float A, float B, float Epsilon = 0.0001f);
bool FloatEquals(double A, double B, double Epsilon = 0.0001);
bool FloatEquals(long double A, long double B, long double Epsilon = 0.0001L);

// Default when B is zero (either sign), else A / B computed in double precision; every form
// returns its result rounded to single precision (a quotient beyond the single range becomes
// an infinity).
float PDiv(float A, float B, float Default);
float PDiv(double A, double B, double Default);
float PDiv(long double A, long double B, long double Default);

// ---------------------------------------------------------------------------------------
// Sets over an enumeration as a 32-bit integer: bit i stands for the value of ordinal i.

// The names of the members in ordinal order joined by Separator, each without its first
// PrefixLen characters, in "[" and "]" when Brackets is set. Bits past the enumeration's last
// value are ignored.
String SetToString(const TEnumTypeInfo& TypeInfo, Integer Value, StringView Separator = u",",
                   bool Brackets = false, Integer PrefixLen = 0);
// The set the text names: items separated by runs of "[", "]", "," and blanks, each looked up
// as Prefix + item (letters A to Z without case); values of ordinal 32 or above are skipped.
// Raises Exception "Invalid item for set: %s" (with Prefix + item) for a name the enumeration
// does not have.
Integer StringToSet(StringView Value, const TEnumTypeInfo& TypeInfo, StringView Prefix = u"");

// ---------------------------------------------------------------------------------------
// Objects. Class references are checked before use: a class of the wrong kind raises
// EInvalidCast "Invalid class typecast", a nil argument EArgumentNilException.

// The first of AOwner's components, in its order, that is an AClass (or a descendant); nil when
// none is or AOwner is nil.
TComponent* FindComponentClass(TComponent* AOwner, TClass AClass);

// A new instance of AClass made without arguments: by its parameterless constructor, or, for
// components and collection items, with no owner or no collection. EAbstractError when AClass
// has no such constructor.
std::unique_ptr<TObject> CreateObjectClass(TClass AClass);

// A new object of AClass assigned from Source (its Assign): for a component Source, made with
// AClass's component constructor and Source's owner (which then owns it too, as every owned
// component: free it before the owner or release it); for a collection item, with no
// collection; otherwise by CreateObjectClass. AClass must be a component class, a collection
// item class or a persistent class in these three cases (EInvalidCast otherwise, before
// anything is created).
std::unique_ptr<TPersistent> ClonePersistentClass(TPersistent* Source, TClass AClass);

// Exchanges the handlers of the events A and B both publish (TPublishedEvents) under the same
// name and with the same event type, in the order of A's event names. Events of one side only,
// or of another type on the other side, are left alone.
void SwapEvents(TPersistent* A, TPersistent* B);

// Wraps one persistent object for streaming inside a component stream: the object's published
// properties travel as those of the wrapper's class property "Inner". Owns nothing.
// One thread at a time.
class TOuterComponent : public TComponent, public TPublishedProperties {
  KV_CLASS(TOuterComponent, TComponent)
 public:
  explicit TOuterComponent(TComponent* AOwner) : TComponent(AOwner) {}

  TPersistent* GetInner() const { return FInner; }
  void SetInner(TPersistent* Value) { FInner = Value; }
  const TPropList& GetPropList() const override;

  // A wrapper that ReadPersistent handed to a reader frees itself here, once the load that
  // encloses it completes; any other wrapper is freed by whoever made it.
  void Loaded() override;
  void Loading() override;

 protected:
  // The wrapper owns no components: a stream that would give it one is refused (EReadError
  // "Invalid stream format").
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend std::unique_ptr<TPersistent> ReadPersistent(TReader* Reader);
  TPersistent* FInner = nullptr;
  std::unique_ptr<TOuterComponent>* FHolder = nullptr;  // let go of when the reader takes over
  bool FFreeOnLoaded = false;
};

// Writes the object's class name (a string value), then a TOuterComponent around it with the
// writer's WriteComponent. The object stays the caller's.
void WritePersistent(TWriter* Writer, TPersistent* Instance);
// Reads what WritePersistent wrote: the class is looked up in the class registry
// (EClassNotFound when it is not registered), must be a persistent class (EInvalidCast
// otherwise, before anything is created) and is created with CreateObjectClass; its published
// properties are read in. The caller owns the result.
std::unique_ptr<TPersistent> ReadPersistent(TReader* Reader);

// ---------------------------------------------------------------------------------------
// Streams and string lists. A nil encoding means TEncoding::Default(). A stream that takes
// fewer bytes than given raises EWriteError.

// Writes the encoding's byte-order mark (none for encodings without one); returns its size.
Integer WritePreambleToStream(TStream* Stream, TEncoding* Encoding = nullptr);
// Writes the text's bytes in the encoding, without a byte-order mark; returns their number.
Integer WriteStringToStream(TStream* Stream, StringView S, TEncoding* Encoding = nullptr);
// Passes Source to Dest through Source's SaveToStream and Dest's LoadFromStream on a memory
// stream, so that whatever their stream form carries besides the lines passes too.
void CopyFormattedStrings(const TStrings* Source, TStrings* Dest);

// ---------------------------------------------------------------------------------------
// Rectangles.

// Left, Top, Right and Bottom equal pairwise.
bool RectsEqual(const TRect& R1, const TRect& R2);
// True when R1 lies within R2: their intersection (all zero when they do not overlap) is R1.
bool ContainsRect(const TRect& R1, const TRect& R2);
// R grown by DX div 2 to the left and right and DY div 2 to the top and bottom (div truncating
// toward zero; negative values shrink it). EIntOverflow when a side leaves the 32-bit range.
TRect ScaleRect(const TRect& R, Integer DX, Integer DY);

// ---------------------------------------------------------------------------------------
// Class declarations of Pascal source files.

// Appends a line "name=parent" to Lines for every class and then every interface the file
// declares, each group in file order: "TFoo = class(TBar, IBaz)" gives "TFoo=TBar",
// "TFoo = class" at the end of a line (or of the file) "TFoo=TObject", "IFoo = interface"
// "IFoo=IInterface"; "TFoo = class()" gives "TFoo=". Skipped: forward declarations
// ("= class;"), class references ("= class of"), and every form with a blank after the
// keyword ("= class abstract(...)", "= class sealed"); declarations written without a blank
// between "=" and the keyword ("TFoo=class") are not found. A generic type is listed under its
// name without parameters ("TList<T> = class" gives "TList=TObject"), a qualified parent with
// all its parts ("System.TObject"); a match with no identifier between it and the end of the
// previous match (or the start of the file) is skipped.
// Lines is never cleared. Lexer may be nil (a lexer made for the call is freed before the
// routine returns); a lexer passed in keeps the file's text and tokens. The file is read with
// TStrings::LoadFromFile (byte-order-mark detection); EFOpenError (and the like) when it
// cannot be read, before anything is appended.
void ImportClassDeclFromFile(TStrings* Lines, const String& FileName, TmwCachedPasLex* Lexer = nullptr);

}  // namespace kv
