/*
 * Feeds small Pascal sources to ImportClassDeclFromFile and compares the name=ancestor lines it
 * appends to a string list. The importer takes a file name, so Source first writes each text into
 * the test's own temporary folder, and Import adds a fresh list around one such run. Tests that
 * look at appending, at a lexer supplied by the caller, at encodings or at errors call the
 * importer directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

using namespace kv;

namespace {

// Source files written into a fresh temporary folder, removed afterwards.
class HelperFunctionsClassDecl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder name, so tests of one run do not share or overwrite each
    // other's files.
    FDir = std::filesystem::temp_directory_path() /
           ("kv-classdecl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  String Source(const std::string& Name, const std::string& Text) {
    const std::filesystem::path path = FDir / Name;
    // The unnamed stream is closed at the end of this statement, so the content is on disk before
    // the importer opens the file. Binary mode keeps line ends and encoded bytes exactly as given.
    std::ofstream(path, std::ios::binary) << Text;
    return Utf8ToString(path.string());
  }
  String Import(const std::string& Text) {
    // A new list for every call keeps the lines of one table row out of the next.
    TStringList lines;
    ImportClassDeclFromFile(&lines, Source("unit.pas", Text));
    return lines.GetText();
  }

 private:
  std::filesystem::path FDir;
};

}  // namespace

TEST_F(HelperFunctionsClassDecl, DeclarationForms) {
  struct Case {
    const char* Text;
    // What directly follows the keyword decides the outcome. A line end or a comment gives the
    // default ancestor, TObject or IInterface. A parenthesis gives the first name inside it, with
    // dots kept and type arguments dropped. A semicolon or a blank gives no line at all.
    const char16_t* Lines;
  } cases[] = {
      {"type\n  TFoo = class(TBar, IBaz)\n  end;\n  IBar = interface(IInterface)\n  end;\n",
       u"TFoo=TBar\nIBar=IInterface\n"},
      {"TFoo = class\n  FX: Integer;\nend;", u"TFoo=TObject\n"},
      {"TFoo = class;\nTFooClass = class of TFoo;\n", u""},  // forward declaration, class reference
      {"IFoo = interface\nend;", u"IFoo=IInterface\n"},
      {"IFoo = interface;", u""},
      {"TFoo = class abstract(TBar)\nend;", u""},             // a blank after the keyword
      {"TFoo = CLASS(TBar) end;", u"TFoo=TBar\n"},            // keywords without letter case
      {"TFoo = class()\nend;", u"TFoo=\n"},
      {"TFoo = class(System.Classes.TPersistent)\nend;", u"TFoo=System.Classes.TPersistent\n"},
      {"TList<T> = class(TEnumerable<T>)\nend;", u"TList=TEnumerable\n"},
      {"TPair<K, V> = class\nend;", u"TPair=TObject\n"},
      {"TFoo = class{ note }(TBar) end;", u"TFoo=TObject\n"},
      {"TFoo = class(\n  { the parent } TBar)\nend;", u"TFoo=TBar\n"},
      {"// TNo = class(TBar)\n{ TNo = class(TBar) }\nTYes = class(TBar) end;", u"TYes=TBar\n"},  // comments hide what they hold
      {"const S = '= class(TBar)';", u""},
      {"TFoo=class(TBar) end;", u""},                         // no blank: not found
      {"= class(TBar) end;", u""},                            // no name
      {"TA = class(TB) end; = class(TC) end;", u"TA=TB\n"},  // no name since the last one
      {"TA = class(TB) end; T> = class(TC) end;", u"TA=TB\nT=TC\n"},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Import(c.Text), c.Lines);
  }
}

TEST_F(HelperFunctionsClassDecl, ClassesComeBeforeInterfaces) {
  // IShape stands first in the source, yet both classes are expected ahead of it, each group in
  // source order. The section keyword interface after the unit name yields no line, although a
  // line end follows it just as in a bare interface declaration.
  const String text = Import(
      "unit Shapes;\ninterface\ntype\n"
      "  IShape = interface(IUnknown) end;\n"
      "  TShape = class(TInterfacedObject, IShape) end;\n"
      "  ICircle = interface(IShape) end;\n"
      "  TCircle = class(TShape, ICircle) end;\n"
      "implementation\nend.\n");
  EXPECT_EQ(text, u"TShape=TInterfacedObject\nTCircle=TShape\nIShape=IUnknown\nICircle=IShape\n");
}

TEST_F(HelperFunctionsClassDecl, FileEndingEarly) {
  struct Case {
    const char* Text;
    // An unclosed parent list keeps what was read up to the end: a trailing dot is dropped, and an
    // unclosed string supplies no name, so the ancestor stays empty.
    const char16_t* Lines;
  } cases[] = {
      {"TFoo = class", u"TFoo=TObject\n"},  // the missing tokens act as the end of a line
      {"IFoo = interface", u"IFoo=IInterface\n"},
      {"TFoo = class(", u"TFoo=\n"},
      {"TFoo = class(TBar", u"TFoo=TBar\n"},
      {"TFoo = class(TBar, IBaz", u"TFoo=TBar\n"},
      {"TFoo = class(System.", u"TFoo=System\n"},
      {"TFoo = class{ never closed", u"TFoo=TObject\n"},
      {"TFoo = class(* never closed", u"TFoo=TObject\n"},
      {"TFoo = class('never closed", u"TFoo=\n"},
      {"TFoo = class(TBar", u"TFoo=TBar\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Import(c.Text), c.Lines);
  }
}

TEST_F(HelperFunctionsClassDecl, AppendsAndKeepsTheLexerItWasGiven) {
  const String file = Source("a.pas", "TA = class(TBase) end;\r\nIA = interface\r\nend;\r\n");
  TStringList lines;
  lines.Add(u"Existing=Line");
  TmwCachedPasLex lexer;
  // Both call forms go to the same list, one with the caller's lexer and one without. The expected
  // text shows that existing lines stay and that a repeated import adds its lines again, without
  // merging duplicates.
  ImportClassDeclFromFile(&lines, file, &lexer);
  ImportClassDeclFromFile(&lines, file);
  EXPECT_EQ(lines.GetText(), u"Existing=Line\nTA=TBase\nIA=IInterface\nTA=TBase\nIA=IInterface\n");
  // The lexer given keeps the file's tokens.
  EXPECT_GT(lexer.GetTokenList().GetCount(), 10);
  // Reads the token list after the second import has run, so that import must not have disturbed
  // the lexer given to the first.
  EXPECT_EQ(lexer.GetTokenList().GetItem(0).Text, u"TA");
}

TEST_F(HelperFunctionsClassDecl, ReadsTheEncodingTheFileDeclares) {
  // UTF-16 with its byte-order mark; identifiers with letters beyond ASCII.
  const std::u16string text = u"T\u00C4 = class(T\u00D6) end;";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    // The low byte goes first, matching the FF FE mark. Splitting by hand gives the same file on a
    // machine of either byte order: T becomes 54 00.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  TStringList lines;
  // These bytes contain zeros. They survive because Source takes a std::string, which is written
  // by its length and not up to the first zero.
  ImportClassDeclFromFile(&lines, Source("utf16.pas", bytes));
  EXPECT_EQ(lines.GetText(), u"T\u00C4=T\u00D6\n");
}

TEST_F(HelperFunctionsClassDecl, MissingFileRaisesBeforeAppending) {
  TStringList lines;
  lines.Add(u"Kept");
  TmwCachedPasLex lexer;
  // Source creates x.pas, and the suffix turns its path into one that does not exist. The list and
  // the lexer are checked afterwards to be as they were before the call.
  EXPECT_THROW(ImportClassDeclFromFile(&lines, Source("x.pas", "") + u".missing", &lexer), EStreamError);
  EXPECT_EQ(lines.GetText(), u"Kept\n");
  EXPECT_EQ(lexer.GetTokenList().GetCount(), 0);
  // The file exists here, so the missing list alone is what raises the exception.
  EXPECT_THROW(ImportClassDeclFromFile(nullptr, Source("y.pas", "")), EArgumentNilException);
}
