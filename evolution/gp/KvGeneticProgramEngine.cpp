#include "evolution/gp/KvGeneticProgramEngine.h"
#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace kv {

// =============================================================================================
// Instruction

template <class T>
void TKvGPInstruction<T>::SetArity(Integer N) {
  if (N == FArity) return;
  TKvGPInstructions<T>* set = GetCollection();
  if (set) set->CheckChange();
  if (N < 0) N = 0;
  CheckArity(N);
  // Refused rather than lowered: a function written for more arguments than its nodes would
  // hold would run on too few.
  if (set) set->CheckEngineArity(this, N);
  FArity = N;
  UpdateRoute();
  if (FArity > 0) SetOperation(TGPGeneticInstruction::gpFunction);
  Changed(false);
}

template <class T>
void TKvGPInstruction<T>::SetName(const String& Value) {
  if (Value == FName) return;
  if (TKvGPInstructions<T>* set = GetCollection()) {
    set->CheckChange();
    if (set->FindItemName(Value)) throw EGPException(String(SInstructionNotUnique));
  }
  StoreName(Value);
  Changed(false);
}

template <class T>
void TKvGPInstruction<T>::StoreName(const String& Value) {
  String name = Value;  // copied first: nothing changes when memory runs out here
  TKvGPInstructions<T>* set = FNameIndexed ? GetCollection() : nullptr;
  if (set) set->UnindexName(this);
  FName = std::move(name);
  RehashName();
  if (set) set->IndexName(this);
}

template <class T>
void TKvGPInstruction<T>::SetOperation(TGPGeneticInstruction Op) {
  if (Op == FOperation) return;
  if (TKvGPInstructions<T>* set = GetCollection()) set->CheckChange();
  FOperation = Op;
  UpdateRoute();
  if (Op != TGPGeneticInstruction::gpFunction) SetArity(0);
  OperationChanged();
}

template <class T>
void TKvGPInstruction<T>::OperationChanged() {
  if (TKvGPInstructions<T>* set = GetCollection()) set->InstructionOperationUpdate(this);
  Changed(false);
}

template <class T>
void TKvGPInstruction<T>::SetCollection(TCollection* Value) {
  if (auto* set = dynamic_cast<TKvGPInstructions<T>*>(Value); set && set != TCollectionItem::GetCollection())
    set->CheckEngineArity(this, FArity);
  TCollectionItem::SetCollection(Value);
}

template <class T>
void TKvGPInstruction<T>::AssignEvents(TPersistent* Source) {
  if (auto* source = dynamic_cast<TKvGPInstruction*>(Source)) {
    FOnInitialize = source->FOnInitialize;
    FOnExecute = source->FOnExecute;
    UpdateRoute();
  }
}

template <class T>
void TKvGPInstruction<T>::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TKvGPInstruction*>(Source);
  if (!source) {
    TCollectionItem::DoAssign(Source);
    return;
  }
  if (TKvGPInstructions<T>* set = GetCollection()) {
    set->CheckChange();
    set->CheckEngineArity(source, source->FArity);
  }
  StoreName(source->FName);
  FComment = source->FComment;
  FArity = source->FArity;
  FValue = source->FValue;
  UpdateRoute();
  SetOperation(source->FOperation);
}

template <class T>
void TKvGPInstruction<T>::LoadFromXML(const TIntf<IXMLInstructionType>& InstructionXML) {
  if (TKvGPInstructions<T>* set = GetCollection()) set->CheckChange();
  const String name = InstructionXML->Get_Name();
  if (name.empty()) throw EGPException(String(SInstructionWithoutName));
  // An instruction without a name of its own takes the element's, also when it equals the
  // class name: the programs of the document refer to it by that name.
  if (name != GetDisplayName() || FName.empty()) StoreName(name);
  FComment = InstructionXML->Get_Comment();
  // The kind changes as SetOperation changes it: an instruction that stops being a function
  // loses its arity, and the engine files it again among the functions or the terminals.
  TIntf<IXMLFunctionInstructionType> function;
  if (Supports(InstructionXML, function)) {
    SetArity(function->Get_Arity());
    SetOperation(TGPGeneticInstruction::gpFunction);
  } else if (Supports<IXMLVariableInstructionType>(InstructionXML)) {
    SetOperation(TGPGeneticInstruction::gpVariable);
  } else {
    SetOperation(TGPGeneticInstruction::gpConstant);
  }
  LoadValueFromXML(InstructionXML);
}

