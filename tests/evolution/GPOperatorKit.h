// What the tests of the genetic-programming operators share: a float component whose
// operators are reachable from the tests, that can make binary nodes and can be told to fail
// in its node factories; programs written as S-expressions; and a check that an individual's
// tree, node list and measures agree.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "GPComponentKit.h"

namespace kvtest {

using namespace kv;

class TOpGP : public TTestGP {
  KV_CLASS(TOpGP, TTestGP)
 public:
  using TNode = TKvGPNode<TGAFloat>;
  using TInd = TKvGPIndividual<TGAFloat>;
  using TTestGP::TTestGP;
  using TTestGP::DoCalculateWeightedFitnessStatistics;
  using TTestGP::DoCrossover;
  using TTestGP::DoEvaluateWeightedFitness;
  using TTestGP::DoInvert;
  using TTestGP::DoMutate;
  using TTestGP::DoReproduce;

  // Binary float nodes in place of tree nodes.
  bool Binary = false;
  // Factory calls left before the next one raises EGPException; -1: never.
  Integer FailAfter = -1;

  TNode* CreateNode(TKvGPInstruction<TGAFloat>* Item, TNode* aParent) override {
    if (!Binary) return TTestGP::CreateNode(Item, aParent);
    std::unique_ptr<TNode> node = New<TKvGPBinaryFloatNode>(Item);
    if (aParent) aParent->AddChild(node.get());
    return node.release();
  }
  TNode* GetTerminalNode(TNode* Parent, Integer Index) override {
    Tick();
    return TTestGP::GetTerminalNode(Parent, Index);
  }
  TNode* GetNode(TNode* Parent, Integer Index) override {
    Tick();
    return TTestGP::GetNode(Parent, Index);
  }
  using TTestGP::GetNode;

 private:
  void Tick() {
    if (FailAfter == 0) throw EGPException(String(u"factory failed"));
    if (FailAfter > 0) --FailAfter;
  }
};

// A program from its text: a name is a leaf, "(name child ...)" a node with children.
inline TKvGPNode<TGAFloat>* Program(TOpGP& GP, StringView Text) {
  size_t at = 0;
  std::function<TKvGPNode<TGAFloat>*(TKvGPNode<TGAFloat>*)> parse = [&](TKvGPNode<TGAFloat>* Parent) {
    while (Text[at] == u' ') ++at;
    const bool open = Text[at] == u'(';
    if (open) ++at;
    const size_t start = at;
    while (at < Text.size() && Text[at] != u' ' && Text[at] != u'(' && Text[at] != u')') ++at;
    TKvGPNode<TGAFloat>* node =
        GP.CreateNode(GP.GetInstructions()->GetItemByName(Text.substr(start, at - start)), Parent);
    if (open) {
      while (Text[at] == u' ') ++at;
      while (Text[at] != u')') {
        parse(node);
        while (Text[at] == u' ') ++at;
      }
      ++at;
    }
    return node;
  };
  return parse(nullptr);
}

// A new individual of GP's population holding the program Text.
inline TKvGPIndividual<TGAFloat>* Individual(TOpGP& GP, StringView Text) {
  TKvGPIndividual<TGAFloat>* item = GP.GetPopulation()->Add();
  item->AssignDNA(Program(GP, Text));
  return item;
}

inline String Text(const TKvGPIndividual<TGAFloat>* Item) { return Item->GetDNA()->ToString(); }

// The tree, the pre-order node list, the parent links and the cached measures agree.
inline void ExpectConsistent(const TKvGPIndividual<TGAFloat>* Item) {
  using TNode = TKvGPNode<TGAFloat>;
  std::vector<TNode*> order;
  std::function<std::pair<Integer, Integer>(TNode*)> walk = [&](TNode* Node) {
    order.push_back(Node);
    Integer size = 1, depth = 0;
    for (Integer i = 0; i < Node->GetChildCount(); ++i) {
      TNode* child = Node->GetChild(i);
      EXPECT_EQ(child->GetParent(), Node);
      const auto [s, d] = walk(child);
      size += s;
      depth = std::max(depth, d + 1);
    }
    EXPECT_EQ(Node->Size(), size);
    EXPECT_EQ(Node->Depth(), depth);
    return std::pair{size, depth};
  };
  ASSERT_NE(Item->GetDNA(), nullptr);
  EXPECT_EQ(Item->GetDNA()->GetParent(), nullptr);
  walk(Item->GetDNA());
  EXPECT_EQ(Item->GetFlattenedDNA(), order);
}

// The operator tests' instruction set, in this order: the binary functions named in Binary,
// the unary function u, and the variables a, b and c. Scripted draws index into this order.
inline void AddOperatorSet(TOpGP& GP, std::initializer_list<const char16_t*> Binary = {u"f"}) {
  for (const char16_t* name : Binary) Add(GP, name, TGPGeneticInstruction::gpFunction, 2);
  Add(GP, u"u", TGPGeneticInstruction::gpFunction, 1);
  for (const char16_t* name : {u"a", u"b", u"c"}) Add(GP, name, TGPGeneticInstruction::gpVariable);
}

// A fixture over an operator component holding the operator set (binary f).
struct GPOperatorFixture : ::testing::Test {
  std::unique_ptr<TOpGP> gp = New<TOpGP>(nullptr);
  void SetUp() override { AddOperatorSet(*gp); }
};

}  // namespace kvtest
