#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/evolution/GPTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

using enum TGPGeneticInstruction;

std::vector<std::string> Names(const TKvGPInstructions<TGAFloat>* set) {
  std::vector<std::string> r;
  for (Integer i = 0; i < set->GetCount(); ++i) r.push_back(StringToUtf8(set->GetItem(i)->GetName()));
  return r;
}

std::vector<std::string> Names(const std::vector<TKvGPInstruction<TGAFloat>*>& list) {
  std::vector<std::string> r;
  for (auto* i : list) r.push_back(StringToUtf8(i->GetName()));
  return r;
}

// A decimal comma for the process while it lives.
struct TCommaSettings {
  TCommaSettings() {
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    SetFormatSettings(comma);
  }
  ~TCommaSettings() { SetFormatSettings(TFormatSettings::Invariant()); }
};

TIntf<IXMLGPInstructions> ParseInstructions(StringView xml) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(xml);
  return GetGPInstructions(doc);
}

// A set with add (2), neg (1), x, y and the constant two.
struct TArithmetic {
  TTestEngine Engine;
  TKvGPInstruction<TGAFloat>* Add = AddInstruction(Engine.Set(), u"add", gpFunction, 2);
  TKvGPInstruction<TGAFloat>* Neg = AddInstruction(Engine.Set(), u"neg", gpFunction, 1);
  TKvGPInstruction<TGAFloat>* X = AddInstruction(Engine.Set(), u"x", gpVariable);
  TKvGPInstruction<TGAFloat>* Y = AddInstruction(Engine.Set(), u"y", gpVariable);
  TKvGPInstruction<TGAFloat>* Two = AddInstruction(Engine.Set(), u"two", gpConstant, 0, 2.5);

  TArithmetic() {
    Add->SetOnExecute(Binary([](double a, double b) { return a + b; }));
    Neg->SetOnExecute([](TObject*, const TFloatNode* n, const TFloatContext* c, TGAFloat& r) {
      r = -n->GetChild(0)->Execute(c);
    });
  }

  std::unique_ptr<TFloatNode> Node(TKvGPInstruction<TGAFloat>* i) {
    return std::unique_ptr<TFloatNode>(Engine.CreateNode(i, nullptr));
  }
  TFloatNode* Child(TFloatNode* parent, TKvGPInstruction<TGAFloat>* i) { return parent->CreateNode(i, parent); }

  // (add x (neg two))
  std::unique_ptr<TFloatNode> Sample() {
    auto root = Node(Add);
    Child(root.get(), X);
    Child(Child(root.get(), Neg), Two);
    return root;
  }
};

}  // namespace

// ---- Instructions -------------------------------------------------------------------------

TEST(GPInstruction, RenameRules) {
  TTestEngine engine;
  auto* a = AddInstruction(engine.Set(), u"alpha", gpVariable);
  AddInstruction(engine.Set(), u"Beta", gpVariable);
  auto* e = AddInstruction(engine.Set(), u"\u00e9t\u00e9", gpVariable);
  engine.Log.clear();

  a->SetName(u"alpha");  // exactly its own name: nothing, not even an announcement
  EXPECT_TRUE(engine.Log.empty());
  try {
    a->SetName(u"ALPHA");  // the case-blind search finds the instruction itself
    FAIL();
  } catch (const EGPException& ex) {
    EXPECT_EQ(ex.Message(), u"instruction name must be unique");
  }
  EXPECT_THROW(a->SetName(u"beta"), EGPException);
  EXPECT_EQ(a->GetName(), u"alpha");
  // Outside A to Z letter case counts: "ÉTÉ" differs from "été".
  auto* other = AddInstruction(engine.Set(), u"\u00c9T\u00c9", gpVariable);
  EXPECT_EQ(engine.Set()->IndexOf(u"\u00e9T\u00e9"), e->GetIndex());
  EXPECT_EQ(engine.Set()->FindItemName(u"\u00c9t\u00c9"), other);
  a->SetName(u"gamma");
  EXPECT_EQ(engine.Log.back(), "Update gamma");
  try {
    engine.Set()->GetItemByName(u"delta");
    FAIL();
  } catch (const EGPException& ex) {
    EXPECT_EQ(ex.Message(), u"Unknown instruction \"delta\"");
  }
}