template <class T>
void TKvGPInstruction<T>::SaveToXML(const TIntf<IXMLConstantInstructionType>& aConstant) {
  aConstant->Set_Name(GetDisplayName());
  aConstant->Set_Comment(FComment);
  SaveValueToXML(aConstant);
}

template <class T>
void TKvGPInstruction<T>::SaveToXML(const TIntf<IXMLVariableInstructionType>& aVariable) {
  aVariable->Set_Name(GetDisplayName());
  aVariable->Set_Comment(FComment);
  SaveValueToXML(aVariable);
}

template <class T>
void TKvGPInstruction<T>::SaveToXML(const TIntf<IXMLFunctionInstructionType>& aFunction) {
  // The attribute holds a byte: a larger arity would come back as another.
  CheckArity(FArity);
  aFunction->Set_Name(GetDisplayName());
  aFunction->Set_Comment(FComment);
  aFunction->Set_Arity(static_cast<Byte>(FArity));
}

template <class T>
void TKvGPInstruction<T>::SaveToXML(const TIntf<IXMLGPInstructions>& InstructionXML) {
  if (FName.empty()) throw EGPException(String(SInstructionWithoutName));
  switch (FOperation) {
    case TGPGeneticInstruction::gpVariable:
      SaveToXML(InstructionXML->Get_Variable()->Add());
      break;
    case TGPGeneticInstruction::gpConstant:
      SaveToXML(InstructionXML->Get_Constant()->Add());
      break;
    case TGPGeneticInstruction::gpFunction:
      SaveToXML(InstructionXML->Get_Function_()->Add());
      break;
  }
}

template <class T>
const TPropList& TKvGPInstruction<T>::GetPropList() const {
  using C = TKvGPInstruction<T>;
  static const TEnumTypeInfo& operations = TEnumNames<TGPGeneticInstruction>::Info;
  static const TPropList props({
      Property<C>(u"Arity", &C::GetArity, &C::SetArity).Default(0),
      Property<C>(u"Name", &C::GetName, &C::SetName).Default(u""),
      Property<C>(u"Comment", &C::GetComment, &C::SetComment).Default(u""),
      EventProperty(u"OnInitialize"),
      Property<C>(u"Operation", &C::GetOperation, &C::SetOperation)
          .Enum(operations)
          .Default(TGPGeneticInstruction::gpVariable),
  });
  return props;
}

// =============================================================================================
// Instruction set

template <class T>
void TKvGPInstructions<T>::AssignTo(TPersistent* Dest) {
  if (auto* strings = dynamic_cast<TStrings*>(Dest)) {
    {
      TUpdateScope update(strings);
      strings->Clear();
      for (Integer i = 0; i < GetCount(); ++i) strings->AddObject(GetItem(i)->GetDisplayName(), GetItem(i));
    }
    return;
  }
  TOwnedCollection::AssignTo(Dest);
}

template <class T>
TKvGPInstruction<T>* TKvGPInstructions<T>::FindItemName(StringView Name) const {
  if (FIndexed == GetCount()) {
    const auto it = FNames.find(UpperCase(Name));
    if (it == FNames.end()) return nullptr;
    if (it->second.Count == 1 && it->second.Item) return it->second.Item;
  }
  const Integer i = IndexOf(Name);
  return i >= 0 ? GetItem(i) : nullptr;
}

template <class T>
void TKvGPInstructions<T>::IndexName(TKvGPInstruction<T>* Item) {
  if (Item->FNameIndexed) return;
  try {
    String key = UpperCase(Item->FName);
    TNameEntry& entry = FNames.try_emplace(key, TNameEntry{nullptr, 0}).first->second;
    entry.Item = entry.Count == 0 ? Item : nullptr;
    ++entry.Count;
    Item->FNameKey = std::move(key);
  } catch (const std::bad_alloc&) {
    return;  // left out: FindItemName looks names up in order while the index misses one
  }
  Item->FNameIndexed = true;
  ++FIndexed;
}

