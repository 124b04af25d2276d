// What the genetic-programming fuzz targets and their seeds share: an arithmetic instruction
// set whose functions add up their children, the limits the targets load under, and the part
// of a saved document that a load restores.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "evolution/gp/KvGPComponents.h"
#include "fuzz/FuzzLimits.h"
#include "fuzz/StreamForms.h"
#include "platform/xml/XMLDoc.h"

namespace kvfuzz {

// The genetic limits with small program sizes, so that one input costs milliseconds.
inline kv::TKvGeneticLimits GPFuzzLimits() {
  kv::TKvGeneticLimits limits = FuzzLimits();
  limits.MaxPopulation = 200;
  limits.MaxInitializationDepth = 10;
  limits.MaxProgramNodes = 1 << 12;
  limits.MaxPopulationNodes = 1 << 16;
  return limits;
}

// Every function instruction adds up its children, so that running a program walks all of it.
template <class Set>
void SumFunctions(Set* Instructions) {
  using namespace kv;
  for (Integer i = 0; i < Instructions->GetCount(); ++i) {
    auto* item = Instructions->GetItem(i);
    if (item->GetOperation() != TGPGeneticInstruction::gpFunction) continue;
    item->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
      r = 0;
      for (Integer k = 0; k < n->GetChildCount(); ++k) r += n->GetChild(k)->Execute(c);
    });
  }
}

// plus (arity 2), neg (arity 1), the variable x and the constant one.
template <class Engine>
void AddArithmetic(Engine& GP) {
  using namespace kv;
  auto add = [&](const char16_t* Name, TGPGeneticInstruction Kind, Integer Arity) {
    auto* item = GP.GetInstructions()->Add();
    item->SetName(Name);
    if (Arity > 0)
      item->SetArity(Arity);
    else
      item->SetOperation(Kind);
    return item;
  };
  add(u"plus", TGPGeneticInstruction::gpFunction, 2);
  add(u"neg", TGPGeneticInstruction::gpFunction, 1);
  add(u"x", TGPGeneticInstruction::gpVariable, 0);
  add(u"one", TGPGeneticInstruction::gpConstant, 0)->SetValue(1);
  SumFunctions(GP.GetInstructions());
}

// What a load restores of a saved document: the instruction elements (as a sorted list, since
// a merge files new instructions by kind), the population and the executor's program.
// Statistics and the fittest individual of a component are found again by evaluation.
inline std::string DomainPart(const std::string& Saved) {
  using namespace kv;
  const TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(Utf8ToString(Saved));
  const TIntf<IXMLNode> domain = doc->GetDocumentElement()->GetChildNodes()->FindNode(u"Domain");
  if (!domain) return std::string();
  std::string out;
  if (const TIntf<IXMLNode> instructions = domain->GetChildNodes()->FindNode(u"Instructions")) {
    std::vector<std::string> items;
    const TIntf<IXMLNodeList> children = instructions->GetChildNodes();
    for (Integer i = 0; i < children->GetCount(); ++i) items.push_back(StringToUtf8(children->GetNode(i)->GetXML()));
    std::sort(items.begin(), items.end());
    for (const std::string& item : items) out += item;
  }
  for (const char16_t* tag : {u"Population", u"FittestIndividual"}) {
    const bool component = domain->GetChildNodes()->FindNode(u"Population") != nullptr;
    if (component && tag[0] == u'F') continue;  // the component's is found again by evaluation
    if (const TIntf<IXMLNode> node = domain->GetChildNodes()->FindNode(tag)) out += StringToUtf8(node->GetXML());
  }
  // Fitness is whatever the evaluating component's handlers make of a program.
  for (size_t at; (at = out.find("<Fitness>")) != std::string::npos;)
    out.erase(at, out.find("</Fitness>", at) + 10 - at);
  return out;
}

// The component both genetic-programming targets start from: small limits, eight programs of
// depth 3 over the arithmetic set, and a fitness that runs each program at x = 2.
inline std::unique_ptr<kv::TKvGeneticProgramming> NewFuzzComponent() {
  using namespace kv;
  std::unique_ptr<TKvGeneticProgramming> gp = New<TKvGeneticProgramming>(nullptr);
  gp->SetLimits(GPFuzzLimits());
  gp->SetInitialPopulation(8);
  gp->SetInitializationDepth(3);
  AddArithmetic(*gp);
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
    TKvGPContext<TGAFloat> context;
    context.GetValues()->AddOrSetValue(u"x", 2);
    Fitness = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
    if (!std::isfinite(Fitness)) Fitness = 0;
  });
  return gp;
}

}  // namespace kvfuzz