// Lookups by name go through an index that follows every change of the set: names, members,
// order, and duplicates (which Assign may make), where the first in order is found.
TEST(GPInstruction, LookupByNameFollowsEveryChangeOfTheSet) {
  TTestEngine engine;
  TKvGPInstructions<TGAFloat>* set = engine.Set();
  auto* a = AddInstruction(set, u"a", gpVariable);
  auto* b = AddInstruction(set, u"Bee", gpVariable);
  auto* c = AddInstruction(set, u"c", gpVariable);
  EXPECT_EQ(set->FindItemName(u"A"), a);
  EXPECT_EQ(set->FindItemName(u"bEE"), b);
  EXPECT_EQ(set->FindItemName(u"d"), nullptr);
  b->SetName(u"d");
  EXPECT_EQ(set->FindItemName(u"bee"), nullptr);
  EXPECT_EQ(set->FindItemName(u"D"), b);
  EXPECT_THROW(c->SetName(u"A"), EGPException);
  // Duplicates: the first in order, whatever the order becomes.
  c->Assign(a);
  EXPECT_EQ(c->GetName(), u"a");
  EXPECT_EQ(set->FindItemName(u"a"), a);
  set->Exchange(0, 2);
  EXPECT_EQ(set->FindItemName(u"a"), c);
  set->Delete(0);
  EXPECT_EQ(set->FindItemName(u"a"), a);
  a->SetName(u"e");
  EXPECT_EQ(set->FindItemName(u"a"), nullptr);
  // An instruction that moves to another set is found there only.
  TTestEngine other;
  b->SetCollection(other.Set());
  EXPECT_EQ(set->FindItemName(u"d"), nullptr);
  EXPECT_EQ(other.Set()->FindItemName(u"d"), b);
  set->Clear();
  EXPECT_EQ(set->FindItemName(u"e"), nullptr);
  // A merge of many instructions finds each by name (in time linear in their number).
  const TIntf<IXMLGPInstructions> xml = NewGPInstructions();
  for (int i = 0; i < 20000; ++i) xml->Get_Function_()->Add()->Set_Name(u"f" + IntToStr(i));
  auto bulk = New<TKvGPFloatInstructions>(nullptr);
  bulk->LoadFromXML(xml);
  ASSERT_EQ(bulk->GetCount(), 20000);
  EXPECT_EQ(bulk->FindItemName(u"F19999"), bulk->GetItem(19999));
  EXPECT_EQ(bulk->FindItemName(u"f20000"), nullptr);
}

TEST(GPInstruction, ArityAndKindInvariantAndTheEngineLists) {
  TTestEngine engine(3);
  auto* f = AddInstruction(engine.Set(), u"f", gpVariable);
  auto* x = AddInstruction(engine.Set(), u"x", gpVariable);
  EXPECT_EQ(Names(engine.Terminals), (std::vector<std::string>{"f", "x"}));

  engine.Log.clear();
  f->SetArity(-3);  // stores 0, keeps the kind
  EXPECT_EQ(f->GetArity(), 0);
  EXPECT_EQ(f->GetOperation(), gpVariable);

  engine.Log.clear();
  f->SetArity(2);  // becomes a function first, then the arity is announced
  EXPECT_EQ(f->GetOperation(), gpFunction);
  EXPECT_EQ(f->GetArity(), 2);
  EXPECT_EQ(engine.Log, (std::vector<std::string>{"Operation f", "Update f", "Update f"}));
  EXPECT_EQ(Names(engine.Functions), (std::vector<std::string>{"f"}));
  EXPECT_EQ(Names(engine.Terminals), (std::vector<std::string>{"x"}));

  // Above the engine's MaxNodeArity: refused, not lowered, and nothing changes.
  try {
    f->SetArity(7);
    ADD_FAILURE() << "no exception";
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"Arity 7 of instruction \"f\" exceeds the limit of 3");
  }
  EXPECT_EQ(f->GetArity(), 2);
  f->SetArity(3);
  EXPECT_EQ(f->GetArity(), 3);

  f->SetOperation(gpConstant);  // no longer a function: arity 0
  EXPECT_EQ(f->GetArity(), 0);
  EXPECT_EQ(Names(engine.Terminals), (std::vector<std::string>{"f", "x"}));
  EXPECT_TRUE(engine.Functions.empty());

  // A function of arity 0 is allowed and counts as a terminal.
  x->SetOperation(gpFunction);
  EXPECT_EQ(x->GetArity(), 0);
  auto node = std::unique_ptr<TFloatNode>(engine.CreateNode(x, nullptr));
  EXPECT_TRUE(node->IsTerminal());

  engine.Log.clear();
  engine.Set()->Delete(0);
  EXPECT_EQ(engine.Log.front(), "Notify deleting f");
  EXPECT_EQ(Names(engine.Terminals), (std::vector<std::string>{"x"}));
}

