// The component editors of the design-time package: the designer's context-menu commands of
// the evolutionary components. TGAGetHelpEditor opens the component's page in the library's
// help file; TGeneticAlgorithmEditor loads and saves a genetic algorithm's domain and genotype
// as XML files, TGeneticProgramEditor a genetic-programming component's domain and
// instruction set. The open and save dialogs of a file editor pass the chosen file name to
// each other, so a save proposes the file last loaded and a load the file last saved.
//
// The unit keeps the window of the help viewer it opened last and closes it when the package
// is unloaded (Finalize).
//
// Thread safety: editors belong to the designer's thread; the help window handle is atomic.
#pragma once

#include <memory>

#include "platform/designide/DesignIntf.h"
#include "platform/vcl/controls/FileDialogs.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv {

inline constexpr char16_t SHelpVerbCaption[] = u"Help...";
// Where the help file is found: the folder in the string value "InstallDir" of the key
// "\Software\Velkorin" below the current user's root, and the file below it.
inline constexpr char16_t KvHelpRegKey[] = u"\\Software\\Velkorin";
inline constexpr char16_t KvHelpPath[] = u"/help/KvQorn.chm";
inline constexpr char16_t KvHelpValueName[] = u"InstallDir";
inline constexpr char16_t SGAFileFilter[] = u"Genetic Algorithm File (*.xml)|*.xml";
inline constexpr char16_t SGPFileFilter[] = u"Genetic Programming File (*.xml)|*.xml";
inline constexpr char16_t SXMLDefaultExt[] = u".xml";

// The Help command. HelpVerb is the index of the command (0 here; the file editors move it
// behind their own verbs).
class TGAGetHelpEditor : public designide::TDefaultEditor {
  KV_CLASS(TGAGetHelpEditor, designide::TDefaultEditor)
 public:
  using designide::TDefaultEditor::TDefaultEditor;

  Integer GetHelpVerb() const { return FHelpVerb; }
  void SetHelpVerb(Integer Value) { FHelpVerb = Value; }

  // At HelpVerb: opens the help page of the component's class (nothing for a class without
  // one). Keeps the new viewer window for closing at unload; when nothing opened, the window
  // kept before stays.
  void ExecuteVerb(Integer Index) override;
  // "Help..." at HelpVerb, "" elsewhere.
  String GetVerb(Integer Index) override;
  Integer GetVerbCount() override { return 1; }

 private:
  Integer FHelpVerb = 0;
};

// The open and save dialogs of a file editor, created on first use with the editor's filter and
// owned by it, and the passing of the chosen name from one to the other.
class TKvEditorDialogs {
 public:
  explicit TKvEditorDialogs(const char16_t* Filter) : FFilter(Filter) {}
  vcl::TOpenDialog* Open();
  vcl::TSaveDialog* Save();
  // Runs the open (save) dialog; on OK copies its file name into the other dialog and returns
  // true, on cancel returns false and changes nothing.
  bool RunOpen();
  bool RunSave();

 private:
  const char16_t* FFilter;
  std::unique_ptr<vcl::TOpenDialog> FOpenDialog;
  std::unique_ptr<vcl::TSaveDialog> FSaveDialog;
};

// Verbs: 0 "Load GA Domain...", 1 "Load GenoType...", 2 "Save GA Domain...",
// 3 "Save GenoType...", 4 "Help...". The component must be a TKvGeneticAlgorithm
// (EInvalidCast otherwise).
class TGeneticAlgorithmEditor : public TGAGetHelpEditor {
  KV_CLASS(TGeneticAlgorithmEditor, TGAGetHelpEditor)
 public:
  using TGAGetHelpEditor::TGAGetHelpEditor;
  void ExecuteVerb(Integer Index) override;
  String GetVerb(Integer Index) override;
  // Four file verbs and Help: sets HelpVerb to 4 and returns 5.
  Integer GetVerbCount() override;
  vcl::TOpenDialog* GetOpenDialog() { return FDialogs.Open(); }
  vcl::TSaveDialog* GetSaveDialog() { return FDialogs.Save(); }

 private:
  TKvEditorDialogs FDialogs{SGAFileFilter};
};

// Verbs: 0 "Load GP Domain...", 1 "Load Instructions...", 2 "Save GP Domain...",
// 3 "Save Instructions...", 4 "Help...". The component is reached through
// IKvGeneticProgramReaderWriter; a load into a component without it loads nothing (the form
// is still marked changed), a save from it raises EIntfCastError and writes no file.
class TGeneticProgramEditor : public TGAGetHelpEditor {
  KV_CLASS(TGeneticProgramEditor, TGAGetHelpEditor)
 public:
  using TGAGetHelpEditor::TGAGetHelpEditor;
  void ExecuteVerb(Integer Index) override;
  String GetVerb(Integer Index) override;
  // Four file verbs and Help: sets HelpVerb to 4 and returns 5.
  Integer GetVerbCount() override;
  vcl::TOpenDialog* GetOpenDialog() { return FDialogs.Open(); }
  vcl::TSaveDialog* GetSaveDialog() { return FDialogs.Save(); }

 private:
  TKvEditorDialogs FDialogs{SGPFileFilter};
};

// The help viewer window the editors opened last (0: none).
vcl::HWND KvHelpWindowHandle();

namespace KvGAPropertyEditors {
// Registers TGeneticAlgorithmEditor for TKvGeneticAlgorithm and TGeneticProgramEditor for the
// five genetic-programming components, in palette order.
void Register();
// The unit's finalisation: closes the help viewer window still open.
void Finalize();
}  // namespace KvGAPropertyEditors

}  // namespace kv