template <class T>
void TKvGPInstructions<T>::UnindexName(TKvGPInstruction<T>* Item) noexcept {
  if (!Item->FNameIndexed) return;
  Item->FNameIndexed = false;
  --FIndexed;
  const auto it = FNames.find(Item->FNameKey);
  if (it == FNames.end()) return;
  if (--it->second.Count == 0)
    FNames.erase(it);
  else
    it->second.Item = nullptr;  // the one left is found in order
}

template <class T>
void TKvGPInstructions<T>::CheckChange() {
  if (auto* component = dynamic_cast<TKvCustomGeneticComponent*>(GetOwner()))
    component->CheckNotEvolving(SInstructionsWhileEvolving);
}

template <class T>
void TKvGPInstructions<T>::AssignAll(TPersistent* Source) {
  auto* source = dynamic_cast<TKvGPInstructions*>(Source);
  if (!source || source == this) return;
  CheckEngineArities(source);  // before the set changes
  TUpdateScope update(*this);
  Clear();
  for (Integer i = 0; i < source->GetCount(); ++i) {
    TKvGPInstruction<T>* item = Add();
    item->Assign(source->GetItem(i));
    item->AssignEvents(source->GetItem(i));
  }
}

// Merging an instruction document: every element, by kind (functions, variables, constants,
// float constants, variant constants) and in document order within a kind, loads into the
// instruction of its name, or into a new instruction appended to the set. Then the
// instructions that were present before and that no element named are deleted, the last
// first. The result holds the named instructions in their old order, followed by the new ones.
template <class T>
void TKvGPInstructions<T>::LoadFromXML(const TIntf<IXMLGPInstructions>& InstructionXML) {
  CheckArgumentNotNil(InstructionXML);
  CheckChange();
  const Integer present = GetCount();
  // The positions of the instructions present, found once: an item's GetIndex searches the set.
  std::unordered_map<const TCollectionItem*, Integer> position;
  position.reserve(static_cast<size_t>(present));
  for (Integer i = 0; i < present; ++i) position.emplace(GetItem(i), i);
  std::vector<bool> seen(static_cast<size_t>(present), false);
  const auto merge = [&](const TIntf<IXMLInstructionType>& element) {
    TKvGPInstruction<T>* item = FindItemName(element->Get_Name());
    if (item) {
      if (const auto it = position.find(item); it != position.end()) seen[static_cast<size_t>(it->second)] = true;
    } else {
      item = Add();
    }
    item->LoadFromXML(element);
  };
  const auto mergeAll = [&](const auto& list) {
    for (Integer i = 0; i < list->GetCount(); ++i) merge(list->Get_Item(i));
  };
  mergeAll(InstructionXML->Get_Function_());
  mergeAll(InstructionXML->Get_Variable());
  mergeAll(InstructionXML->Get_Constant());
  mergeAll(InstructionXML->Get_FloatConstant());
  mergeAll(InstructionXML->Get_VariantConstant());
  DeleteUnseen(seen);
}