TEST(GPInstruction, AssignCopiesFieldsWithoutEventsAndAssignAllWithEvents) {
  TArithmetic a;
  a.Add->SetComment(u"sum");
  TTestEngine other;
  auto* copy = other.Set()->Add();
  copy->Assign(a.Add);
  EXPECT_EQ(copy->GetName(), u"add");
  EXPECT_EQ(copy->GetComment(), u"sum");
  EXPECT_EQ(copy->GetArity(), 2);
  EXPECT_EQ(copy->GetOperation(), gpFunction);
  EXPECT_FALSE(copy->GetOnExecute());
  EXPECT_EQ(StringToUtf8(copy->ToString()), "add 'sum' gpFunction");

  other.Set()->AssignAll(a.Engine.Set());
  EXPECT_EQ(Names(other.Set()), (std::vector<std::string>{"add", "neg", "x", "y", "two"}));
  EXPECT_TRUE(other.Set()->GetItem(0)->GetOnExecute());
  EXPECT_EQ(other.Set()->GetItem(4)->GetValue(), 2.5);

  TStringList lines;
  lines.Assign(a.Engine.Set());
  ASSERT_EQ(lines.GetCount(), 5);
  EXPECT_EQ(lines.Get(2), u"x");
  EXPECT_EQ(lines.GetObject(2), a.X);

  TKvGPInstruction<TGAFloat>* unnamed = a.Engine.Set()->Add();
  EXPECT_EQ(unnamed->GetDisplayName(), u"TKvGPFloatInstruction");
  EXPECT_THROW(unnamed->Assign(&lines), EConvertError);
}

TEST(GPInstruction, MergeByNameKeepsOrderDeletesTheUnnamedAndAppendsTheNew) {
  TTestEngine engine;
  AddInstruction(engine.Set(), u"a", gpVariable);
  AddInstruction(engine.Set(), u"b", gpFunction, 2);
  AddInstruction(engine.Set(), u"c", gpConstant, 0, 1.0);
  AddInstruction(engine.Set(), u"d", gpVariable);
  // Functions are merged first, then variables, constants, float constants, variant
  // constants; "twice" is named by a function and again by a constant.
  engine.Set()->LoadFromXML(ParseInstructions(
      u"<Instructions>"
      u"<Constant Name=\"C\" Comment=\"k\"><Value>0.25</Value></Constant>"
      u"<Variable Name=\"new1\"/>"
      u"<Constant Name=\"twice\"><Value>3</Value></Constant>"
      u"<Function Name=\"b\" Arity=\"3\"/>"
      u"<Function Name=\"twice\" Arity=\"4\"/>"
      u"<VariantConstant Name=\"vc\"><Value>7</Value></VariantConstant>"
      u"<FloatConstant Name=\"fc\"><Value>nan</Value></FloatConstant>"
      u"<Variable Name=\"a\" Comment=\"first\"/>"
      u"</Instructions>"));
  // "C" found "c" and renamed it: the element's name differs from the display name.
  EXPECT_EQ(Names(engine.Set()), (std::vector<std::string>{"a", "b", "C", "twice", "new1", "fc", "vc"}));
  TKvGPInstructions<TGAFloat>* set = engine.Set();
  EXPECT_EQ(set->GetItem(0)->GetComment(), u"first");
  EXPECT_EQ(set->GetItem(1)->GetArity(), 3);
  EXPECT_EQ(set->GetItem(2)->GetValue(), 0.25);
  EXPECT_EQ(set->GetItem(2)->GetComment(), u"k");
  // One instruction of that name, a constant: the kind changed as SetOperation changes it,
  // which drops the function's arity.
  EXPECT_EQ(set->GetItem(3)->GetOperation(), gpConstant);
  EXPECT_EQ(set->GetItem(3)->GetArity(), 0);
  EXPECT_EQ(set->GetItem(3)->GetValue(), 3.0);
  EXPECT_EQ(set->GetItem(5)->GetValue(), 0.0);  // "nan" is refused: the value stays
  EXPECT_EQ(set->GetItem(6)->GetOperation(), gpConstant);

  engine.Set()->LoadFromXML(ParseInstructions(u"<Instructions/>"));
  EXPECT_EQ(engine.Set()->GetCount(), 0);
}

