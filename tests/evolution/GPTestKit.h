// A minimal genetic-programming engine for the tests: a component that owns a float instruction
// set, makes float nodes, records what the set tells it and keeps its own lists of terminals
// and functions, rebuilt on every notification as a real engine would.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "evolution/gp/KvGeneticProgramming.h"
#include "platform/rtl/Components.h"

namespace kvtest {

using namespace kv;

class TTestEngine : public TComponent, public IKvGeneticProgramEngine<TGAFloat> {
  KV_CLASS(TTestEngine, TComponent)
 public:
  explicit TTestEngine(Integer MaxArity = INT32_MAX) : TComponent(nullptr), FMaxArity(MaxArity) {
    FInstructions.reset(static_cast<TKvGPFloatInstructions*>(CreateInstructions(TKvGPFloatInstruction::StaticClass())));
  }
  ~TTestEngine() override { FInstructions.reset(); }

  TKvGPFloatInstructions* Set() const { return FInstructions.get(); }
  std::vector<std::string> Log;
  std::vector<TKvGPInstruction<TGAFloat>*> Terminals, Functions;
  // Called with every notification after it is logged.
  std::function<void(TKvGPInstruction<TGAFloat>*, TCollectionNotification)> OnNotify;

  // ---- IKvGeneticProgramEngine<TGAFloat> ----
  TKvGPInstructions<TGAFloat>* CreateInstructions(TClass) override { return New<TKvGPFloatInstructions>(this).release(); }
  TKvGPNode<TGAFloat>* CreateNode(TKvGPInstruction<TGAFloat>* Item, TKvGPNode<TGAFloat>* aParent) override {
    Log.push_back("CreateNode");
    std::unique_ptr<TKvGPFloatNode> node = New<TKvGPFloatNode>(Item);
    if (aParent) aParent->AddChild(node.get());
    return node.release();
  }
  Integer MaxNodeArity() override { return FMaxArity; }
  void InstructionUpdate(TKvGPInstruction<TGAFloat>* Item) override {
    Log.push_back(Item ? "Update " + StringToUtf8(Item->GetName()) : "Update *");
    Rebuild(nullptr);
  }
  void InstructionNotify(TKvGPInstruction<TGAFloat>* Item, TCollectionNotification Action) override {
    static const char* names[] = {"added", "extracting", "deleting", "extracted", "removed"};
    Log.push_back(std::string("Notify ") + names[static_cast<int>(Action)] + " " +
                  (Item ? StringToUtf8(Item->GetName()) : "?"));
    Rebuild(Action == TCollectionNotification::cnAdded ? nullptr : Item);
    if (OnNotify) OnNotify(Item, Action);
  }
  void InstructionOperationUpdate(TKvGPInstruction<TGAFloat>* Item) override {
    Log.push_back("Operation " + StringToUtf8(Item->GetName()));
    Rebuild(nullptr);
  }
  TKvGPInstructions<TGAFloat>* GetInstructions() override { return FInstructions.get(); }
  void SetInstructions(TKvGPInstructions<TGAFloat>* Value) override { FInstructions->AssignAll(Value); }

  // ---- IKvGeneticProgramReaderWriter: the instruction set only ----
  void LoadFromFile(const String&) override {}
  void LoadFromStream(TStream*) override {}
  void LoadFromXML(const TIntf<IXMLGeneticProgram>&) override {}
  void LoadFromXML(const TIntf<IXMLGPDomainType>&) override {}
  void LoadFromXML(const TIntf<IXMLGPInstructions>& X) override { FInstructions->LoadFromXML(X); }
  void SaveToFile(const String&) override {}
  void SaveToStream(TStream*) override {}
  void SaveToXML(const TIntf<IXMLGeneticProgram>&) override {}
  void SaveToXML(const TIntf<IXMLGPDomainType>&) override {}
  void SaveToXML(const TIntf<IXMLGPInstructions>& X) override { FInstructions->SaveToXML(X); }

 private:
  // Terminals: instructions of arity 0; functions: the others. Leaving is the instruction
  // that is on its way out of the set.
  void Rebuild(const TKvGPInstruction<TGAFloat>* Leaving) {
    Terminals.clear();
    Functions.clear();
    if (!FInstructions) return;
    for (Integer i = 0; i < FInstructions->GetCount(); ++i) {
      TKvGPInstruction<TGAFloat>* item = FInstructions->GetItem(i);
      if (item == Leaving) continue;
      (item->GetOperation() == TGPGeneticInstruction::gpFunction && item->GetArity() > 0 ? Functions : Terminals)
          .push_back(item);
    }
  }

  Integer FMaxArity;
  std::unique_ptr<TKvGPFloatInstructions> FInstructions;
};

using TFloatNode = TKvGPNode<TGAFloat>;
using TFloatContext = TKvGPContext<TGAFloat>;

// Adds an instruction of the kind to Set.
inline TKvGPInstruction<TGAFloat>* AddInstruction(TKvGPInstructions<TGAFloat>* Set, const char16_t* Name,
                                                  TGPGeneticInstruction Kind, Integer Arity = 0, double Value = 0) {
  TKvGPInstruction<TGAFloat>* item = Set->Add();
  item->SetName(Name);
  item->SetOperation(Kind);
  if (Arity) item->SetArity(Arity);
  item->SetValue(Value);
  return item;
}

// The arithmetic handler of a two-argument function.
template <class Op>
TFloatNodeEvent Binary(Op op) {
  return [op](TObject*, const TFloatNode* n, const TFloatContext* c, TGAFloat& r) {
    r = op(n->GetChild(0)->Execute(c), n->GetChild(1)->Execute(c));
  };
}

}  // namespace kvtest
