// The design-time host: loads design-time packages (plug-in shared libraries, see
// DesignPackage.h) with dlopen, runs the Register procedure of each of their units in order,
// and keeps what they registered (palette pages and their component classes, component
// editors, splash-screen lines) tagged with the package. Unloading a package drops every
// registration it made, runs its finalisation and closes the library.
//
// A load is all or nothing: when the library cannot be opened, is no design-time package, or
// one of its Register procedures raises, nothing it registered stays, its finalisation has run
// (once the library was open) and the error reaches the caller.
//
// Thread safety: one thread at a time (the designer's).
#pragma once

#include <memory>
#include <vector>

#include "platform/designide/DesignIntf.h"
#include "platform/designide/DesignPackage.h"
#include "platform/rtl/Exceptions.h"

namespace kv::designide {

KV_DECLARE_EXCEPTION(EPackageError, Exception);

inline constexpr char16_t SCannotLoadPackage[] = u"Cannot load package %s: %s";
inline constexpr char16_t SNotADesignPackage[] = u"%s is not a design-time package";
inline constexpr char16_t SPackageLoaded[] = u"Package %s is already loaded";
inline constexpr char16_t SPackageNotLoaded[] = u"The package is not loaded by this host";

// A package the host has loaded. Owned by the host.
class TDesignPackage {
 public:
  const String& GetFileName() const { return FFileName; }
  String GetDescription() const;
  Integer GetUnitCount() const;
  String GetUnitName(Integer Index) const;
  // A new copy of the package's bitmap resource Name, or nil.
  std::unique_ptr<vcl::TBitmap> LoadResource(StringView Name) const;

 private:
  friend class TDesignHost;
  String FFileName;
  void* FHandle = nullptr;
  const TDesignPackageInfo* FInfo = nullptr;
};

class TDesignHost {
 public:
  struct TPaletteEntry {
    String Page;
    TClass ComponentClass;
    const TDesignPackage* Package;
  };
  struct TEditorEntry {
    TClass ComponentClass;
    TClass EditorClass;
    const TDesignPackage* Package;
  };
  struct TSplashLine {
    String Caption;
    std::shared_ptr<const vcl::TBitmap> Bitmap;  // nil when the line has none
    bool IsUnRegistered;
    String LicenseStatus;
    String SKUName;
    const TDesignPackage* Package;
  };

  // WithSplashScreen false makes a host whose splash-screen service is absent.
  explicit TDesignHost(bool WithSplashScreen = true);
  // Unloads every package, the last loaded first.
  ~TDesignHost();
  TDesignHost(const TDesignHost&) = delete;
  TDesignHost& operator=(const TDesignHost&) = delete;

  // Loads the package FileName and runs its Register procedures. EPackageError when the
  // library cannot be opened, has no package entry or is loaded already; an error raised by a
  // Register procedure passes through unchanged.
  const TDesignPackage* LoadPackage(const String& FileName);
  // Drops the package's registrations, runs its finalisation and closes it. EPackageError for a
  // package this host does not hold.
  void UnloadPackage(const TDesignPackage* Package);
  Integer GetPackageCount() const { return static_cast<Integer>(FPackages.size()); }
  const TDesignPackage* GetPackage(Integer Index) const;

  // Palette pages in the order of their first registration.
  std::vector<String> GetPalettePages() const;
  // The classes of Page (letter case ignored) in registration order.
  std::vector<TClass> GetPaletteClasses(const String& Page) const;
  const std::vector<TPaletteEntry>& GetPaletteEntries() const { return FPalette; }
  // The palette class named Name (letter case ignored), or nil.
  TClass FindComponentClass(StringView Name) const;
  // The palette image of a registered class: the resource of the registering package named
  // by the upper-case name of the class or of its nearest ancestor that has one; nil when none.
  std::unique_ptr<vcl::TBitmap> LoadPaletteImage(TClass ComponentClass) const;

  const std::vector<TEditorEntry>& GetEditorEntries() const { return FEditors; }
  // The editor class of ComponentClass: the one registered for the class or its nearest
  // ancestor (of several for one class, the last registered); TDefaultEditor when none.
  TClass GetComponentEditorClass(TClass ComponentClass) const;
  // A new editor of Component for Designer, of the class above.
  std::unique_ptr<TComponentEditor> CreateComponentEditor(TComponent* Component, IDesigner* Designer) const;

  const std::vector<TSplashLine>& GetSplashLines() const { return FSplash; }

 private:
  class TRegistrar;
  void Drop(const TDesignPackage* Package);

  bool FWithSplashScreen;
  std::vector<std::unique_ptr<TDesignPackage>> FPackages;
  std::vector<TPaletteEntry> FPalette;
  std::vector<TEditorEntry> FEditors;
  std::vector<TSplashLine> FSplash;
};

}  // namespace kv::designide
