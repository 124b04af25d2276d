/*
 * Checks opening and closing help windows, with the help file given either directly or as a
 * registry folder plus a relative path. The fixture puts an in-process viewer, an in-memory
 * registry and a recording dialog in place of the real ones, so each test can see what was opened
 * and which messages appeared. Two kinds of failure are kept apart: a help file that cannot be
 * found shows an error box, while a refused topic, an unusable registry entry or an unavailable
 * viewer returns 0 silently.
 */
#include "graphics/vcl/KvVclHelperFunctions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/vcl/controls/Dialogs.h"

namespace kv::gfx::vcl {
namespace {

namespace fs = std::filesystem;
using namespace kv::vcl;

// A help folder with one help file, an installed viewer, registry and dialog recorder.
class HelpWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    FDir = fs::path(testing::TempDir()) / ("kv_help_" + std::to_string(getpid()));
    fs::create_directories(FDir / "help");
    std::ofstream(FDir / "help" / "a.chm") << "help";
    // A real file outside the help folder, so that a path leading to it is refused for where it
    // lies and not because nothing is there.
    std::ofstream(FDir / "secret.txt") << "x";
    FFolder = Utf8ToString(FDir.string());
    FFile = FFolder + u"/help/a.chm";
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload does not throw on a failed removal, so cleaning up cannot end the
    // test run.
    fs::remove_all(FDir, ec);
  }
  // Collects the message texts and on the way checks that each box is an error box with OK as its
  // only button.
  std::vector<String> Boxes() const {
    std::vector<String> out;
    for (const auto& r : FDialogs.Requests()) {
      EXPECT_EQ(r.DlgType, TMsgDlgType::mtError);
      EXPECT_EQ(r.Buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
      out.push_back(r.Msg);
    }
    return out;
  }
  void SetInstallDir(const String& Value) {
    FRegistry.WriteString(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Tools", u"InstallDir", Value);
  }
  HWND OpenThroughRegistry(const String& HelpPath, const String& Topic) {
    return DisplayHelpWindow(u"Software\\Kv\\Tools", HelpPath, u"InstallDir", Topic, HKEY_LOCAL_MACHINE);
  }

  fs::path FDir;
  String FFolder, FFile;
  TInProcessHelpViewer FViewer;
  // Each scope is declared after the object it refers to. Members are destroyed in reverse order,
  // so a scope is gone before its object is.
  THelpViewerScope FViewerScope{FViewer};
  TMemoryRegistry FRegistry;
  TRegistryStoreScope FRegistryScope{FRegistry};
  TRecordingMessageDialogs FDialogs;
  TMessageDialogScope FDialogScope{FDialogs};
};

TEST_F(HelpWindowTest, TopicTargetsAreLowerCasePagesOfTheFile) {
  const HWND h = DisplayHelpWindow(FFile, u"Unit_TClass");
  ASSERT_NE(h, 0u);
  // The target is the file, then "::/", the topic in lower case and ".htm". An empty topic, as
  // below, gives the bare file name.
  EXPECT_EQ(FViewer.TargetOf(h), FFile + u"::/unit_tclass.htm");
  const HWND whole = DisplayHelpWindow(FFile, u"");
  EXPECT_EQ(FViewer.TargetOf(whole), FFile);
  const auto requests = FViewer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.Owner, GetDesktopWindow());
    EXPECT_EQ(r.Command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(r.Data, 0u);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HelpWindowTest, BackslashesAreTranslated) {
  String windowsStyle = FFile;
  // Every separator is turned round and only the first is put back, so the path still starts at
  // the root; the viewer must nevertheless receive forward slashes.
  for (auto& c : windowsStyle)
    if (c == u'/') c = u'\\';
  windowsStyle[0] = u'/';  // the root stays a root
  const HWND h = DisplayHelpWindow(windowsStyle, u"x");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(FViewer.TargetOf(h), FFile + u"::/x.htm");
}

TEST_F(HelpWindowTest, CommandFormPassesCommandAndPointerSizedData) {
  // The value needs more than 32 bits, so passing it through a narrower type would change it.
  const DWORD_PTR data = static_cast<DWORD_PTR>(0x123456789ABCull);
  const HWND h = DisplayHelpWindow(FFile, HH_HELP_CONTEXT, data);
  ASSERT_NE(h, 0u);
  const auto r = FViewer.Requests().back();
  EXPECT_EQ(r.Target, FFile);
  EXPECT_EQ(r.Command, HH_HELP_CONTEXT);
  EXPECT_EQ(r.Data, data);
}

TEST_F(HelpWindowTest, TopicsOutsideTheAllowedCharactersOpenNothing) {
  for (const char16_t* topic : {u"a b", u"x/../../etc", u"a\\b", u"p?q", u"page#x", u"a:b", u"\u00e9t\u00e9"}) {
    EXPECT_EQ(DisplayHelpWindow(FFile, topic), 0u) << StringToUtf8(topic);
  }
  EXPECT_TRUE(FViewer.Requests().empty());
  EXPECT_TRUE(Boxes().empty());
  // Letters, digits, dot, hyphen and underscore are accepted, so the refusals above are not simply
  // a viewer that opens nothing.
  EXPECT_NE(DisplayHelpWindow(FFile, u"Kv.Unit-Name_2"), 0u);
}

TEST_F(HelpWindowTest, MissingFileShowsTheBoxAndReturnsZero) {
  const String missing = FFolder + u"/help/none.chm";
  EXPECT_EQ(DisplayHelpWindow(missing, u"t"), 0u);
  // The command form reports a missing file in the same way as the topic form; the three calls
  // make the three boxes counted below.
  EXPECT_EQ(DisplayHelpWindow(missing, HH_DISPLAY_TOC, 0), 0u);
  EXPECT_EQ(DisplayHelpWindow(FFolder + u"/help", u""), 0u);  // a folder is not a help file
  EXPECT_TRUE(FViewer.Requests().empty());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], u"Help File (" + missing + u") could not be found.");
}

