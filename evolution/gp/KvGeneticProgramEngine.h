// The genetic-programming engine: instructions and instruction sets, the engine interfaces,
// program nodes (any arity and binary), and the contexts that give variables their values.
// Everything is generic over the value type T of the programs, built for TGAFloat and
// Variant.
//
// A program is a tree of nodes; every node points at an instruction of an instruction set (a
// variable, a constant or a function of fixed arity) and holds a value of T. Running a program
// asks the root's instruction for a result given a context of variable values; function
// handlers (OnExecute) run the children they need.
//
// Ownership: an instruction set owns its instructions and is owned by its engine; nodes refer
// to instructions without owning them, so an instruction must outlive the nodes that use it.
// A node owns its children. A node without parent is owned by whoever holds it: CreateNode,
// Clone and every operation that detaches a node (ExtractChild, SetParent(nil), a displaced
// binary child) hand the node to the caller; attaching it (AddChild, InsertChild, SetParent)
// hands it to the new parent.
//
// Speed: a node's children lie in one contiguous array (up to two inside the node itself);
// ChildCount and GetChild are inline and
// not virtual. Nodes and their child arrays take their memory from the calling thread's lists
// of free blocks (KvGPNodeMemory.h), so the trees that breeding copies and frees all the time
// reuse warm memory instead of going through the heap. A variable instruction keeps the hash of
// its name and the slot where it last found the name in a context's values (held inside the
// context), so reading it costs a check of that slot: its hash and name. Running a float
// program allocates nothing.
// Structural walks (copy, text, documents, measures, teardown) use explicit stacks, so no tree
// depth overflows the thread's stack; running a program recurses through the handlers.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/generics/KvDictionary.h"
#include "evolution/core/KvGAConsts.h"
#include "evolution/gp/KvGPNodeMemory.h"
#include "evolution/documents/KvGPDomainXML.h"
#include "evolution/documents/KvGeneticProgrammingXML.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"

namespace kv {

class TStream;

template <class T>
class TKvGPNode;
template <class T>
class TKvGPContext;
template <class T>
class TKvGPInstruction;
template <class T>
class TKvGPInstructions;

// The deepest program the library loads or runs (a leaf has depth 0). Running a program
// recurses once per level through the instructions' handlers, so the bound is what the
// smallest thread stack that runs programs holds with a wide margin: oneTBB's pool threads
// have 4 MB, and one level of a plain arithmetic handler takes about 0.4 KB of stack in an
// optimised build and about 0.64 KB under AddressSanitizer. Loading a deeper "Child" nesting
// raises EGPException before the node past the limit is made, and running the root of a
// deeper tree raises it before the first handler runs.
inline constexpr Integer GPMaxProgramDepth = 1000;
// The same bound under the name the document loaders have used.
inline constexpr Integer GPMaxLoadDepth = GPMaxProgramDepth;

inline constexpr char16_t SProgramTooDeep[] = u"Program tree nests deeper than %d levels";
// The largest arity of an instruction: a document holds the arity of a function in a byte
// ("Arity" of a "Function" element), so a larger one could not be saved and read back.
inline constexpr Integer GPMaxArity = 255;
// Saved programs refer to their instructions by name, so an instruction needs one to be saved,
// and an instruction element needs one to be loaded.
inline constexpr char16_t SInstructionWithoutName[] = u"An instruction without a name cannot be saved or loaded";
inline constexpr char16_t SNodeCycle[] = u"A node cannot become a child of itself or of its own descendant";
// Documents hold float constants as finite numbers only ("inf" and "nan" do not load): a float
// value that is none raises EGPException SNotFinite ("Value of "<Name>" must be a finite
// number"), where it would be stored into an instruction and where a node would be saved.
inline void CheckFiniteConstant(const String& Name, double Value) {
  if (!std::isfinite(Value)) throw EGPException(SNotFinite, {u"Value of \"" + Name + u"\""});
}

// The handler of an instruction: computes or adjusts aResult for Node in Context.
template <class T>
using TNodeEvent =
    TEvent<void(TObject* Sender, const TKvGPNode<T>* Node, const TKvGPContext<T>* Context, T& aResult)>;

// ---- Engine interfaces --------------------------------------------------------------------

// Loading and saving of a genetic-programming engine (component or executor).
struct IKvGeneticProgramReaderWriter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7E616768-47A8-46EF-A224-4BA9147D00E1}");
  virtual void LoadFromFile(const String& FileName) = 0;
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void LoadFromXML(const TIntf<IXMLGeneticProgram>& GPXML) = 0;
  virtual void LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) = 0;
  virtual void LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) = 0;
  virtual void SaveToFile(const String& FileName) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void SaveToXML(const TIntf<IXMLGeneticProgram>& GPXML) = 0;
  virtual void SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) = 0;
  virtual void SaveToXML(const TIntf<IXMLGPInstructions>& GPXML) = 0;
};

