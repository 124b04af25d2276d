// The concrete components and executors: their factories, the binary component's limits and
// the published properties.
#include <gtest/gtest.h>

#include <memory>

#include "evolution/KvGPComponents.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {

using enum TGPGeneticInstruction;

// What an engine's factories make: the set's class, its items' class, a node's class.
struct TMade {
  String SetClass, ItemClass, NodeClass;
};

// Reports the classes an engine's factories produce by making one instruction and one node. It
// works on the engine's own set and clears it afterwards, so instructions already in the set are
// lost as well. The node has no parent and is therefore owned here.
template <class T>
TMade Made(IKvGeneticProgramEngine<T>* Engine) {
  TKvGPInstructions<T>* set = Engine->GetInstructions();
  TKvGPInstruction<T>* item = set->Add();
  std::unique_ptr<TKvGPNode<T>> node(Engine->CreateNode(item, nullptr));
  // The names are copied out before Clear, which destroys the item.
  TMade made{set->ClassName(), item->ClassName(), node->ClassName()};
  set->Clear();
  return made;
}

}  // namespace

// Runs each component through Made and compares the three class names. The binary component
// differs from the plain float one in its node class alone, and the executors make the same
// classes as their components.
TEST(GPComponents, FactoriesMakeTheirConcreteClasses) {
  struct TCase {
    std::unique_ptr<TComponent> Component;
    TMade Expected;
  };
  const String fi = u"TKvGPFloatInstructions", f = u"TKvGPFloatInstruction";
  const String vi = u"TKvGPVariantInstructions", v = u"TKvGPVariantInstruction";
  // The unique_ptr member makes a case movable but not copyable, hence a plain array walked by
  // reference.
  TCase cases[] = {
      {New<TKvGeneticProgramming>(nullptr), {fi, f, u"TKvGPFloatNode"}},
      {New<TKvBinaryGeneticProgramming>(nullptr), {fi, f, u"TKvGPBinaryFloatNode"}},
      {New<TKvGeneticProgrammingExecutor>(nullptr), {fi, f, u"TKvGPFloatNode"}},
      {New<TKvGeneticProgrammingVariant>(nullptr), {vi, v, u"TKvGPVariantNode"}},
      {New<TKvGeneticProgrammingVariantExecutor>(nullptr), {vi, v, u"TKvGPVariantNode"}},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Component->ClassName()));
    TMade made;
    // A component in the table is an engine over either TGAFloat or Variant. A null result from
    // the first cast selects the second.
    if (auto* floats = dynamic_cast<IKvGeneticProgramEngine<TGAFloat>*>(c.Component.get()))
      made = Made(floats);
    else
      made = Made(dynamic_cast<IKvGeneticProgramEngine<Variant>*>(c.Component.get()));
    EXPECT_EQ(made.SetClass, c.Expected.SetClass);
    EXPECT_EQ(made.ItemClass, c.Expected.ItemClass);
    EXPECT_EQ(made.NodeClass, c.Expected.NodeClass);
  }
}

// The limit of two children belongs to the node and not to the instruction: a function of arity 3
// is accepted, and the failure comes only when a third child is attached.
TEST(GPComponents, BinaryComponentRefusesAThirdChild) {
  auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
  auto* set = binary->GetInstructions();
  auto* f = set->Add();
  f->SetName(u"f");
  f->SetArity(3);
  auto* x = set->Add();
  x->SetName(u"x");
  std::unique_ptr<TKvGPNode<TGAFloat>> node(binary->CreateNode(f, nullptr));
  // The parent argument attaches the child, so the returned pointer is not kept.
  binary->CreateNode(x, node.get());
  binary->CreateNode(x, node.get());
  // Made without a parent and held here, because the refused AddChild must not take it over.
  std::unique_ptr<TKvGPNode<TGAFloat>> third(binary->CreateNode(x, nullptr));
  EXPECT_THROW(node->AddChild(third.get()), EGPException);
  // The arity is not lowered: growing a tree with the three-argument function fails.
  EXPECT_EQ(f->GetArity(), 3);
  TRandomGenerator g(3);
  TRandomScope scope(g);
  // Growing reports the limit as EListError, unlike the EGPException from AddChild. f is the only
  // function in the set, so no smaller one can be drawn instead. The unique_ptr frees the tree
  // should the call return one.
  EXPECT_THROW(std::unique_ptr<TKvGPNode<TGAFloat>>(binary->DoInitializeFull(nullptr, 0, 2)), EListError);
}

