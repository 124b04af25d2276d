#include "evolution/gp/KvGPExecutor.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "evolution/core/KvDocumentRoads.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// Calls Visit for every node of the tree under Root, without recursion.
template <class T, class F>
void ForEachNode(TKvGPNode<T>* Root, F&& Visit) {
  if (!Root) return;
  std::vector<TKvGPNode<T>*> stack{Root};
  while (!stack.empty()) {
    TKvGPNode<T>* node = stack.back();
    stack.pop_back();
    Visit(node);
    for (Integer i = node->GetChildCount() - 1; i >= 0; --i) stack.push_back(node->GetChild(i));
  }
}

}  // namespace

template <class T>
TKvCustomGeneticProgrammingExecutor<T>::TKvCustomGeneticProgrammingExecutor(TComponent* AOwner)
    : TComponent(AOwner), FGPProgramLines(New<TStringList>()) {}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::AfterConstruction() {
  TComponent::AfterConstruction();
  FInstructions.reset(CreateInstructions(TInstruction::StaticClass()));
}

template <class T>
TKvCustomGeneticProgrammingExecutor<T>::~TKvCustomGeneticProgrammingExecutor() {
  FDestroying = true;
  FGPProgram.reset();
  FFormLoad.reset();
  FPendingProgram = nullptr;
  FInstructions.reset();
}