template <class T>
void TKvGPInstructions<T>::DeleteUnseen(const std::vector<bool>& Seen) {
  const auto present = static_cast<Integer>(Seen.size());
  std::vector<TCollectionItem*> order;  // the others in their order, then the ones that go
  order.reserve(static_cast<size_t>(GetCount()));
  for (Integer i = 0; i < GetCount(); ++i)
    if (i >= present || Seen[static_cast<size_t>(i)]) order.push_back(GetItem(i));
  const auto kept = static_cast<Integer>(order.size());
  if (kept == GetCount()) return;
  for (Integer i = 0; i < present; ++i)
    if (!Seen[static_cast<size_t>(i)]) order.push_back(GetItem(i));
  // Removing an instruction searches the set from its end, and the ones behind it move up: so
  // that the deletions cost the same however many instructions stay, those that go are first
  // moved behind the others (which keep their order; one exchange per instruction, unheard
  // inside the update bracket) and then taken from the end, the last first as before.
  TUpdateScope update(*this);
  std::unordered_map<const TCollectionItem*, Integer> at;
  at.reserve(order.size());
  for (Integer i = 0; i < GetCount(); ++i) at.emplace(GetItem(i), i);
  for (Integer i = 0; i < GetCount(); ++i) {
    const Integer from = at[order[static_cast<size_t>(i)]];
    if (from == i) continue;
    at[GetItem(i)] = from;
    at[order[static_cast<size_t>(i)]] = i;
    Exchange(i, from);
  }
  try {
    while (GetCount() > kept) {
      FDeletionsAhead = GetCount() - kept - 1;
      Delete(GetCount() - 1);
    }
  } catch (...) {
    FDeletionsAhead = 0;
    // The engine hears that the deletions ended, so that it lets go of those that left.
    try {
      if (auto* engine = Engine()) engine->InstructionUpdate(nullptr);
    } catch (...) {
      // The deletion's own error is the one to report.
    }
    throw;
  }
  FDeletionsAhead = 0;
}

// =============================================================================================
// Node

template <class T>
TKvGPNode<T>::~TKvGPNode() {
  FInstruction = nullptr;
  if (FParent) {
    // The parent sees only this base part, which is all that ExtractChild touches.
    TKvGPNode* parent = FParent;
    try {
      parent->ExtractChild(this);
    } catch (...) {
    }
    FParent = nullptr;
  }
  if (!FChildren.empty()) FreeSubtrees(std::exchange(FChildren, {}));
}

template <class T>
void TKvGPNode<T>::FreeSubtrees(TChildList Roots) noexcept {
  // Children are unlinked before their node is freed, so no destructor below walks further.
  // The nodes are freed level by level, the list serving as a queue; a node is asked for
  // (prefetched) when it is queued and read a level later, so the loads overlap.
  TGPThreadScratch<TKvGPNode*> scratch;
  std::vector<TKvGPNode*>& pending = scratch.Items();
  pending.assign(Roots.begin(), Roots.end());
  for (TKvGPNode* root : pending) __builtin_prefetch(root, 1);
  for (size_t next = 0; next < pending.size(); ++next) {
    TKvGPNode* node = pending[next];
    for (TKvGPNode* child : node->FChildren) {
      __builtin_prefetch(child, 1);
      pending.push_back(child);
    }
    node->FChildren.clear();
    node->FParent = nullptr;
    std::unique_ptr<TKvGPNode> owned(node);
  }
}

template <class T>
void TKvGPNode<T>::FreeChildren() {
  FreeSubtrees(std::exchange(FChildren, {}));
}

template <class T>
void TKvGPNode<T>::SetParent(TKvGPNode* Value) {
  if (Value == FParent) return;
  TKvGPNode* old = FParent;
  FParent = nullptr;
  if (old) old->ExtractChild(this);
  FParent = Value;
  if (!Value) return;
  try {
    Value->AddChild(this);
  } catch (...) {
    FParent = nullptr;  // refused (a cycle, a full binary node): the node stays detached
    throw;
  }
}

template <class T>
void TKvGPNode<T>::Clear() {
  FInstruction = nullptr;
  FValue = T{};
}

template <class T>
void TKvGPNode<T>::Modified() {
  // A node whose caches are unset has unset ancestors (a measure is cached only after those
  // of its children), so the walk up stops at the first ancestor that has nothing cached.
  ResetCaches();
  for (TKvGPNode* node = FParent; node; node = node->FParent) {
    if (node->FSize.load(std::memory_order_relaxed) == 0 && node->FDepth.load(std::memory_order_relaxed) == 0)
      break;
    node->ResetCaches();
  }
}

template <class T>
T TKvGPNode<T>::ExecuteOtherRoad(const TKvGPContext<T>* Context) const {
  TKvGPInstruction<T>* instruction = FInstruction;
  if (!instruction) RaiseNoInstruction();
  if (instruction->FRoute == TKvGPInstruction<T>::TRoute::rtBuiltIn) return instruction->BuiltInExecute(this, Context);
  return instruction->Execute(this, Context);
}