// The engine of instructions and nodes of value type T. The identifier is the same for every
// T; code that needs the engine of one T finds it with a C++ cast (dynamic_cast), which tells
// the value types apart.
template <class T>
struct IKvGeneticProgramEngine : virtual IKvGeneticProgramReaderWriter {
  static constexpr TGUID IID = TGUID::Parse("{1253496F-8C6A-42E3-9223-1E715CB9491A}");
  // A new instruction set owned by the engine.
  virtual TKvGPInstructions<T>* CreateInstructions(TClass InstructionClass) = 0;
  // A new node of the engine's node class for Item (nil: none), attached to aParent when one
  // is given (which then owns it); otherwise the caller owns it.
  virtual TKvGPNode<T>* CreateNode(TKvGPInstruction<T>* Item, TKvGPNode<T>* aParent) = 0;
  // The largest arity an instruction of this engine may have.
  virtual Integer MaxNodeArity() = 0;
  // An instruction changed, or the whole set (Item nil).
  virtual void InstructionUpdate(TKvGPInstruction<T>* Item) = 0;
  // An instruction joined (cnAdded) or is leaving (cnExtracting, cnDeleting) the set.
  virtual void InstructionNotify(TKvGPInstruction<T>* Item, TCollectionNotification Action) = 0;
  // An instruction's kind changed.
  virtual void InstructionOperationUpdate(TKvGPInstruction<T>* Item) = 0;
  virtual TKvGPInstructions<T>* GetInstructions() = 0;
  // Copies Value into the engine's own set.
  virtual void SetInstructions(TKvGPInstructions<T>* Value) = 0;
};

// ---- Context ------------------------------------------------------------------------------

// The variable values of a run, keyed by exact name (letter case counts).
// Thread-safety: as the dictionary: one writer at a time, readers while nobody writes.
template <class T>
class TKvGPValues : public generics::TKvDictionary<String, T> {
  using TInherited = generics::TKvDictionary<String, T>;
  KV_CLASS_NAMED(TKvGPValues, TInherited, u"TKvGPValues")
 public:
  TKvGPValues() : TInherited(0) {}

 private:
  friend class TKvGPInstruction<T>;
  // The value stored under Name (Hash: DefaultKeyHash(Name)), or nil. Slot is where the
  // caller found the name last time: while that slot still holds the name, no probing is
  // needed, and a program reads its variables from every context of a run at the same slot.
  // A miss looks the name up and remembers the new slot. Any number of threads may share
  // Slot; it is written only when it changes.
  const T* FindVariable(const String& Name, int32_t Hash, std::atomic<int32_t>& Slot) const {
    const auto& items = this->ItemArray();
    const int32_t slot = Slot.load(std::memory_order_relaxed);
    if (static_cast<uint32_t>(slot) < items.size()) [[likely]] {
      const auto& item = items[static_cast<size_t>(slot)];
      if (item.HashCode == Hash && DefaultEquals(item.Key, Name)) [[likely]]
        return &item.Value;
    }
    return FindAndRemember(Name, Hash, Slot);
  }
  // Out of line, so that the check above stays small enough to inline into every leaf.
  [[gnu::noinline]] const T* FindAndRemember(const String& Name, int32_t Hash, std::atomic<int32_t>& Slot) const {
    const T* value = this->FindValue(Name, Hash);
    if (value) {
      // The slot of the item that holds the value.
      const auto& items = this->ItemArray();
      const auto offset = reinterpret_cast<uintptr_t>(value) - reinterpret_cast<uintptr_t>(&items.front().Value);
      const auto index = static_cast<int32_t>(offset / sizeof(items.front()));
      if (index != Slot.load(std::memory_order_relaxed)) Slot.store(index, std::memory_order_relaxed);
    }
    return value;
  }
};

// The values one run of a program reads. Thread-safety: one writer at a time; any number of
// threads may run programs over one context while nobody changes it.
template <class T>
class TKvGPContext : public TPersistent {
  KV_CLASS_NAMED(TKvGPContext, TPersistent, u"TKvGPContext")
 public:
  TKvGPContext() = default;

  TKvGPValues<T>* GetValues() { return &FValues; }
  const TKvGPValues<T>* GetValues() const { return &FValues; }
  // Replaces the values by copies of Source's; no reference to Source is kept.
  void SetValues(TKvGPValues<T>* Source) { FValues.Assign(Source); }

 protected:
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TKvGPContext*>(Source)) {
      FValues.Assign(&source->FValues);
      return;
    }
    TPersistent::DoAssign(Source);
  }

 private:
  // Held inside the context: a variable reaches its value with one load less.
  TKvGPValues<T> FValues;
};

// ---- Instruction --------------------------------------------------------------------------

// One instruction: a named variable, a constant or a function of fixed arity.
// Invariant kept by the setters: an arity above 0 makes the instruction a function, and an
// instruction that stops being a function gets arity 0.
// Thread-safety: changes one thread at a time; Execute may run on many threads at once while
// nothing changes the instruction (its handlers are then called concurrently).
template <class T>
class TKvGPInstruction : public TCollectionItem, public TPublishedProperties {
  KV_CLASS_NAMED(TKvGPInstruction, TCollectionItem, u"TKvGPInstruction")
 public:
  // A variable with arity 0, no name, no comment and the default value of T.
  explicit TKvGPInstruction(TCollection* Collection) : TCollectionItem(Collection) { RehashName(); }
  // Joins the set, and notes whether the class declares the built-in Execute and DoExecute
  // (UsesBuiltInExecute), which nodes then run without virtual calls.
  void AfterConstruction() override {
    TCollectionItem::AfterConstruction();
    FBuiltInExecute = UsesBuiltInExecute();
    UpdateRoute();
  }
  // Leaves the set while still an instruction, so the engine hears of it.
  ~TKvGPInstruction() override { LeaveCollection(); }

