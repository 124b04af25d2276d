// The concrete genetic-programming components and executors: the generic component and
// executor with their value type, instruction classes and node class fixed, and the published
// classes that list their properties for the component filer.
//
//   engine            custom class                                   published class
//   float, any arity  geneticprogramming::TKvCustomGeneticProgramming  TKvGeneticProgramming
//   float, binary     TKvCustomBinaryGeneticProgramming                TKvBinaryGeneticProgramming
//   variant           TKvCustomGeneticProgrammingVariant               TKvGeneticProgrammingVariant
//   float executor    geneticprogramming::TKvCustomGeneticProgrammingExecutor
//                                                                      TKvGeneticProgrammingExecutor
//   variant executor  TKvCustomGeneticProgrammingVariantExecutor       TKvGeneticProgrammingVariantExecutor
//
// The float component and executor carry the names of the generic class templates they are
// made from, so they live in the nested namespace geneticprogramming; the published classes
// are the ones applications use.
//
// The binary component's nodes hold two children: it takes functions of arity 1 and 2 only
// (MaxNodeArity 2), and refuses a larger arity wherever an instruction would get it (SetArity,
// Assign, a document, a form, an instruction moved into its set), changing nothing. Its
// programs are float programs, which the float executor runs.
//
// Thread-safety: as the generic component (KvCustomGeneticProgramming.h) and executor
// (KvGPExecutor.h).
#pragma once

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGPExecutor.h"
#include "evolution/gp/KvGeneticProgramming.h"
#include "platform/rtl/TypInfo.h"

// The engine members each concrete class overrides: CreateInstructions makes a set of the
// class Instructions (the instruction class asked for is ignored), CreateNode a node of the
// class's own node class, and GetInstructions returns the set as Instructions. The source
// defines the two factories with KV_GP_CONCRETE_FACTORIES.
#define KV_GP_CONCRETE_ENGINE(T, Instructions)                                                    \
  TKvGPInstructions<T>* CreateInstructions(TClass InstructionClass) override;                     \
  TKvGPNode<T>* CreateNode(TKvGPInstruction<T>* Item, TKvGPNode<T>* aParent) override;            \
  Instructions* GetInstructions() override { return static_cast<Instructions*>(TInherited::GetInstructions()); }