template <class T>
Integer TKvGPNode<T>::Measure(std::atomic<Integer> TKvGPNode::*Cache) const {
  const Integer cached = (this->*Cache).load(std::memory_order_relaxed);
  if (cached != 0) return cached;
  const bool isSize = Cache == &TKvGPNode::FSize;
  // Post-order over the nodes whose measure is not cached yet, on the thread's kept stack: the
  // children of a generation are measured one after another.
  TGPThreadScratch<std::pair<const TKvGPNode*, size_t>> scratch;
  std::vector<std::pair<const TKvGPNode*, size_t>>& stack = scratch.Items();
  stack.emplace_back(this, 0);
  while (!stack.empty()) {
    const TKvGPNode* node = stack.back().first;
    const size_t next = stack.back().second;
    if (next < node->FChildren.size()) {
      ++stack.back().second;
      const TKvGPNode* child = node->FChildren[next];
      if ((child->*Cache).load(std::memory_order_relaxed) == 0) stack.emplace_back(child, 0);
      continue;
    }
    int64_t value = isSize ? 1 : 0;
    for (const TKvGPNode* child : node->FChildren) {
      const int64_t c = (child->*Cache).load(std::memory_order_relaxed);
      value = isSize ? value + c : std::max<int64_t>(value, c + 1);
    }
    // The caches are mutable; a member pointer does not carry that, hence the cast.
    (const_cast<TKvGPNode*>(node)->*Cache).store(static_cast<Integer>(std::min<int64_t>(value, INT32_MAX)), std::memory_order_relaxed);
    stack.pop_back();
  }
  // A leaf's depth is 0, the "not computed" mark: it is simply computed again.
  return (this->*Cache).load(std::memory_order_relaxed);
}

template <class T>
void TKvGPNode<T>::CheckNotAncestor(const TKvGPNode* Node) const {
  if (Node == this) throw EGPException(String(SNodeCycle));
  if (Node->FChildren.empty()) return;  // a leaf is nobody's ancestor
  for (const TKvGPNode* p = FParent; p; p = p->FParent)
    if (p == Node) throw EGPException(String(SNodeCycle));
}

template <class T>
TKvGPNode<T>* TKvGPNode<T>::Clone(TKvGPNode* aParent) const {
  std::unique_ptr<TKvGPNode> copy(CreateNode(FInstruction, nullptr));
  copy->Assign(const_cast<TKvGPNode*>(this));
  if (aParent) aParent->AddChild(copy.get());
  return copy.release();
}

template <class T>
void TKvGPNode<T>::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TKvGPNode*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  if (source == this) return;
  for (const TKvGPNode* p = source->FParent; p; p = p->FParent)
    if (p == this) {
      // Clearing this node would free the source: copy it out first.
      std::unique_ptr<TKvGPNode> copy(source->Clone(nullptr));
      DoAssign(copy.get());
      return;
    }
  Clear();
  FInstruction = source->FInstruction;
  FValue = source->FValue;
  // A deep copy without recursion, level by level: each entry is a source node and the copy
  // of its parent, and the list is worked through as a queue. The children of one parent are
  // consecutive in the queue and in their order, so each parent attaches the copies of its
  // children in order, and the copy is the same tree whatever the shape. The source tree is
  // usually spread over the heap: a node is only asked for (prefetched) when it is queued and
  // read when its entry is reached, a level later, so the loads overlap instead of waiting for
  // each in turn.
  TGPThreadScratch<std::pair<const TKvGPNode*, TKvGPNode*>> scratch;
  std::vector<std::pair<const TKvGPNode*, TKvGPNode*>>& work = scratch.Items();
  work.reserve(static_cast<size_t>(std::max<Integer>(source->FSize.load(std::memory_order_relaxed), 1)));
  FChildren.reserve(source->FChildren.size());
  for (const TKvGPNode* child : source->FChildren) {
    __builtin_prefetch(child);
    work.emplace_back(child, this);
  }
  for (size_t next = 0; next < work.size(); ++next) {
    const auto [child, to] = work[next];
    std::unique_ptr<TKvGPNode> copy(child->CreateNode(child->FInstruction, nullptr));
    copy->FInstruction = child->FInstruction;
    copy->FValue = child->FValue;
    copy->FSize.store(child->FSize.load(std::memory_order_relaxed), std::memory_order_relaxed);
    copy->FDepth.store(child->FDepth.load(std::memory_order_relaxed), std::memory_order_relaxed);
    to->AttachCopy(child->FParent, child, copy.get());
    TKvGPNode* made = copy.release();
    made->FChildren.reserve(child->FChildren.size());
    for (const TKvGPNode* grandchild : child->FChildren) {
      __builtin_prefetch(grandchild);
      work.emplace_back(grandchild, made);
    }
  }
  FSize.store(source->FSize.load(std::memory_order_relaxed), std::memory_order_relaxed);
  FDepth.store(source->FDepth.load(std::memory_order_relaxed), std::memory_order_relaxed);
  if (FParent) FParent->Modified();
}