  // The instruction set that holds the instruction, or nil (also when its collection is some
  // other kind of collection).
  TKvGPInstructions<T>* GetCollection() const;
  // Joining a set whose engine's MaxNodeArity is below the arity is refused, changing nothing.
  void SetCollection(TCollection* Value) override;

  // Moving an instruction into, out of or within a set (TKvGPInstructions::ItemsChanging), and
  // changing its arity, name or kind (and so Assign and LoadFromXML), are refused, changing
  // nothing, while the component whose set holds it evolves (TKvGPInstructions::CheckChange):
  // its programs run it.

  Integer GetArity() const { return FArity; }
  // Below 0 stores 0; above 0 makes a function. Above GPMaxArity raises EGPException
  // SLimitExceeded ("Arity 256 exceeds the limit of 255"), and above the MaxNodeArity of the
  // set's engine SInstructionArityExceeded ("Arity 3 of instruction "f" exceeds the limit of
  // 2"); both change nothing.
  void SetArity(Integer N);
  const String& GetName() const { return FName; }
  // EGPException "instruction name must be unique" when the set holds the name, ignoring the
  // case of A to Z (this instruction included, so a case-only rename is refused).
  void SetName(const String& Value);
  const String& GetComment() const { return FComment; }
  void SetComment(const String& Value) { FComment = Value; }
  TGPGeneticInstruction GetOperation() const { return FOperation; }
  // A kind other than gpFunction sets the arity to 0.
  void SetOperation(TGPGeneticInstruction Op);
  const T& GetValue() const { return FValue; }
  // Stores the value that new nodes of the instruction start with; no announcement. A float
  // value that is NaN or infinite is refused (CheckFiniteConstant) and changes nothing.
  void SetValue(const T& Value) {
    if constexpr (std::is_floating_point_v<T>) CheckFiniteConstant(GetDisplayName(), Value);
    FValue = Value;
  }
  const TNodeEvent<T>& GetOnExecute() const { return FOnExecute; }
  void SetOnExecute(TNodeEvent<T> Value) {
    FOnExecute = std::move(Value);
    UpdateRoute();
  }
  const TNotifyEvent& GetOnInitialize() const { return FOnInitialize; }
  void SetOnInitialize(TNotifyEvent Value) { FOnInitialize = std::move(Value); }

  // The hash under which the name is filed in a context's values.
  int32_t GetNameHash() const { return FNameHash; }