// Many instructions deleted by one merge, between kept ones and with new ones appended: the
// kept keep their order, the deleted are announced last first (each deleting, then extracting),
// the set hears one update at the end, and the engine can gather those that leave.
TEST(GPInstruction, AMergeDeletesTheUnnamedLastFirstWhateverStandsAroundThem) {
  TTestEngine engine;
  std::vector<std::string> kept, gone;
  String named = u"<Instructions>";
  for (int i = 0; i < 12; ++i) {
    const String name = u"i" + IntToStr(i);
    AddInstruction(engine.Set(), name.c_str(), gpVariable);
    if (i % 3 == 1) {
      kept.push_back(StringToUtf8(name));
      named += u"<Variable Name=\"" + name + u"\"/>";
    } else {
      gone.insert(gone.begin(), StringToUtf8(name));
    }
  }
  named += u"<Variable Name=\"new\"/></Instructions>";
  std::vector<Integer> ahead;
  engine.OnNotify = [&](TKvGPInstruction<TGAFloat>*, TCollectionNotification Action) {
    if (Action == TCollectionNotification::cnExtracting) ahead.push_back(engine.Set()->GetDeletionsAhead());
  };
  engine.Log.clear();
  engine.Set()->LoadFromXML(ParseInstructions(named));
  engine.OnNotify = nullptr;
  kept.push_back("new");
  EXPECT_EQ(Names(engine.Set()), kept);
  // What the set announced from the first deletion on.
  const auto first = std::find(engine.Log.begin(), engine.Log.end(), "Notify deleting " + gone.front());
  const std::vector<std::string> announced(first, engine.Log.end());
  std::vector<std::string> expected;
  for (const std::string& name : gone) {
    expected.push_back("Notify deleting " + name);
    expected.push_back("Notify extracting " + name);
  }
  expected.push_back("Update *");
  EXPECT_EQ(announced, expected);
  EXPECT_EQ(ahead, (std::vector<Integer>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(engine.Set()->GetDeletionsAhead(), 0);
  EXPECT_EQ(Names(engine.Terminals), kept);
}

TEST(GPInstruction, SaveWritesThreeKindsInSetOrderAndRoundTrips) {
  TTestEngine engine;
  AddInstruction(engine.Set(), u"x", gpVariable);
  AddInstruction(engine.Set(), u"k", gpConstant, 0, 0.25);
  auto* f = AddInstruction(engine.Set(), u"f", gpFunction, 200);
  f->SetComment(u"wide");
  // An unnamed instruction cannot be saved: the programs could not refer to it.
  engine.Set()->Add();
  EXPECT_THROW(engine.Set()->SaveToXML(NewGPInstructions()), EGPException);
  engine.Set()->Delete(3);
  TIntf<IXMLGPInstructions> doc = NewGPInstructions();
  engine.Set()->SaveToXML(doc);
  EXPECT_EQ(doc->GetXML(),
            u"<GPDomain><Variable Name=\"x\" Comment=\"\"/>"
            u"<Constant Name=\"k\" Comment=\"\"><Value>0.25</Value></Constant>"
            u"<Function Name=\"f\" Comment=\"wide\" Arity=\"200\"/></GPDomain>");
  doc->Get_Variable()->Add()->Set_Name(u"TKvGPFloatInstruction");
  TTestEngine back;
  back.Set()->LoadFromXML(doc);
  // Loading merges functions first: f, then the variables, then k. An element named like the
  // class names the new instruction all the same.
  EXPECT_EQ(Names(back.Set()), (std::vector<std::string>{"f", "x", "TKvGPFloatInstruction", "k"}));
  EXPECT_EQ(back.Set()->FindItemName(u"k")->GetValue(), 0.25);
  EXPECT_EQ(back.Set()->FindItemName(u"f")->GetArity(), 200);
}

// ---- Execution ----------------------------------------------------------------------------

TEST(GPNode, ExecuteRunsHandlersAndLooksVariablesUpByExactName) {
  TArithmetic a;
  auto root = a.Sample();
  TFloatContext context;
  context.GetValues()->Add(u"x", 4.0);
  context.GetValues()->Add(u"Y", 100.0);
  EXPECT_EQ(root->Execute(&context), 4.0 - 2.5);
  // "y" is not "Y"; an absent variable reads 0, with or without a context.
  EXPECT_EQ(a.Node(a.Y)->Execute(&context), 0.0);
  EXPECT_EQ(a.Node(a.X)->Execute(nullptr), 0.0);
  TFloatContext empty;
  EXPECT_EQ(root->Execute(&empty), -2.5);

  // The cached name hash follows a rename.
  context.GetValues()->Add(u"zed", 100.0);
  a.Y->SetName(u"zed");
  EXPECT_EQ(a.Node(a.Y)->Execute(&context), 100.0);

  // A handler may replace what DoExecute gave.
  a.X->SetOnExecute([](TObject*, const TFloatNode*, const TFloatContext*, TGAFloat& r) { r *= 10; });
  EXPECT_EQ(root->Execute(&context), 40.0 - 2.5);

  // Copying a context copies its values.
  TFloatContext copy;
  copy.Assign(&context);
  context.GetValues()->Clear();
  EXPECT_EQ(root->Execute(&copy), 40.0 - 2.5);
}

// A variable remembers where it last found its name; contexts that file the name elsewhere,
// or no longer hold it, must still read their own value.
TEST(GPNode, ExecuteReadsEachContextsOwnValueWhereverItIsFiled) {
  TArithmetic a;
  auto x = a.Node(a.X);
  TFloatContext small, large, gone;
  small.GetValues()->Add(u"x", 1.0);
  for (int i = 0; i < 40; ++i) large.GetValues()->Add(u"v" + IntToStr(i), 1000.0 + i);
  large.GetValues()->Add(u"x", 2.0);
  gone.GetValues()->Add(u"x", 3.0);
  gone.GetValues()->Add(u"w", 4.0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(x->Execute(&large), 2.0);
    EXPECT_EQ(x->Execute(&small), 1.0);
    EXPECT_EQ(x->Execute(&gone), 3.0);
    EXPECT_EQ(x->Execute(&large), 2.0);
  }
  // A changed value, a removed name and a refilled context are all seen at the next run.
  small.GetValues()->AddOrSetValue(u"x", 5.0);
  EXPECT_EQ(x->Execute(&small), 5.0);
  gone.GetValues()->Remove(u"x");
  EXPECT_EQ(x->Execute(&gone), 0.0);
  EXPECT_EQ(a.Node(a.Y)->Execute(&gone), 0.0);
  gone.GetValues()->Clear();
  gone.GetValues()->Add(u"w", 6.0);
  gone.GetValues()->Add(u"x", 7.0);
  EXPECT_EQ(x->Execute(&gone), 7.0);
  EXPECT_EQ(x->Execute(&large), 2.0);
  // After a rename the old name's slot no longer counts.
  a.X->SetName(u"w");
  EXPECT_EQ(x->Execute(&gone), 6.0);
  EXPECT_EQ(x->Execute(&small), 0.0);
}

TEST(GPNode, ExecuteErrors) {
  TArithmetic a;
  auto root = a.Node(a.Add);
  a.Child(root.get(), a.X);
  try {
    root->Execute(nullptr);
    FAIL();
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"Invalid number of arguments (1) for \"add\" instruction");
  }
  TKvGPFloatNode bare;
  try {
    bare.Execute(nullptr);
    FAIL();
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"No instruction assigned to node");
  }
}

