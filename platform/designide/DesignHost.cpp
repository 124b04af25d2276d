/*
 * Loads plug-in libraries and keeps one flat list each of palette entries, component editors and
 * splash lines, with every entry pointing at the package that made it. A load first gathers
 * registrations in a temporary registrar, which the package's code reaches through a thread-wide
 * scope, and merges them into the host's lists once all units have run. Lookups then search those
 * lists, often climbing from a class to its ancestors. Unloading works backwards by package
 * pointer: entries go first, then the finalisation runs, then the library closes.
 */
#include "platform/designide/DesignHost.h"

#include <dlfcn.h>

#include <algorithm>

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Bitmap.h"

namespace kv::designide {

namespace {

// Closes a library handle when the owner lets it go.
struct TLibrary {
  void* Handle = nullptr;
  explicit TLibrary(void* H) : Handle(H) {}
  ~TLibrary() { if (Handle) dlclose(Handle); }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  // Gives up ownership, so the destructor no longer closes the library; a successful load uses it
  // to hand the handle to the package.
  void* Release() { return std::exchange(Handle, nullptr); }
};

String DlError() {
  // dlerror returns the text of the latest failure and clears it, so a second call would give
  // null. It has to be read before any other dl call.
  const char* e = dlerror();
  return e ? Utf8ToString(e) : String(u"unknown error");
}

}  // namespace

// ---- TDesignPackage -----------------------------------------------------------------------

String TDesignPackage::GetDescription() const {
  return FInfo && FInfo->Description ? String(FInfo->Description) : String();
}

Integer TDesignPackage::GetUnitCount() const { return FInfo ? static_cast<Integer>(FInfo->UnitCount) : 0; }

String TDesignPackage::GetUnitName(Integer Index) const {
  // A package without info counts 0 units, so this check rejects every index and FInfo is not null
  // below.
  if (Index < 0 || Index >= GetUnitCount()) throw EListError(u"List index out of bounds (%d)", {Index});
  return FInfo->Units[Index].Name ? String(FInfo->Units[Index].Name) : String();
}

std::unique_ptr<vcl::TBitmap> TDesignPackage::LoadResource(StringView Name) const {
  if (!FInfo || !FInfo->LoadResource) return nullptr;
  return FInfo->LoadResource(Name);
}

// ---- Registration during a load -----------------------------------------------------------

// Collects what a package's Register procedures register; the host takes it over only when
// every procedure has run.
class TDesignHost::TRegistrar : public IDesignRegistrar, public ISplashScreenServices {
 public:
  TRegistrar(const TDesignPackage* Package, bool WithSplash) : FPackage(Package), FWithSplash(WithSplash) {}

  // A class is skipped only if this load already put it on the same page, letter case ignored:
  // "Extra" and "EXTRA" are one page, while the same class on "Extra" and "Other" gives two
  // entries. Entries from earlier packages are not compared.
  void RegisterComponents(const String& Page, std::span<const TClass> ComponentClasses) override {
    for (TClass c : ComponentClasses) {
      const bool known = std::any_of(Palette.begin(), Palette.end(), [&](const TPaletteEntry& e) {
        return e.ComponentClass == c && SameText(e.Page, Page);
      });
      if (!known) Palette.push_back({Page, c, FPackage});
    }
  }

  // Drops only an exact repeat of the pair, which keeps its first place. Two different editors for
  // one class both stay, and GetComponentEditorClass picks the later: registering A, B, A leaves B
  // in force.
  void RegisterComponentEditor(TClass ComponentClass, TClass ComponentEditor) override {
    const bool known = std::any_of(Editors.begin(), Editors.end(), [&](const TEditorEntry& e) {
      return e.ComponentClass == ComponentClass && e.EditorClass == ComponentEditor;
    });
    if (!known) Editors.push_back({ComponentClass, ComponentEditor, FPackage});
  }

  ISplashScreenServices* GetSplashScreenServices() override { return FWithSplash ? this : nullptr; }

