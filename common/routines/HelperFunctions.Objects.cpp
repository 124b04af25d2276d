// Creating, cloning and streaming persistent objects, and swapping event handlers.
#include "common/routines/HelperFunctions.h"

#include <any>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/PublishedEvents.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

void CheckArgument(const void* Argument) {
  if (!Argument) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
}

// Requires AClass to be Base or one of its descendants.
void CheckClass(TClass AClass, TClass Base) {
  if (!AClass->InheritsFrom(Base)) RaiseInvalidCast();
}

std::unique_ptr<TPersistent> AsPersistent(std::unique_ptr<TObject> Object) {
  auto* persistent = dynamic_cast<TPersistent*>(Object.get());
  if (!persistent) RaiseInvalidCast();
  Object.release();
  return std::unique_ptr<TPersistent>(persistent);
}

}  // namespace

TComponent* FindComponentClass(TComponent* AOwner, TClass AClass) {
  if (!AOwner || !AClass) return nullptr;
  for (Integer i = 0; i < AOwner->GetComponentCount(); ++i) {
    TComponent* component = AOwner->GetComponent(i);
    if (component->InheritsFrom(AClass)) return component;
  }
  return nullptr;
}

std::unique_ptr<TObject> CreateObjectClass(TClass AClass) {
  CheckArgument(AClass);
  // Components and collection items are made by their family's constructor, without an owner
  // or a collection; every other class by its parameterless one.
  if (AClass->InheritsFrom(TComponent::StaticClass())) return AClass->CreateWith(static_cast<TComponent*>(nullptr));
  if (AClass->InheritsFrom(TCollectionItem::StaticClass()))
    return AClass->CreateWith(static_cast<TCollection*>(nullptr));
  return AClass->Create();
}

std::unique_ptr<TPersistent> ClonePersistentClass(TPersistent* Source, TClass AClass) {
  CheckArgument(AClass);
  std::unique_ptr<TPersistent> result;
  if (Source && Source->Is<TComponent>()) {
    CheckClass(AClass, TComponent::StaticClass());
    result = AsPersistent(AClass->CreateWith(static_cast<TComponent*>(Source)->GetOwner()));
  } else if (Source && Source->Is<TCollectionItem>()) {
    CheckClass(AClass, TCollectionItem::StaticClass());
    result = AsPersistent(AClass->CreateWith(static_cast<TCollection*>(nullptr)));
  } else {
    CheckClass(AClass, TPersistent::StaticClass());
    result = AsPersistent(CreateObjectClass(AClass));
  }
  result->Assign(Source);
  return result;
}

void SwapEvents(TPersistent* A, TPersistent* B) {
  CheckArgument(A);
  CheckArgument(B);
  const TEventPropList* events = GetEventPropList(B);
  if (!events) return;
  for (const TEventPropInfo* a : GetSortedEventProps(A)) {
    const TEventPropInfo* b = events->Find(a->GetName());
    if (!b || b->GetEventType() != a->GetEventType()) continue;
    std::any saved = GetMethodProp(A, *a);
    SetMethodProp(A, *a, GetMethodProp(B, *b));
    SetMethodProp(B, *b, saved);
  }
}

// ---------------------------------------------------------------------------------------
// TOuterComponent

const TPropList& TOuterComponent::GetPropList() const {
  static const TPropList props({Property<TOuterComponent>(u"Inner", &TOuterComponent::GetInner, nullptr)});
  return props;
}

void TOuterComponent::Loading() {
  TComponent::Loading();
  // The reader now lists the wrapper and will call Loaded on it, also when the read fails:
  // from here on the wrapper answers for freeing itself.
  if (FHolder) {
    FHolder->release();
    FHolder = nullptr;
    FFreeOnLoaded = true;
  }
}

void TOuterComponent::Loaded() {
  TComponent::Loaded();
  if (FFreeOnLoaded) {
    std::unique_ptr<TOuterComponent> self(this);
  }
}

void TOuterComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opInsert && AComponent && AComponent->GetOwner() == this) {
    if (GetComponentState().Contains(TComponentStateItem::csLoading))
      throw EReadError(String(rtlconsts::SInvalidImage));
    throw EComponentError(String(rtlconsts::SInvalidOperation));
  }
}

// ---------------------------------------------------------------------------------------
// Streaming a persistent object inside a component stream.

void WritePersistent(TWriter* Writer, TPersistent* Instance) {
  CheckArgument(Writer);
  CheckArgument(Instance);
  std::unique_ptr<TOuterComponent> wrapper = New<TOuterComponent>(nullptr);
  wrapper->SetInner(Instance);
  Writer->WriteString(Instance->ClassName());
  Writer->WriteComponent(wrapper.get());
}

std::unique_ptr<TPersistent> ReadPersistent(TReader* Reader) {
  CheckArgument(Reader);
  std::unique_ptr<TOuterComponent> wrapper = New<TOuterComponent>(nullptr);
  const TClass cls = FindClass(Reader->ReadString());
  // Only a persistent class may be made from what the stream names.
  CheckClass(cls, TPersistent::StaticClass());
  std::unique_ptr<TPersistent> instance = AsPersistent(CreateObjectClass(cls));
  wrapper->SetInner(instance.get());
  // Until the reader marks the wrapper as loading, a failure leaves it to this function;
  // afterwards the wrapper frees itself in Loaded, which the reader then always calls.
  wrapper->FHolder = &wrapper;
  try {
    Reader->ReadComponent(wrapper.get());
  } catch (...) {
    if (wrapper) wrapper->FHolder = nullptr;
    throw;
  }
  if (wrapper) wrapper->FHolder = nullptr;
  return instance;
}

}  // namespace kv
