// What the design-time package's tests share: a designer that counts Modified, a temporary
// folder, the plug-in's path, and stand-ins for the five genetic-programming palette
// components where Tarnwick does not declare them (the package then finds them by registered
// name): each stand-in derives from the genetic-programming component and is named, with its
// direct ancestor, as the real class (the help topics and palette images go by those
// ancestors). A class already registered under a name is used in preference to the stand-in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/designide/DesignHost.h"

#if !__has_include("evolution/KvGPComponents.h")
#define KV_GP_STAND_INS 1
#include "evolution/KvCustomGeneticProgramming.h"
#include "evolution/KvGeneticProgramming.h"
#endif

namespace kv::testing {

#ifdef KV_GP_STAND_INS

// Float components make float instructions, so an instruction set survives a document.
template <class T>
class TTestGPBase : public TKvCustomGeneticProgramming<T> {
 public:
  using TKvCustomGeneticProgramming<T>::TKvCustomGeneticProgramming;
  TKvGPInstructions<T>* CreateInstructions(TClass) override {
    if constexpr (std::is_same_v<T, TGAFloat>)
      return New<TKvGPFloatInstructions>(this).release();
    else
      return New<TKvGPVariantInstructions>(this).release();
  }
};

#define KV_TEST_GP_PAIR(Custom, Concrete, T)                                           \
  class Custom : public TTestGPBase<T> {                                               \
    KV_CLASS_NAMED(Custom, ::kv::TKvCustomGeneticProgramming<T>, u## #Custom)                \
   public:                                                                             \
    using TTestGPBase<T>::TTestGPBase;                                                 \
  };                                                                                   \
  class Concrete : public Custom {                                                     \
    KV_CLASS_NAMED(Concrete, Custom, u## #Concrete)                                    \
   public:                                                                             \
    using Custom::Custom;                                                              \
  };

namespace stand_in {
KV_TEST_GP_PAIR(TKvCustomGeneticProgramming, TKvGeneticProgramming, TGAFloat)
KV_TEST_GP_PAIR(TKvCustomGeneticProgrammingVariant, TKvGeneticProgrammingVariant, Variant)
KV_TEST_GP_PAIR(TKvCustomBinaryGeneticProgramming, TKvBinaryGeneticProgramming, TGAFloat)
KV_TEST_GP_PAIR(TKvCustomGeneticProgrammingExecutor, TKvGeneticProgrammingExecutor, TGAFloat)
KV_TEST_GP_PAIR(TKvCustomGeneticProgrammingVariantExecutor, TKvGeneticProgrammingVariantExecutor, Variant)
}  // namespace stand_in

#undef KV_TEST_GP_PAIR

// Registers the stand-ins whose names no class holds yet.
inline void EnsureGPComponentClasses() {
  for (TClass c : {stand_in::TKvGeneticProgramming::StaticClass(), stand_in::TKvGeneticProgrammingVariant::StaticClass(),
                   stand_in::TKvBinaryGeneticProgramming::StaticClass(),
                   stand_in::TKvGeneticProgrammingExecutor::StaticClass(),
                   stand_in::TKvGeneticProgrammingVariantExecutor::StaticClass()})
    if (!GetClass(c->ClassName())) RegisterClass(c);
}
#else
// The package links Tarnwick's own classes.
inline void EnsureGPComponentClasses() {}
#endif

// The plug-in the build made.
inline String OstlerPath() { return Utf8ToString(KV_OSTLER_PATH); }

// A designer that counts Modified.
class TCountingDesigner : public designide::IDesigner {
 public:
  void Modified() override { ++ModifiedCount; }
  void EditDefaultEvent(TComponent*) override {}
  int ModifiedCount = 0;
};

// A fresh folder below the system's temporary folder, removed with the object.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv_design_XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  String File(const char* Name) const { return Utf8ToString((Path / Name).string()); }
  std::filesystem::path Path;
};

}  // namespace kv::testing
