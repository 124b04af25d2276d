// The checks that the genetic-programming loaders share: limits that name the value and the
// limit, and a program document loaded aside and checked before a loader changes anything.
//
// Thread-safety: functions over their arguments; the engine is used by one thread at a time.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "evolution/gp/KvGeneticProgramEngine.h"

namespace kv {

// Raises EGPException SLimitExceeded ("<Name> <Value> exceeds the limit of <Limit>") when Value
// is above Limit.
inline void CheckGPLimit(const String& Name, Int64 Value, Int64 Limit) {
  if (Value > Limit) throw EGPException(SLimitExceeded, {Name, Value, Limit});
}

// Raises EGPException when an element of the instruction set Instructions has no name
// (SInstructionWithoutName) or a name that an earlier element has, the letters A to Z compared
// without regard to case (SInstructionNotUnique): the library writes neither, and the merge
// would load both elements into one instruction.
inline void CheckInstructionNames(const TIntf<IXMLGPInstructions>& Instructions) {
  std::unordered_set<String> names;
  const auto check = [&](const auto& List) {
    for (Integer i = 0; i < List->GetCount(); ++i) {
      String name = List->Get_Item(i)->Get_Name();
      if (name.empty()) throw EGPException(String(SInstructionWithoutName));
      for (char16_t& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      if (!names.insert(std::move(name)).second) throw EGPException(String(SInstructionNotUnique));
    }
  };
  check(Instructions->Get_Function_());
  check(Instructions->Get_Variable());
  check(Instructions->Get_Constant());
  check(Instructions->Get_FloatConstant());
  check(Instructions->Get_VariantConstant());
}

// The nodes of the program DNA, counted in the document before any node is built:
// SLimitExceeded "Program nodes" when they are more than MaxNodes (the count stops there, so a
// refusal costs no more than the limit).
inline Int64 CountProgramNodes(const TIntf<IXMLDnaType>& DNA, Int64 MaxNodes) {
  const Int64 nodes = CountDnaNodes(DNA, MaxNodes);
  CheckGPLimit(u"Program nodes", nodes, MaxNodes);
  return nodes;
}

// The programs of a population document counted against Limits before any node is built:
// SLimitExceeded "Program nodes" for a program past MaxProgramNodes, "Population program
// nodes" once their sum passes MaxPopulationNodes (the counting stops at the program that
// passes it). Returns the sum.
inline Int64 CountPopulationNodes(const TIntf<IXMLGPPopulation>& Population, const TKvGeneticLimits& Limits) {
  const TXMLTransientNodes transient(Population.Get());
  Int64 nodes = 0;
  for (Integer i = 0; i < Population->GetCount(); ++i) {
    nodes += CountProgramNodes(Population->Get_Individual(i)->Get_DNA(), Limits.MaxProgramNodes);
    CheckGPLimit(u"Population program nodes", nodes, Limits.MaxPopulationNodes);
  }
  return nodes;
}

// Checks a program tree as a loader built it: SLimitExceeded for more than MaxNodes nodes,
// EGPException SNoInstructionAssigned for a node without instruction, and, with CheckArity,
// EGPException "Invalid number of arguments" for a node with fewer children than its
// instruction's arity (it could not run). Returns the number of nodes.
template <class T>
Int64 CheckProgramTree(const TKvGPNode<T>* Root, Int64 MaxNodes, bool CheckArity = true) {
  Int64 count = 0;
  std::vector<const TKvGPNode<T>*> stack{Root};
  while (!stack.empty()) {
    const TKvGPNode<T>* node = stack.back();
    stack.pop_back();
    CheckGPLimit(u"Program nodes", ++count, MaxNodes);
    const TKvGPInstruction<T>* instruction = node->GetInstruction();
    if (!instruction) throw EGPException(String(SNoInstructionAssigned));
    if (CheckArity && node->GetChildCount() < instruction->GetArity())
      throw EGPException(SInvalidNumInstructionArgs, {node->GetChildCount(), instruction->GetDisplayName()});
    for (Integer i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
  }
  return count;
}

// Loads DNA into a tree of Engine's nodes whose instructions come from Set, then throws the
// tree away: raises SLimitExceeded for more than MaxNodes nodes (counted before anything is
// built), what loading raises ("Unknown instruction", a value that does not
// convert, nesting past GPMaxProgramDepth) and what CheckProgramTree raises. Returns the
// number of nodes.
template <class T>
Int64 CheckProgramDocument(IKvGeneticProgramEngine<T>& Engine, TKvGPInstructions<T>* Set,
                           const TIntf<IXMLDnaType>& DNA, Int64 MaxNodes, bool CheckArity = true) {
  CountProgramNodes(DNA, MaxNodes);
  std::unique_ptr<TKvGPNode<T>> root(Engine.CreateNode(nullptr, nullptr));
  root->SetInstruction(Set->GetItemByName(DNA->Get_Instruction()));
  root->LoadFromXML(DNA);
  return CheckProgramTree<T>(root.get(), MaxNodes, CheckArity);
}

}  // namespace kv
