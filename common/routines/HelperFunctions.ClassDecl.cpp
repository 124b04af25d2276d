// The importer of class and interface declarations from Pascal source files.
#include "common/routines/HelperFunctions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace kv {

namespace {

using enum TmwTokenKind;

// The tokens of the scanned text, read without ever passing its ends: an index past the last
// token reads as a line break, so a file that ends right after "= class" reads as if a line
// ended there.
class TTokens {
 public:
  explicit TTokens(const TmwTokenList& List) : FList(List) {}
  Integer Count() const { return FList.GetCount(); }
  const TmwToken& At(Integer Index) const {
    if (Index < 0 || Index >= FList.GetCount()) return kLineEnd;
    return FList.GetItem(Index);
  }
  bool IsSymbol(Integer Index, StringView Text) const {
    return At(Index).Kind == tkSymbol && At(Index).Text == Text;
  }

 private:
  static inline const TmwToken kLineEnd{tkCRLF, u"\n", 0, 0};
  const TmwTokenList& FList;
};

// The name of the type declared before the "=" at Equal: the nearest identifier before it,
// not looking back past Lowest (where the search for this declaration started, so that every
// token is looked at a bounded number of times); for a generic type ("TList<T>") the
// identifier before its parameter list. Empty when there is none.
String DeclaredName(const TTokens& Tokens, Integer Equal, Integer Lowest) {
  Integer i = Equal - 1;
  bool generic = true;  // off once a ">" has no "<": the scan stays linear
  while (i >= Lowest && Tokens.At(i).Kind != tkIdentifier) {
    if (generic && Tokens.IsSymbol(i, u">")) {
      // Skip back over the parameter list to its "<".
      Integer depth = 0;
      Integer j = i;
      for (; j >= Lowest; --j) {
        if (Tokens.IsSymbol(j, u">")) ++depth;
        else if (Tokens.IsSymbol(j, u"<") && --depth == 0) break;
      }
      if (j >= Lowest) i = j;
      else generic = false;
    }
    --i;
  }
  return i >= Lowest ? Tokens.At(i).Text : String();
}

// The parent named in the parenthesised list that opens at Open: its first identifier with
// the parts that follow it after points ("System.TObject"), or "" for an empty list. Stop
// receives the index of the closing parenthesis, or of the last token when there is none.
String ParentName(const TTokens& Tokens, Integer Open, Integer& Stop) {
  String parent;
  bool found = false;
  Integer i = Open + 1;
  for (; i < Tokens.Count() && Tokens.At(i).Kind != tkRoundClose; ++i) {
    if (found || Tokens.At(i).Kind != tkIdentifier) continue;
    found = true;
    parent = Tokens.At(i).Text;
    while (Tokens.At(i + 1).Kind == tkPoint && Tokens.At(i + 2).Kind == tkIdentifier) {
      parent += u'.';
      parent += Tokens.At(i + 2).Text;
      i += 2;
    }
  }
  Stop = i < Tokens.Count() ? i : Tokens.Count() - 1;
  return parent;
}

void FindDeclarations(TStrings* Lines, const TmwCachedPasLex& Lexer, StringView Pattern, StringView DefaultParent) {
  const TTokens tokens(Lexer.GetTokenList());
  Integer current = 0;
  for (;;) {
    const Integer k = Lexer.FindPattern(current, Pattern, false);
    if (k < 0) return;
    const TmwToken& after = tokens.At(k + 3);
    // Forward declarations ("= class;"), class references ("= class of") and every form
    // with a blank after the keyword are no declarations of a type with a parent.
    if (after.Kind == tkSemiColon || after.Kind == tkSpace || SameText(tokens.At(k + 4).Text, u"of")) {
      current = k + 1;
      continue;
    }
    const String name = DeclaredName(tokens, k, current);
    Integer stop = k + 3;
    String parent(DefaultParent);
    if (after.Kind == tkRoundOpen) parent = ParentName(tokens, k + 3, stop);
    if (!name.empty()) Lines->Add(name + u"=" + parent);
    current = stop + 1;
  }
}

}  // namespace

void ImportClassDeclFromFile(TStrings* Lines, const String& FileName, TmwCachedPasLex* Lexer) {
  if (!Lines) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  String text;
  {
    TStringList source;
    source.LoadFromFile(FileName);
    // The lines joined by line breaks, with none after the last: a file that ends right
    // after a declaration's keyword reads that way.
    source.SetTrailingLineBreak(false);
    text = source.GetText();
  }
  std::unique_ptr<TmwCachedPasLex> own;
  if (!Lexer) {
    own = New<TmwCachedPasLex>();
    Lexer = own.get();
  }
  Lexer->SetOrigin(text);
  Lexer->Scan();
  FindDeclarations(Lines, *Lexer, u"= class", u"TObject");
  FindDeclarations(Lines, *Lexer, u"= interface", u"IInterface");
}

}  // namespace kv
