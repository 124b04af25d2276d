/*
 * Connects the free registration functions that package code calls with the registrar of whichever
 * host is loading on this thread. A scope object sets a per-thread pointer and puts the old one
 * back; the functions read that pointer, check the classes and forward the call. The base
 * behaviour of component editors is here too.
 */
#include "platform/designide/DesignIntf.h"

#include "platform/rtl/Exceptions.h"

namespace kv::designide {

namespace {

thread_local IDesignRegistrar* ThreadRegistrar = nullptr;

IDesignRegistrar& Registrar() {
  if (!ThreadRegistrar) throw EInvalidOperation(SNoDesignHost);
  return *ThreadRegistrar;
}

}  // namespace

// Null Args gives an editor with neither component nor designer, which is why TDefaultEditor tests
// both before use.
TComponentEditor::TComponentEditor(const TComponentEditorArgs* Args)
    : FComponent(Args ? Args->Component : nullptr), FDesigner(Args ? Args->Designer : nullptr) {}

void TComponentEditor::Edit() {
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(Integer) {}

String TComponentEditor::GetVerb(Integer) { return String(); }

Integer TComponentEditor::GetVerbCount() { return 0; }

void TDefaultEditor::Edit() {
  if (GetDesigner() && GetComponent()) GetDesigner()->EditDefaultEvent(GetComponent());
}

// FPrevious is initialised before the body overwrites the pointer, so scopes can nest. They must
// end in reverse order, on the thread that made them.
TDesignRegistrarScope::TDesignRegistrarScope(IDesignRegistrar* Registrar) : FPrevious(ThreadRegistrar) {
  ThreadRegistrar = Registrar;
}

TDesignRegistrarScope::~TDesignRegistrarScope() { ThreadRegistrar = FPrevious; }

void RegisterComponents(const String& Page, std::span<const TClass> ComponentClasses) {
  // Fetched before the classes are checked, so a call outside a load raises EInvalidOperation even
  // when the classes are wrong too.
  IDesignRegistrar& registrar = Registrar();
  // The whole list is checked before any of it is forwarded, so one bad class leaves none of this
  // call's classes registered.
  for (TClass c : ComponentClasses)
    if (!c || !c->InheritsFrom(TComponent::StaticClass()))
      throw EInvalidCast(SNotAComponentClass, {c ? c->ClassName() : String(u"nil")});
  registrar.RegisterComponents(Page, ComponentClasses);
}

void RegisterComponentEditor(TClass ComponentClass, TClass ComponentEditor) {
  IDesignRegistrar& registrar = Registrar();
  if (!ComponentClass || !ComponentClass->InheritsFrom(TComponent::StaticClass()))
    throw EInvalidCast(SNotAComponentClass, {ComponentClass ? ComponentClass->ClassName() : String(u"nil")});
  if (!ComponentEditor || !ComponentEditor->InheritsFrom(TComponentEditor::StaticClass()))
    throw EInvalidCast(SNotAnEditorClass, {ComponentEditor ? ComponentEditor->ClassName() : String(u"nil")});
  registrar.RegisterComponentEditor(ComponentClass, ComponentEditor);
}

ISplashScreenServices* SplashScreenServices() {
  // Having no registrar is a normal answer here, not an error as in the functions above, so
  // callers must test the result for null.
  return ThreadRegistrar ? ThreadRegistrar->GetSplashScreenServices() : nullptr;
}

}  // namespace kv::designide