  // The result for Node: DoExecute, then OnExecute (which may replace it). Fewer children
  // than Arity raise EGPException "Invalid number of arguments (%d) for "%s" instruction";
  // more are accepted. Node must not be nil.
  virtual T Execute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context) {
    const Integer count = Node->GetChildCount();
    if (count < FArity) [[unlikely]]
      RaiseInvalidArguments(count);
    T result = DoExecute(Node, Context);
    if (FOnExecute) FOnExecute(this, Node, Context, result);
    return result;
  }
  // A variable's value in Context (exact name; the default of T when absent or without
  // context), a constant node's own value, or the default of T for a function.
  virtual T DoExecute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context) {
    return BaseDoExecute(Node, Context);
  }
  // Calls OnInitialize.
  virtual void Initialize() {
    if (FOnInitialize) FOnInitialize(this);
  }
  // Copies OnInitialize and OnExecute from an instruction of the same T.
  virtual void AssignEvents(TPersistent* Source);

  // The display name: Name, or the class name when Name is empty.
  String GetDisplayName() const override { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }
  // Display name, " '", Comment, "' " and the kind's name.
  String ToString() const { return GetDisplayName() + u" '" + FComment + u"' " + GetEnumName(FOperation); }

  // Documents. A load takes the element's name and comment, then its kind as the setters
  // change it ("Function": SetArity with its "Arity", then SetOperation; "Variable", the
  // constants: SetOperation, which drops the arity), then the value (LoadValueFromXML).
  virtual void LoadFromXML(const TIntf<IXMLInstructionType>& InstructionXML);
  virtual void LoadValueFromXML(const TIntf<IXMLInstructionType>&) {}
  virtual void SaveValueToXML(const TIntf<IXMLInstructionType>&) {}
  virtual void SaveToXML(const TIntf<IXMLConstantInstructionType>& aConstant);
  virtual void SaveToXML(const TIntf<IXMLVariableInstructionType>& aVariable);
  // Refuses an arity above GPMaxArity, which the byte of the element cannot hold.
  virtual void SaveToXML(const TIntf<IXMLFunctionInstructionType>& aFunction);
  // Appends the element of the instruction's kind and fills it.
  virtual void SaveToXML(const TIntf<IXMLGPInstructions>& InstructionXML);

  const TPropList& GetPropList() const override;

 protected:
  virtual void OperationChanged();
  // Whether the object's class declares that it runs this class's Execute and DoExecute, so
  // that nodes may run the instruction inline instead of through the virtual Execute (the same
  // result). A declaration is not inherited: true for objects of exactly this class; the
  // library's instruction classes declare it for themselves, and a descendant is run through
  // Execute until it overrides this.
  virtual bool UsesBuiltInExecute() const { return typeid(*this) == typeid(TKvGPInstruction); }
  // From an instruction of the same T: Name, Comment, Arity (directly), Value, then the kind
  // through SetOperation. Events are not copied. An arity above the MaxNodeArity of the set's
  // engine is refused first, as SetArity refuses it.
  void DoAssign(TPersistent* Source) override;

 private:
  friend class TKvGPNode<T>;
  friend class TKvGPInstructions<T>;
  // How a node runs the instruction: the three common cases of a class that declares the
  // built-in Execute and DoExecute (UsesBuiltInExecute) inline, other instructions of such a
  // class through BuiltInExecute, everything else through the virtual Execute.
  enum class TRoute : uint8_t { rtVirtual, rtBuiltIn, rtVariable, rtConstant, rtFunction };
  // Called by every change of the kind, the arity or OnExecute.
  void UpdateRoute() {
    using enum TGPGeneticInstruction;
    if (!FBuiltInExecute)
      FRoute = TRoute::rtVirtual;
    else if (FOperation == gpFunction && FOnExecute)
      FRoute = TRoute::rtFunction;
    else if (FOperation == gpVariable && FArity == 0 && !FOnExecute)
      FRoute = TRoute::rtVariable;
    else if (FOperation == gpConstant && FArity == 0 && !FOnExecute)
      FRoute = TRoute::rtConstant;
    else
      FRoute = TRoute::rtBuiltIn;
  }
  // A variable's value in Context; the default of T when absent.
  T ValueOf(const TKvGPContext<T>* Context) const {
    if (Context)
      if (const T* v = Context->GetValues()->FindVariable(FName, FNameHash, FValueSlot)) return *v;
    return T{};
  }
  // Execute and DoExecute of this class, called directly (see AfterConstruction).
  T BuiltInExecute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context);
  T BaseDoExecute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context) const;
  [[noreturn]] void RaiseInvalidArguments(Integer Count) const {
    throw EGPException(SInvalidNumInstructionArgs, {Count, GetDisplayName()});
  }
  static void CheckArity(Integer N) {
    if (N > GPMaxArity) throw EGPException(SLimitExceeded, {String(u"Arity"), N, GPMaxArity});
  }
  // Sets the name, and files it under the new one in the set's name index.
  void StoreName(const String& Value);
  void RehashName() { FNameHash = TKvGPValues<T>::DefaultKeyHash(FName); }

  TNodeEvent<T> FOnExecute;
  Integer FArity = 0;
  String FName;
  int32_t FNameHash = 0;
  // Where ValueOf last found the name in a context's values (-1: nowhere yet).
  mutable std::atomic<int32_t> FValueSlot{-1};
  String FComment;
  TGPGeneticInstruction FOperation = TGPGeneticInstruction::gpVariable;
  T FValue{};
  TNotifyEvent FOnInitialize;
  bool FBuiltInExecute = false;
  TRoute FRoute = TRoute::rtVirtual;
  // Filed in the name index of the set that holds it, under FNameKey.
  bool FNameIndexed = false;
  String FNameKey;
};

// ---- Instruction set ----------------------------------------------------------------------

// The instructions of one engine, unique by name (letters A to Z without case). Every change
// is forwarded to the owner's IKvGeneticProgramEngine<T>, when the owner is one.
// Thread-safety: one thread at a time.
template <class T>
class TKvGPInstructions : public TOwnedCollection {
  KV_CLASS_NAMED(TKvGPInstructions, TOwnedCollection, u"TKvGPInstructions")
 public:
  // ItemClass must be TKvGPInstruction<T> or a descendant (EInvalidCast otherwise).
  TKvGPInstructions(TPersistent* AOwner, TClass ItemClass) : TOwnedCollection(AOwner, ItemClass) {
    if (!ItemClass->InheritsFrom(TKvGPInstruction<T>::StaticClass())) RaiseInvalidCast();
  }
  // Clears first, so the engine hears of every instruction that leaves.
  ~TKvGPInstructions() override { ClearItems(); }

  // The owner's engine, or nil. Found once (the owner never changes) and kept; an owner that
  // does not answer yet, while it is being built, is asked again next time.
  IKvGeneticProgramEngine<T>* Engine() {
    if (IKvGeneticProgramEngine<T>* known = FEngine.load(std::memory_order_acquire)) return known;
    auto* engine = dynamic_cast<IKvGeneticProgramEngine<T>*>(GetOwner());
    if (engine) FEngine.store(engine, std::memory_order_release);
    return engine;
  }