template <class T>
String TKvGPNode<T>::ToString() const {
  String text;
  const auto part = [&](const TKvGPNode* node) {
    const TKvGPInstruction<T>* instruction = node->FInstruction;
    if (!instruction)
      text += u"nil";
    else if (instruction->GetOperation() == TGPGeneticInstruction::gpFunction)
      text += instruction->GetDisplayName();
    else
      text += node->ValueToString();
  };
  // Each entry is a node with children and the index of its next child to write.
  std::vector<std::pair<const TKvGPNode*, size_t>> stack;
  if (FChildren.empty()) {
    part(this);
    return text;
  }
  text += u'(';
  part(this);
  stack.emplace_back(this, 0);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->FChildren.size()) {
      text += u')';
      stack.pop_back();
      continue;
    }
    const TKvGPNode* child = node->FChildren[next++];
    text += u' ';
    if (child->FChildren.empty()) {
      part(child);
    } else {
      text += u'(';
      part(child);
      stack.emplace_back(child, 0);
    }
  }
  return text;
}

// Loading a tree from a "DNA" element, node by node in document order:
// 1. the node's instruction (it must have one) gives the set in which the element's
//    "Instruction" is looked up (EGPException "Unknown instruction" when absent); a node
//    without instruction finds none;
// 2. the node is cleared;
// 3. without an instruction found it stays empty and its "Child" elements are not read;
// 4. a constant reads its value (LoadValueFromXML);
// 5. each "Child" element makes a child (CreateNode with the node's instruction, appended)
//    that loads the element in turn.
// The nodes loaded before an error stay in the tree. A "Child" nested deeper than
// GPMaxProgramDepth raises EGPException before its node is made.
template <class T>
void TKvGPNode<T>::LoadFromXML(const TIntf<IXMLDnaType>& DNAXML) {
  CheckArgumentNotNil(DNAXML);
  // The walk holds the elements of the path from the root only; the document frees the others
  // as the walk leaves them.
  const TXMLTransientNodes transient(DNAXML.Get());
  const auto loadOne = [](TKvGPNode* node, const TIntf<IXMLDnaType>& element) -> bool {
    TKvGPInstruction<T>* found = nullptr;
    if (node->FInstruction) {
      TKvGPInstructions<T>* set = node->FInstruction->GetCollection();
      const String name = element->Get_Instruction();
      if (!set) throw EGPException(SUnknownInstruction, {name});
      found = set->GetItemByName(name);
    }
    node->Clear();
    if (!found) return false;
    node->FInstruction = found;
    if (found->GetOperation() == TGPGeneticInstruction::gpConstant) node->LoadValueFromXML(element);
    return true;
  };
  struct TFrame {
    TKvGPNode* Node;
    TIntf<IXMLDnaTypeList> Children;
    Integer Next;
  };
  if (!loadOne(this, DNAXML)) return;
  std::vector<TFrame> stack;
  stack.push_back({this, DNAXML->Get_Child(), 0});
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next >= top.Children->GetCount()) {
      stack.pop_back();
      continue;
    }
    const TIntf<IXMLDnaType> element = top.Children->Get_Item(top.Next++);
    const auto depth = static_cast<Integer>(stack.size());  // the new node's depth
    if (depth > GPMaxProgramDepth) throw EGPException(SProgramTooDeep, {GPMaxProgramDepth});
    TKvGPNode* parent = top.Node;
    TKvGPNode* child = parent->CreateNode(parent->FInstruction, parent);
    if (loadOne(child, element)) stack.push_back({child, element->Get_Child(), 0});
  }
}