TEST_F(HelpWindowTest, RegistryFormJoinsFolderAndHelpPath) {
  SetInstallDir(FFolder);
  // The folder has no trailing separator, and the help path brings its own leading backslash,
  // which ends up as a slash in the target.
  const HWND h = OpenThroughRegistry(u"\\help\\a.chm", u"TKvThing");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(FViewer.TargetOf(h), FFile + u"::/tkvthing.htm");
}

TEST_F(HelpWindowTest, RegistryFormMissingFileNamesTheFullPath) {
  SetInstallDir(FFolder);
  EXPECT_EQ(OpenThroughRegistry(u"\\help\\b.chm", u""), 0u);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Help File (" + FFolder + u"/help/b.chm) could not be found.");
}

TEST_F(HelpWindowTest, RegistryMissesReturnZeroSilently) {
  EXPECT_EQ(OpenThroughRegistry(u"\\help\\a.chm", u""), 0u);  // no key
  // Writing another value creates the key, so this call gets one step further than the one before
  // and fails on the missing value.
  FRegistry.WriteString(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Tools", u"Other", u"x");
  EXPECT_EQ(OpenThroughRegistry(u"\\help\\a.chm", u""), 0u);  // no value
  SetInstallDir(u"");
  EXPECT_EQ(OpenThroughRegistry(u"\\help\\a.chm", u""), 0u);  // empty value
  EXPECT_EQ(DisplayHelpWindow(u"Software\\Kv\\Tools", u"\\help\\a.chm", u"InstallDir", u"", HKEY_CURRENT_USER),
            0u);  // another root
  FRegistry.DenyAccess(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Locked");
  EXPECT_EQ(DisplayHelpWindow(u"Software\\Kv\\Locked", u"\\help\\a.chm", u"InstallDir", u"", HKEY_LOCAL_MACHINE), 0u);
  EXPECT_TRUE(FViewer.Requests().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HelpWindowTest, RegistryValueOfAnotherTypePropagates) {
  // A value of the wrong type is not treated like a missing one: the exception reaches the caller
  // in place of a 0.
  FRegistry.WriteInteger(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Tools", u"InstallDir", 3);
  EXPECT_THROW(OpenThroughRegistry(u"\\help\\a.chm", u""), ERegistryException);
}

TEST_F(HelpWindowTest, RegistryFormRefusesFilesOutsideTheFolderOrOfAnotherKind) {
  // The folder is now help itself, so "\..\secret.txt" names a file that exists but lies one level
  // above it.
  SetInstallDir(FFolder + u"/help");
  std::error_code ec;
  // The link has the right extension and sits inside the folder; only following it shows that it
  // leads out. Where links cannot be created, ec is set and that check is skipped.
  fs::create_symlink(FDir / "secret.txt", FDir / "help" / "link.chm", ec);
  // "\a.txt" stays inside the folder but has the wrong extension, and the empty path names the
  // folder itself.
  const char16_t* refused[] = {u"\\..\\secret.txt", u"\\..\\help\\..\\secret.txt", u"\\a.txt", u"",
                               u"\\..\\..\\a.chm"};
  for (const char16_t* path : refused) EXPECT_EQ(OpenThroughRegistry(path, u""), 0u) << StringToUtf8(path);
  if (!ec) {
    EXPECT_EQ(OpenThroughRegistry(u"\\link.chm", u""), 0u);  // a link leading out of the folder
  }
  // The folder must be an absolute local path: a relative one and a network share are both
  // refused.
  SetInstallDir(u"relative/help");
  EXPECT_EQ(OpenThroughRegistry(u"\\a.chm", u""), 0u);
  SetInstallDir(u"\\\\server\\share");
  EXPECT_EQ(OpenThroughRegistry(u"\\a.chm", u""), 0u);
  EXPECT_TRUE(FViewer.Requests().empty());
  EXPECT_TRUE(Boxes().empty());
  // The same path opens once the folder is valid, so the refusals above were not caused by the
  // setup.
  SetInstallDir(FFolder + u"/help");
  EXPECT_NE(OpenThroughRegistry(u"\\a.chm", u""), 0u);
}

TEST_F(HelpWindowTest, ClosingClosesOnlyOurOwnViewer) {
  const HWND h = DisplayHelpWindow(FFile, u"x");
  ASSERT_NE(h, 0u);
  CloseHelpWindow(h);
  EXPECT_FALSE(FViewer.IsWindow(h));
  CloseHelpWindow(h);  // already closed: nothing
  CloseHelpWindow(0);

  const HWND again = DisplayHelpWindow(FFile, u"y");
  // The user closes the window, and the next foreign window gets the same handle value, which the
  // assertion confirms. CloseHelpWindow must notice that the handle no longer stands for the
  // window it opened and leave the foreign one alone.
  FViewer.CloseByUser(again);
  const HWND foreign = FViewer.CreateForeignWindow();
  ASSERT_EQ(foreign, again);
  CloseHelpWindow(again);
  EXPECT_TRUE(FViewer.IsWindow(foreign));
}

TEST_F(HelpWindowTest, UnavailableViewerReturnsZeroWithoutMessage) {
  // The file exists, so a box saying that it could not be found would be wrong here; 0 is the only
  // sign of failure.
  FViewer.SetAvailable(false);
  EXPECT_EQ(DisplayHelpWindow(FFile, u"x"), 0u);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace kv::gfx::vcl
