#include "evolution/gp/KvCustomGeneticProgramming.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv {

template <class T>
TKvCustomGeneticProgramming<T>::TKvCustomGeneticProgramming(TComponent* AOwner) : TKvCustomGeneticComponent(AOwner) {
  SetCrossoverProbability(GP_CROSSOVER_PROBABILITY);
  SetTournamentField(7);
}

template <class T>
void TKvCustomGeneticProgramming<T>::AfterConstruction() {
  TKvCustomGeneticComponent::AfterConstruction();
  FInstructions.reset(CreateInstructions(TInstruction::StaticClass()));
}

template <class T>
TKvCustomGeneticProgramming<T>::~TKvCustomGeneticProgramming() {
  FDestroying = true;
  // The trees refer to the instructions: they go first.
  if (TKvPopulation* population = TKvCustomGeneticComponent::GetPopulation()) population->Clear();
  if (TKvPopulation* previous = TKvCustomGeneticComponent::GetPreviousGeneration()) previous->Clear();
  FInstructions.reset();
  FLoadInstructions.Parked.reset();
}

template <class T>
TKvGPInstructions<T>* TKvCustomGeneticProgramming<T>::CreateInstructions(TClass InstructionClass) {
  return New<TInstructions>(this, InstructionClass).release();
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::CreateNode(TInstruction* Item, TNode* aParent) {
  std::unique_ptr<TNode> node = New<TKvGPTreeNode<T>>(Item);
  if (aParent) aParent->AddChild(node.get());
  return node.release();
}

template <class T>
std::unique_ptr<TKvPopulation> TKvCustomGeneticProgramming<T>::CreatePopulation(TKvIndividualClass) {
  return New<TPopulation>(this, TIndividual::StaticClass());
}

// ---- Settings -----------------------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgramming<T>::SetMutationWeight(TGPMutationMethod Method, Integer Value) {
  if (Value == GetMutationWeight(Method)) return;
  FMutationWeights[Method] = static_cast<Byte>(std::clamp<Integer>(Value, 0, 255));
  RecalcWeightSum();
}

template <class T>
void TKvCustomGeneticProgramming<T>::DefineProperties(TFiler* Filer) {
  TKvCustomGeneticComponent::DefineProperties(Filer);
  using TSetter = void (TKvCustomGeneticProgramming::*)(double);
  auto define = [this, Filer](const char16_t* Name, double Value, double Default, TSetter Setter) {
    Filer->DefineProperty(
        Name, TReaderProc([this, Setter](TReader* Reader) { (this->*Setter)(Reader->ReadFloat()); }),
        TWriterProc([Value](TWriter* Writer) { Writer->WriteFloat(Value); }), Value != Default);
  };
  define(u"SelectionNonTerminalsProbability", FSelectionNonTerminalsProbability, NONTERMINALS_SELECTION_PROBABILITY,
         &TKvCustomGeneticProgramming::SetSelectionNonTerminalsProbability);
  define(u"ParsimonyCoefficient", FParsimonyCoefficient, DEFAULT_PARSIMONY_COEFFICIENT,
         &TKvCustomGeneticProgramming::SetParsimonyCoefficient);
  define(u"PointMutationProbability", FPointMutationProbability, INVERSION_PROBABILITY,
         &TKvCustomGeneticProgramming::SetPointMutationProbability);
  define(u"TarpeianProbability", FTarpeianProbability, DEFAULT_TARPEIAN_PROBABILITY,
         &TKvCustomGeneticProgramming::SetTarpeianProbability);
}