  TKvGPInstruction<T>* Add() { return static_cast<TKvGPInstruction<T>*>(TOwnedCollection::Add()); }
  TKvGPInstruction<T>* Insert(Integer Index) {
    return static_cast<TKvGPInstruction<T>*>(TOwnedCollection::Insert(Index));
  }
  // Raises EGAException SInstructionsWhileEvolving while the genetic component that owns the
  // set runs a generation (OnEvolve included) or initialises: the programs of the running
  // generation refer to the instructions, and the component files them by kind and arity.
  // Nothing for a set owned by anything else (an executor, a staged copy being loaded aside).
  void CheckChange();
  TKvGPInstruction<T>* FindItemID(Integer ID) const {
    return static_cast<TKvGPInstruction<T>*>(TOwnedCollection::FindItemID(ID));
  }
  TKvGPInstruction<T>* GetItem(Integer Index) const {
    return static_cast<TKvGPInstruction<T>*>(TOwnedCollection::GetItem(Index));
  }
  TKvGPInstruction<T>* operator[](Integer Index) const { return GetItem(Index); }

  // The first instruction whose Name equals Name, A to Z compared without case; -1 if none.
  Integer IndexOf(StringView Name) const {
    for (Integer i = 0; i < GetCount(); ++i)
      if (SameText(GetItem(i)->GetName(), Name)) return i;
    return -1;
  }
  // The instruction IndexOf finds, or nil: through the name index, so that loading a program
  // or a set costs the same per name however many instructions there are.
  TKvGPInstruction<T>* FindItemName(StringView Name) const;
  // EGPException "Unknown instruction "%s"" when absent.
  TKvGPInstruction<T>* GetItemByName(StringView Name) const {
    TKvGPInstruction<T>* item = FindItemName(Name);
    if (!item) throw EGPException(SUnknownInstruction, {String(Name)});
    return item;
  }

  // While LoadFromXML deletes the instructions that no element named: how many are still to go
  // after the one whose leaving is being announced; 0 otherwise. An engine may gather those that
  // leave and update its own lists once, when the last has gone; the deletions end with an
  // InstructionUpdate when they end early.
  Integer GetDeletionsAhead() const { return FDeletionsAhead; }

  // Raises EGPException SInstructionArityExceeded when Arity is above the MaxNodeArity of the
  // engine (an instruction of that arity, named by Item's display name, cannot be a member of
  // this set); nothing without an engine.
  void CheckEngineArity(const TKvGPInstruction<T>* Item, Integer Arity) {
    if (IKvGeneticProgramEngine<T>* engine = Engine(); engine && Arity > engine->MaxNodeArity())
      throw EGPException(SInstructionArityExceeded, {Arity, Item->GetDisplayName(), engine->MaxNodeArity()});
  }
  // CheckEngineArity for every instruction of Source, which is to be copied into this set.
  void CheckEngineArities(const TKvGPInstructions* Source) {
    for (Integer i = 0; i < Source->GetCount(); ++i) CheckEngineArity(Source->GetItem(i), Source->GetItem(i)->GetArity());
  }
  // Passes a kind change to the engine.
  virtual void InstructionOperationUpdate(TKvGPInstruction<T>* Item) {
    if (auto* engine = Engine()) engine->InstructionOperationUpdate(Item);
  }
  // Clears and copies Source's instructions with their events, inside one update bracket.
  virtual void AssignAll(TPersistent* Source);
  // Merges a document into the set by name (see the source for the rules).
  virtual void LoadFromXML(const TIntf<IXMLGPInstructions>& InstructionXML);
  // Each instruction in set order appends its element.
  virtual void SaveToXML(const TIntf<IXMLGPInstructions>& InstructionXML) {
    CheckArgumentNotNil(InstructionXML);
    for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SaveToXML(InstructionXML);
  }

 protected:
  // A string list receives one line per instruction (display name, the instruction as object).
  void AssignTo(TPersistent* Dest) override;
  // The collection's copy (Clear, then Assign of each instruction) once every instruction of
  // an instruction set has passed CheckEngineArity: a refused copy leaves the set as it was.
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TKvGPInstructions*>(Source); source && source != this) CheckEngineArities(source);
    TOwnedCollection::DoAssign(Source);
  }
  // Every change of membership or order (Add, Insert, Delete, Clear, Move, Exchange, Assign,
  // a read, an instruction's SetCollection or SetIndex), also through a plain TCollection:
  // refused by CheckChange, changing nothing, while the owning component evolves.
  void ItemsChanging() override { CheckChange(); }
  // An instruction that joins is filed in the name index before the engine hears of it; one
  // that leaves is taken out after, so that the engine still finds it by name meanwhile.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    auto* item = dynamic_cast<TKvGPInstruction<T>*>(Item);
    const bool joins = Action == TCollectionNotification::cnAdded;
    if (item && joins) IndexName(item);
    TOwnedCollection::Notify(Item, Action);
    if (auto* engine = Engine()) engine->InstructionNotify(item, Action);
    if (item && !joins) UnindexName(item);
  }
  void Update(TCollectionItem* Item) override {
    TOwnedCollection::Update(Item);
    if (auto* engine = Engine()) engine->InstructionUpdate(dynamic_cast<TKvGPInstruction<T>*>(Item));
  }

 private:
  friend class TKvGPInstruction<T>;
  void IndexName(TKvGPInstruction<T>* Item);
  void UnindexName(TKvGPInstruction<T>* Item) noexcept;
  // Deletes the instructions at the positions below Seen's size that Seen does not mark, the
  // last first (LoadFromXML's last step).
  void DeleteUnseen(const std::vector<bool>& Seen);

  std::atomic<IKvGeneticProgramEngine<T>*> FEngine{nullptr};
  // The instructions by name, the letters a to z taken as A to Z: how many hold the name, and
  // the one when it is one alone (nil when not known). A name that several hold (a set may be
  // given duplicates by Assign) is looked up in order, as IndexOf does, and so is every name
  // while the index does not count every instruction (an instruction that joined while the
  // index could not grow, or one leaving).
  struct TNameEntry {
    TKvGPInstruction<T>* Item;
    Integer Count;
  };
  std::unordered_map<String, TNameEntry> FNames;
  Integer FIndexed = 0;
  Integer FDeletionsAhead = 0;
};