  void AddPluginBitmap(const String& Caption, const vcl::TBitmap* Bitmap, bool IsUnRegistered,
                       const String& LicenseStatus, const String& SKUName) override {
    std::shared_ptr<vcl::TBitmap> copy;
    if (Bitmap) {
      copy = std::make_shared<vcl::TBitmap>();
      // The line gets a bitmap of its own, so the caller keeps ownership of the one it passed. The
      // cast is there because Assign takes a non-const source.
      copy->Assign(const_cast<vcl::TBitmap*>(Bitmap));
    }
    Splash.push_back({Caption, std::move(copy), IsUnRegistered, LicenseStatus, SKUName, FPackage});
  }

  std::vector<TPaletteEntry> Palette;
  std::vector<TEditorEntry> Editors;
  std::vector<TSplashLine> Splash;

 private:
  const TDesignPackage* FPackage;
  bool FWithSplash;
};

// ---- TDesignHost --------------------------------------------------------------------------

TDesignHost::TDesignHost(bool WithSplashScreen) : FWithSplashScreen(WithSplashScreen) {}

TDesignHost::~TDesignHost() {
  // UnloadPackage takes the package out of FPackages before running its finalisation, so the loop
  // moves on even when that raises.
  while (!FPackages.empty()) {
    try {
      UnloadPackage(FPackages.back().get());
    } catch (...) {
      // A finalisation that raises while the host goes away has nobody to report to; the
      // library is closed regardless.
    }
  }
}

const TDesignPackage* TDesignHost::LoadPackage(const String& FileName) {
  // Clears any error left by an earlier dl call, so the text reported below belongs to this
  // dlopen.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a Register procedure.
  // RTLD_LOCAL keeps the package's symbols, among them the entry name that each package exports,
  // from serving libraries loaded later.
  TLibrary lib(dlopen(StringToUtf8(FileName).c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!lib.Handle) throw EPackageError(SCannotLoadPackage, {FileName, DlError()});
  // dlopen returns the same handle for a library that is already open, so comparing handles also
  // catches a second path to the same file. The throw lets lib close the extra reference, and the
  // first load keeps its own.
  for (const auto& p : FPackages)
    if (p->FHandle == lib.Handle) throw EPackageError(SPackageLoaded, {FileName});
  // A missing symbol and an entry that returns null end in the same error. No package code but the
  // entry and the library's own initialisers has run by then, so there is nothing to finalise.
  auto entry = reinterpret_cast<TDesignPackageEntry>(dlsym(lib.Handle, KvDesignPackageEntry));
  const TDesignPackageInfo* info = entry ? entry() : nullptr;
  if (!info) throw EPackageError(SNotADesignPackage, {FileName});

  // The object is made before registration because the entries store its address. Moving the
  // unique_ptr into FPackages later does not change that address.
  auto package = std::make_unique<TDesignPackage>();
  package->FFileName = FileName;
  package->FInfo = info;
  TRegistrar registrar(package.get(), FWithSplashScreen);
  try {
    // The scope ends with the try block, so the previous registrar is back before the handler
    // below calls Finalize.
    TDesignRegistrarScope scope(&registrar);
    for (size_t i = 0; i < info->UnitCount; ++i)
      if (info->Units[i].Register) info->Units[i].Register();
  } catch (...) {
    // The units were initialised: they are finalised before the library goes; the error of
    // the Register procedure is the one the caller sees.
    if (info->Finalize) {
      // An error from the finalisation is swallowed so that the rethrow below still passes on the
      // first one. The library is still open here, since lib closes it only when the function is
      // left.
      try {
        info->Finalize();
      } catch (...) {
      }
    }
    throw;
  }
  package->FHandle = lib.Release();
  // Appending keeps registration order across packages, which the lookups depend on: the palette
  // is searched from the front, the editors from the back.
  FPalette.insert(FPalette.end(), registrar.Palette.begin(), registrar.Palette.end());
  FEditors.insert(FEditors.end(), registrar.Editors.begin(), registrar.Editors.end());
  for (auto& line : registrar.Splash) FSplash.push_back(std::move(line));
  FPackages.push_back(std::move(package));
  return FPackages.back().get();
}

void TDesignHost::Drop(const TDesignPackage* Package) {
  std::erase_if(FPalette, [&](const TPaletteEntry& e) { return e.Package == Package; });
  std::erase_if(FEditors, [&](const TEditorEntry& e) { return e.Package == Package; });
  std::erase_if(FSplash, [&](const TSplashLine& e) { return e.Package == Package; });
}

// The pointer is only compared with the held packages before the search succeeds, so an unknown or
// null one ends in EPackageError without being read.
void TDesignHost::UnloadPackage(const TDesignPackage* Package) {
  auto it = std::find_if(FPackages.begin(), FPackages.end(), [&](const auto& p) { return p.get() == Package; });
  if (it == FPackages.end()) throw EPackageError(SPackageNotLoaded);
  // Nothing of the package may be reachable once its code is gone: its registrations go
  // first, then its finalisation runs, then the library closes (also when finalising raises).
  std::unique_ptr<TDesignPackage> package = std::move(*it);
  FPackages.erase(it);
  Drop(package.get());
  // Declared after package, so it is destroyed first: the library closes on return or on a raise,
  // while the package object still exists. FInfo may point into the library and is last used on
  // the next line.
  TLibrary lib(package->FHandle);
  if (package->FInfo->Finalize) package->FInfo->Finalize();
}

const TDesignPackage* TDesignHost::GetPackage(Integer Index) const {
  if (Index < 0 || Index >= GetPackageCount()) throw EListError(u"List index out of bounds (%d)", {Index});
  return FPackages[static_cast<size_t>(Index)].get();
}

// Page names that differ only in letter case merge into one, shown in the spelling of the earliest
// entry still in the palette.
std::vector<String> TDesignHost::GetPalettePages() const {
  std::vector<String> pages;
  for (const auto& e : FPalette)
    if (std::none_of(pages.begin(), pages.end(), [&](const String& p) { return SameText(p, e.Page); }))
      pages.push_back(e.Page);
  return pages;
}

std::vector<TClass> TDesignHost::GetPaletteClasses(const String& Page) const {
  std::vector<TClass> classes;
  for (const auto& e : FPalette)
    if (SameText(e.Page, Page)) classes.push_back(e.ComponentClass);
  return classes;
}

// If several classes share the name, the one registered first wins.
TClass TDesignHost::FindComponentClass(StringView Name) const {
  for (const auto& e : FPalette)
    if (SameText(e.ComponentClass->ClassName(), Name)) return e.ComponentClass;
  return nullptr;
}

// The first palette entry of the class decides which package is asked, and ancestors are looked up
// in that same package even if another one registered them. For a class TFancyButton derived from
// TButton it tries "TFANCYBUTTON", then "TBUTTON", and so on up to the root.
std::unique_ptr<vcl::TBitmap> TDesignHost::LoadPaletteImage(TClass ComponentClass) const {
  auto it = std::find_if(FPalette.begin(), FPalette.end(),
                         [&](const TPaletteEntry& e) { return e.ComponentClass == ComponentClass; });
  if (it == FPalette.end()) return nullptr;
  for (TClass c = ComponentClass; c; c = c->ClassParent())
    if (auto image = it->Package->LoadResource(UpperCase(c->ClassName()))) return image;
  return nullptr;
}

// The outer loop climbs the ancestors and the inner one runs from the newest entry, so closeness
// beats recency: an editor for the class itself wins over one registered later for its parent.
TClass TDesignHost::GetComponentEditorClass(TClass ComponentClass) const {
  for (TClass c = ComponentClass; c; c = c->ClassParent())
    for (auto e = FEditors.rbegin(); e != FEditors.rend(); ++e)
      if (e->ComponentClass == c) return e->EditorClass;
  return TDefaultEditor::StaticClass();
}

std::unique_ptr<TComponentEditor> TDesignHost::CreateComponentEditor(TComponent* Component,
                                                                     IDesigner* Designer) const {
  if (!Component) throw EArgumentNilException(u"Component");
  const TComponentEditorArgs args{Component, Designer};
  // args lives only for this call. The TComponentEditor constructor copies both pointers out of
  // it, and a derived editor must not keep the Args pointer either.
  return NewInstance<TComponentEditor>(GetComponentEditorClass(Component->ClassType()), &args);
}

}  // namespace kv::designide
