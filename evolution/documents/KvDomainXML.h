// What the domain documents of the genetic algorithm and of genetic programming share: the
// individual ("Name", "Fitness" and one structured child holding its genes or its program)
// and the domain element (the building blocks of individuals, "FittestIndividual" and the
// individuals themselves). Each document binds them to its own element names and node types.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

// The name and fitness of an individual.
struct IXMLIndividualFields : virtual IXMLNode {
  virtual String Get_Name() = 0;
  virtual Single Get_Fitness() = 0;
  virtual void Set_Name(const String& Value) = 0;
  virtual void Set_Fitness(Single Value) = 0;
};

// The fittest individual of a domain, bound to the interface Individual.
template <class Individual>
struct IXMLDomainFields : virtual IXMLNode {
  using TIndividual = Individual;
  virtual TIntf<Individual> Get_FittestIndividual() = 0;
};

// The class of an individual interface Intf: "Name" (String), "Fitness" (Single) and the
// structured child BodyTag, bound to BodyClass and read as BodyIntf through Body.
template <class Intf, class BodyIntf, class BodyClass, TXMLName BodyTag>
class TXMLIndividualNode : public TXMLNode, public virtual Intf {
 public:
  // Registers the body's tag.
  void AfterConstruction() override {
    RegisterChildNode(BodyTag.View(), BodyClass::StaticClass());
    TXMLNode::AfterConstruction();
  }
  String Get_Name() override { return ReadChild<String>(this, u"Name"); }
  Single Get_Fitness() override { return ReadChild<Single>(this, u"Fitness"); }
  void Set_Name(const String& Value) override { WriteChild(this, u"Name", Value); }
  void Set_Fitness(Single Value) override { WriteChild(this, u"Fitness", Value); }

 protected:
  TIntf<BodyIntf> Body() { return GetChildBinding<BodyIntf>(this, BodyTag.View()); }
};

// The class of a domain interface Intf (derived from IXMLDomainFields): the building blocks
// PartsTag bound to PartsClass, "FittestIndividual" bound to IndividualClass, and the
// individuals PopulationTag bound to PopulationClass.
template <class Intf, class PartsClass, TXMLName PartsTag, class IndividualClass, class PopulationClass,
          TXMLName PopulationTag>
class TXMLDomainNode : public TXMLNode, public virtual Intf {
 public:
  using TIndividual = typename Intf::TIndividual;

  // Registers the three tags.
  void AfterConstruction() override {
    RegisterChildNode(PartsTag.View(), PartsClass::StaticClass());
    RegisterChildNode(u"FittestIndividual", IndividualClass::StaticClass());
    RegisterChildNode(PopulationTag.View(), PopulationClass::StaticClass());
    TXMLNode::AfterConstruction();
  }
  TIntf<TIndividual> Get_FittestIndividual() override {
    return GetChildBinding<TIndividual>(this, u"FittestIndividual");
  }

 protected:
  // The building blocks and the individuals, as the interfaces I their classes answer for.
  template <class I>
  TIntf<I> Parts() {
    return GetChildBinding<I>(this, PartsTag.View());
  }
  template <class I>
  TIntf<I> Population() {
    return GetChildBinding<I>(this, PopulationTag.View());
  }
};

}  // namespace kv