template <class T>
TKvGPInstructions<T>* TKvGPInstruction<T>::GetCollection() const {
  // A class test and a static cast: nodes ask this for every copy they make.
  TCollection* collection = TCollectionItem::GetCollection();
  if (!collection || !collection->InheritsFrom(TKvGPInstructions<T>::StaticClass())) return nullptr;
  return static_cast<TKvGPInstructions<T>*>(collection);
}

// ---- Nodes --------------------------------------------------------------------------------

// The abstract node: instruction, value, parent, children, cached measures, execution, copy,
// text and document forms.
// Thread-safety: a tree is changed by one thread at a time. Reading it (Execute, Size,
// Depth, ToString, SaveToXML, Clone as a source) is safe from many threads at once while
// nobody changes it; the measure caches are atomic.
// Nodes of every class, the library's and derived ones, live in the node memory
// (TBlockMemoryObject); a derived class aligned beyond the heap's default goes to the heap.
template <class T>
class TKvGPNode : public TPersistent, public TBlockMemoryObject {
  KV_CLASS_NAMED(TKvGPNode, TPersistent, u"TKvGPNode")
 public:
  // The present children, owned; up to two lie inside the node, more in an array from the
  // node memory.
  using TChildList = TGPChildList<TKvGPNode*>;

  // A node for aInstruction (nil: none) with the instruction's value, attached nowhere.
  explicit TKvGPNode(TKvGPInstruction<T>* aInstruction = nullptr) : FInstruction(aInstruction) {
    if (aInstruction) FValue = aInstruction->GetValue();
  }
  // Frees the subtree (without recursion) and leaves the parent.
  ~TKvGPNode() override;

  // ---- Structure ----
  Integer GetChildCount() const { return static_cast<Integer>(FChildren.size()); }
  // The present children in order; EListError outside 0..ChildCount-1. A binary node's
  // children are its present slots, Left before Right: never nil.
  TKvGPNode* GetChild(Integer Index) const {
    if (static_cast<uint32_t>(Index) >= FChildren.size()) [[unlikely]]
      RaiseListIndexError(Index);
    return FChildren[static_cast<size_t>(Index)];
  }
  TKvGPNode* GetParent() const { return FParent; }
  // Moves the node: leaves the old parent (ExtractChild), joins the new one (AddChild).
  void SetParent(TKvGPNode* Value);
  // The position of Node among the children, or -1.
  Integer IndexOf(const TKvGPNode* Node) const {
    for (size_t i = 0; i < FChildren.size(); ++i)
      if (FChildren[i] == Node) return static_cast<Integer>(i);
    return -1;
  }

  // A new node for aInstruction, of the class that the instruction's engine makes (or of this
  // node's own class without engine), attached to aParent when given.
  virtual TKvGPNode* CreateNode(TKvGPInstruction<T>* aInstruction, TKvGPNode* aParent) const = 0;
  virtual void AddChild(TKvGPNode* Node) = 0;
  virtual void InsertChild(Integer Index, TKvGPNode* Node) = 0;
  // Detaches Node (nothing when it is not a child); the caller owns it afterwards.
  virtual void ExtractChild(TKvGPNode* Node) = 0;
  // No instruction, default value, no children (freed).
  virtual void Clear();
  // Resets the measure caches of the node and of its ancestors.
  virtual void Modified();
  // A deep copy that shares the instructions, attached to aParent when given.
  TKvGPNode* Clone(TKvGPNode* aParent) const;

  // ---- Measures ----
  // Nodes of the subtree (a leaf has 1) and longest path down to a leaf (a leaf has 0).
  Integer Size() const { return Measure(&TKvGPNode::FSize); }
  Integer Depth() const { return Measure(&TKvGPNode::FDepth); }
  // False only for a function of non-zero arity.
  bool IsTerminal() const {
    return !(FInstruction && FInstruction->GetOperation() == TGPGeneticInstruction::gpFunction &&
             FInstruction->GetArity() != 0);
  }