// A class that overrides DoExecute is called through it, not around it.
class TSquareInstruction : public TKvGPFloatInstruction {
  KV_CLASS(TSquareInstruction, TKvGPFloatInstruction)
 public:
  using TKvGPFloatInstruction::TKvGPFloatInstruction;
  TGAFloat DoExecute(const TFloatNode* Node, const TFloatContext* Context) override {
    const TGAFloat v = Node->GetChild(0)->Execute(Context);
    return v * v;
  }
};

TEST(GPNode, OverriddenDoExecuteIsHonoured) {
  TKvGPFloatInstructions set(nullptr, TSquareInstruction::StaticClass());
  auto* square = AddInstruction(&set, u"sq", gpFunction, 1);
  TKvGPFloatInstructions plain(nullptr);
  auto* three = AddInstruction(&plain, u"three", gpConstant, 0, 3);
  TKvGPFloatNode root(square);
  root.CreateNode(three, &root);
  EXPECT_EQ(root.Execute(nullptr), 9.0);
}

// ---- Structure ----------------------------------------------------------------------------

TEST(GPNode, MeasuresAreCachedAndResetUpTheAncestors) {
  TArithmetic a;
  auto leaf = a.Node(a.X);
  EXPECT_EQ(leaf->Size(), 1);
  EXPECT_EQ(leaf->Depth(), 0);
  auto root = a.Sample();  // (add x (neg two))
  TFloatNode* neg = root->GetChild(1);
  TFloatNode* two = neg->GetChild(0);
  EXPECT_EQ(root->Size(), 4);
  EXPECT_EQ(root->Depth(), 2);
  EXPECT_EQ(neg->Size(), 2);
  // A leaf added two levels down: every ancestor measures again.
  a.Child(two, a.Y);
  EXPECT_EQ(root->Size(), 5);
  EXPECT_EQ(root->Depth(), 3);
  EXPECT_EQ(neg->Depth(), 2);
  // Moving a subtree resets both its old and its new ancestors.
  two->SetParent(root.get());
  EXPECT_EQ(neg->Size(), 1);
  EXPECT_EQ(root->Size(), 5);
  EXPECT_EQ(root->Depth(), 2);
  EXPECT_EQ(root->IndexOf(two), 2);
  std::unique_ptr<TFloatNode> out(two);
  root->ExtractChild(two);
  EXPECT_EQ(two->GetParent(), nullptr);
  EXPECT_EQ(root->Size(), 3);
}

TEST(GPNode, MeasuresMayBeReadByManyThreadsAtOnce) {
  TArithmetic a;
  auto root = a.Node(a.Add);
  std::vector<TFloatNode*> level{root.get()};
  for (int d = 0; d < 10; ++d) {
    std::vector<TFloatNode*> next;
    for (TFloatNode* n : level)
      for (int k = 0; k < 2; ++k) next.push_back(a.Child(n, d == 9 ? a.X : a.Add));
    level = next;
  }
  std::vector<Integer> sizes(4), depths(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      sizes[t] = root->Size();
      depths[t] = root->Depth();
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(sizes[t], 2047);
    EXPECT_EQ(depths[t], 10);
  }
}