// Copying a set moves the instructions to another engine: nodes made from the copies follow the
// component that received them, while the source component goes on making binary nodes.
TEST(GPComponents, BinarySetCopiedIntoFloatComponentMakesFloatNodes) {
  auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
  auto* plus = binary->GetInstructions()->Add();
  plus->SetName(u"plus");
  plus->SetArity(2);
  // x is given no arity, so of the two copied instructions only plus counts as a function below.
  binary->GetInstructions()->Add()->SetName(u"x");
  auto floats = New<TKvGeneticProgramming>(nullptr);
  floats->SetInstructions(binary->GetInstructions());
  ASSERT_EQ(floats->GetInstructions()->GetCount(), 2);
  EXPECT_EQ(floats->GetFunctionsCount(), 1);
  // Goes from the copied item through its collection to the engine, which shows that the copy
  // refers to its new component and not to the binary one.
  std::unique_ptr<TKvGPNode<TGAFloat>> a(floats->GetInstructions()->GetItem(0)->GetCollection()->Engine()->CreateNode(
      floats->GetInstructions()->GetItem(0), nullptr));
  std::unique_ptr<TKvGPNode<TGAFloat>> b(binary->CreateNode(plus, nullptr));
  EXPECT_EQ(a->ClassName(), u"TKvGPFloatNode");
  EXPECT_EQ(b->ClassName(), u"TKvGPBinaryFloatNode");
  // A function node shows no value of its own; the program text shows its name.
  EXPECT_EQ(a->ValueToString(), u"");
  EXPECT_EQ(a->ToString(), u"plus");
}

// Pins the number and order of the published properties, their defaults, and that access by name
// reaches the same state as the getters. Both components publish 41 properties but in a different
// order: UseGenerationLimit is at index 40 in one and at 8 in the other.
TEST(GPComponents, PublishedProperties) {
  auto gp = New<TKvGeneticProgramming>(nullptr);
  auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
  const TPropList* list = GetPropList(gp.get());
  const TPropList* binaryList = GetPropList(binary.get());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(binaryList, nullptr);
  EXPECT_EQ(list->GetCount(), 41);
  EXPECT_EQ(binaryList->GetCount(), 41);
  EXPECT_EQ(list->GetItem(0).GetName(), u"BloatLimit");
  EXPECT_EQ(list->GetItem(40).GetName(), u"UseGenerationLimit");
  EXPECT_EQ(binaryList->GetItem(7).GetName(), u"Generation");
  EXPECT_EQ(binaryList->GetItem(8).GetName(), u"UseGenerationLimit");
  EXPECT_EQ(binaryList->GetItem(40).GetName(), u"GenerationLimit");
  // Every ordinal property of a new component holds its declared default.
  for (const TPropInfo& p : *list) {
    // Float, object and method properties are left out of the default check.
    if (p.GetKind() == TTypeKind::tkFloat || p.GetKind() == TTypeKind::tkClass || p.GetKind() == TTypeKind::tkMethod)
      continue;
    EXPECT_TRUE(IsDefaultPropValue(gp.get(), p)) << StringToUtf8(p.GetName());
  }
  const TPropInfo* weight = GetPropInfo(gp.get(), u"MutateHoistWeight");
  // Written through the property and read back through the getter. The sum becomes 25 + 25 + 9 =
  // 59, so the rest of the sum is still 50 and the cached or computed total follows the new
  // weight.
  SetOrdProp(gp.get(), *weight, 9);
  EXPECT_EQ(gp->GetMutateHoistWeight(), 9);
  EXPECT_EQ(gp->GetMutationWeightSum(), 25u + 25 + 9);

  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  const TPropList* executorList = GetPropList(executor.get());
  ASSERT_NE(executorList, nullptr);
  // The executor publishes just these two properties, and both must return the very objects its
  // getters return, not copies.
  ASSERT_EQ(executorList->GetCount(), 2);
  EXPECT_EQ(GetObjectProp(executor.get(), *GetPropInfo(executor.get(), u"GPProgramLines")),
            executor->GetGPProgramLines());
  EXPECT_EQ(GetObjectProp(executor.get(), *GetPropInfo(executor.get(), u"Instructions")), executor->GetInstructions());
}