  // ---- Value and execution ----
  TKvGPInstruction<T>* GetInstruction() const { return FInstruction; }
  void SetInstruction(TKvGPInstruction<T>* Value) { FInstruction = Value; }
  const T& GetValue() const { return FValue; }
  virtual void SetValue(const T& Value) { FValue = Value; }
  // The instruction's result for this node; EGPException "No instruction assigned to node"
  // without one.
  // A root (a node without parent) deeper than GPMaxProgramDepth raises EGPException
  // SProgramTooDeep before anything runs.
  T Execute(const TKvGPContext<T>* Context) const {
    if (!FParent) [[unlikely]]
      CheckRunDepth();
    // The roads of nearly every node (variable, function, constant) are inline, tested in that
    // order; the rest and the error are one call away, which keeps this small where function
    // handlers run their children.
    TKvGPInstruction<T>* instruction = FInstruction;
    if (instruction) [[likely]] {
      using TRoute = typename TKvGPInstruction<T>::TRoute;
      const TRoute route = instruction->FRoute;
      if (route == TRoute::rtVariable) return instruction->ValueOf(Context);
      if (route == TRoute::rtFunction) {
        const Integer count = GetChildCount();
        if (count < instruction->FArity) [[unlikely]]
          instruction->RaiseInvalidArguments(count);
        T result{};
        instruction->FOnExecute(instruction, this, Context, result);
        return result;
      }
      if (route == TRoute::rtConstant) return FValue;
    }
    return ExecuteOtherRoad(Context);
  }

  // ---- Text and documents ----
  // The text of the value ("" here; the concrete node classes give it).
  virtual String ValueToString() const { return String(); }
  // The S-expression: a leaf is its instruction part, a node with children is "(", the part,
  // " " and each child's text, ")". The part is ValueToString for a variable or constant, the
  // display name for a function and "nil" without instruction.
  String ToString() const;
  // Rebuilds the subtree from a "DNA" element (see the source). EGPException "Unknown
  // instruction" for a name missing from the set, or past GPMaxLoadDepth levels.
  virtual void LoadFromXML(const TIntf<IXMLDnaType>& DNAXML);
  virtual void LoadValueFromXML(const TIntf<IXMLDnaType>&) {}
  virtual void SaveToXML(const TIntf<IXMLDnaType>& DNAXML) const;
  virtual void SaveValueToXML(const TIntf<IXMLDnaType>&) const {}

 protected:
  // From a node of the same T: a deep copy of Source (also when Source lies inside this
  // subtree), sharing the instructions.
  void DoAssign(TPersistent* Source) override;
  // Places Copy, a fresh copy of SourceChild (a child of SourceParent), among this node's
  // children during a deep copy; takes ownership on success. No Modified.
  virtual void AttachCopy(const TKvGPNode* SourceParent, const TKvGPNode* SourceChild, TKvGPNode* Copy) = 0;
  // Makes a node of class N for aInstruction and attaches it to aParent when given.
  template <class N>
  static TKvGPNode* NewNode(TKvGPInstruction<T>* aInstruction, TKvGPNode* aParent) {
    std::unique_ptr<TKvGPNode> node = kv::New<N>(aInstruction);
    if (aParent) aParent->AddChild(node.get());
    return node.release();
  }
  // The engine of the node's instruction, or nil.
  IKvGeneticProgramEngine<T>* InstructionEngine() const {
    if (!FInstruction) return nullptr;
    TKvGPInstructions<T>* set = FInstruction->GetCollection();
    return set ? set->Engine() : nullptr;
  }
  // EGPException when Node is this node or one of its ancestors.
  void CheckNotAncestor(const TKvGPNode* Node) const;
  // Frees the children (whole subtrees, without recursion) and empties the list.
  void FreeChildren();
  static void FreeSubtrees(TChildList Roots) noexcept;
  static void SetParentField(TKvGPNode* Node, TKvGPNode* Parent) { Node->FParent = Parent; }

  // The present children, owned.
  TChildList FChildren;

 private:
  Integer Measure(std::atomic<Integer> TKvGPNode::*Cache) const;
  // EGPException SProgramTooDeep when the subtree is deeper than GPMaxProgramDepth.
  void CheckRunDepth() const;
  [[noreturn]] static void RaiseNoInstruction() { throw EGPException(String(SNoInstructionAssigned)); }
  // Execute without instruction (the error), through BuiltInExecute or through the virtual
  // Execute.
  T ExecuteOtherRoad(const TKvGPContext<T>* Context) const;
  void ResetCaches() {
    FSize.store(0, std::memory_order_relaxed);
    FDepth.store(0, std::memory_order_relaxed);
  }

  TKvGPInstruction<T>* FInstruction;
  TKvGPNode* FParent = nullptr;
  T FValue{};
  // 0: not computed.
  mutable std::atomic<Integer> FDepth{0};
  mutable std::atomic<Integer> FSize{0};
};

// A node with any number of children, in order.
// Thread-safety: as TKvGPNode.
template <class T>
class TKvGPTreeNode : public TKvGPNode<T> {
  KV_CLASS_NAMED(TKvGPTreeNode, TKvGPNode<T>, u"TKvGPTreeNode")
 public:
  using TNode = TKvGPNode<T>;
  using TKvGPNode<T>::TKvGPNode;