TEST(GPNode, TreeNodeSlotRules) {
  TArithmetic a;
  auto root = a.Node(a.Add);
  TFloatNode* first = a.Child(root.get(), a.X);
  TFloatNode* second = a.Child(root.get(), a.Y);
  TFloatNode* front = a.Child(root.get(), a.Two);
  root->InsertChild(0, front);  // a child of this node moves: listed once
  EXPECT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(root->GetChild(0), front);
  root->AddChild(first);  // already a child: nothing
  EXPECT_EQ(root->IndexOf(first), 1);
  EXPECT_EQ(root->IndexOf(second), 2);
  // A child of another node moves: it leaves its parent and is appended here, by AddChild
  // and by SetParent alike.
  auto donor = a.Sample();  // (add x (neg two))
  TFloatNode* x = donor->GetChild(0);
  TFloatNode* neg = donor->GetChild(1);
  root->AddChild(x);
  neg->SetParent(root.get());
  EXPECT_EQ(donor->GetChildCount(), 0);
  ASSERT_EQ(root->GetChildCount(), 5);
  EXPECT_EQ(root->GetChild(3), x);
  EXPECT_EQ(root->GetChild(4), neg);
  EXPECT_EQ(x->GetParent(), root.get());
  EXPECT_EQ(neg->GetParent(), root.get());
  x->SetParent(donor.get());
  EXPECT_EQ(donor->GetChild(0), x);
  delete neg;  // freed directly: it detaches
  EXPECT_EQ(root->GetChildCount(), 3);
  EXPECT_THROW(root->GetChild(3), EListError);
  EXPECT_THROW(root->InsertChild(4, a.Node(a.X).get()), EListError);
  // A node cannot join its own subtree.
  auto other = a.Sample();
  TFloatNode* deep = other->GetChild(1);
  EXPECT_THROW(deep->AddChild(other.get()), EGPException);
  EXPECT_THROW(root->AddChild(root.get()), EGPException);
  // A node freed directly leaves its parent.
  { std::unique_ptr<TFloatNode> gone(root->GetChild(1)); root->ExtractChild(gone.get()); }
  EXPECT_EQ(root->GetChildCount(), 2);
  { std::unique_ptr<TFloatNode> freed(root->GetChild(0)); }  // freed directly: it detaches
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->GetChild(0), second);
}

TEST(GPNode, BinaryNodeSlotRules) {
  TKvGPFloatInstructions set(nullptr);
  auto* f = AddInstruction(&set, u"f", gpFunction, 2);
  auto* x = AddInstruction(&set, u"x", gpVariable);
  auto* y = AddInstruction(&set, u"y", gpVariable);
  auto* z = AddInstruction(&set, u"z", gpVariable);
  TKvGPBinaryFloatNode root(f);

  // Only Right present: it is child 0 and the only child visited.
  auto right = std::make_unique<TKvGPBinaryFloatNode>(x);
  root.InsertChild(1, right.release());
  ASSERT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(root.GetLeft(), nullptr);
  EXPECT_EQ(root.GetChild(0), root.GetRight());
  EXPECT_EQ(root.ToString(), u"(f x)");
  EXPECT_EQ(root.Size(), 2);
  EXPECT_THROW(root.GetChild(1), EListError);

  // AddChild fills the free Left; a third child is refused and the node keeps two.
  root.CreateNode(y, &root);
  EXPECT_EQ(root.GetLeft()->GetInstruction(), y);
  EXPECT_EQ(root.ToString(), u"(f y x)");
  try {
    root.CreateNode(z, &root);
    FAIL();
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"Node cannot accept anymore children");
  }
  EXPECT_EQ(root.GetChildCount(), 2);

  // Both taken: InsertChild puts the node in the slot and hands the old child to the caller.
  TKvGPBinaryNode<TGAFloat>* oldLeft = root.GetLeft();
  root.InsertChild(0, std::make_unique<TKvGPBinaryFloatNode>(z).release());  // the node takes it
  std::unique_ptr<TFloatNode> displaced(oldLeft);
  EXPECT_EQ(oldLeft->GetParent(), nullptr);
  EXPECT_EQ(root.ToString(), u"(f z x)");

  // A lone Left moves to Right when a node is inserted at 0.
  TKvGPBinaryFloatNode lone(f);
  lone.CreateNode(x, &lone);
  lone.InsertChild(0, std::make_unique<TKvGPBinaryFloatNode>(y).release());
  EXPECT_EQ(lone.ToString(), u"(f y x)");
  EXPECT_THROW(lone.InsertChild(2, nullptr), EListError);

  // SetRight copies; the argument stays where it was.
  TKvGPBinaryFloatNode source(z);
  root.SetRight(&source);
  EXPECT_NE(root.GetRight(), &source);
  EXPECT_EQ(source.GetParent(), nullptr);
  EXPECT_EQ(root.ToString(), u"(f z z)");
  root.SetLeft(nullptr);
  EXPECT_EQ(root.ToString(), u"(f z)");
  EXPECT_EQ(root.GetChild(0), root.GetRight());

}

TEST(GPNode, BinaryNodeRefusesOtherNodeClasses) {
  TKvGPFloatInstructions set(nullptr);
  auto* f = AddInstruction(&set, u"f", gpFunction, 2);
  TKvGPBinaryFloatNode root(f);
  TKvGPFloatNode plain(f);
  EXPECT_THROW(root.AddChild(&plain), EInvalidCast);
  EXPECT_EQ(plain.GetParent(), nullptr);
}

