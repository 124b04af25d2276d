/*
 * Carries out the designer's verbs by index. A file editor handles indexes 0 to 3 itself, running
 * a dialog and then moving data between an XML document and the component, and passes any other
 * index to TGAGetHelpEditor. That base acts only at its help verb, which a file editor sets when
 * its verb count is asked for, so GetVerbCount has to run before Help can be shown or executed.
 * The editors share one help window handle, which Finalize takes back at the end.
 */
#include "design/KvGAPropertyEditors.h"

#include <atomic>
#include <iterator>

#include "design/KvGAComponentClasses.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGPDomainXML.h"
#include "graphics/vcl/KvVclHelperFunctions.h"
#include "platform/vcl/controls/Registry.h"

namespace kv {

namespace {

// The help viewer window opened last by any editor of the package.
std::atomic<vcl::HWND> HelpWindow{0};

// The caption arrays take their size from this constant, but the switch cases 0 to 3 do not. With
// 5 here and no new case, index 4 would reach the Help editor, whose verb would then be 5, and
// nothing would happen.
constexpr Integer FileVerbCount = 4;

void MarkModified(designide::TComponentEditor& Editor) {
  // An editor may have no designer, and then there is nothing to notify.
  if (designide::IDesigner* designer = Editor.GetDesigner()) designer->Modified();
}

// The component as a genetic-programming reader-writer, or nil.
TIntf<IKvGeneticProgramReaderWriter> ReaderWriterOf(TComponent* Component) {
  TIntf<IKvGeneticProgramReaderWriter> rw;
  Supports(Component, rw);
  return rw;
}

// A save must not write an empty document for a component that cannot fill it.
TIntf<IKvGeneticProgramReaderWriter> RequireReaderWriter(TComponent* Component) {
  TIntf<IKvGeneticProgramReaderWriter> rw = ReaderWriterOf(Component);
  if (!rw) RaiseNoInterface();
  return rw;
}

// The file verbs come first and Help after them: a file editor's verb count, which moves
// HelpVerb behind the file verbs.
Integer FileVerbsAndHelp(TGAGetHelpEditor& Editor) {
  // Before this runs the help verb is still 0, so index 4 has an empty caption and executing it
  // does nothing.
  Editor.SetHelpVerb(FileVerbCount);
  return FileVerbCount + 1;
}

// The caption of a file editor's verb Index: one of its file verbs, else the Help editor's.
String FileVerb(TGAGetHelpEditor& Editor, const char16_t* const (&Captions)[FileVerbCount], Integer Index) {
  if (Index >= 0 && Index < FileVerbCount) return Captions[Index];
  // The qualified name bypasses virtual dispatch; a plain GetVerb call would re-enter the file
  // editor's override, which calls this function again, without end.
  return Editor.TGAGetHelpEditor::GetVerb(Index);
}

}  // namespace

vcl::HWND KvHelpWindowHandle() { return HelpWindow.load(); }

// ---- TGAGetHelpEditor ---------------------------------------------------------------------

void TGAGetHelpEditor::ExecuteVerb(Integer Index) {
  if (Index != FHelpVerb || !GetComponent()) return;
  // The topic is found by ancestry, so a class derived from a palette component gets help too.
  const String topic = KvHelpTopicOf(GetComponent()->ClassType());
  if (topic.empty()) return;
  const vcl::HWND wnd =
      gfx::vcl::DisplayHelpWindow(KvHelpRegKey, KvHelpPath, KvHelpValueName, topic, vcl::HKEY_CURRENT_USER);
  // A call that opened nothing keeps the window opened before, so unloading still closes it.
  if (wnd != 0) HelpWindow.store(wnd);
}

String TGAGetHelpEditor::GetVerb(Integer Index) {
  return Index == FHelpVerb ? String(SHelpVerbCaption) : String();
}

// ---- TKvEditorDialogs ---------------------------------------------------------------------

vcl::TOpenDialog* TKvEditorDialogs::Open() {
  if (!FOpenDialog) {
    // Created without an owner component, so the unique_ptr alone frees the dialog.
    FOpenDialog = New<vcl::TOpenDialog>(nullptr);
    FOpenDialog->SetDefaultExt(SXMLDefaultExt);
    FOpenDialog->SetFilter(FFilter);
  }
  return FOpenDialog.get();
}

vcl::TSaveDialog* TKvEditorDialogs::Save() {
  if (!FSaveDialog) {
    FSaveDialog = New<vcl::TSaveDialog>(nullptr);
    FSaveDialog->SetDefaultExt(SXMLDefaultExt);
    FSaveDialog->SetFilter(FFilter);
    // The verbs write to the chosen file without asking again, so the overwrite prompt is the only
    // question before an existing file is replaced.
    FSaveDialog->SetOptions({vcl::TOpenOption::ofOverwritePrompt, vcl::TOpenOption::ofHideReadOnly,
                             vcl::TOpenOption::ofEnableSizing});
  }
  return FSaveDialog.get();
}

bool TKvEditorDialogs::RunOpen() {
  if (!Open()->Execute()) return false;
  // Save() creates the save dialog if it does not exist yet, so the name is kept even when nothing
  // has been saved so far.
  Save()->SetFileName(Open()->GetFileName());
  return true;
}

bool TKvEditorDialogs::RunSave() {
  if (!Save()->Execute()) return false;
  Open()->SetFileName(Save()->GetFileName());
  return true;
}

// ---- TGeneticAlgorithmEditor --------------------------------------------------------------

Integer TGeneticAlgorithmEditor::GetVerbCount() { return FileVerbsAndHelp(*this); }

String TGeneticAlgorithmEditor::GetVerb(Integer Index) {
  static constexpr const char16_t* captions[FileVerbCount] = {
      u"Load GA Domain...", u"Load GenoType...", u"Save GA Domain...", u"Save GenoType..."};
  return FileVerb(*this, captions, Index);
}

void TGeneticAlgorithmEditor::ExecuteVerb(Integer Index) {
  switch (Index) {
    case 0: {
      // The name is passed to the save dialog here, before the file is read, so it is proposed
      // there even if loading then fails.
      if (!FDialogs.RunOpen()) return;
      TIntf<IXMLGADomainType> domain = LoadGADomain(FDialogs.Open()->GetFileName());
      As<TKvGeneticAlgorithm>(GetComponent())->LoadFromXML(domain);
      // Reached only when loading did not throw; a failed load leaves the form's modified state as
      // it was.
      MarkModified(*this);
      return;
    }
    case 1: {
      if (!FDialogs.RunOpen()) return;
      TIntf<IXMLGenoType> genotype = LoadGenoType(FDialogs.Open()->GetFileName());
      // Loads the genes alone; the rest of the algorithm's settings are not touched by this verb.
      As<TKvGeneticAlgorithm>(GetComponent())->GetGenes()->LoadFromXML(genotype);
      MarkModified(*this);
      return;
    }
    case 2: {
      if (!FDialogs.RunSave()) return;
      TIntf<IXMLGADomainType> domain = NewGADomain();
      As<TKvGeneticAlgorithm>(GetComponent())->SaveToXML(domain);
      // The file is written last, from a filled document, so an exception in the cast or in
      // SaveToXML leaves an existing file as it was. Saving does not change the component, so the
      // form is not marked modified.
      domain->GetOwnerDocument()->SaveToFile(FDialogs.Save()->GetFileName());
      return;
    }
    case 3: {
      if (!FDialogs.RunSave()) return;
      TIntf<IXMLGenoType> genotype = NewGenoType();
      As<TKvGeneticAlgorithm>(GetComponent())->GetGenes()->SaveToXML(genotype);
      genotype->GetOwnerDocument()->SaveToFile(FDialogs.Save()->GetFileName());
      return;
    }
    default: TGAGetHelpEditor::ExecuteVerb(Index);
  }
}

// ---- TGeneticProgramEditor ----------------------------------------------------------------

Integer TGeneticProgramEditor::GetVerbCount() { return FileVerbsAndHelp(*this); }

String TGeneticProgramEditor::GetVerb(Integer Index) {
  static constexpr const char16_t* captions[FileVerbCount] = {
      u"Load GP Domain...", u"Load Instructions...", u"Save GP Domain...", u"Save Instructions..."};
  return FileVerb(*this, captions, Index);
}

void TGeneticProgramEditor::ExecuteVerb(Integer Index) {
  switch (Index) {
    case 0: {
      if (!FDialogs.RunOpen()) return;
      TIntf<IXMLGPDomainType> domain = LoadGPDomain(FDialogs.Open()->GetFileName());
      if (auto rw = ReaderWriterOf(GetComponent())) rw->LoadFromXML(domain);
      MarkModified(*this);
      return;
    }
    case 1: {
      if (!FDialogs.RunOpen()) return;
      TIntf<IXMLGPInstructions> instructions = LoadGPInstructions(FDialogs.Open()->GetFileName());
      if (auto rw = ReaderWriterOf(GetComponent())) rw->LoadFromXML(instructions);
      MarkModified(*this);
      return;
    }
    case 2: {
      if (!FDialogs.RunSave()) return;
      // Comes after the dialog but before the document is made: for an unsuitable component the
      // user still picks a name, then the exception ends the verb before SaveToFile.
      TIntf<IKvGeneticProgramReaderWriter> rw = RequireReaderWriter(GetComponent());
      TIntf<IXMLGPDomainType> domain = NewGPDomain();
      rw->SaveToXML(domain);
      domain->GetOwnerDocument()->SaveToFile(FDialogs.Save()->GetFileName());
      return;
    }
    case 3: {
      if (!FDialogs.RunSave()) return;
      TIntf<IKvGeneticProgramReaderWriter> rw = RequireReaderWriter(GetComponent());
      TIntf<IXMLGPInstructions> instructions = NewGPInstructions();
      rw->SaveToXML(instructions);
      instructions->GetOwnerDocument()->SaveToFile(FDialogs.Save()->GetFileName());
      return;
    }
    default: TGAGetHelpEditor::ExecuteVerb(Index);
  }
}

// ---- Registration and finalisation --------------------------------------------------------

namespace KvGAPropertyEditors {

void Register() {
  // Entry 0 is the only one with the genetic algorithm's editor, which is why the loop starts at
  // 1.
  designide::RegisterComponentEditor(KvPaletteComponentClass(0), TGeneticAlgorithmEditor::StaticClass());
  for (size_t i = 1; i < KvPaletteComponents.size(); ++i)
    designide::RegisterComponentEditor(KvPaletteComponentClass(i), TGeneticProgramEditor::StaticClass());
}

// The exchange reads and clears the handle in one step, so a window is handed over for closing
// once and KvHelpWindowHandle reports 0 afterwards.
void Finalize() { gfx::vcl::CloseHelpWindow(HelpWindow.exchange(0)); }

}  // namespace KvGAPropertyEditors

}  // namespace kv