namespace kv {

using TFloatNodeNotifyEvent = geneticprogramming::TNodeNotifyEvent<TGAFloat>;
using TVariantNodeNotifyEvent = geneticprogramming::TNodeNotifyEvent<Variant>;

namespace geneticprogramming {

// Float values, float instructions, float nodes of any arity.
// Thread-safety: as its generic base.
class TKvCustomGeneticProgramming : public ::kv::TKvCustomGeneticProgramming<TGAFloat> {
  using TInherited = ::kv::TKvCustomGeneticProgramming<TGAFloat>;
  KV_CLASS_NAMED(TKvCustomGeneticProgramming, TInherited, u"TKvCustomGeneticProgramming")
 public:
  using TInherited::TInherited;
  KV_GP_CONCRETE_ENGINE(TGAFloat, TKvGPFloatInstructions)
};

// Runs one float program.
// Thread-safety: as its generic base.
class TKvCustomGeneticProgrammingExecutor : public ::kv::TKvCustomGeneticProgrammingExecutor<TGAFloat> {
  using TInherited = ::kv::TKvCustomGeneticProgrammingExecutor<TGAFloat>;
  KV_CLASS_NAMED(TKvCustomGeneticProgrammingExecutor, TInherited, u"TKvCustomGeneticProgrammingExecutor")
 public:
  using TInherited::TInherited;
  KV_GP_CONCRETE_ENGINE(TGAFloat, TKvGPFloatInstructions)
};

}  // namespace geneticprogramming

// Float values, float instructions, binary float nodes.
// Thread-safety: as its generic base.
class TKvCustomBinaryGeneticProgramming : public TKvCustomGeneticProgramming<TGAFloat> {
  using TInherited = TKvCustomGeneticProgramming<TGAFloat>;
  KV_CLASS_NAMED(TKvCustomBinaryGeneticProgramming, TInherited, u"TKvCustomBinaryGeneticProgramming")
 public:
  using TInherited::TInherited;
  KV_GP_CONCRETE_ENGINE(TGAFloat, TKvGPFloatInstructions)
  // A binary node has a left and a right child.
  Integer MaxNodeArity() override { return 2; }
};

// Variant values, variant instructions, variant nodes of any arity.
// Thread-safety: as its generic base.
class TKvCustomGeneticProgrammingVariant : public TKvCustomGeneticProgramming<Variant> {
  using TInherited = TKvCustomGeneticProgramming<Variant>;
  KV_CLASS_NAMED(TKvCustomGeneticProgrammingVariant, TInherited, u"TKvCustomGeneticProgrammingVariant")
 public:
  using TInherited::TInherited;
  KV_GP_CONCRETE_ENGINE(Variant, TKvGPVariantInstructions)
};

// Runs one variant program.
// Thread-safety: as its generic base.
class TKvCustomGeneticProgrammingVariantExecutor : public TKvCustomGeneticProgrammingExecutor<Variant> {
  using TInherited = TKvCustomGeneticProgrammingExecutor<Variant>;
  KV_CLASS_NAMED(TKvCustomGeneticProgrammingVariantExecutor, TInherited,
                 u"TKvCustomGeneticProgrammingVariantExecutor")
 public:
  using TInherited::TInherited;
  KV_GP_CONCRETE_ENGINE(Variant, TKvGPVariantInstructions)
};

// ---- Published classes --------------------------------------------------------------------
// Each publishes its properties for the component filer. Thread-safety: as its custom class.

class TKvGeneticProgramming : public geneticprogramming::TKvCustomGeneticProgramming, public TPublishedProperties {
  KV_CLASS(TKvGeneticProgramming, geneticprogramming::TKvCustomGeneticProgramming)
 public:
  using geneticprogramming::TKvCustomGeneticProgramming::TKvCustomGeneticProgramming;
  const TPropList& GetPropList() const override;
};

class TKvBinaryGeneticProgramming : public TKvCustomBinaryGeneticProgramming, public TPublishedProperties {
  KV_CLASS(TKvBinaryGeneticProgramming, TKvCustomBinaryGeneticProgramming)
 public:
  using TKvCustomBinaryGeneticProgramming::TKvCustomBinaryGeneticProgramming;
  const TPropList& GetPropList() const override;
};

class TKvGeneticProgrammingVariant : public TKvCustomGeneticProgrammingVariant, public TPublishedProperties {
  KV_CLASS(TKvGeneticProgrammingVariant, TKvCustomGeneticProgrammingVariant)
 public:
  using TKvCustomGeneticProgrammingVariant::TKvCustomGeneticProgrammingVariant;
  const TPropList& GetPropList() const override;
};

class TKvGeneticProgrammingExecutor : public geneticprogramming::TKvCustomGeneticProgrammingExecutor,
                                      public TPublishedProperties {
  KV_CLASS(TKvGeneticProgrammingExecutor, geneticprogramming::TKvCustomGeneticProgrammingExecutor)
 public:
  using geneticprogramming::TKvCustomGeneticProgrammingExecutor::TKvCustomGeneticProgrammingExecutor;
  const TPropList& GetPropList() const override;
};

class TKvGeneticProgrammingVariantExecutor : public TKvCustomGeneticProgrammingVariantExecutor,
                                             public TPublishedProperties {
  KV_CLASS(TKvGeneticProgrammingVariantExecutor, TKvCustomGeneticProgrammingVariantExecutor)
 public:
  using TKvCustomGeneticProgrammingVariantExecutor::TKvCustomGeneticProgrammingVariantExecutor;
  const TPropList& GetPropList() const override;
};

}  // namespace kv