  // The engine's CreateNode when the instruction belongs to an engine's set, else a
  // TKvGPTreeNode.
  TNode* CreateNode(TKvGPInstruction<T>* aInstruction, TNode* aParent) const override {
    if (auto* engine = this->InstructionEngine()) return engine->CreateNode(aInstruction, aParent);
    return TNode::template NewNode<TKvGPTreeNode>(aInstruction, aParent);
  }
  // Appends Node (taken from its former parent); nothing when it is already a child.
  void AddChild(TNode* Node) override;
  // Puts Node at Index (0..ChildCount, else EListError); a child of this node moves there.
  void InsertChild(Integer Index, TNode* Node) override;
  void ExtractChild(TNode* Node) override;
  void Clear() override {
    TNode::Clear();
    this->FreeChildren();
    this->Modified();
  }
  // Frees the children, then appends a copy of each node of List in order.
  void SetChildren(const std::vector<TNode*>& List);

 protected:
  void AttachCopy(const TNode*, const TNode*, TNode* Copy) override {
    this->FChildren.push_back(Copy);
    TNode::SetParentField(Copy, this);
  }
};

// A node with at most two children, Left and Right; only binary nodes can be its children
// (EInvalidCast otherwise). GetChild and ChildCount see the present slots, so a node holding
// only Right gives it as child 0.
// Thread-safety: as TKvGPNode.
template <class T>
class TKvGPBinaryNode : public TKvGPNode<T> {
  KV_CLASS_NAMED(TKvGPBinaryNode, TKvGPNode<T>, u"TKvGPBinaryNode")
 public:
  using TNode = TKvGPNode<T>;
  using TKvGPNode<T>::TKvGPNode;

  TNode* CreateNode(TKvGPInstruction<T>* aInstruction, TNode* aParent) const override {
    if (auto* engine = this->InstructionEngine()) return engine->CreateNode(aInstruction, aParent);
    return TNode::template NewNode<TKvGPBinaryNode>(aInstruction, aParent);
  }

  TKvGPBinaryNode* GetLeft() const { return FLeft; }
  TKvGPBinaryNode* GetRight() const { return FRight; }
  // Frees the present child of that side and puts a copy of V there (V stays where it was).
  void SetLeft(TKvGPBinaryNode* V) { SetSide(FLeft, V); }
  void SetRight(TKvGPBinaryNode* V) { SetSide(FRight, V); }

  // Left when free (and Node is not Right), else Right when free, else EGPException "Node
  // cannot accept anymore children".
  void AddChild(TNode* Node) override;
  // Index 0 or 1 (else EListError). Index 0: a lone Left moves to Right, then Node goes into
  // Left; index 1 mirrors it. When both slots are taken, the child in the slot is detached and
  // handed to the caller, so Node ends where that child was.
  void InsertChild(Integer Index, TNode* Node) override;
  void ExtractChild(TNode* Node) override;
  void Clear() override {
    TNode::Clear();
    this->FreeChildren();
    FLeft = FRight = nullptr;
    this->Modified();
  }

 protected:
  void AttachCopy(const TNode* SourceParent, const TNode* SourceChild, TNode* Copy) override;

 private:
  static TKvGPBinaryNode* AsBinary(TNode* Node) {
    auto* b = dynamic_cast<TKvGPBinaryNode*>(Node);
    if (!b) RaiseInvalidCast();
    return b;
  }
  void SetSide(TKvGPBinaryNode*& Slot, TKvGPBinaryNode* V);
  // Rebuilds the list of present children from the slots.
  void SyncChildren() {
    this->FChildren.clear();
    if (FLeft) this->FChildren.push_back(FLeft);
    if (FRight) this->FChildren.push_back(FRight);
  }

  // Views of the owned children (the list owns them).
  TKvGPBinaryNode* FRight = nullptr;
  TKvGPBinaryNode* FLeft = nullptr;
};

// ---- The instruction's direct road (inline: the hot path of every fitness evaluation) ------

template <class T>
inline T TKvGPInstruction<T>::BaseDoExecute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context) const {
  switch (FOperation) {
    case TGPGeneticInstruction::gpVariable:
      return ValueOf(Context);
    case TGPGeneticInstruction::gpConstant:
      return Node->GetValue();
    default:
      return T{};
  }
}

template <class T>
inline T TKvGPInstruction<T>::BuiltInExecute(const TKvGPNode<T>* Node, const TKvGPContext<T>* Context) {
  const Integer count = Node->GetChildCount();
  if (count < FArity) [[unlikely]]
    RaiseInvalidArguments(count);
  T result = BaseDoExecute(Node, Context);
  if (FOnExecute) FOnExecute(this, Node, Context, result);
  return result;
}

// The engine is built for the library's two value types; KvGeneticProgramEngine.cpp holds
// the definitions.
extern template class TKvGPInstruction<TGAFloat>;
extern template class TKvGPInstruction<Variant>;
extern template class TKvGPInstructions<TGAFloat>;
extern template class TKvGPInstructions<Variant>;
extern template class TKvGPNode<TGAFloat>;
extern template class TKvGPNode<Variant>;
extern template class TKvGPTreeNode<TGAFloat>;
extern template class TKvGPTreeNode<Variant>;
extern template class TKvGPBinaryNode<TGAFloat>;
extern template class TKvGPBinaryNode<Variant>;

}  // namespace kv