TEST(GPNode, CloneIsIndependentAndSharesInstructions) {
  TArithmetic a;
  auto root = a.Sample();
  root->GetChild(1)->GetChild(0)->SetValue(7);
  std::unique_ptr<TFloatNode> copy(root->Clone(nullptr));
  EXPECT_EQ(copy->ToString(), root->ToString());
  EXPECT_EQ(copy->GetChild(0)->GetInstruction(), a.X);
  EXPECT_EQ(copy->GetChild(1)->GetChild(0)->GetValue(), 7.0);
  EXPECT_EQ(a.Engine.Log.back(), "CreateNode");  // copies come from the engine
  copy->GetChild(1)->GetChild(0)->SetValue(1);
  a.Child(copy->GetChild(0), a.Y);
  EXPECT_EQ(root->GetChild(1)->GetChild(0)->GetValue(), 7.0);
  EXPECT_EQ(root->Size(), 4);
  EXPECT_EQ(copy->Size(), 5);
  // Assigning a node from its own subtree copies that subtree over the node.
  root->Assign(root->GetChild(1));
  EXPECT_EQ(root->ToString(), u"(neg 7)");
  // Binary copies keep their slots.
  TKvGPFloatInstructions plain(nullptr);
  auto* f = AddInstruction(&plain, u"f", gpFunction, 2);
  TKvGPBinaryFloatNode b(f);
  b.SetRight(std::make_unique<TKvGPBinaryFloatNode>(AddInstruction(&plain, u"x", gpVariable)).get());
  std::unique_ptr<TFloatNode> bc(b.Clone(nullptr));
  EXPECT_EQ(dynamic_cast<TKvGPBinaryFloatNode*>(bc.get())->GetLeft(), nullptr);
  EXPECT_NE(dynamic_cast<TKvGPBinaryFloatNode*>(bc.get())->GetRight(), nullptr);
}

TEST(GPNode, SExpressionForms) {
  TArithmetic a;
  TFloatContext none;
  EXPECT_EQ(a.Node(a.X)->ToString(), u"x");
  EXPECT_EQ(a.Node(a.Two)->ToString(), u"2.5");
  EXPECT_EQ(a.Node(a.Add)->ToString(), u"add");
  EXPECT_EQ(a.Sample()->ToString(), u"(add x (neg 2.5))");
  TKvGPFloatNode nil;
  EXPECT_EQ(nil.ToString(), u"nil");
  nil.CreateNode(a.X, &nil);
  nil.CreateNode(nullptr, &nil);
  EXPECT_EQ(nil.ToString(), u"(nil x nil)");
  EXPECT_EQ(nil.GetChild(0)->ValueToString(), u"x");
  EXPECT_EQ(a.Node(a.Add)->ValueToString(), u"");
}

// ---- Documents ----------------------------------------------------------------------------

TEST(GPNode, DnaRoundTripWritesConstantsWithADecimalPoint) {
  TArithmetic a;
  auto root = a.Sample();
  root->GetChild(1)->GetChild(0)->SetValue(0.3);
  TIntf<IXMLIndividualType> individual = NewGPPopulation()->Add();
  String xml;
  auto back = a.Node(a.Add);
  {
    TCommaSettings comma;
    root->SaveToXML(individual->Get_DNA());
    xml = individual->Get_DNA()->GetXML();
    back->LoadFromXML(individual->Get_DNA());
  }
  EXPECT_EQ(xml,
            u"<DNA Instruction=\"add\"><Child Instruction=\"x\"/><Child Instruction=\"neg\">"
            u"<Child Instruction=\"two\"><Value>0.3</Value></Child></Child></DNA>");
  EXPECT_EQ(back->GetChild(1)->GetChild(0)->GetValue(), 0.3);
  EXPECT_EQ(back->ToString(), root->ToString());
}

TEST(GPNode, DnaLoadErrorsAndEmptyRoots) {
  TArithmetic a;
  const auto load = [&](TFloatNode* node, StringView xml) {
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(xml);
    TIntf<IXMLGPPopulation> population = GetGPPopulation(doc);
    node->LoadFromXML(population->Get_Individual(0)->Get_DNA());
  };
  auto root = a.Node(a.Add);
  try {
    load(root.get(), u"<Population><Individual><DNA Instruction=\"add\"><Child Instruction=\"x\"/>"
                     u"<Child Instruction=\"mystery\"/></DNA></Individual></Population>");
    FAIL();
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"Unknown instruction \"mystery\"");
  }
  // What was loaded stays, the failing child with the instruction its parent lent it.
  EXPECT_EQ(root->ToString(), u"(add x add)");
  // No "Instruction": the empty name, unknown too.
  EXPECT_THROW(load(root.get(), u"<Population><Individual><DNA/></Individual></Population>"), EGPException);
  // A node without instruction stays empty and reads no children.
  TKvGPFloatNode empty;
  load(&empty, u"<Population><Individual><DNA Instruction=\"add\"><Child Instruction=\"x\"/></DNA>"
               u"</Individual></Population>");
  EXPECT_EQ(empty.ToString(), u"nil");
  // Float values that are no finite numbers are refused.
  for (const char16_t* text : {u"nan", u"inf", u"-inf", u"", u"1,5,0", u"2.5x"}) {
    auto node = a.Node(a.Two);
    const String xml = String(u"<Population><Individual><DNA Instruction=\"two\"><Value>") + text +
                       u"</Value></DNA></Individual></Population>";
    EXPECT_THROW(load(node.get(), xml), EConvertError) << StringToUtf8(text);
  }
  // A binary node given a third child.
  TKvGPFloatInstructions set(nullptr);
  auto* f = AddInstruction(&set, u"f", gpFunction, 2);
  AddInstruction(&set, u"x", gpVariable);
  TKvGPBinaryFloatNode b(f);
  EXPECT_THROW(load(&b, u"<Population><Individual><DNA Instruction=\"f\"><Child Instruction=\"x\"/>"
                        u"<Child Instruction=\"x\"/><Child Instruction=\"x\"/></DNA></Individual></Population>"),
               EGPException);
  EXPECT_EQ(b.GetChildCount(), 2);
}

