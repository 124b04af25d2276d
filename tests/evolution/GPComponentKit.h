// A float genetic-programming component for the tests: float instructions and float nodes,
// so that constants and variables show their values in program text.
#pragma once

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGeneticProgramming.h"

namespace kvtest {

using namespace kv;

class TTestGP : public TKvCustomGeneticProgramming<TGAFloat> {
  KV_CLASS(TTestGP, TKvCustomGeneticProgramming<TGAFloat>)
 public:
  using TKvCustomGeneticProgramming<TGAFloat>::TKvCustomGeneticProgramming;
  TKvGPInstructions<TGAFloat>* CreateInstructions(TClass) override {
    return New<TKvGPFloatInstructions>(this).release();
  }
  TKvGPNode<TGAFloat>* CreateNode(TKvGPInstruction<TGAFloat>* Item, TKvGPNode<TGAFloat>* aParent) override {
    std::unique_ptr<TKvGPNode<TGAFloat>> node = New<TKvGPFloatNode>(Item);
    if (aParent) aParent->AddChild(node.get());
    return node.release();
  }
  using TKvCustomGeneticProgramming<TGAFloat>::InitializePrograms;
  using TKvCustomGeneticProgramming<TGAFloat>::InitializeProgramsInParallel;
  Integer MaxInitialTreeNodes() const override { return NodeBudget; }
  Integer NodeBudget = GPMaxInitialTreeNodes;
};

// Adds an instruction named Name to the float set of Engine (a component or an executor).
template <class Engine>
TKvGPInstruction<TGAFloat>* Add(Engine& GP, const char16_t* Name, TGPGeneticInstruction Kind, Integer Arity = 0) {
  TKvGPInstruction<TGAFloat>* item = GP.GetInstructions()->Add();
  item->SetName(Name);
  // A positive arity makes a function; the kind changes with it, which files it as one.
  if (Arity > 0)
    item->SetArity(Arity);
  else
    item->SetOperation(Kind);
  return item;
}

}  // namespace kvtest
