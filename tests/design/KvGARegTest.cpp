/*
 * Checks what the design package registers with a host and what remains once it is unloaded. Most
 * tests load the package into a fresh TDesignHost and read back its palette, editors, splash lines
 * and images. One test opens the library itself and runs the first unit's registration against a
 * recorder, to separate that unit's share from the whole. Registrations belong to the host, so a
 * new host starts without those of an earlier test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/design/KvGATestComponents.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Bitmap.h"

namespace kv {
namespace {

using designide::TDesignHost;
using testing::OstlerPath;

// Expected order of both the palette entries and the recorded editor registrations. Index 0 is the
// one with its own editor class; 1 to 5 share the program editor, which is why loops over them
// start at 1.
const char16_t* const PaletteOrder[] = {
    u"TKvGeneticAlgorithm",           u"TKvGeneticProgramming",         u"TKvGeneticProgrammingVariant",
    u"TKvBinaryGeneticProgramming",   u"TKvGeneticProgrammingExecutor", u"TKvGeneticProgrammingVariantExecutor",
};

class KvGARegTest : public ::testing::Test {};

TEST_F(KvGARegTest, LoadPutsTheSixComponentsOnPageAIWithTheirEditorsAndTheSplashLine) {
  TDesignHost host;
  const designide::TDesignPackage* package = host.LoadPackage(OstlerPath());
  EXPECT_EQ(package->GetDescription(), u"Velkorin Qorn Toolkit (Design-Time)");

  ASSERT_EQ(host.GetPalettePages(), std::vector<String>{u"AI"});
  std::vector<TClass> classes = host.GetPaletteClasses(u"AI");
  ASSERT_EQ(classes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(classes[i]->ClassName(), PaletteOrder[i]);
  // Compares the class objects themselves, not their names: the package and the test must share
  // one class for casts between them to work.
  EXPECT_EQ(classes[0], TKvGeneticAlgorithm::StaticClass());

  // Both units register the editors; the second registration of each pair changes nothing.
  ASSERT_EQ(host.GetEditorEntries().size(), 6u);
  EXPECT_EQ(host.GetComponentEditorClass(classes[0])->ClassName(), u"TGeneticAlgorithmEditor");
  for (size_t i = 1; i < 6; ++i)
    EXPECT_EQ(host.GetComponentEditorClass(classes[i])->ClassName(), u"TGeneticProgramEditor");

  ASSERT_EQ(host.GetSplashLines().size(), 1u);
  EXPECT_EQ(host.GetSplashLines()[0].Caption, u"Qorn Toolkit");
  ASSERT_TRUE(host.GetSplashLines()[0].Bitmap);
  EXPECT_EQ(host.GetSplashLines()[0].Bitmap->GetWidth(), 24);
}

TEST_F(KvGARegTest, PaletteImagesResolveThroughTheAncestorClass) {
  TDesignHost host;
  const designide::TDesignPackage* package = host.LoadPackage(OstlerPath());
  for (TClass c : host.GetPaletteClasses(u"AI")) {
    std::unique_ptr<vcl::TBitmap> image = host.LoadPaletteImage(c);
    ASSERT_TRUE(image) << StringToUtf8(c->ClassName());
    EXPECT_EQ(image->GetWidth(), 24);
    EXPECT_EQ(image->GetHeight(), 24);
    // The package has no image named after the component itself: it is its ancestor's.
    EXPECT_FALSE(package->LoadResource(UpperCase(c->ClassName())));
    // Names are given in upper case, which the resource lookup accepts.
    std::unique_ptr<vcl::TBitmap> ancestor = package->LoadResource(UpperCase(c->ClassParent()->ClassName()));
    ASSERT_TRUE(ancestor);
    // One flag gathers all 24 * 24 = 576 pixels, so a wrong image gives one failure per class
    // instead of hundreds.
    bool same = true;
    for (Integer y = 0; y < 24; ++y)
      for (Integer x = 0; x < 24; ++x) same = same && image->GetPixel(x, y) == ancestor->GetPixel(x, y);
    EXPECT_TRUE(same) << StringToUtf8(c->ClassName());
  }
  // The genetic algorithm's image is not the programs' one.
  auto ga = host.LoadPaletteImage(TKvGeneticAlgorithm::StaticClass());
  auto gp = host.LoadPaletteImage(host.FindComponentClass(u"TKvGeneticProgramming"));
  bool differ = false;
  for (Integer y = 0; y < 24; ++y)
    for (Integer x = 0; x < 24; ++x) differ = differ || ga->GetPixel(x, y) != gp->GetPixel(x, y);
  EXPECT_TRUE(differ);
  EXPECT_TRUE(package->LoadResource(u"TKvCustomGeneticProgram")) << "names are found in any letter case";
  EXPECT_FALSE(host.LoadPaletteImage(TComponent::StaticClass())) << "not on the palette";
}

TEST_F(KvGARegTest, EditorRegistrationAloneAddsNoPaletteEntry) {
  // Opening the library without a host lets the test call a single unit's Register.
  void* lib = dlopen(StringToUtf8(OstlerPath()).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(lib);
  auto entry = reinterpret_cast<designide::TDesignPackageEntry>(dlsym(lib, designide::KvDesignPackageEntry));
  ASSERT_TRUE(entry);
  const designide::TDesignPackageInfo* info = entry();
  ASSERT_EQ(info->UnitCount, 2u);
  EXPECT_EQ(String(info->Units[0].Name), u"KvGAPropertyEditors");
  EXPECT_EQ(String(info->Units[1].Name), u"KvGAReg");

  // Stands in for the host. It counts palette classes, keeps the editor pairs in order and offers
  // no splash screen, so registration has to cope with a null service.
  struct TRecorder : designide::IDesignRegistrar {
    void RegisterComponents(const String&, std::span<const TClass> C) override { Palette += C.size(); }
    void RegisterComponentEditor(TClass C, TClass E) override { Editors.emplace_back(C, E); }
    designide::ISplashScreenServices* GetSplashScreenServices() override { return nullptr; }
    size_t Palette = 0;
    std::vector<std::pair<TClass, TClass>> Editors;
  } recorder;
  {
    // Makes the recorder the current registrar for this block alone; it has to be in place before
    // Register runs.
    designide::TDesignRegistrarScope scope(&recorder);
    info->Units[0].Register();
  }
  EXPECT_EQ(recorder.Palette, 0u);
  ASSERT_EQ(recorder.Editors.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(recorder.Editors[i].first->ClassName(), PaletteOrder[i]);
  // Closed last, because the unit table and the recorded classes may point into the library.
  dlclose(lib);
}

TEST_F(KvGARegTest, UnloadDropsEveryRegistration) {
  TDesignHost host;
  const designide::TDesignPackage* package = host.LoadPackage(OstlerPath());
  // The refused second load leaves the first in place, so the unload below still works.
  EXPECT_THROW(host.LoadPackage(OstlerPath()), designide::EPackageError) << "loaded already";
  host.UnloadPackage(package);
  EXPECT_EQ(host.GetPackageCount(), 0);
  EXPECT_TRUE(host.GetPalettePages().empty());
  EXPECT_TRUE(host.GetEditorEntries().empty());
  EXPECT_TRUE(host.GetSplashLines().empty());
  EXPECT_FALSE(host.FindComponentClass(u"TKvGeneticAlgorithm"));
  // With the package's entries gone, the lookup falls back to the default editor instead of
  // returning null.
  EXPECT_EQ(host.GetComponentEditorClass(TKvGeneticAlgorithm::StaticClass()), designide::TDefaultEditor::StaticClass());
  // The pointer no longer stands for a loaded package, and unloading it again must raise.
  EXPECT_THROW(host.UnloadPackage(package), designide::EPackageError);
}

TEST_F(KvGARegTest, AHostWithoutSplashScreenStillGetsTheComponents) {
  // Passing false creates a host without splash services.
  TDesignHost host(false);
  host.LoadPackage(OstlerPath());
  EXPECT_TRUE(host.GetSplashLines().empty());
  // The page was registered as "AI", so finding it as "ai" shows that page names ignore letter
  // case.
  EXPECT_EQ(host.GetPaletteClasses(u"ai").size(), 6u);
}

}  // namespace
}  // namespace kv