template <class T>
TKvGPInstructions<T>* TKvCustomGeneticProgrammingExecutor<T>::CreateInstructions(TClass InstructionClass) {
  return New<TInstructions>(this, InstructionClass).release();
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgrammingExecutor<T>::CreateNode(TInstruction* Item, TNode* aParent) {
  std::unique_ptr<TNode> node = New<TKvGPTreeNode<T>>(Item);
  if (aParent) aParent->AddChild(node.get());
  return node.release();
}

// ---- Keeping the program bound to the own instructions -------------------------------------

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::InstructionNotify(TInstruction* Item, TCollectionNotification Action) {
  if (FDestroying || FStaging) return;
  if (FFormLoad) FFormLoad->Read = true;
  if (!Item) return;
  if (Action != TCollectionNotification::cnDeleting && Action != TCollectionNotification::cnExtracting) return;
  // While a load deletes many instructions, the instructions the program uses are found once
  // for all of them (each is extracted right after it is deleted; the last extraction ends it).
  const TInstructions* set = Item->GetCollection();
  const bool more = set && set->GetDeletionsAhead() > 0;
  struct TForget {
    TKvCustomGeneticProgrammingExecutor& E;
    bool Last;
    ~TForget() {
      if (Last) E.ForgetProgramUses();
    }
  } forget{*this, !more && Action == TCollectionNotification::cnExtracting};
  if (!FGPProgram) return;
  bool uses = false;
  if (more || FProgramUsesKnown) {
    if (!FProgramUsesKnown) {
      ForEachNode<T>(FGPProgram.get(), [&](TNode* node) { FProgramUses.push_back(node->GetInstruction()); });
      std::sort(FProgramUses.begin(), FProgramUses.end(), std::less<>());
      FProgramUsesKnown = true;
    }
    uses = std::binary_search(FProgramUses.begin(), FProgramUses.end(), Item, std::less<>());
  } else {
    ForEachNode<T>(FGPProgram.get(), [&](TNode* node) { uses = uses || node->GetInstruction() == Item; });
  }
  if (!uses) return;
  ForgetProgramUses();
  // The program would point at an instruction that is going: it is kept as text and let go,
  // then rebuilt by name once the set has changed (InstructionUpdate).
  FPendingProgram = NewGPDomain()->Get_FittestIndividual()->Get_DNA();
  try {
    FGPProgram->SaveToXML(FPendingProgram);
  } catch (const Exception&) {
    FPendingProgram = nullptr;  // a program on an unnamed instruction cannot be rebuilt by name
  }
  FGPProgram.reset();
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::ForgetProgramUses() noexcept {
  FProgramUses.clear();
  FProgramUsesKnown = false;
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::InstructionUpdate(TInstruction*) {
  // Called once a change of the set is complete (never inside an update bracket).
  if (FDestroying || FStaging) return;
  ForgetProgramUses();
  if (FFormLoad) FFormLoad->Read = true;
  if (!FPendingProgram) return;
  const TIntf<IXMLDnaType> text = std::move(FPendingProgram);
  FPendingProgram = nullptr;
  if (FInstructions->GetCount() == 0) return;
  std::unique_ptr<TNode> root(CreateNode(nullptr, nullptr));
  root->SetInstruction(FInstructions->GetItem(0));
  try {
    root->LoadFromXML(text);
  } catch (const Exception&) {
    return;  // an instruction it used has gone: the program is dropped
  }
  FGPProgram = std::move(root);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::BindByPosition(const TInstructions* Set) {
  std::unordered_map<const TInstruction*, TInstruction*> own;
  const Integer count = std::min(Set->GetCount(), FInstructions->GetCount());
  for (Integer i = 0; i < count; ++i) own.emplace(Set->GetItem(i), FInstructions->GetItem(i));
  String missing;
  bool unbound = false;
  ForEachNode<T>(FGPProgram.get(), [&](TNode* node) {
    TInstruction* instruction = node->GetInstruction();
    if (!instruction || instruction->GetCollection() == FInstructions.get()) return;
    auto it = own.find(instruction);
    if (it != own.end()) {
      node->SetInstruction(it->second);
    } else if (!unbound) {
      unbound = true;
      missing = instruction->GetDisplayName();
    }
  });
  if (unbound) {
    // A node of some other set: the program could not outlive that set.
    FGPProgram.reset();
    throw EGPException(SUnknownInstruction, {missing});
  }
}

// ---- Program ------------------------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::CopyProgram(const TNode* Source) {
  auto* source = const_cast<TNode*>(Source);  // Assign reads the source only
  if (FGPProgram) {
    FGPProgram->Assign(source);
    return;
  }
  std::unique_ptr<TNode> root(Source->CreateNode(nullptr, nullptr));
  root->Assign(source);
  FGPProgram = std::move(root);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::SetGPProgram(TNode* Value) {
  FGPProgramLines->Clear();
  if (!Value) {
    FGPProgram.reset();
    return;
  }
  std::unique_ptr<TNode> root(Value->CreateNode(nullptr, nullptr));
  root->Assign(Value);
  // Every node moves to the own instruction of its name before the copy is kept.
  ForEachNode<T>(root.get(), [&](TNode* node) {
    TInstruction* instruction = node->GetInstruction();
    if (instruction && instruction->GetCollection() != FInstructions.get())
      node->SetInstruction(FInstructions->GetItemByName(instruction->GetDisplayName()));
  });
  FPendingProgram = nullptr;
  FGPProgram = std::move(root);
}

template <class T>
TStrings* TKvCustomGeneticProgrammingExecutor<T>::GetGPProgramLines() {
  if (FGPProgramLines->GetCount() == 0 && FGPProgram) GenerateXML();
  return FGPProgramLines.get();
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::SetGPProgramLines(TStrings* Value) {
  FGPProgramLines->Assign(Value);
  if (GetComponentState().Contains(TComponentStateItem::csDesigning)) Parse();
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::GenerateXML() {
  if (!FGPProgram) return;
  // The same document form that Parse binds: a "GPDomain" whose fittest individual holds the
  // program. The instructions stay out: the text is read against the executor's own set.
  const TIntf<IXMLGPDomainType> domain = NewGPDomain();
  const TIntf<IXMLDocument> doc = domain->GetOwnerDocument();
  doc->SetOptions(doc->GetOptions() + TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
  FGPProgram->SaveToXML(domain->Get_FittestIndividual()->Get_DNA());
  FGPProgramLines->SetText(domain->GetXML());
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::Parse() {
  if (FInstructions->GetCount() == 0) return;
  if (FGPProgramLines->GetCount() == 0) {
    // Empty lines stand for the one-node program of the first instruction (made on the
    // instruction, so that a constant's node starts with the constant's value).
    FPendingProgram = nullptr;
    FGPProgram.reset(CreateNode(FInstructions->GetItem(0), nullptr));
    return;
  }
  const TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(FGPProgramLines->GetText());
  LoadFromXML(GetGPDomain(doc));
}

// ---- Copying ------------------------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::DoAssign(TPersistent* Source) {
  if (auto* executor = dynamic_cast<TKvCustomGeneticProgrammingExecutor*>(Source)) {
    if (executor == this) return;
    FInstructions->AssignAll(executor->FInstructions.get());
    if (!executor->FGPProgram) AssignError(Source);
    CopyProgram(executor->FGPProgram.get());
    BindByPosition(executor->FInstructions.get());
    FGPProgramLines->Clear();
    return;
  }
  if (auto* component = dynamic_cast<TKvCustomGeneticProgramming<T>*>(Source)) {
    FInstructions->AssignAll(component->GetInstructions());
    FGPProgramLines->Clear();
    TKvGPIndividual<T>* fittest = component->GetFittestIndividual();
    if (fittest && fittest->GetDNA()) {
      CopyProgram(fittest->GetDNA());
      BindByPosition(component->GetInstructions());
    }
    return;
  }
  TComponent::DoAssign(Source);
}

// ---- Documents ----------------------------------------------------------------------------

template <class T>
std::unique_ptr<TKvGPInstructions<T>> TKvCustomGeneticProgrammingExecutor<T>::StagedInstructions(
    const TIntf<IXMLGPInstructions>& Instructions) {
  std::unique_ptr<TInstructions> staged(CreateInstructions(FInstructions->GetItemClass()));
  staged->Assign(FInstructions.get());
  if (Instructions->HasChildNodes()) {
    CheckInstructionNames(Instructions);
    staged->LoadFromXML(Instructions);
  }
  return staged;
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) {
  {
    FStaging = true;
    struct TEnd {
      bool& Flag;
      ~TEnd() { Flag = false; }
    } end{FStaging};
    StagedInstructions(GPXML);
  }
  FInstructions->LoadFromXML(GPXML);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckArgumentNotNil(GPXML);
  const TIntf<IXMLGPInstructions> instructions = GPXML->Get_Instructions();
  const bool hasProgram = GPXML->GetChildNodes()->IndexOf(u"FittestIndividual") >= 0;
  bool loadProgram = false;
  {
    // Everything is read and checked against a copy of the set before anything changes.
    FStaging = true;
    struct TEnd {
      bool& Flag;
      ~TEnd() { Flag = false; }
    } end{FStaging};
    const std::unique_ptr<TInstructions> staged = StagedInstructions(instructions);
    loadProgram = hasProgram && staged->GetCount() > 0;
    if (loadProgram)
      // Arities are not held against the program: the executor holds what it is given (the
      // one-node program of empty lines too), and running a short node raises.
      CheckProgramDocument<T>(*this, staged.get(), GPXML->Get_FittestIndividual()->Get_DNA(), FLimits.MaxProgramNodes,
                              false);
  }
  if (instructions->HasChildNodes()) FInstructions->LoadFromXML(instructions);
  if (!loadProgram) return;
  // Built aside and kept only once whole; the root starts on an instruction of the own set,
  // through which loading finds the set.
  std::unique_ptr<TNode> root(CreateNode(FInstructions->GetItem(0), nullptr));
  root->LoadFromXML(GPXML->Get_FittestIndividual()->Get_DNA());
  FPendingProgram = nullptr;
  FGPProgram = std::move(root);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckArgumentNotNil(GPXML);
  FInstructions->SaveToXML(GPXML->Get_Instructions());
  if (FGPProgram) FGPProgram->SaveToXML(GPXML->Get_FittestIndividual()->Get_DNA());
}

// ---- Form reads ---------------------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::Loading() {
  if (!FFormLoad) {
    // Everything that can fail comes first: a failure leaves the executor as it was.
    auto load = std::make_unique<TFormLoad>();
    std::unique_ptr<TInstructions> fresh;
    {
      FStaging = true;
      struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
      } end{FStaging};
      fresh.reset(CreateInstructions(FInstructions->GetItemClass()));
    }
    load->Parked = std::exchange(FInstructions, std::move(fresh));
    load->Program = std::move(FGPProgram);
    load->PendingProgram = std::move(FPendingProgram);
    FPendingProgram = nullptr;
    FFormLoad = std::move(load);
  }
  TComponent::Loading();
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::Loaded() {
  TComponent::Loaded();
  if (FFormLoad) EndFormLoad(true);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::LoadFailed() {
  TComponent::Loaded();
  if (FFormLoad) EndFormLoad(false);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::EndFormLoad(bool Commit) {
  std::unique_ptr<TFormLoad> load = std::move(FFormLoad);
  if (!Commit || !load->Read) {
    // The set read goes; the old set and its program come back.
    std::swap(FInstructions, load->Parked);
    FGPProgram = std::move(load->Program);
    FPendingProgram = std::move(load->PendingProgram);
  } else {
    // Every instruction the program used is gone with the old set: it is rebuilt by name on
    // the new one, as a change of the set rebuilds it (InstructionUpdate). A program that uses
    // no instruction stays as it is.
    bool uses = false;
    ForEachNode<T>(load->Program.get(), [&](TNode* node) { uses = uses || node->GetInstruction(); });
    FPendingProgram = std::move(load->PendingProgram);
    if (!uses) {
      FGPProgram = std::move(load->Program);
    } else {
      FPendingProgram = NewGPDomain()->Get_FittestIndividual()->Get_DNA();
      try {
        load->Program->SaveToXML(FPendingProgram);
      } catch (const Exception&) {
        FPendingProgram = nullptr;  // a program that cannot be written cannot be rebuilt by name
      }
      load->Program.reset();
    }
    InstructionUpdate(nullptr);
  }
  // The program on the set that goes went first; the set is freed unheard.
  load->Program.reset();
  FStaging = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{FStaging};
  load->Parked.reset();
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::LoadFromFile(const String& FileName) {
  LoadDocumentFile(*this, FileName, &LoadGeneticProgram);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::LoadFromStream(TStream* Stream) {
  LoadDocumentStream(*this, Stream, &NewGeneticProgram, &GetGeneticProgram);
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::SaveToFile(const String& FileName) {
  WriteFileAtomically(FileName, [this](TStream* Stream) { SaveDocumentStream(*this, Stream, &NewGeneticProgram, true); });
}

template <class T>
void TKvCustomGeneticProgrammingExecutor<T>::SaveToStream(TStream* Stream) {
  SaveDocumentStream(*this, Stream, &NewGeneticProgram);
}

template class TKvCustomGeneticProgrammingExecutor<TGAFloat>;
template class TKvCustomGeneticProgrammingExecutor<Variant>;

}  // namespace kv