// ---- Copying ------------------------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgramming<T>::DoAssign(TPersistent* Source) {
  CheckNotEvolving(SAssignWhileEvolving);
  auto* source = dynamic_cast<TKvCustomGeneticProgramming*>(Source);
  if (source && source != this) {
    FBloatStrategy = source->FBloatStrategy;
    FBloatLimit = source->FBloatLimit;
    FSelectionNonTerminalsProbability = source->FSelectionNonTerminalsProbability;
    FCrossoverMethod = source->FCrossoverMethod;
    FInitializationDepth = source->FInitializationDepth;
    FInitializationMethod = source->FInitializationMethod;
    FPointMutationMethod = source->FPointMutationMethod;
    FPointMutationProbability = source->FPointMutationProbability;
    FMutationWeights = source->FMutationWeights;
    FMutationWeightSum = source->FMutationWeightSum;
    FParsimonyCoefficient = source->FParsimonyCoefficient;
    FTarpeianProbability = source->FTarpeianProbability;
    SetInstructions(source->FInstructions.get());
  }
  TKvCustomGeneticComponent::DoAssign(Source);
  if (source && source != this) RebindTrees(source->FInstructions.get());
  ResetProgramStats();
}

// Copied trees refer to the instructions of another set (a source component's, a staged
// copy's); they are moved to this component's own copies, matched by position (the sets are
// copies of each other), so they stay valid once that set is freed.
template <class T>
void TKvCustomGeneticProgramming<T>::RebindTrees(const TInstructions* Set) {
  std::unordered_map<const TInstruction*, TInstruction*> own;
  const Integer count = std::min(Set->GetCount(), FInstructions->GetCount());
  for (Integer i = 0; i < count; ++i) own.emplace(Set->GetItem(i), FInstructions->GetItem(i));
  auto rebind = [&own](TKvPopulation* Population) {
    if (!Population) return;
    for (Integer i = 0; i < Population->GetCount(); ++i) {
      auto* individual = static_cast<TIndividual*>(Population->GetItem(i));
      for (TNode* node : individual->GetFlattenedDNA()) {
        auto it = own.find(node->GetInstruction());
        if (it != own.end()) node->SetInstruction(it->second);
      }
    }
  };
  rebind(TKvCustomGeneticComponent::GetPopulation());
  rebind(TKvCustomGeneticComponent::GetPreviousGeneration());
}

template <class T>
void TKvCustomGeneticProgramming<T>::AssignAll(TPersistent* Source) {
  Assign(Source);
  auto* source = dynamic_cast<TKvCustomGeneticProgramming*>(Source);
  if (!source || source == this) return;
  // Assign made the set a copy of the source's; its instructions now take the handlers too.
  // Clearing and copying the set again would empty the populations just copied.
  const Integer count = std::min(source->FInstructions->GetCount(), FInstructions->GetCount());
  for (Integer i = 0; i < count; ++i) FInstructions->GetItem(i)->AssignEvents(source->FInstructions->GetItem(i));
}

// ---- Instruction bookkeeping --------------------------------------------------------------

template <class T>
void TKvCustomGeneticProgramming<T>::InstructionUpdate(TInstruction*) {
  if (Destroying()) return;
  RemoveLeaving();  // deletions that ended early (an error) leave nothing behind
  if (IsLoading(TLoadKind::lkForm)) FLoadInstructions.Read = true;
  if (!KeepsPopulations()) TKvCustomGeneticComponent::GetPopulation()->Clear();
}

