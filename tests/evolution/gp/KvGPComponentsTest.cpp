// The concrete components and executors: their factories, the binary component's limits and
// the published properties.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/graphs/GGraph.h"
#include "evolution/documents/KvGPDomainXML.h"
#include "evolution/gp/KvGPComponents.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"

using namespace kv;

// The graphs and the program components both have a node-notify event; included together, each
// keeps its own (this file does not compile when the two collide in one namespace).
static_assert(!std::is_same_v<TNodeNotifyEvent, TFloatNodeNotifyEvent>);

namespace {

using enum TGPGeneticInstruction;

// What an engine's factories make: the set's class, its items' class, a node's class.
struct TMade {
  String SetClass, ItemClass, NodeClass;
};

template <class T>
TMade Made(IKvGeneticProgramEngine<T>* Engine) {
  TKvGPInstructions<T>* set = Engine->GetInstructions();
  TKvGPInstruction<T>* item = set->Add();
  std::unique_ptr<TKvGPNode<T>> node(Engine->CreateNode(item, nullptr));
  TMade made{set->ClassName(), item->ClassName(), node->ClassName()};
  set->Clear();
  return made;
}

}  // namespace

TEST(GPComponents, FactoriesMakeTheirConcreteClasses) {
  struct TCase {
    std::unique_ptr<TComponent> Component;
    TMade Expected;
  };
  const String fi = u"TKvGPFloatInstructions", f = u"TKvGPFloatInstruction";
  const String vi = u"TKvGPVariantInstructions", v = u"TKvGPVariantInstruction";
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
    if (auto* floats = dynamic_cast<IKvGeneticProgramEngine<TGAFloat>*>(c.Component.get()))
      made = Made(floats);
    else
      made = Made(dynamic_cast<IKvGeneticProgramEngine<Variant>*>(c.Component.get()));
    EXPECT_EQ(made.SetClass, c.Expected.SetClass);
    EXPECT_EQ(made.ItemClass, c.Expected.ItemClass);
    EXPECT_EQ(made.NodeClass, c.Expected.NodeClass);
  }
}

TEST(GPComponents, BinaryComponentRefusesAThirdChild) {
  auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
  auto* set = binary->GetInstructions();
  auto* f = set->Add();
  f->SetName(u"f");
  f->SetArity(2);
  auto* x = set->Add();
  x->SetName(u"x");
  std::unique_ptr<TKvGPNode<TGAFloat>> node(binary->CreateNode(f, nullptr));
  binary->CreateNode(x, node.get());
  binary->CreateNode(x, node.get());
  std::unique_ptr<TKvGPNode<TGAFloat>> third(binary->CreateNode(x, nullptr));
  EXPECT_THROW(node->AddChild(third.get()), EGPException);
}

