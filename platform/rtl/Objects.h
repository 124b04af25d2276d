// The object model: TObject with its class reference (TMetaClass), a registry of classes by
// name, virtual construction through class references, and two-phase creation.
//
// A class takes part by naming itself and its parent in its body:
//     class TFoo : public TBar { KV_CLASS(TFoo, TBar) ... };
// which gives it ClassType()/StaticClass() and a factory. Objects whose constructor must reach
// an override put that work in AfterConstruction(); kv::New<T>() (and every factory) runs it
// right after the C++ constructor, when the object's dynamic type is complete.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/rtl/Types.h"

namespace kv {

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;

// A class reference: the class's name as data, its parent and its factories.
// Thread safety: immutable once made, safe for concurrent readers; the registry is synchronised.
class TMetaClass {
 public:
  using TCreateFn = TObject* (*)();
  using TCreateWithFn = TObject* (*)(void* arg);

  TMetaClass(const char16_t* name, TClass parent, TCreateFn create, TCreateWithFn createWith,
             const std::type_info* argType);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const String& ClassName() const { return FName; }
  TClass ClassParent() const { return FParent; }
  bool InheritsFrom(TClass ancestor) const;
  bool IsAbstract() const { return FCreate == nullptr && FCreateWith == nullptr; }

  // Creates an instance with the parameterless constructor and runs AfterConstruction.
  // Raises EAbstractError when the class cannot be created that way.
  std::unique_ptr<TObject> Create() const;

  // Creates an instance with the constructor that takes the family's argument (the class's
  // TCtorArg type, for example a component's owner). Raises EAbstractError when the class
  // cannot be created that way.
  template <class Arg>
  std::unique_ptr<TObject> CreateWith(Arg arg) const {
    return CreateWithRaw(const_cast<void*>(static_cast<const void*>(arg)), typeid(Arg));
  }

 private:
  std::unique_ptr<TObject> CreateWithRaw(void* arg, const std::type_info& argType) const;

  String FName;
  TClass FParent;
  TCreateFn FCreate;
  TCreateWithFn FCreateWith;
  const std::type_info* FArgType;
};

namespace detail {
template <class T>
concept HasCtorArg = requires { typename T::TCtorArg; };

template <class Self>
TMetaClass::TCreateFn DefaultFactory() {
  if constexpr (!std::is_abstract_v<Self> && std::is_default_constructible_v<Self>)
    return []() -> TObject* { return new Self(); };
  else
    return nullptr;
}

template <class Self>
TMetaClass::TCreateWithFn ArgFactory() {
  if constexpr (HasCtorArg<Self>) {
    if constexpr (!std::is_abstract_v<Self> && std::is_constructible_v<Self, typename Self::TCtorArg>)
      return [](void* a) -> TObject* { return new Self(static_cast<typename Self::TCtorArg>(a)); };
  }
  return nullptr;
}

template <class Self>
const std::type_info* ArgType() {
  if constexpr (HasCtorArg<Self>) return &typeid(typename Self::TCtorArg);
  else return nullptr;
}
}  // namespace detail

// Declares the class reference of Self, whose parent is Parent, under the name NameText
// (templates give their name as text: "TKvDictionary<...>").
#define KV_CLASS_NAMED(Self, Parent, NameText)                                                \
 public:                                                                                      \
  static ::kv::TClass StaticClass() {                                                         \
    static const ::kv::TMetaClass meta(NameText, Parent::StaticClass(),                       \
                                       ::kv::detail::DefaultFactory<Self>(),                  \
                                       ::kv::detail::ArgFactory<Self>(),                      \
                                       ::kv::detail::ArgType<Self>());                        \
    return &meta;                                                                             \
  }                                                                                           \
  ::kv::TClass ClassType() const override { return StaticClass(); }                           \
                                                                                              \
 private:

// Declares the class reference of Self, whose parent is Parent.
#define KV_CLASS(Self, Parent) KV_CLASS_NAMED(Self, Parent, u## #Self)

// Thread safety: holds no state; each descendant states its own rule.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  const String& ClassName() const { return ClassType()->ClassName(); }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }

  // Runs right after construction through a factory or kv::New; overrides call the parent's.
  virtual void AfterConstruction() {}
  // Runs right before destruction when the object is destroyed through kv::Free.
  virtual void BeforeDestruction() {}
};

// Creates T with the given constructor arguments and runs AfterConstruction.
template <class T, class... A>
std::unique_ptr<T> New(A&&... args) {
  std::unique_ptr<T> p(new T(std::forward<A>(args)...));
  p->AfterConstruction();
  return p;
}

// Creates an instance of class reference `c`, which must be T or descend from it.
template <class T>
std::unique_ptr<T> NewInstance(TClass c);
template <class T, class Arg>
std::unique_ptr<T> NewInstance(TClass c, Arg arg);

// Checked downcast (the platform's "as"): raises EInvalidCast when obj is not a T.
// nil passes through as nil.
template <class T>
T* As(TObject* obj);
template <class T>
const T* As(const TObject* obj);

// Class registry for streaming and lookup by name.
void RegisterClass(TClass c);
void UnRegisterClass(TClass c);
TClass GetClass(StringView name);   // nil when not registered
TClass FindClass(StringView name);  // EClassNotFound "Class %s not found"

[[noreturn]] void RaiseInvalidCast();

template <class T>
T* As(TObject* obj) {
  if (!obj) return nullptr;
  if (auto* p = dynamic_cast<T*>(obj)) return p;
  RaiseInvalidCast();
}
template <class T>
const T* As(const TObject* obj) {
  if (!obj) return nullptr;
  if (auto* p = dynamic_cast<const T*>(obj)) return p;
  RaiseInvalidCast();
}

template <class T>
std::unique_ptr<T> NewInstance(TClass c) {
  if (!c->InheritsFrom(T::StaticClass())) RaiseInvalidCast();
  std::unique_ptr<TObject> o = c->Create();
  return std::unique_ptr<T>(static_cast<T*>(dynamic_cast<T*>(o.release())));
}
template <class T, class Arg>
std::unique_ptr<T> NewInstance(TClass c, Arg arg) {
  if (!c->InheritsFrom(T::StaticClass())) RaiseInvalidCast();
  std::unique_ptr<TObject> o = c->CreateWith(arg);
  return std::unique_ptr<T>(dynamic_cast<T*>(o.release()));
}

}  // namespace kv