namespace {

// A chain of Depth "Child" levels under "DNA", each a one-argument "neg", ending in "x".
String NestedDna(int Depth) {
  String xml = u"<Population><Individual><DNA Instruction=\"neg\">";
  for (int i = 0; i < Depth; ++i) xml += i + 1 == Depth ? u"<Child Instruction=\"x\"/>" : u"<Child Instruction=\"neg\">";
  for (int i = 0; i + 1 < Depth; ++i) xml += u"</Child>";
  return xml + u"</DNA></Individual></Population>";
}

}  // namespace

TEST(GPNode, DeepestAcceptedTreeLoadsSavesCopiesAndFreesWithoutRecursion) {
  TArithmetic a;
  TIntf<IXMLDocument> doc = NewXMLDocument();
  doc->LoadFromXML(NestedDna(GPMaxLoadDepth));
  auto root = a.Node(a.Neg);
  root->LoadFromXML(GetGPPopulation(doc)->Get_Individual(0)->Get_DNA());
  EXPECT_EQ(root->Depth(), GPMaxLoadDepth);
  EXPECT_EQ(root->Size(), GPMaxLoadDepth + 1);
  std::unique_ptr<TFloatNode> copy(root->Clone(nullptr));
  EXPECT_EQ(copy->Depth(), GPMaxLoadDepth);
  EXPECT_EQ(copy->ToString().size(), root->ToString().size());
  TIntf<IXMLIndividualType> saved = NewGPPopulation()->Add();
  copy->SaveToXML(saved->Get_DNA());
  auto again = a.Node(a.Neg);
  again->LoadFromXML(saved->Get_DNA());
  EXPECT_EQ(again->Size(), GPMaxLoadDepth + 1);

  TIntf<IXMLDocument> deeper = NewXMLDocument();
  deeper->LoadFromXML(NestedDna(GPMaxLoadDepth + 1));
  try {
    a.Node(a.Neg)->LoadFromXML(GetGPPopulation(deeper)->Get_Individual(0)->Get_DNA());
    FAIL();
  } catch (const EGPException& e) {
    EXPECT_EQ(e.Message(), u"Program tree nests deeper than " + IntToStr(GPMaxLoadDepth) + u" levels");
  }
}

TEST(GPNode, HugeTreesAreFreedCopiedAndMeasuredWithoutRecursion) {
  // Built in code, far deeper than any document may nest: a chain and a wide fan.
  TArithmetic a;
  auto chain = a.Node(a.Neg);
  TFloatNode* tip = chain.get();
  for (int i = 0; i < 300000; ++i) tip = a.Child(tip, a.Neg);
  a.Child(tip, a.X);
  EXPECT_EQ(chain->Depth(), 300001);
  std::unique_ptr<TFloatNode> copy(chain->Clone(nullptr));
  EXPECT_EQ(copy->Size(), 300002);
  EXPECT_EQ(copy->ToString().size(), chain->ToString().size());
  copy.reset();
  chain->Clear();
  EXPECT_EQ(chain->Size(), 1);
}

TEST(GPNode, NilDocumentsRaiseTheArgumentNilError) {
  TArithmetic a;
  auto root = a.Sample();
  EXPECT_THROW(root->LoadFromXML(TIntf<IXMLDnaType>()), EArgumentNilException);
  EXPECT_THROW(root->SaveToXML(TIntf<IXMLDnaType>()), EArgumentNilException);
  EXPECT_THROW(a.Engine.Set()->LoadFromXML(TIntf<IXMLGPInstructions>()), EArgumentNilException);
  EXPECT_THROW(a.Engine.Set()->SaveToXML(TIntf<IXMLGPInstructions>()), EArgumentNilException);
  EXPECT_EQ(root->ToString(), u"(add x (neg 2.5))");
}