template <class T>
void TKvGPNode<T>::CheckRunDepth() const {
  // The measure is cached: a program run many times is measured once per change.
  if (Depth() > GPMaxProgramDepth) throw EGPException(SProgramTooDeep, {GPMaxProgramDepth});
}

template <class T>
void TKvGPNode<T>::SaveToXML(const TIntf<IXMLDnaType>& DNAXML) const {
  CheckArgumentNotNil(DNAXML);
  const auto saveOne = [](const TKvGPNode* node, const TIntf<IXMLDnaType>& element) {
    if (!node->FInstruction) return;
    if (node->FInstruction->GetName().empty()) throw EGPException(String(SInstructionWithoutName));
    element->Set_Instruction(node->FInstruction->GetDisplayName());
    if (node->FInstruction->GetOperation() == TGPGeneticInstruction::gpConstant) node->SaveValueToXML(element);
  };
  // Depth first in document order, each child's element made when the walk reaches it: the walk
  // holds the elements of the path from the root only, and the document frees the others as
  // the walk leaves them.
  const TXMLTransientNodes transient(DNAXML.Get());
  struct TFrame {
    const TKvGPNode* Node;
    TIntf<IXMLDnaTypeList> Children;
    size_t Next;
  };
  saveOne(this, DNAXML);
  std::vector<TFrame> stack;
  if (!FChildren.empty()) stack.push_back({this, DNAXML->Get_Child(), 0});
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next == top.Node->FChildren.size()) {
      stack.pop_back();
      continue;
    }
    const TKvGPNode* child = top.Node->FChildren[top.Next++];
    const TIntf<IXMLDnaType> element = top.Children->Add();
    saveOne(child, element);
    if (!child->FChildren.empty()) stack.push_back({child, element->Get_Child(), 0});
  }
}

// =============================================================================================
// Tree node

template <class T>
void TKvGPTreeNode<T>::AddChild(TNode* Node) {
  if (!Node) return;
  // A node's parent field names the node whose list holds it, except inside SetParent, which
  // sets the field before it asks the new parent to take the node: the list is searched only
  // then, so appending a new node costs the same however many children there are.
  TNode* old = Node->GetParent();
  if (old == this && this->IndexOf(Node) >= 0) return;
  this->CheckNotAncestor(Node);
  this->FChildren.push_back(Node);
  if (old && old != this) old->ExtractChild(Node);  // leaves the old parent, which resets the field
  TNode::SetParentField(Node, this);
  this->Modified();
}

template <class T>
void TKvGPTreeNode<T>::InsertChild(Integer Index, TNode* Node) {
  if (Index < 0 || Index > this->GetChildCount()) RaiseListIndexError(Index);
  if (!Node) return;
  this->CheckNotAncestor(Node);
  auto& children = this->FChildren;
  // A node listed twice would be freed twice: a child of this node moves to Index instead.
  const Integer current = this->IndexOf(Node);
  if (current >= 0) {
    children.erase(children.begin() + current);
    if (current < Index) --Index;
  }
  children.insert(children.begin() + Index, Node);
  Node->SetParent(this);
  this->Modified();
}

template <class T>
void TKvGPTreeNode<T>::ExtractChild(TNode* Node) {
  const Integer index = this->IndexOf(Node);
  if (index < 0) return;
  this->FChildren.erase(this->FChildren.begin() + index);
  Node->SetParent(nullptr);
  this->Modified();
}

template <class T>
void TKvGPTreeNode<T>::SetChildren(const std::vector<TNode*>& List) {
  // Copies first: List may hold this node's own children.
  std::vector<std::unique_ptr<TNode>> copies;
  copies.reserve(List.size());
  for (const TNode* node : List) copies.emplace_back(node->Clone(nullptr));
  this->FreeChildren();
  for (auto& copy : copies) {
    this->FChildren.push_back(copy.get());
    TNode::SetParentField(copy.release(), this);
  }
  this->Modified();
}