template <class T>
void TKvCustomGeneticProgramming<T>::InstructionNotify(TInstruction* Item, TCollectionNotification Action) {
  if (Destroying()) return;
  if (IsLoading(TLoadKind::lkForm)) FLoadInstructions.Read = true;
  const bool keep = KeepsPopulations();
  if (!keep) TKvCustomGeneticComponent::GetPopulation()->Clear();
  switch (Action) {
    case TCollectionNotification::cnAdded:
      FTerminals.push_back(Item);
      break;
    case TCollectionNotification::cnExtracting:
    case TCollectionNotification::cnDeleting:
      // The previous generation's trees would point at the leaving instruction.
      if (TKvPopulation* previous = TKvCustomGeneticComponent::GetPreviousGeneration(); previous && !keep)
        previous->Clear();
      // A deleted instruction is extracted right after: it leaves the lists then. Those that a
      // load deletes together leave them at once, when the last has gone, so that deleting
      // many costs a pass over the lists and not one per instruction.
      if (Action == TCollectionNotification::cnExtracting && Item) {
        const TInstructions* set = Item->GetCollection();
        bool gathered = false;
        if (set && set->GetDeletionsAhead() > 0) {
          try {
            FLeaving.push_back(Item);
            gathered = true;
          } catch (const std::bad_alloc&) {
            // Out of memory for the list: this one leaves at once.
          }
        }
        if (!gathered) {
          RemoveFrom(FTerminals, Item);
          RemoveFrom(FOperations, Item);
          RemoveLeaving();
        }
      }
      break;
    default:
      break;
  }
}

template <class T>
void TKvCustomGeneticProgramming<T>::RemoveLeaving() noexcept {
  if (FLeaving.empty()) return;
  std::sort(FLeaving.begin(), FLeaving.end(), std::less<>());
  const auto leaving = [this](TInstruction* Item) {
    return std::binary_search(FLeaving.begin(), FLeaving.end(), Item, std::less<>());
  };
  std::erase_if(FTerminals, leaving);
  std::erase_if(FOperations, leaving);
  FLeaving.clear();
}

template <class T>
void TKvCustomGeneticProgramming<T>::InstructionOperationUpdate(TInstruction* Item) {
  if (Destroying()) return;
  if (IsLoading(TLoadKind::lkForm)) FLoadInstructions.Read = true;
  if (!RemoveFrom(FTerminals, Item)) RemoveFrom(FOperations, Item);
  (Item->GetArity() <= 0 ? FTerminals : FOperations).push_back(Item);
}

