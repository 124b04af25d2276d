// The program executor: a small component that holds one evolved program with its own
// instruction set and runs it against contexts of variable values, without a population or
// breeding settings. A program reaches it by copying a genetic-programming component or
// another executor (Assign), through the GPProgram property, by parsing its program text
// (GPProgramLines) or by loading a domain document.
//
// The program refers only to the executor's own instructions: a copied tree is bound to the
// executor's copies of the source's instructions (by position after Assign, by name through
// SetGPProgram), so freeing the source leaves the program valid. When instructions of its own
// set go, the program is rebuilt by name once the set has changed, and dropped when a name it
// uses is gone.
//
// The program text is a "GPDomain" document whose "FittestIndividual" holds the program's
// "DNA": GenerateXML writes it, Parse reads it back (merging an "Instructions" element when
// the text holds one).
//
// Thread-safety: one thread at a time changes the executor. Execute writes nothing in it: any
// number of threads may run the program at once, each with its own context, while nothing
// changes the program or the instructions (their OnExecute handlers are then called
// concurrently).
#pragma once

#include <memory>
#include <vector>

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/StringList.h"

namespace kv {

template <class T>
class TKvCustomGeneticProgrammingExecutor : public TComponent, public IKvGeneticProgramEngine<T> {
  KV_CLASS_NAMED(TKvCustomGeneticProgrammingExecutor, TComponent, u"TKvCustomGeneticProgrammingExecutor")
  KV_INTERFACES(TComponent, IKvGeneticProgramEngine<T>, IKvGeneticProgramReaderWriter)
 public:
  using TNode = TKvGPNode<T>;
  using TInstruction = TKvGPInstruction<T>;
  using TInstructions = TKvGPInstructions<T>;

  // No program, empty lines; the instruction set is made in AfterConstruction.
  explicit TKvCustomGeneticProgrammingExecutor(TComponent* AOwner);
  // Creates the instruction set through CreateInstructions (the concrete class's override).
  void AfterConstruction() override;
  // The program goes before the instructions it refers to.
  ~TKvCustomGeneticProgrammingExecutor() override;

  // ---- Engine ----
  TInstructions* CreateInstructions(TClass InstructionClass) override;
  // A node that takes any number of children; the concrete executors make their own class.
  TNode* CreateNode(TInstruction* Item, TNode* aParent) override;
  Integer MaxNodeArity() override { return 2147483647; }
  // Rebuilds the program by name once instructions it used have gone (see the header).
  void InstructionUpdate(TInstruction* Item) override;
  void InstructionNotify(TInstruction* Item, TCollectionNotification Action) override;
  void InstructionOperationUpdate(TInstruction*) override {}
  TInstructions* GetInstructions() override { return FInstructions.get(); }
  // The set becomes a copy of Value, events included.
  void SetInstructions(TInstructions* Value) override { FInstructions->AssignAll(Value); }

  // ---- Program ----
  // The program's result for Context; the default of T without a program.
  virtual T Execute(const TKvGPContext<T>* Context) const { return FGPProgram ? FGPProgram->Execute(Context) : T{}; }
  TNode* GetGPProgram() const { return FGPProgram.get(); }
  // A deep copy of Value, bound by name to the executor's own instructions (EGPException
  // "Unknown instruction" when a name is missing, leaving the program as it was). Nil drops
  // the program. The lines are cleared.
  void SetGPProgram(TNode* Value);
  // The program text; generated first when empty and a program is held.
  TStrings* GetGPProgramLines();
  // Stores the text; in the form designer's design state it is also parsed.
  void SetGPProgramLines(TStrings* Value);
  // Sets the lines to the program text (see the header); nothing without a program.
  virtual void GenerateXML();
  // Makes the program from the lines, a "GPDomain" document (see LoadFromXML). Nothing when
  // the set is empty; text that does not parse or load leaves the executor as it was.
  virtual void Parse();