// =============================================================================================
// Binary node

template <class T>
void TKvGPBinaryNode<T>::AddChild(TNode* Node) {
  if (!Node) return;
  TKvGPBinaryNode* node = AsBinary(Node);
  if (node == FLeft || node == FRight) return;
  this->CheckNotAncestor(node);
  this->FChildren.reserve(2);
  if (!FLeft)
    FLeft = node;
  else if (!FRight)
    FRight = node;
  else
    throw EGPException(String(SNodeFull));
  SyncChildren();
  Node->SetParent(this);
  this->Modified();
}

template <class T>
void TKvGPBinaryNode<T>::InsertChild(Integer Index, TNode* Node) {
  if (Index != 0 && Index != 1) RaiseListIndexError(Index);
  if (!Node) return;
  TKvGPBinaryNode* node = AsBinary(Node);
  this->CheckNotAncestor(node);
  this->FChildren.reserve(2);
  if (node == FLeft) FLeft = nullptr;
  if (node == FRight) FRight = nullptr;
  TKvGPBinaryNode* displaced = nullptr;
  TKvGPBinaryNode*& slot = Index == 0 ? FLeft : FRight;
  TKvGPBinaryNode*& other = Index == 0 ? FRight : FLeft;
  if (slot && !other)
    other = slot;
  else if (slot)
    displaced = slot;
  slot = node;
  SyncChildren();
  if (displaced) TNode::SetParentField(displaced, nullptr);  // the caller owns it now
  Node->SetParent(this);
  this->Modified();
}

template <class T>
void TKvGPBinaryNode<T>::ExtractChild(TNode* Node) {
  if (!Node) return;
  if (Node == FLeft)
    FLeft = nullptr;
  else if (Node == FRight)
    FRight = nullptr;
  else
    return;
  SyncChildren();
  Node->SetParent(nullptr);
  this->Modified();
}

template <class T>
void TKvGPBinaryNode<T>::SetSide(TKvGPBinaryNode*& Slot, TKvGPBinaryNode* V) {
  if (V == Slot) return;
  this->FChildren.reserve(2);
  // Copy first: V may lie inside the subtree about to be freed.
  std::unique_ptr<TNode> copy(V ? V->Clone(nullptr) : nullptr);
  TKvGPBinaryNode* replacement = copy ? AsBinary(copy.get()) : nullptr;
  if (Slot) {
    TKvGPBinaryNode* old = std::exchange(Slot, nullptr);
    SyncChildren();
    TNode::FreeSubtrees({old});
  }
  if (replacement) {
    Slot = replacement;
    TNode::SetParentField(copy.release(), this);
    SyncChildren();
  }
  this->Modified();
}

template <class T>
void TKvGPBinaryNode<T>::AttachCopy(const TNode* SourceParent, const TNode* SourceChild, TNode* Copy) {
  TKvGPBinaryNode* node = AsBinary(Copy);
  this->FChildren.reserve(2);
  const auto* source = dynamic_cast<const TKvGPBinaryNode*>(SourceParent);
  if (source) {
    (SourceChild == source->FLeft ? FLeft : FRight) = node;
  } else if (!FLeft) {
    FLeft = node;
  } else if (!FRight) {
    FRight = node;
  } else {
    throw EGPException(String(SNodeFull));
  }
  SyncChildren();
  TNode::SetParentField(Copy, this);
}

// =============================================================================================

template class TKvGPInstruction<TGAFloat>;
template class TKvGPInstruction<Variant>;
template class TKvGPInstructions<TGAFloat>;
template class TKvGPInstructions<Variant>;
template class TKvGPNode<TGAFloat>;
template class TKvGPNode<Variant>;
template class TKvGPTreeNode<TGAFloat>;
template class TKvGPTreeNode<Variant>;
template class TKvGPBinaryNode<TGAFloat>;
template class TKvGPBinaryNode<Variant>;

}  // namespace kv