// ---- Node factories -----------------------------------------------------------------------

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::Place(TInstruction* Item, TNode* Parent, Integer Index) {
  std::unique_ptr<TNode> node(CreateNode(Item, nullptr));
  if (Parent) Parent->InsertChild(Index, node.get());
  return node.release();
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::GetOperationNode(TNode* Parent, Integer Index) {
  if (FOperations.empty()) throw EGPException(String(SNoOperationsFound));
  return Place(FOperations[static_cast<size_t>(Random(GetFunctionsCount()))], Parent, Index);
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::GetTerminalNode(TNode* Parent, Integer Index) {
  if (FTerminals.empty()) throw EGPException(String(SNoTerminalsFound));
  return Place(FTerminals[static_cast<size_t>(Random(GetTerminalsCount()))], Parent, Index);
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::GetNode(TNode* Parent, Integer Index) {
  if (FInstructions->GetCount() == 0) throw EGPException(String(SNoInstructionsFound));
  return Place(FInstructions->GetItem(Random(FInstructions->GetCount())), Parent, Index);
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::GetNode(TNode* Parent, const TNode* Node, Integer Index) {
  CheckArgumentNotNil(Node);
  return Place(GetSimilarInstruction(Node->GetInstruction()), Parent, Index);
}

template <class T>
TKvGPInstruction<T>* TKvCustomGeneticProgramming<T>::GetSimilarInstruction(const TInstruction* Instruction) {
  if (FInstructions->GetCount() == 0) throw EGPException(String(SNoInstructionsFound));
  std::vector<TInstruction*> candidates;
  if (Instruction)
    for (Integer i = 0; i < FInstructions->GetCount(); ++i) {
      TInstruction* item = FInstructions->GetItem(i);
      if (item->GetOperation() == Instruction->GetOperation() && item->GetArity() == Instruction->GetArity())
        candidates.push_back(item);
    }
  // Only an instruction from another set (or nil) has no counterpart here: a node built on it
  // would refer to an instruction this component does not own.
  if (candidates.empty()) throw EGPException(String(SNoInstructionsFound));
  return candidates[static_cast<size_t>(Random(static_cast<Integer>(candidates.size())))];
}

// ---- Statistics ---------------------------------------------------------------------------

template <class T>
typename TKvCustomGeneticProgramming<T>::TProgramStats TKvCustomGeneticProgramming<T>::Stats() {
  std::lock_guard<std::mutex> lock(FStatsLock);
  if (FStats.MaxSize == 0) CalculateProgramStats();
  return FStats;
}

template <class T>
void TKvCustomGeneticProgramming<T>::CalculateProgramStats() {
  FStats = TProgramStats{};
  TKvPopulation* population = TKvCustomGeneticComponent::GetPopulation();
  if (!population || population->GetCount() == 0) return;
  TProgramStats s;
  for (Integer i = 0; i < population->GetCount(); ++i) {
    const TNode* root = static_cast<TIndividual*>(population->GetItem(i))->GetDNA();
    const Integer size = root->Size(), depth = root->Depth();
    if (i == 0) {
      s.MinSize = s.MaxSize = size;
      s.MinDepth = s.MaxDepth = depth;
      s.AvgSize = static_cast<Single>(size);
      s.AvgDepth = static_cast<Single>(depth);
      continue;
    }
    if (size < s.MinSize) s.MinSize = size;
    else if (size > s.MaxSize) s.MaxSize = size;
    s.AvgSize = static_cast<Single>(s.AvgSize + size);
    if (depth < s.MinDepth) s.MinDepth = depth;
    else if (depth > s.MaxDepth) s.MaxDepth = depth;
    s.AvgDepth = static_cast<Single>(s.AvgDepth + depth);
  }
  s.AvgSize = static_cast<Single>(s.AvgSize / population->GetCount());
  s.AvgDepth = static_cast<Single>(s.AvgDepth / population->GetCount());
  FStats = s;
}

template <class T>
void TKvCustomGeneticProgramming<T>::PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) {
  TKvCustomGeneticComponent::PopulationNotify(Item, Action);
  if (Item->TCollectionItem::GetCollection() == TKvCustomGeneticComponent::GetPopulation()) ResetProgramStats();
}

template <class T>
void TKvCustomGeneticProgramming<T>::PopulationUpdate(TCollectionItem* Item) {
  TKvCustomGeneticComponent::PopulationUpdate(Item);
  if (!Item) ResetProgramStats();
}

template <class T>
TKvBuiltInSteps TKvCustomGeneticProgramming<T>::BuiltInSteps() const {
  if (IsLibraryGeneticProgrammingClass(typeid(*this))) return {TKvBuiltInStep::bsFittest, TKvBuiltInStep::bsSelection};
  return {};
}

template <class T>
double TKvCustomGeneticProgramming<T>::SearchSpaceSize(Cardinal Level) {
  // Each level's size follows from the one below: sum over the functions of (size below +
  // terminals) ^ arity. Worked upwards from level 0 in a loop, a level costs one pass over the
  // functions, whatever Level is, and no call stack. Once a level gives the value below it again
  // (infinity, or a fixed point), every level above does too. A set of one function of arity 1
  // adds the terminals at every level, which the loop would take Level steps to add: it adds
  // them once, times the levels left. Every other set reaches infinity or a fixed point within
  // about a thousand levels.
  const double terminals = GetTerminalsCount();
  const bool oneUnary = FOperations.size() == 1 && FOperations.front()->GetArity() == 1;
  double size = GetFunctionsCount();
  for (Cardinal level = 0; level < Level; ++level) {
    double sum = 0;
    for (TInstruction* function : FOperations) sum += std::pow(size + terminals, function->GetArity());
    if (sum == size) break;
    if (oneUnary) return size + terminals * (static_cast<double>(Level) - level);
    size = sum;
  }
  return size;
}

template class TKvCustomGeneticProgramming<TGAFloat>;
template class TKvCustomGeneticProgramming<Variant>;

}  // namespace kv
