/*
 * Runs the design-time host against a real package library: a load registers component classes,
 * editors and splash lines, and an unload drops them and finalises the units. The fixture opens
 * the same library beside the host, so its failure switch and finalisation counter belong to the
 * copy the host is using. Tests therefore compare the counter with a value read beforehand and not
 * with a fixed number.
 */
#include "platform/designide/DesignHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/vcl/Bitmap.h"

namespace kv::designide {
namespace {

// Holds the test package open beside the host, to steer it and read its finalisation count.
class DesignHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_LOCAL keeps the package's symbols out of the global scope, so the two entry points are
    // looked up through this handle.
    FLib = dlopen(KV_TEST_PACKAGE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(FLib) << dlerror();
    FSetFailing = reinterpret_cast<void (*)(bool)>(dlsym(FLib, "KvTestPackageSetFailing"));
    FFinalized = reinterpret_cast<int (*)()>(dlsym(FLib, "KvTestPackageFinalizeCount"));
    ASSERT_TRUE(FSetFailing && FFinalized);
    // Every test starts with the switch off, whatever an earlier one did.
    FSetFailing(false);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when FLib may be null.
    if (FLib) dlclose(FLib);
  }
  static String Path() { return Utf8ToString(KV_TEST_PACKAGE_PATH); }
  static std::vector<String> Names(const std::vector<TClass>& Classes) {
    std::vector<String> names;
    for (TClass c : Classes) names.push_back(c->ClassName());
    return names;
  }

  // While this handle is open the library stays mapped after the host unloads it, so FFinalized
  // can still be called and its count is kept. A host local to a test body is destroyed before
  // TearDown closes the handle.
  void* FLib = nullptr;
  void (*FSetFailing)(bool) = nullptr;
  int (*FFinalized)() = nullptr;
};

TEST_F(DesignHostTest, LoadRunsTheUnitsInOrderAndTagsWhatTheyRegistered) {
  TDesignHost host;
  const TDesignPackage* package = host.LoadPackage(Path());
  EXPECT_EQ(package->GetDescription(), u"Host test package");
  ASSERT_EQ(package->GetUnitCount(), 3);
  EXPECT_EQ(package->GetUnitName(2), u"Second");
  // The package has three units, so index 3 is the first one past the end.
  EXPECT_THROW(package->GetUnitName(3), EListError);

  EXPECT_EQ(host.GetPalettePages(), (std::vector<String>{u"Test", u"Other"}));
  // The page was registered as "Test"; the lookup ignores case, as does the class lookup below.
  EXPECT_EQ(Names(host.GetPaletteClasses(u"test")), (std::vector<String>{u"TTestWidget", u"TTestGadget"}));
  for (const auto& e : host.GetPaletteEntries()) EXPECT_EQ(e.Package, package);

  // The pair registered twice is one registration; a descendant takes its ancestor's editor.
  ASSERT_EQ(host.GetEditorEntries().size(), 1u);
  TClass gadget = host.FindComponentClass(u"ttestgadget");
  // A fatal check, because gadget is used to create an instance further down.
  ASSERT_TRUE(gadget);
  EXPECT_EQ(host.GetComponentEditorClass(gadget)->ClassName(), u"TTestWidgetEditor");
  TClass other = host.FindComponentClass(u"TTestOther");
  // With no editor registered for the class or an ancestor, the host falls back to the default
  // one.
  EXPECT_EQ(host.GetComponentEditorClass(other), TDefaultEditor::StaticClass());
  auto component = NewInstance<TComponent>(gadget, static_cast<TComponent*>(nullptr));
  auto editor = host.CreateComponentEditor(component.get(), nullptr);
  EXPECT_EQ(editor->GetVerb(0), u"Poke");
  EXPECT_EQ(editor->GetComponent(), component.get());

  // The gadget has no image of its own: its ancestor's is found; the other has none.
  auto image = host.LoadPaletteImage(gadget);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel(3, 4), vcl::clRed);
  EXPECT_FALSE(host.LoadPaletteImage(other));

  ASSERT_EQ(host.GetSplashLines().size(), 1u);
  EXPECT_EQ(host.GetSplashLines()[0].Caption, u"Test line");
  EXPECT_FALSE(host.GetSplashLines()[0].Bitmap);
}

TEST_F(DesignHostTest, UnloadDropsTheRegistrationsThenFinalises) {
  TDesignHost host;
  const TDesignPackage* package = host.LoadPackage(Path());
  // Read after the load as a base; each unload then adds exactly one.
  const int finalized = FFinalized();
  host.UnloadPackage(package);
  EXPECT_EQ(FFinalized(), finalized + 1);
  EXPECT_EQ(host.GetPackageCount(), 0);
  EXPECT_TRUE(host.GetPaletteEntries().empty());
  EXPECT_TRUE(host.GetEditorEntries().empty());
  EXPECT_TRUE(host.GetSplashLines().empty());

  // The host's destructor unloads what is still loaded.
  {
    TDesignHost other;
    other.LoadPackage(Path());
  }
  EXPECT_EQ(FFinalized(), finalized + 2);
}

TEST_F(DesignHostTest, AFailingRegisterReachesTheCallerWithNothingRegistered) {
  TDesignHost host;
  // With the switch on, the load raises part-way, and whatever had been registered by then has to
  // be taken back.
  FSetFailing(true);
  const int finalized = FFinalized();
  try {
    host.LoadPackage(Path());
    FAIL() << "the load should raise";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"Second unit refuses");
  }
  EXPECT_EQ(FFinalized(), finalized + 1) << "the initialised units are finalised";
  EXPECT_EQ(host.GetPackageCount(), 0);
  EXPECT_TRUE(host.GetPaletteEntries().empty());
  EXPECT_TRUE(host.GetEditorEntries().empty());
  EXPECT_TRUE(host.GetSplashLines().empty());

  FSetFailing(false);
  // The same host loads the same path once the switch is off, so the failed attempt left nothing
  // that blocks it. A second load while the package is in place is refused.
  host.LoadPackage(Path());
  EXPECT_EQ(host.GetPalettePages().size(), 2u);
  EXPECT_THROW(host.LoadPackage(Path()), EPackageError) << "loaded already";
}

TEST_F(DesignHostTest, WhatIsNoPackageIsRefused) {
  TDesignHost host(false);
  EXPECT_THROW(host.LoadPackage(u"/nonexistent/libnothing.so"), EPackageError);
  Dl_info self{};
  // dladdr finds the file that holds RegisterComponentEditor. That file exists and can be loaded
  // but is no package, unlike the path above, which does not exist at all.
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&RegisterComponentEditor), &self));
  EXPECT_THROW(host.LoadPackage(Utf8ToString(self.dli_fname)), EPackageError);
  EXPECT_EQ(host.GetPackageCount(), 0);
  // The refused loads leave the host usable.
  host.LoadPackage(Path());
  EXPECT_TRUE(host.GetSplashLines().empty()) << "no splash screen, no line";
}

}  // namespace
}  // namespace kv::designide