// The binary component takes functions of arity 1 and 2 only: every way a function of arity 3
// would join its set is refused with the instruction's name and the limit, changing nothing.
TEST(GPComponents, BinaryComponentRefusesFunctionsOfArityThree) {
  const auto members = [](TKvGPInstructions<TGAFloat>* Set) {
    String text;
    for (Integer i = 0; i < Set->GetCount(); ++i)
      text += Set->GetItem(i)->GetName() + u"/" + IntToStr(Set->GetItem(i)->GetArity()) + u" ";
    return text;
  };
  // A float component of any arity holds the three-argument function.
  auto floats = New<TKvGeneticProgramming>(nullptr);
  floats->GetInstructions()->Add()->SetName(u"x");
  TKvGPInstruction<TGAFloat>* three = floats->GetInstructions()->Add();
  three->SetName(u"f");
  three->SetArity(3);
  const struct {
    const char* Way;
    std::function<void(TKvBinaryGeneticProgramming*)> Join;
  } ways[] = {
      {"SetArity", [](auto* B) { B->GetInstructions()->GetItemByName(u"f")->SetArity(3); }},
      {"Assign", [&](auto* B) { B->GetInstructions()->GetItemByName(u"f")->Assign(three); }},
      {"SetInstructions", [&](auto* B) { B->SetInstructions(floats->GetInstructions()); }},
      {"moved into the set", [&](auto* B) { three->SetCollection(B->GetInstructions()); }},
      {"instruction document",
       [&](auto* B) {
         TIntf<IXMLGPInstructions> doc = NewGPInstructions();
         floats->GetInstructions()->SaveToXML(doc);
         B->LoadFromXML(doc);
       }},
      {"component document",
       [&](auto* B) {
         TStringStream stream;
         floats->SaveToStream(&stream);
         stream.SetPosition(0);
         B->LoadFromStream(&stream);
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Way);
    auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
    binary->GetInstructions()->Add()->SetName(u"x");
    binary->GetInstructions()->Add()->SetName(u"f");
    binary->GetInstructions()->GetItemByName(u"f")->SetArity(2);
    const String before = members(binary->GetInstructions());
    try {
      w.Join(binary.get());
      ADD_FAILURE() << "joined";
    } catch (const EGPException& e) {
      EXPECT_EQ(e.Message(), u"Arity 3 of instruction \"f\" exceeds the limit of 2");
    }
    EXPECT_EQ(members(binary->GetInstructions()), before);
    EXPECT_EQ(three->GetCollection(), floats->GetInstructions());
  }
}

TEST(GPComponents, BinarySetCopiedIntoFloatComponentMakesFloatNodes) {
  auto binary = New<TKvBinaryGeneticProgramming>(nullptr);
  auto* plus = binary->GetInstructions()->Add();
  plus->SetName(u"plus");
  plus->SetArity(2);
  binary->GetInstructions()->Add()->SetName(u"x");
  auto floats = New<TKvGeneticProgramming>(nullptr);
  floats->SetInstructions(binary->GetInstructions());
  ASSERT_EQ(floats->GetInstructions()->GetCount(), 2);
  EXPECT_EQ(floats->GetFunctionsCount(), 1);
  std::unique_ptr<TKvGPNode<TGAFloat>> a(floats->GetInstructions()->GetItem(0)->GetCollection()->Engine()->CreateNode(
      floats->GetInstructions()->GetItem(0), nullptr));
  std::unique_ptr<TKvGPNode<TGAFloat>> b(binary->CreateNode(plus, nullptr));
  EXPECT_EQ(a->ClassName(), u"TKvGPFloatNode");
  EXPECT_EQ(b->ClassName(), u"TKvGPBinaryFloatNode");
  // A function node shows no value of its own; the program text shows its name.
  EXPECT_EQ(a->ValueToString(), u"");
  EXPECT_EQ(a->ToString(), u"plus");
}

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
    if (p.GetKind() == TTypeKind::tkFloat || p.GetKind() == TTypeKind::tkClass || p.GetKind() == TTypeKind::tkMethod)
      continue;
    EXPECT_TRUE(IsDefaultPropValue(gp.get(), p)) << StringToUtf8(p.GetName());
  }
  const TPropInfo* weight = GetPropInfo(gp.get(), u"MutateHoistWeight");
  SetOrdProp(gp.get(), *weight, 9);
  EXPECT_EQ(gp->GetMutateHoistWeight(), 9);
  EXPECT_EQ(gp->GetMutationWeightSum(), 25u + 25 + 9);

  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  const TPropList* executorList = GetPropList(executor.get());
  ASSERT_NE(executorList, nullptr);
  ASSERT_EQ(executorList->GetCount(), 2);
  EXPECT_EQ(GetObjectProp(executor.get(), *GetPropInfo(executor.get(), u"GPProgramLines")),
            executor->GetGPProgramLines());
  EXPECT_EQ(GetObjectProp(executor.get(), *GetPropInfo(executor.get(), u"Instructions")), executor->GetInstructions());
}

