// A small design-time host: loads the design-time package (libostler.so) the way a form
// designer does, lists what it registered, and runs editor verbs on a genetic algorithm with a
// scripted user answering the file dialogs: the domain is saved to a file and loaded into a
// second component.
//
//   kv_designhost [path of libostler.so]
#include <cstdio>
#include <filesystem>
#include <string>

#include "evolution/KvGA.h"
#include "platform/designide/DesignHost.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/controls/FileDialogs.h"

using namespace kv;

namespace {

// The result is a temporary: a c_str() taken from it is valid until the end of the printf
// statement it stands in and must not be kept.
std::string Utf8(const String& s) { return StringToUtf8(s); }

// Plays the form designer towards the component editors, reporting their callbacks on the console.
// The editors get a plain pointer to it, so it is declared before them and outlives them.
class TConsoleDesigner : public designide::IDesigner {
 public:
  void Modified() override {
    ++ModifiedCount;
    std::printf("    designer: the form was modified\n");
  }
  void EditDefaultEvent(TComponent* Component) override {
    std::printf("    designer: edit the default event of %s\n", Utf8(Component->ClassName()).c_str());
  }
  int ModifiedCount = 0;
};

void ListRegistrations(const designide::TDesignHost& host) {
  for (Integer i = 0; i < host.GetPackageCount(); ++i) {
    const designide::TDesignPackage* p = host.GetPackage(i);
    std::printf("Package \"%s\" with units:", Utf8(p->GetDescription()).c_str());
    for (Integer u = 0; u < p->GetUnitCount(); ++u) std::printf(" %s", Utf8(p->GetUnitName(u)).c_str());
    std::printf("\n");
  }
  for (const String& page : host.GetPalettePages()) {
    std::printf("Palette page \"%s\":\n", Utf8(page).c_str());
    for (TClass c : host.GetPaletteClasses(page)) {
      auto image = host.LoadPaletteImage(c);
      // The size text is built from temporary strings that live until printf returns, so passing
      // their c_str() is valid. A class without a palette image gives a null image and prints
      // "none".
      std::printf("  %-38s image %s, editor %s\n", Utf8(c->ClassName()).c_str(),
                  image ? (std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight())).c_str()
                        : "none",
                  Utf8(host.GetComponentEditorClass(c)->ClassName()).c_str());
    }
  }
  for (const auto& line : host.GetSplashLines())
    std::printf("Splash line \"%s\"%s\n", Utf8(line.Caption).c_str(), line.Bitmap ? " with its bitmap" : "");
}

// Builds three integer genes of 6 bits each, so every gene ranges from 0 to 63. The caller owns
// the result.
std::unique_ptr<TKvGeneticAlgorithm> MakeGeneticAlgorithm() {
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  const char16_t* names[] = {u"Width", u"Height", u"Depth"};
  for (const char16_t* n : names) {
    TKvGAGene* gene = ga->GetGenes()->Add();
    gene->SetName(n);
    gene->SetGeneType(TGeneType::gtInteger);
    gene->SetSize(6);
  }
  ga->SetInitialPopulation(20);
  return ga;
}

}  // namespace

int main(int argc, char** argv) {
  const String plugin = Utf8ToString(argc > 1 ? argv[1] : KV_OSTLER_PATH);
  try {
    // Declared first in the block and so destroyed last, after the components and editors created
    // below, also when an exception leaves the block.
    designide::TDesignHost host;
    const designide::TDesignPackage* package = host.LoadPackage(plugin);
    ListRegistrations(host);

    // The user's answers to the file dialogs, in order.
    const std::string file = (std::filesystem::temp_directory_path() / "kv_designhost_domain.xml").string();
    vcl::TFileDialogScript user;
    // The answers are used up in the order in which the dialogs open: saving the first component,
    // loading into the second, then a save that is cancelled. Running the verbs in another order
    // would need another script.
    user.Choose(Utf8ToString(file)).Choose(Utf8ToString(file)).Cancel();
    vcl::TFileDialogDriverScope userScope(user);
    TConsoleDesigner designer;

    auto source = MakeGeneticAlgorithm();
    // A constant fitness is enough here, since the run just has to produce a population to save.
    source->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
    source->Evolve(1);
    {
      auto editor = host.CreateComponentEditor(source.get(), &designer);
      std::printf("\nVerbs of the %s editor:", Utf8(source->ClassName()).c_str());
      for (Integer i = 0; i < editor->GetVerbCount(); ++i) std::printf(" [%d] %s", i, Utf8(editor->GetVerb(i)).c_str());
      std::printf("\nRunning \"%s\": the user chooses %s\n", Utf8(editor->GetVerb(2)).c_str(), file.c_str());
      editor->ExecuteVerb(2);
    }

    auto target = MakeGeneticAlgorithm();
    // Emptied so that the gene count printed after loading comes from the file and not from the
    // three genes just declared.
    target->GetGenes()->Clear();
    auto editor = host.CreateComponentEditor(target.get(), &designer);
    editor->GetVerbCount();
    std::printf("Running \"%s\" on a second component: the user chooses the same file\n",
                Utf8(editor->GetVerb(0)).c_str());
    editor->ExecuteVerb(0);
    // The population can be null, which is printed as 0 chromosomes.
    std::printf("  the second component now has %d genes and %d chromosomes\n", target->GetGenes()->GetCount(),
                target->GetPopulation() ? target->GetPopulation()->GetCount() : 0);
    // Must run before the next printf, which reads the proposed file name from the last dialog
    // shown.
    editor->ExecuteVerb(2);
    std::printf("Running \"%s\": the save dialog proposes %s (the user cancels)\n", Utf8(editor->GetVerb(2)).c_str(),
                Utf8(user.Shown().back().FileName).c_str());
    // The editor has to go before the package that supplies its class is unloaded, or its
    // destructor could run code no longer in memory. The first editor was already destroyed at the
    // end of its block.
    editor.reset();

    host.UnloadPackage(package);
    std::printf("\nUnloaded: %zu palette entries, %zu editors and %zu splash lines remain\n",
                host.GetPaletteEntries().size(), host.GetEditorEntries().size(), host.GetSplashLines().size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kv_designhost: %s\n", e.what());
    return 1;
  }
  return 0;
}
