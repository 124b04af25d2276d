/*
 * Drives the component editors of the loaded design package as a user would: choose a verb, answer
 * the file dialog, then inspect the component, the files and the designer. Dialog answers are
 * queued in FUser before the verb runs and are used up in order, and the dialogs shown can be read
 * back afterwards. FDesigner counts modified notices, which come from completed loads and not from
 * saves, cancels or failures. Help requests go to an in-process viewer, with the installation
 * folder looked up in an in-memory registry. The help verb's position depends on whether
 * GetVerbCount has been called on that editor, so several tests call it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "evolution/ga/KvGeneticAlgorithm.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "platform/vcl/controls/FileDialogs.h"
#include "platform/vcl/controls/HelpViewer.h"
#include "platform/vcl/controls/Registry.h"
#include "tests/design/KvGATestComponents.h"

namespace kv {
namespace {

using designide::TComponentEditor;
using designide::TDesignHost;
using testing::TCountingDesigner;
using testing::TTempFolder;
using vcl::TFileDialogDriverScope;
using vcl::TFileDialogKind;
using vcl::TFileDialogScript;

// A loaded package, a designer, a scripted user, a folder for the files, and an installation
// with its help file found through the registry and shown in an in-process viewer.
class KvGAPropertyEditorsTest : public ::testing::Test {
 protected:
  // The help file and the registry value are in place before the package loads, so they can be
  // found whenever it looks for them. The page tests expect the path InstallDir/help/KvQorn.chm.
  void SetUp() override {
    std::filesystem::create_directories(FInstall.Path / "help");
    std::ofstream(FInstall.Path / "help" / "KvQorn.chm") << "help";
    FRegistry.WriteString(vcl::HKEY_CURRENT_USER, u"\\Software\\Velkorin", u"InstallDir",
                          Utf8ToString(FInstall.Path.string()));
    FPackage = FHost.LoadPackage(testing::OstlerPath());
  }
  // The help page the viewer was asked for last ("" when none).
  String LastHelpTarget() const {
    auto requests = FViewer.Requests();
    return requests.empty() ? String() : requests.back().Target;
  }
  // Builds the target the viewer should receive: the path of the help file, then "::/" and the
  // page name.
  String HelpPage(const char* Page) const {
    return Utf8ToString((FInstall.Path / "help" / "KvQorn.chm").string()) + u"::/" + Utf8ToString(Page);
  }

  // Makes a new editor on every call. The counted state of the verbs belongs to one editor, so a
  // test that depends on it must keep the returned object instead of calling this again.
  std::unique_ptr<TComponentEditor> EditorOf(TComponent* Component) {
    return FHost.CreateComponentEditor(Component, &FDesigner);
  }
  // Finds the class by name in the loaded package. The component has no owner, so the returned
  // pointer is what frees it; as a local of the test it goes before the fixture's FHost.
  std::unique_ptr<TComponent> NewComponent(const char16_t* ClassName) {
    return NewInstance<TComponent>(FHost.FindComponentClass(ClassName), static_cast<TComponent*>(nullptr));
  }

  // A genetic algorithm with three genes and an evaluated population of 12.
  static std::unique_ptr<TKvGeneticAlgorithm> NewPopulatedGA() {
    auto ga = New<TKvGeneticAlgorithm>(nullptr);
    const char16_t* names[] = {u"A", u"B", u"C"};
    for (const char16_t* n : names) {
      TKvGAGene* gene = ga->GetGenes()->Add();
      gene->SetName(n);
      gene->SetGeneType(TGeneType::gtInteger);
      gene->SetSize(4);
    }
    ga->SetInitialPopulation(12);
    // A constant fitness is enough here, since the tests need a population to save and compare,
    // not a good one.
    ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
    ga->Evolve(1);
    return ga;
  }

  // Declaration order matters, because members are destroyed in reverse. The viewer and the
  // registry come before the scopes that refer to them, and the scopes before FHost, so both
  // services are still installed while the host is torn down. FUser precedes FUserScope for the
  // same reason.
  vcl::TInProcessHelpViewer FViewer;
  vcl::TMemoryRegistry FRegistry;
  vcl::THelpViewerScope FViewerScope{FViewer};
  vcl::TRegistryStoreScope FRegistryScope{FRegistry};
  TTempFolder FInstall;
  TDesignHost FHost;
  const designide::TDesignPackage* FPackage = nullptr;
  TCountingDesigner FDesigner;
  TFileDialogScript FUser;
  TFileDialogDriverScope FUserScope{FUser};
  TTempFolder FFolder;
};

TEST_F(KvGAPropertyEditorsTest, VerbCaptionsAndTheHelpVerbIndex) {
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  auto editor = EditorOf(ga.get());
  // Until the verbs are counted the help verb sits at 0, behind the first file verb.
  EXPECT_EQ(editor->GetVerb(4), u"");
  EXPECT_EQ(editor->GetVerb(0), u"Load GA Domain...");
  // Counting has a side effect: it moves the help verb from 0 to 4, behind the four file verbs.
  ASSERT_EQ(editor->GetVerbCount(), 5);
  const char16_t* gaVerbs[] = {u"Load GA Domain...", u"Load GenoType...", u"Save GA Domain...", u"Save GenoType...",
                               u"Help..."};
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(editor->GetVerb(i), gaVerbs[i]);
  // An index outside the range on either side gives an empty caption, not an exception.
  EXPECT_EQ(editor->GetVerb(5), u"");
  EXPECT_EQ(editor->GetVerb(-1), u"");

  auto gp = NewComponent(u"TKvGeneticProgrammingExecutor");
  auto gpEditor = EditorOf(gp.get());
  ASSERT_EQ(gpEditor->GetVerbCount(), 5);
  const char16_t* gpVerbs[] = {u"Load GP Domain...", u"Load Instructions...", u"Save GP Domain...",
                               u"Save Instructions...", u"Help..."};
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(gpEditor->GetVerb(i), gpVerbs[i]);

  // The bare help editor (the file editors' ancestor): one verb, Help at 0.
  const designide::TComponentEditorArgs args{ga.get(), &FDesigner};
  // The parent of the registered editor class is created directly, because the host would pick the
  // file editor for this component.
  auto help = NewInstance<TComponentEditor>(FHost.GetComponentEditorClass(ga->ClassType())->ClassParent(), &args);
  EXPECT_EQ(help->ClassName(), u"TGAGetHelpEditor");
  EXPECT_EQ(help->GetVerbCount(), 1);
  EXPECT_EQ(help->GetVerb(0), u"Help...");
  EXPECT_EQ(help->GetVerb(1), u"");
}

TEST_F(KvGAPropertyEditorsTest, CancellingAFileVerbChangesNothing) {
  auto ga = NewPopulatedGA();
  auto editor = EditorOf(ga.get());
  editor->GetVerbCount();
  // One answer for each verb below: open domain, save domain, open genotype.
  FUser.Cancel().Cancel().Cancel();
  editor->ExecuteVerb(0);
  editor->ExecuteVerb(2);
  editor->ExecuteVerb(1);
  EXPECT_EQ(FDesigner.ModifiedCount, 0);
  EXPECT_EQ(ga->GetGenes()->GetCount(), 3);
  ASSERT_EQ(FUser.Shown().size(), 3u);
  // Entry 1 is the save dialog, shown right after the cancelled open at entry 0.
  EXPECT_EQ(FUser.Shown()[1].FileName, u"") << "a cancelled open passes no name to the save dialog";
  EXPECT_TRUE(std::filesystem::is_empty(FFolder.Path));
}

TEST_F(KvGAPropertyEditorsTest, DialogsCarryTheFilterExtensionAndOptions) {
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  auto gp = NewComponent(u"TKvGeneticProgramming");
  // No answer is queued, yet every dialog is still recorded. The order is open and save for the
  // algorithm, then open and save for the program, so the checks below use i < 2 for the filter
  // and an even i for an open dialog.
  EditorOf(ga.get())->ExecuteVerb(0);
  EditorOf(ga.get())->ExecuteVerb(3);
  EditorOf(gp.get())->ExecuteVerb(1);
  EditorOf(gp.get())->ExecuteVerb(2);
  ASSERT_EQ(FUser.Shown().size(), 4u);
  const vcl::TOpenOptions openDefaults{vcl::TOpenOption::ofHideReadOnly, vcl::TOpenOption::ofEnableSizing};
  // Saving differs from opening by the added overwrite prompt.
  const vcl::TOpenOptions saveOptions{vcl::TOpenOption::ofOverwritePrompt, vcl::TOpenOption::ofHideReadOnly,
                                      vcl::TOpenOption::ofEnableSizing};
  for (size_t i = 0; i < 4; ++i) {
    const auto& shown = FUser.Shown()[i];
    EXPECT_EQ(shown.DefaultExt, u".xml");
    EXPECT_EQ(shown.Filter, i < 2 ? u"Genetic Algorithm File (*.xml)|*.xml" : u"Genetic Programming File (*.xml)|*.xml");
    EXPECT_EQ(shown.Kind, i % 2 == 0 ? TFileDialogKind::fdOpen : TFileDialogKind::fdSave);
    EXPECT_EQ(shown.Options, i % 2 == 0 ? openDefaults : saveOptions);
  }
}

TEST_F(KvGAPropertyEditorsTest, GADomainSavedAndLoadedBackWithOneModifiedAndTheNamePassedOn) {
  auto source = NewPopulatedGA();
  const String file = FFolder.File("domain.xml");
  FUser.Choose(file);
  EditorOf(source.get())->ExecuteVerb(2);
  ASSERT_TRUE(std::filesystem::exists(FFolder.Path / "domain.xml"));
  EXPECT_EQ(FDesigner.ModifiedCount, 0) << "saving does not change the form";

  auto target = New<TKvGeneticAlgorithm>(nullptr);
  auto editor = EditorOf(target.get());
  // The first answer serves the load. The cancel serves the later save, whose dialog is recorded
  // with its suggested name although nothing is written.
  FUser.Choose(file).Cancel();
  editor->ExecuteVerb(0);
  EXPECT_EQ(FDesigner.ModifiedCount, 1);
  ASSERT_EQ(target->GetGenes()->GetCount(), 3);
  EXPECT_EQ(target->GetGenes()->GetItem(1)->GetName(), u"B");
  ASSERT_TRUE(target->GetPopulation());
  EXPECT_EQ(target->GetPopulation()->GetCount(), source->GetPopulation()->GetCount());
  // The individuals are separate objects in the two populations, so they are compared by their
  // text, position by position.
  for (Integer i = 0; i < source->GetPopulation()->GetCount(); ++i)
    EXPECT_EQ(static_cast<TKvGAIndividual*>(target->GetPopulation()->GetItem(i))->ToString(),
              static_cast<TKvGAIndividual*>(source->GetPopulation()->GetItem(i))->ToString());

  // The save dialog of the same editor starts at the file just loaded.
  editor->ExecuteVerb(2);
  EXPECT_EQ(FUser.Shown().back().Kind, TFileDialogKind::fdSave);
  EXPECT_EQ(FUser.Shown().back().FileName, file);
}

TEST_F(KvGAPropertyEditorsTest, GenoTypeRoundTripAndTheSavedNameReachesTheOpenDialog) {
  auto source = NewPopulatedGA();
  auto editor = EditorOf(source.get());
  const String file = FFolder.File("genotype.xml");
  // The reverse direction: the save picks the name, and the open that follows is cancelled after
  // showing it.
  FUser.Choose(file).Cancel();
  editor->ExecuteVerb(3);
  editor->ExecuteVerb(1);
  EXPECT_EQ(FUser.Shown().back().FileName, file);

  auto target = New<TKvGeneticAlgorithm>(nullptr);
  FUser.Choose(file);
  EditorOf(target.get())->ExecuteVerb(1);
  // The single notice comes from this load; the earlier save and the cancelled open added none.
  EXPECT_EQ(FDesigner.ModifiedCount, 1);
  ASSERT_EQ(target->GetGenes()->GetCount(), 3);
  EXPECT_EQ(target->GetGenes()->GetItem(2)->GetName(), u"C");
  EXPECT_EQ(target->GetGenes()->GetItem(2)->GetSize(), 4);
}

TEST_F(KvGAPropertyEditorsTest, AMalformedOrMissingFileRaisesWithoutModified) {
  // The first file breaks off with its elements unclosed. The second is well formed but has a root
  // element that is not a domain, so reading the XML succeeds and the check of its content has to
  // reject it.
  const String bad = FFolder.File("bad.xml");
  std::ofstream(FFolder.Path / "bad.xml") << "<GADomain><GenoType>";
  const String wrongKind = FFolder.File("wrong.xml");
  std::ofstream(FFolder.Path / "wrong.xml") << "<?xml version=\"1.0\"?><Something/>";
  auto ga = NewPopulatedGA();
  auto gp = NewComponent(u"TKvGeneticProgramming");
  struct TCase {
    TComponent* Component;
    Integer Verb;
    String File;
  } cases[] = {
      {ga.get(), 0, bad}, {ga.get(), 1, bad}, {ga.get(), 0, FFolder.File("missing.xml")}, {gp.get(), 0, bad},
      {gp.get(), 1, bad}, {gp.get(), 1, FFolder.File("missing.xml")}, {ga.get(), 0, wrongKind},
  };
  for (const TCase& c : cases) {
    FUser.Choose(c.File);
    // The exception must reach the caller and come before the modified notice. After the four
    // failing loads into the algorithm its three genes are still there, so a failed load must not
    // cost the component its existing data.
    EXPECT_ANY_THROW(EditorOf(c.Component)->ExecuteVerb(c.Verb)) << c.Verb << " " << StringToUtf8(c.File);
  }
  EXPECT_EQ(FDesigner.ModifiedCount, 0);
  EXPECT_EQ(ga->GetGenes()->GetCount(), 3);
}

TEST_F(KvGAPropertyEditorsTest, TheGAEditorRefusesOtherComponents) {
  auto other = NewComponent(u"TKvGeneticProgramming");
  const designide::TComponentEditorArgs args{other.get(), &FDesigner};
  // Building the editor by hand pairs it with a component of the wrong class, which the lookup by
  // class would not do.
  auto editor = NewInstance<TComponentEditor>(FHost.GetComponentEditorClass(TKvGeneticAlgorithm::StaticClass()), &args);
  FUser.Choose(FFolder.File("x.xml"));
  // The cast fails before the chosen file is created, so no empty file is left behind.
  EXPECT_THROW(editor->ExecuteVerb(2), EInvalidCast);
  EXPECT_FALSE(std::filesystem::exists(FFolder.Path / "x.xml"));
}

TEST_F(KvGAPropertyEditorsTest, InstructionsAndGPDomainRoundTrip) {
  auto source = NewComponent(u"TKvGeneticProgramming");
  // Declared after the component, so the interface reference is released before the component is
  // destroyed.
  TIntf<IKvGeneticProgramEngine<TGAFloat>> engine;
  ASSERT_TRUE(Supports(source.get(), engine));
  TKvGPInstruction<TGAFloat>* x = engine->GetInstructions()->Add();
  x->SetName(u"x");
  x->SetOperation(TGPGeneticInstruction::gpVariable);
  TKvGPInstruction<TGAFloat>* add = engine->GetInstructions()->Add();
  add->SetName(u"add");
  add->SetOperation(TGPGeneticInstruction::gpFunction);
  add->SetArity(2);

  const String instructions = FFolder.File("instructions.xml");
  const String domain = FFolder.File("gpdomain.xml");
  // The answers follow the verbs: 3 saves the instructions, then 2 saves the domain.
  FUser.Choose(instructions).Choose(domain);
  EditorOf(source.get())->ExecuteVerb(3);
  EditorOf(source.get())->ExecuteVerb(2);

  for (const String& file : {instructions, domain}) {
    auto target = NewComponent(u"TKvGeneticProgramming");
    FUser.Choose(file);
    // Each file is read by its matching verb, 1 for instructions and 0 for a domain. Both kinds
    // must bring back the two instructions, including the arity of 2.
    EditorOf(target.get())->ExecuteVerb(file == instructions ? 1 : 0);
    TIntf<IKvGeneticProgramEngine<TGAFloat>> loaded;
    ASSERT_TRUE(Supports(target.get(), loaded));
    ASSERT_EQ(loaded->GetInstructions()->GetCount(), 2);
    TKvGPInstruction<TGAFloat>* loadedAdd = loaded->GetInstructions()->GetItemByName(u"add");
    ASSERT_TRUE(loadedAdd);
    EXPECT_EQ(loadedAdd->GetArity(), 2);
    EXPECT_TRUE(loaded->GetInstructions()->GetItemByName(u"x"));
  }
  // Two loads give two notices; the two saves give none.
  EXPECT_EQ(FDesigner.ModifiedCount, 2);
}

TEST_F(KvGAPropertyEditorsTest, ASaveFromAComponentWithoutTheReaderWriterRaisesAndWritesNothing) {
  // A plain component lacks the interface the program editor saves through, so both save verbs
  // raise before any file appears.
  auto plain = New<TComponent>(nullptr);
  const designide::TComponentEditorArgs args{plain.get(), &FDesigner};
  TClass gpEditor = FHost.GetComponentEditorClass(FHost.FindComponentClass(u"TKvGeneticProgramming"));
  auto editor = NewInstance<TComponentEditor>(gpEditor, &args);
  FUser.Choose(FFolder.File("d.xml")).Choose(FFolder.File("i.xml"));
  EXPECT_THROW(editor->ExecuteVerb(2), EIntfCastError);
  EXPECT_THROW(editor->ExecuteVerb(3), EIntfCastError);
  EXPECT_TRUE(std::filesystem::is_empty(FFolder.Path));

  // A load reads and checks the file, and leaves the component alone.
  auto source = NewComponent(u"TKvGeneticProgramming");
  FUser.Choose(FFolder.File("ok.xml"));
  // Saving a program without instructions supplies a valid file for the load below.
  EditorOf(source.get())->ExecuteVerb(3);
  FUser.Choose(FFolder.File("ok.xml"));
  editor->ExecuteVerb(1);
  // The load still reports a modification, although the plain component has nothing to receive the
  // data.
  EXPECT_EQ(FDesigner.ModifiedCount, 1);
}

TEST_F(KvGAPropertyEditorsTest, HelpOpensThePageOfTheComponentsClassAtTheHelpVerbOnly) {
  // A page name is the lower-case unit name, an underscore and the lower-case class name. The
  // executors and variants share one unit prefix.
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"TKvGeneticAlgorithm", "kvgeneticalgorithm_tkvgeneticalgorithm.htm"},
      {u"TKvGeneticProgramming", "kvgeneticprogramming_tkvgeneticprogramming.htm"},
      {u"TKvGeneticProgrammingVariant", "kvgeneticprogramming_tkvgeneticprogrammingvariant.htm"},
      {u"TKvBinaryGeneticProgramming", "kvgeneticprogramming_tkvbinarygeneticprogramming.htm"},
      {u"TKvGeneticProgrammingExecutor", "kvgeneticprogramming_tkvgeneticprogrammingexecutor.htm"},
      {u"TKvGeneticProgrammingVariantExecutor", "kvgeneticprogramming_tkvgeneticprogrammingvariantexecutor.htm"},
  };
  for (const auto& [className, page] : cases) {
    auto component = NewComponent(className);
    auto editor = EditorOf(component.get());
    const size_t before = FViewer.Requests().size();
    editor->ExecuteVerb(4);
    EXPECT_EQ(FViewer.Requests().size(), before) << "the help verb moves to 4 only once the verbs are counted";
    editor->GetVerbCount();
    editor->ExecuteVerb(4);
    EXPECT_EQ(LastHelpTarget(), HelpPage(page));
  }
  // A component of no palette family has no page.
  auto plain = New<TComponent>(nullptr);
  const designide::TComponentEditorArgs args{plain.get(), &FDesigner};
  auto help = NewInstance<TComponentEditor>(
      FHost.GetComponentEditorClass(TKvGeneticAlgorithm::StaticClass())->ClassParent(), &args);
  const size_t before = FViewer.Requests().size();
  help->ExecuteVerb(0);
  // With no page for the class, the viewer is not asked at all.
  EXPECT_EQ(FViewer.Requests().size(), before);
  EXPECT_EQ(FDesigner.ModifiedCount, 0);
}

TEST_F(KvGAPropertyEditorsTest, UnloadClosesTheHelpWindowAlsoAfterAFailingSecondCall) {
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  auto editor = EditorOf(ga.get());
  editor->GetVerbCount();
  editor->ExecuteVerb(4);
  ASSERT_EQ(FViewer.WindowCount(), 1);
  // The viewer goes away; the second call shows nothing and the first window is still ours.
  FViewer.SetAvailable(false);
  editor->ExecuteVerb(4);
  EXPECT_EQ(FViewer.WindowCount(), 1);
  // The editor's class comes from the package, so it must be destroyed while the package is still
  // loaded.
  editor.reset();
  FHost.UnloadPackage(FPackage);
  EXPECT_EQ(FViewer.WindowCount(), 0);
}

TEST_F(KvGAPropertyEditorsTest, UnloadWithoutHelpClosesNothing) {
  // A window the package did not open. It counts in WindowCount, so 1 after the unload means it
  // was left alone.
  const vcl::HWND other = FViewer.CreateForeignWindow();
  FHost.UnloadPackage(FPackage);
  EXPECT_TRUE(FViewer.IsWindow(other));
  EXPECT_EQ(FViewer.WindowCount(), 1);
}

}  // namespace
}  // namespace kv