namespace {

// A symbolic-regression run from a fixed seed (x^3 + x on 10 points, {+, -, *, protected /}
// and x, every mutation kind and the depth limit), reduced to one number: FNV-1a over each
// final program's text and fitness bits, in population order. Threads 0 runs Evolve on the
// calling thread; otherwise ParallelEvolve runs on at most that many threads, evaluating the
// children in a second loop or, with EvaluateWhileBreeding, as each pair is bred.
// Overrides SelectParent only to call the base, declaring no built-in step: its runs must be
// those of the component's own roads.
class TSelectingGP : public TKvGeneticProgramming {
  KV_CLASS(TSelectingGP, TKvGeneticProgramming)
 public:
  using TKvGeneticProgramming::TKvGeneticProgramming;
  TKvIndividual* SelectParent(TKvPopulation* Population) override {
    return TKvGeneticProgramming::SelectParent(Population);
  }
};

template <class TComponentClass>
uint64_t SeededRunHash(int Threads, bool EvaluateWhileBreeding) {
  std::unique_ptr<TParallelLimit> limit(Threads > 0 ? new TParallelLimit(Threads) : nullptr);
  TRandomGenerator g(20261217);
  TRandomScope scope(g);
  auto gp = New<TComponentClass>(nullptr);
  const auto function = [&gp](const char16_t* Name, double (*Op)(double, double)) {
    TKvGPInstruction<TGAFloat>* f = gp->GetInstructions()->Add();
    f->SetName(Name);
    f->SetArity(2);
    f->SetOnExecute([Op](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
      r = Op(n->GetChild(0)->Execute(c), n->GetChild(1)->Execute(c));
    });
  };
  function(u"add", [](double a, double b) { return a + b; });
  function(u"sub", [](double a, double b) { return a - b; });
  function(u"mul", [](double a, double b) { return a * b; });
  function(u"div", [](double a, double b) { return std::fabs(b) < 1e-6 ? 1.0 : a / b; });
  gp->GetInstructions()->Add()->SetName(u"x");
  std::vector<std::unique_ptr<TKvGPContext<TGAFloat>>> contexts;
  std::vector<double> targets;
  for (int i = 0; i < 10; ++i) {
    const double x = -1.0 + 2.0 * i / 9;
    contexts.push_back(New<TKvGPContext<TGAFloat>>());
    contexts.back()->GetValues()->AddOrSetValue(u"x", x);
    targets.push_back(x * x * x + x);
  }
  gp->SetInitialPopulation(200);
  gp->SetInitialDuplicatesRetries(0);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(5);
  gp->SetFitnessMethod(TGAFitnessMethod::fmMinimize);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  gp->SetMutationProbability(0.2);
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(12);
  gp->SetEvaluateWhileBreeding(EvaluateWhileBreeding);
  gp->SetOnEvaluateFitness([&contexts, &targets](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
    auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(Item);
    double error = 0;
    for (size_t i = 0; i < contexts.size(); ++i) error += std::fabs(program->Execute(contexts[i].get()) - targets[i]);
    Fitness = std::isfinite(error) ? error : 1e30;
  });
  if (Threads > 0)
    gp->ParallelEvolve(12);
  else
    gp->Evolve(12);
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) {
    auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(gp->GetPopulation()->GetItem(i));
    for (char16_t ch : program->GetDNA()->ToString()) mix(ch);
    mix(std::bit_cast<uint64_t>(static_cast<double>(program->GetFitness())));
  }
  return hash;
}

}  // namespace

// Pins the outcome of seeded runs, so that work on the speed of breeding and evaluation cannot
// change a program or a fitness unnoticed. The parallel run, whose first generation builds and
// evaluates the initial programs on the thread pool, gives one result on any number of threads
// (each initial program and each pair draws from its own generator), which differs from
// the serial one, and the same whether the children are evaluated in a second loop or as each
// pair is bred.
TEST(GPComponents, SeededRunsKeepTheirResults) {
  struct TCase {
    const char* Name;
    uint64_t (*Run)(int, bool);
    uint64_t Serial, Parallel;
  };
  const TCase cases[] = {
      {"float tree", &SeededRunHash<TKvGeneticProgramming>, 17270224149482581484ull, 278947848409426904ull},
      {"float tree, overridden SelectParent", &SeededRunHash<TSelectingGP>, 17270224149482581484ull,
       278947848409426904ull},
      {"binary", &SeededRunHash<TKvBinaryGeneticProgramming>, 17611902105883152002ull, 18086087675707433202ull},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Run(0, false), c.Serial);
    EXPECT_EQ(c.Run(0, true), c.Serial);
    for (int threads : {1, 2, 8})
      for (bool whileBreeding : {false, true})
        EXPECT_EQ(c.Run(threads, whileBreeding), c.Parallel) << threads << " threads, " << whileBreeding;
  }
}
