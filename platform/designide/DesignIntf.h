// The designer interfaces a design-time package is written against: the component editor
// with its verbs, the designer an editor marks as modified, and the registration calls a
// package's Register procedures make (palette pages, component editors, the splash screen).
//
// The registration calls reach the host that is loading a package: the host installs its
// registrar on the calling thread while it runs the package's Register procedures
// (TDesignRegistrarScope). Called at any other time they raise EInvalidOperation, as they
// have no designer to register with.
//
// Thread safety: editors and the registration calls belong to the designer's thread; a
// registrar is installed for the calling thread only.
#pragma once

#include <initializer_list>
#include <span>

#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv::vcl {
class TBitmap;
}

namespace kv::designide {

inline constexpr char16_t SNoDesignHost[] = u"No design-time host is registering";
inline constexpr char16_t SNotAComponentClass[] = u"%s is not a component class";
inline constexpr char16_t SNotAnEditorClass[] = u"%s is not a component editor class";

// The form designer of the form that holds an edited component.
class IDesigner {
 public:
  virtual ~IDesigner() = default;
  // The form changed: the designer marks it for saving.
  virtual void Modified() = 0;
  // Shows the code of the component's default event handler, making the handler when there is
  // none; what a double-click on a component does when its editor has no verbs.
  virtual void EditDefaultEvent(TComponent* Component) = 0;
};

// What the host hands an editor it creates.
struct TComponentEditorArgs {
  TComponent* Component;
  IDesigner* Designer;
};

// The editor of a component in the designer: verbs for the component's context menu, and
// Edit for a double-click. The host creates an editor when it needs the verbs or runs one and
// frees it afterwards. Thread safety: the designer's thread only.
class TComponentEditor : public TObject {
  KV_CLASS(TComponentEditor, TObject)
 public:
  // Editor classes are created through their class reference with the component and designer.
  using TCtorArg = const TComponentEditorArgs*;
  explicit TComponentEditor(const TComponentEditorArgs* Args);

  TComponent* GetComponent() const { return FComponent; }
  IDesigner* GetDesigner() const { return FDesigner; }

  // A double-click: runs verb 0 when there is one.
  virtual void Edit();
  // Runs verb Index; nothing here.
  virtual void ExecuteVerb(Integer Index);
  // The caption of verb Index; "" here.
  virtual String GetVerb(Integer Index);
  // The number of verbs; 0 here.
  virtual Integer GetVerbCount();

 private:
  TComponent* FComponent;
  IDesigner* FDesigner;
};

// The editor of components that have no editor of their own: a double-click edits the default
// event handler.
class TDefaultEditor : public TComponentEditor {
  KV_CLASS(TDefaultEditor, TComponentEditor)
 public:
  using TComponentEditor::TComponentEditor;
  void Edit() override;
};

// The host's splash screen, to which a package adds a line while it registers.
class ISplashScreenServices {
 public:
  virtual ~ISplashScreenServices() = default;
  // Adds a line with Caption and a copy of Bitmap (nil: none).
  virtual void AddPluginBitmap(const String& Caption, const vcl::TBitmap* Bitmap, bool IsUnRegistered = false,
                               const String& LicenseStatus = String(), const String& SKUName = String()) = 0;
};

// What a host offers to the Register procedures of the package it loads.
class IDesignRegistrar {
 public:
  virtual ~IDesignRegistrar() = default;
  virtual void RegisterComponents(const String& Page, std::span<const TClass> ComponentClasses) = 0;
  virtual void RegisterComponentEditor(TClass ComponentClass, TClass ComponentEditor) = 0;
  // The splash screen, or nil when the host shows none.
  virtual ISplashScreenServices* GetSplashScreenServices() = 0;
};

// Installs Registrar for the calling thread while the object lives (the previous one returns).
class TDesignRegistrarScope {
 public:
  explicit TDesignRegistrarScope(IDesignRegistrar* Registrar);
  ~TDesignRegistrarScope();
  TDesignRegistrarScope(const TDesignRegistrarScope&) = delete;
  TDesignRegistrarScope& operator=(const TDesignRegistrarScope&) = delete;

 private:
  IDesignRegistrar* FPrevious;
};

// Puts ComponentClasses on the palette page Page, in order. EInvalidOperation outside a
// package load; EInvalidCast for a class that is not a component class.
void RegisterComponents(const String& Page, std::span<const TClass> ComponentClasses);
inline void RegisterComponents(const String& Page, std::initializer_list<TClass> ComponentClasses) {
  RegisterComponents(Page, std::span<const TClass>(ComponentClasses.begin(), ComponentClasses.size()));
}
// Gives ComponentClass (and its descendants without an editor of their own) the editor class
// ComponentEditor; registering the same pair again changes nothing. EInvalidOperation outside
// a package load; EInvalidCast when either class is of the wrong kind.
void RegisterComponentEditor(TClass ComponentClass, TClass ComponentEditor);
// The host's splash screen, or nil when the host shows none (also outside a package load).
ISplashScreenServices* SplashScreenServices();

}  // namespace kv::designide