  // ---- Reader-writer ----
  // "GeneticProgram" documents; only the "Domain" concerns the executor.
  void LoadFromFile(const String& FileName) override;
  void LoadFromStream(TStream* Stream) override;
  void LoadFromXML(const TIntf<IXMLGeneticProgram>& GPXML) override { LoadFromXML(GPXML->Get_Domain()); }
  // An "Instructions" element with children is merged into the set; then, with a set that is
  // not empty and a "FittestIndividual" element, the program is loaded from its "DNA" (a
  // domain without one, as an executor without a program saves it, keeps the program where
  // its instructions stay). The whole domain is checked against a copy of the set first, the
  // program loaded aside (see CheckProgramDocument): a document that fails changes nothing.
  void LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) override;
  // Merged into a copy of the set first: an element that fails changes nothing.
  void LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) override;
  // Indented, through a temporary file that replaces FileName once written whole.
  void SaveToFile(const String& FileName) override;
  void SaveToStream(TStream* Stream) override;
  void SaveToXML(const TIntf<IXMLGeneticProgram>& GPXML) override { SaveToXML(GPXML->Get_Domain()); }
  // The instructions, and the program as the fittest individual's "DNA" (no name, no fitness).
  void SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) override;
  void SaveToXML(const TIntf<IXMLGPInstructions>& GPXML) override { FInstructions->SaveToXML(GPXML); }

  // Reading a form: the reader fills a new, empty instruction set while the old one waits aside
  // with the program. Loaded commits: when the form held instructions, the new set replaces the
  // old one and the program is rebuilt on it by name (dropped when a name it uses is gone);
  // otherwise the old set and program stay. A read that fails (LoadFailed) puts the old set,
  // the same objects, and the program back; the program lines are taken over by the reader only
  // once the whole form is read.
  void Loading() override;
  void Loaded() override;
  void LoadFailed() override;

  // The sizes a program document may ask for (MaxProgramNodes counts here).
  const TKvGeneticLimits& GetLimits() const { return FLimits; }
  void SetLimits(const TKvGeneticLimits& Value) { FLimits = Value; }

 protected:
  // From an executor or a genetic-programming component of the same T: the instructions with
  // their events, and the program (the source's program, or the component's fittest
  // individual's), bound to the copied instructions. A source executor without a program
  // raises the assignment error after the instructions are copied; a component without a
  // fittest individual leaves the program. The lines are cleared.
  void DoAssign(TPersistent* Source) override;

 private:
  // Replaces the program by a copy of Source: into the held root when there is one (its node
  // class stays), else into a new root of Source's engine's class.
  void CopyProgram(const TNode* Source);
  // Moves every node to the own instruction at the position its instruction has in Set.
  void BindByPosition(const TInstructions* Set);
  // A copy of the instruction set, merged with Instructions when it has children; the
  // executor does not hear of it while FStaging is set.
  std::unique_ptr<TInstructions> StagedInstructions(const TIntf<IXMLGPInstructions>& Instructions);

  // Ends a form read: keeps what was read (Commit) or puts back what Loading set aside.
  void EndFormLoad(bool Commit);
  void ForgetProgramUses() noexcept;

  std::unique_ptr<TNode> FGPProgram;
  std::unique_ptr<TInstructions> FInstructions;
  std::unique_ptr<TStringList> FGPProgramLines;
  // The program's text, kept while instructions it used are leaving; rebuilt from it once the
  // set has changed.
  TIntf<IXMLDnaType> FPendingProgram;
  bool FDestroying = false;
  bool FStaging = false;
  TKvGeneticLimits FLimits;
  // While a load deletes many instructions: the instructions the program uses, sorted (see
  // InstructionNotify).
  std::vector<const TInstruction*> FProgramUses;
  bool FProgramUsesKnown = false;
  // What a form read sets aside (see Loading); nil when no form is read.
  struct TFormLoad {
    std::unique_ptr<TInstructions> Parked;  // the set as it was; the reader fills FInstructions
    std::unique_ptr<TNode> Program;         // the program, on the parked set
    TIntf<IXMLDnaType> PendingProgram;
    bool Read = false;  // the new set heard of a change: the form held instructions
  };
  std::unique_ptr<TFormLoad> FFormLoad;
};

extern template class TKvCustomGeneticProgrammingExecutor<TGAFloat>;
extern template class TKvCustomGeneticProgrammingExecutor<Variant>;

}  // namespace kv
