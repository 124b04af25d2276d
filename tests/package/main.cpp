// Built against the installed package: one include, a seeded run, a thread limit, a domain
// saved and loaded back, then the design-time plug-in loaded from the package through the
// design host. Prints "package ok" and returns 0 when all of it works.
#include <cstdio>
#include <filesystem>

#include "evolution/KvGA.h"
#include "platform/designide/DesignHost.h"
#include "platform/vcl/Bitmap.h"

using namespace kv;

namespace {

bool Fail(const char* What) {
  std::fprintf(stderr, "kv_package_check: %s\n", What);
  return false;
}

bool EvolvesSavesAndLoads() {
  SetRandSeed(7);
  TParallelLimit limit(2);

  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  for (int i = 0; i < 8; ++i) {
    TKvGAGene* gene = ga->GetGenes()->Add();
    gene->SetGeneType(TGeneType::gtBoolean);
    gene->SetSize(1);
  }
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetInitialPopulation(20);
  // Genes are looked up through the component on every call: a load replaces them.
  ga->SetOnEvaluateFitness([&ga](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    const TKvGABits* bits = static_cast<TKvGAIndividual*>(item)->GetBits();
    fitness = 0;
    for (Integer i = 0; i < ga->GetGenes()->GetCount(); ++i)
      if (ga->GetGenes()->GetItem(i)->GeneAsBoolean(bits)) fitness += 1;
  });
  ga->ParallelEvolve(10);
  if (ga->GetFittestIndividual() == nullptr || ga->GetMaxFitness() < 1) return Fail("the run found nothing");

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_package_check.xml";
  TIntf<IXMLGADomainType> domain = NewGADomain();
  ga->SaveToXML(domain);
  domain->GetOwnerDocument()->SaveToFile(Utf8ToString(file.string()));
  ga->LoadFromXML(LoadGADomain(Utf8ToString(file.string())));
  std::filesystem::remove(file);
  if (ga->GetPopulation()->GetCount() != 20 || ga->GetGenes()->GetCount() != 8)
    return Fail("the loaded domain differs from the saved one");
  std::printf("package ok: best %.0f of 8 after %d generations\n", ga->GetMaxFitness(), ga->GetGeneration());
  return true;
}

// The installed plug-in registers the six components on page "AI" with their images and
// editors; the genetic algorithm's class on the palette is the one this program links.
bool LoadsThePlugin(const String& Path) {
  designide::TDesignHost host;
  const designide::TDesignPackage* package = host.LoadPackage(Path);
  const std::vector<TClass> classes = host.GetPaletteClasses(u"AI");
  if (classes.size() != 6 || classes[0] != TKvGeneticAlgorithm::StaticClass())
    return Fail("the plug-in did not put the six components on page \"AI\"");
  for (TClass c : classes) {
    const std::unique_ptr<vcl::TBitmap> image = host.LoadPaletteImage(c);
    if (!image || image->GetWidth() != 24 || !host.GetComponentEditorClass(c))
      return Fail("a palette entry lacks its image or editor");
  }
  if (host.GetComponentEditorClass(classes[0])->ClassName() != u"TGeneticAlgorithmEditor")
    return Fail("the genetic algorithm has not got its editor");
  host.UnloadPackage(package);
  if (!host.GetPaletteEntries().empty()) return Fail("unloading left palette entries");
  std::printf("package ok: the plug-in put %zu components on page \"AI\"\n", classes.size());
  return true;
}

}  // namespace

int main() {
  try {
    return EvolvesSavesAndLoads() && LoadsThePlugin(Utf8ToString(KV_OSTLER_PATH)) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kv_package_check: %s\n", e.what());
    return 1;
  }
}
