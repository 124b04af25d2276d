// The program executor: running, copying, program text and documents, and keeping the program
// bound to instructions that exist.
#include <gtest/gtest.h>

#include <memory>

#include "tests/evolution/GPComponentKit.h"
#include "evolution/gp/KvGPComponents.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

using enum TGPGeneticInstruction;
using TFloatNode = TKvGPNode<TGAFloat>;
using TFloatContext = TKvGPContext<TGAFloat>;

using kvtest::Add;

// plus(a, b), times(a, b), x, and the constant one: a set whose programs compute polynomials.
template <class Engine>
void Arithmetic(Engine& E) {
  Add(E, u"plus", gpFunction, 2)
      ->SetOnExecute([](TObject*, const TFloatNode* n, const TFloatContext* c, TGAFloat& r) {
        r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
      });
  Add(E, u"times", gpFunction, 2)
      ->SetOnExecute([](TObject*, const TFloatNode* n, const TFloatContext* c, TGAFloat& r) {
        r = n->GetChild(0)->Execute(c) * n->GetChild(1)->Execute(c);
      });
  Add(E, u"x", gpVariable);
  Add(E, u"one", gpConstant)->SetValue(1);
}

TGAFloat RunAt(const TKvGeneticProgrammingExecutor& E, TGAFloat X) {
  TFloatContext context;
  context.GetValues()->AddOrSetValue(u"x", X);
  return E.Execute(&context);
}

// An evolved component: its fittest program is a function of x.
std::unique_ptr<TKvGeneticProgramming> Evolved() {
  TRandomGenerator g(11);
  TRandomScope scope(g);
  auto gp = New<TKvGeneticProgramming>(nullptr);
  Arithmetic(*gp);
  gp->SetInitialPopulation(12);
  gp->SetInitializationDepth(4);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    TFloatContext context;
    context.GetValues()->AddOrSetValue(u"x", 3);
    F = std::abs(static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context) - 20);
  });
  gp->Evolve(2);
  return gp;
}

// Whether every node of the executor's program refers to an instruction of its own set.
bool BoundToOwnSet(TKvGeneticProgrammingExecutor& E) {
  std::vector<TFloatNode*> stack{E.GetGPProgram()};
  while (!stack.empty()) {
    TFloatNode* node = stack.back();
    stack.pop_back();
    if (node->GetInstruction()->GetCollection() != E.GetInstructions()) return false;
    for (Integer i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
  }
  return true;
}

// (plus (times x x) one) on E's own instructions.
void SquarePlusOne(TKvGeneticProgrammingExecutor& E) {
  auto* set = E.GetInstructions();
  TKvGPFloatNode tree(set->FindItemName(u"plus"));
  auto* times = tree.CreateNode(set->FindItemName(u"times"), &tree);
  times->CreateNode(set->FindItemName(u"x"), times);
  times->CreateNode(set->FindItemName(u"x"), times);
  tree.CreateNode(set->FindItemName(u"one"), &tree);
  E.SetGPProgram(&tree);
}

}  // namespace

TEST(GPExecutor, NewExecutorRunsToTheDefault) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  EXPECT_EQ(executor->Execute(nullptr), 0.0);
  EXPECT_EQ(executor->GetGPProgram(), nullptr);
  EXPECT_EQ(executor->GetGPProgramLines()->GetCount(), 0);
  auto variant = New<TKvGeneticProgrammingVariantExecutor>(nullptr);
  EXPECT_EQ(variant->Execute(nullptr).VarType(), varEmpty);
  // Parsing without instructions changes nothing, whatever the lines hold.
  TStringList lines;
  lines.Add(u"not xml at all");
  executor->SetGPProgramLines(&lines);
  executor->Parse();
  EXPECT_EQ(executor->GetGPProgram(), nullptr);
  EXPECT_EQ(executor->GetGPProgramLines()->GetText(), lines.GetText());
}

TEST(GPExecutor, AssignFromComponentOutlivesTheComponent) {
  auto gp = Evolved();
  auto* fittest = gp->GetFittestIndividual();
  ASSERT_NE(fittest, nullptr);
  const String program = fittest->GetDNA()->ToString();
  TFloatContext context;
  context.GetValues()->AddOrSetValue(u"x", 1.5);
  const TGAFloat expected = fittest->Execute(&context);

  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  executor->Assign(gp.get());
  gp.reset();  // the executor's program must not point into the freed component
  EXPECT_TRUE(BoundToOwnSet(*executor));
  EXPECT_EQ(executor->GetGPProgram()->ToString(), program);
  EXPECT_EQ(RunAt(*executor, 1.5), expected);  // the copied events run too
  EXPECT_EQ(executor->GetInstructions()->GetCount(), 4);

  // The lines are the program's text, generated once.
  TStrings* lines = executor->GetGPProgramLines();
  const String text = lines->GetText();
  EXPECT_NE(text.find(u"<GPDomain"), String::npos);
  EXPECT_NE(text.find(u"<FittestIndividual"), String::npos);
  EXPECT_EQ(executor->GetGPProgramLines()->GetText(), text);
}

TEST(GPExecutor, AssignFromExecutorAndFromComponentWithoutFittest) {
  auto source = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*source);
  SquarePlusOne(*source);
  auto copy = New<TKvGeneticProgrammingExecutor>(nullptr);
  copy->Assign(source.get());
  source.reset();
  EXPECT_TRUE(BoundToOwnSet(*copy));
  EXPECT_EQ(RunAt(*copy, 3), 10.0);

  // A component without fittest individual: its instructions, the program stays (rebuilt on
  // the new instructions of the same names) and the lines are cleared.
  auto fresh = New<TKvGeneticProgramming>(nullptr);
  Arithmetic(*fresh);
  Add(*fresh, u"two", gpConstant)->SetValue(2);
  (void)copy->GetGPProgramLines();
  copy->Assign(fresh.get());
  fresh.reset();
  EXPECT_EQ(copy->GetInstructions()->GetCount(), 5);
  ASSERT_NE(copy->GetGPProgram(), nullptr);
  EXPECT_TRUE(BoundToOwnSet(*copy));
  EXPECT_EQ(RunAt(*copy, 3), 10.0);

  // An executor without program: the instructions are copied, then the assignment error.
  auto empty = New<TKvGeneticProgrammingExecutor>(nullptr);
  Add(*empty, u"y", gpVariable);
  EXPECT_THROW(copy->Assign(empty.get()), EConvertError);
  EXPECT_EQ(copy->GetInstructions()->GetCount(), 1);
  // The program used instructions that are gone: it was dropped, not left dangling.
  EXPECT_EQ(copy->GetGPProgram(), nullptr);
  EXPECT_EQ(RunAt(*copy, 3), 0.0);
}

TEST(GPExecutor, DeletedInstructionsRebuildOrDropTheProgram) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  Add(*executor, u"unused", gpConstant);
  SquarePlusOne(*executor);
  auto* set = executor->GetInstructions();
  // An instruction the program does not use goes: nothing changes.
  TFloatNode* root = executor->GetGPProgram();
  set->Delete(set->IndexOf(u"unused"));
  EXPECT_EQ(executor->GetGPProgram(), root);
  EXPECT_EQ(RunAt(*executor, 2), 5.0);

  // The whole set replaced by copies of the same names: the program follows the names.
  auto other = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*other);
  executor->SetInstructions(other->GetInstructions());
  other.reset();
  ASSERT_NE(executor->GetGPProgram(), nullptr);
  EXPECT_TRUE(BoundToOwnSet(*executor));
  EXPECT_EQ(RunAt(*executor, 2), 5.0);

  // An instruction the program uses goes: its name is gone, and so is the program.
  set->Delete(set->IndexOf(u"times"));
  EXPECT_EQ(executor->GetGPProgram(), nullptr);
  EXPECT_EQ(RunAt(*executor, 2), 0.0);
}

// A load that deletes many instructions keeps the program when it uses none of them, and drops
// it when it uses one, wherever that one stands among them.
TEST(GPExecutor, ALoadDeletingManyInstructionsKeepsOrDropsTheProgram) {
  for (const bool dropsOne : {false, true}) {
    SCOPED_TRACE(dropsOne);
    auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
    for (int i = 0; i < 6; ++i) Add(*executor, (u"u" + IntToStr(i)).c_str(), gpVariable);
    Arithmetic(*executor);
    for (int i = 6; i < 12; ++i) Add(*executor, (u"u" + IntToStr(i)).c_str(), gpVariable);
    SquarePlusOne(*executor);
    TFloatNode* root = executor->GetGPProgram();
    const TIntf<IXMLGPInstructions> document = NewGPInstructions();
    for (const char16_t* name : {u"plus", u"times"}) {
      const TIntf<IXMLFunctionInstructionType> f = document->Get_Function_()->Add();
      f->Set_Name(name);
      f->Set_Arity(2);
    }
    document->Get_Variable()->Add()->Set_Name(u"x");
    if (!dropsOne) document->Get_Constant()->Add()->Set_Name(u"one");
    executor->LoadFromXML(document);
    EXPECT_EQ(executor->GetInstructions()->GetCount(), dropsOne ? 3 : 4);
    if (dropsOne) {
      EXPECT_EQ(executor->GetGPProgram(), nullptr);
    } else {
      EXPECT_EQ(executor->GetGPProgram(), root);
      EXPECT_EQ(RunAt(*executor, 2), 5.0);
    }
  }
}

TEST(GPExecutor, GeneratedTextParsesBackToTheSameProgram) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  executor->GetInstructions()->FindItemName(u"one")->SetValue(0.25);
  SquarePlusOne(*executor);
  const String text = executor->GetGPProgramLines()->GetText();

  auto reader = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*reader);
  reader->GetGPProgramLines()->SetText(text);
  EXPECT_EQ(reader->GetGPProgram(), nullptr);  // storing the text at run time parses nothing
  reader->Parse();
  ASSERT_NE(reader->GetGPProgram(), nullptr);
  EXPECT_EQ(reader->GetGPProgram()->ToString(), executor->GetGPProgram()->ToString());
  EXPECT_EQ(RunAt(*reader, 2), 4.25);
  EXPECT_TRUE(BoundToOwnSet(*reader));

  // Empty lines parse to the one-node program of the first instruction.
  reader->GetGPProgramLines()->Clear();
  reader->Parse();
  EXPECT_EQ(reader->GetGPProgram()->ToString(), u"plus");
  EXPECT_EQ(reader->GetGPProgram()->GetChildCount(), 0);
}

TEST(GPExecutor, SetGPProgramBindsByNameOrRefuses) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  auto foreign = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*foreign);
  SquarePlusOne(*foreign);
  executor->SetGPProgram(foreign->GetGPProgram());
  foreign.reset();
  EXPECT_TRUE(BoundToOwnSet(*executor));
  EXPECT_EQ(RunAt(*executor, 1), 2.0);

  auto stranger = New<TKvGeneticProgrammingExecutor>(nullptr);
  Add(*stranger, u"z", gpVariable);
  stranger->Parse();
  TFloatNode* held = executor->GetGPProgram();
  EXPECT_THROW(executor->SetGPProgram(stranger->GetGPProgram()), EGPException);
  EXPECT_EQ(executor->GetGPProgram(), held);
  executor->SetGPProgram(nullptr);
  EXPECT_EQ(executor->GetGPProgram(), nullptr);
}

TEST(GPExecutor, DocumentsAndFiles) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  SquarePlusOne(*executor);
  TIntf<IXMLGeneticProgram> doc = NewGeneticProgram();
  executor->SaveToXML(doc);
  // The executor's document is a domain and nothing else.
  const TIntf<IXMLNodeList> top = doc->GetChildNodes();
  ASSERT_EQ(top->GetCount(), 1);
  EXPECT_EQ(top->GetNode(0)->GetNodeName(), u"Domain");

  const String file = Utf8ToString(::testing::TempDir()) + u"gp_executor.xml";
  executor->SaveToFile(file);
  auto loaded = New<TKvGeneticProgrammingExecutor>(nullptr);
  loaded->LoadFromFile(file);
  EXPECT_EQ(loaded->GetInstructions()->GetCount(), 4);
  EXPECT_EQ(loaded->GetGPProgram()->ToString(), executor->GetGPProgram()->ToString());

  TMemoryStream stream;
  executor->SaveToStream(&stream);
  stream.SetPosition(0);
  auto streamed = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*streamed);
  streamed->LoadFromStream(&stream);
  EXPECT_EQ(RunAt(*streamed, 2), 5.0);

  // An empty "Instructions" element keeps the set and loads the tree against it.
  TIntf<IXMLDocument> bare = NewXMLDocument();
  bare->LoadFromXML(u"<GPDomain><Instructions/><FittestIndividual><DNA Instruction=\"plus\">"
                    u"<Child Instruction=\"x\"/><Child Instruction=\"x\"/></DNA></FittestIndividual></GPDomain>");
  streamed->LoadFromXML(GetGPDomain(bare));
  EXPECT_EQ(streamed->GetInstructions()->GetCount(), 4);
  EXPECT_EQ(RunAt(*streamed, 2), 4.0);

  // An unknown instruction: the error, and a program on the set's first instruction.
  TIntf<IXMLDocument> unknown = NewXMLDocument();
  unknown->LoadFromXML(u"<GPDomain><FittestIndividual><DNA Instruction=\"minus\"/></FittestIndividual></GPDomain>");
  EXPECT_THROW(streamed->LoadFromXML(GetGPDomain(unknown)), EGPException);
  ASSERT_NE(streamed->GetGPProgram(), nullptr);
  EXPECT_TRUE(BoundToOwnSet(*streamed));
}

// A form read that fails anywhere (every shorter stream) leaves the executor as it was: the
// same instruction objects, the program on them, the program lines and the name. The whole form
// replaces the set, and the program is rebuilt on it by name.
TEST(GPExecutor, AFormReadThatFailsAnywhereChangesNothing) {
  auto source = New<TKvGeneticProgrammingExecutor>(nullptr);
  source->SetName(u"Source");
  Arithmetic(*source);
  Add(*source, u"y", gpVariable)->SetComment(u"second input");
  SquarePlusOne(*source);
  const String sourceLines = source->GetGPProgramLines()->GetText();
  TBytesStream written;
  WriteComponent(&written, source.get());
  const TBytes form = written.Bytes();

  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  {
    auto* set = executor->GetInstructions();
    TKvGPFloatNode tree(set->FindItemName(u"plus"));
    tree.CreateNode(set->FindItemName(u"x"), &tree);
    tree.CreateNode(set->FindItemName(u"one"), &tree);
    executor->SetGPProgram(&tree);
  }
  const auto saved = [&executor] {
    TStringStream out(u"");
    executor->SaveToStream(&out);
    return out.DataString();
  };
  const auto read = [&executor](TBytes Bytes) {
    TBytesStream in(std::move(Bytes));
    ReadComponent(&in, executor.get());
  };
  const String before = saved();
  const String lines = executor->GetGPProgramLines()->GetText();
  TKvGPInstruction<TGAFloat>* plus = executor->GetInstructions()->GetItem(0);
  TFloatNode* program = executor->GetGPProgram();
  for (size_t size = 0; size < form.size(); ++size) {
    EXPECT_ANY_THROW(read(TBytes(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(size))));
    ASSERT_EQ(executor->GetInstructions()->GetItem(0), plus) << size;
    ASSERT_EQ(executor->GetGPProgram(), program) << size;
    ASSERT_TRUE(saved() == before) << size;
    ASSERT_TRUE(executor->GetGPProgramLines()->GetText() == lines) << size;
    ASSERT_EQ(executor->GetName(), u"") << size;
  }
  EXPECT_EQ(RunAt(*executor, 2), 3.0);

  read(form);
  EXPECT_EQ(executor->GetName(), u"Source");
  ASSERT_EQ(executor->GetInstructions()->GetCount(), 5);
  EXPECT_EQ(executor->GetInstructions()->GetItem(4)->GetComment(), u"second input");
  ASSERT_NE(executor->GetGPProgram(), nullptr);
  EXPECT_EQ(executor->GetGPProgram()->ToString(), u"(plus x 1)");
  EXPECT_TRUE(BoundToOwnSet(*executor));
  EXPECT_EQ(executor->GetGPProgramLines()->GetText(), sourceLines);
}

TEST(GPExecutor, ManyThreadsRunOneExecutor) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*executor);
  SquarePlusOne(*executor);
  std::vector<TGAFloat> results(64);
  TParallel::ForBlocks(0, 63, 1, 0, nullptr, [&](Integer i, Integer, Integer) {
    TFloatContext context;
    context.GetValues()->AddOrSetValue(u"x", i);
    results[static_cast<size_t>(i)] = executor->Execute(&context);
  });
  for (Integer i = 0; i < 64; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i * i + 1.0);
}

TEST(GPExecutor, LinesWrittenInTheDesignerAreParsed) {
  auto source = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*source);
  SquarePlusOne(*source);
  auto designed = New<TKvGeneticProgrammingExecutor>(nullptr);
  Arithmetic(*designed);
  designed->SetDesigning(true);
  designed->SetGPProgramLines(source->GetGPProgramLines());
  ASSERT_NE(designed->GetGPProgram(), nullptr);
  EXPECT_EQ(RunAt(*designed, 3), 10.0);
}

TEST(GPExecutor, VariantProgramTextRoundTrip) {
  auto executor = New<TKvGeneticProgrammingVariantExecutor>(nullptr);
  TKvGPInstruction<Variant>* k = executor->GetInstructions()->Add();
  k->SetName(u"k");
  k->SetOperation(gpConstant);
  k->SetValue(Variant(2));
  TKvGPVariantNode number(k);  // holds the number 2
  executor->SetGPProgram(&number);
  EXPECT_EQ(executor->Execute(nullptr).VarType(), varInteger);
  const String text = executor->GetGPProgramLines()->GetText();
  EXPECT_NE(text.find(u"<Value>2</Value>"), String::npos);
  executor->Parse();
  // Read back from text, the constant holds the text.
  EXPECT_EQ(VarToStr(executor->Execute(nullptr)), u"2");
  EXPECT_EQ(executor->Execute(nullptr).VarType(), varUString);
}

TEST(GPExecutor, NilDomainsAndStreamsRaiseTheArgumentNilError) {
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  EXPECT_THROW(executor->LoadFromXML(TIntf<IXMLGPDomainType>()), EArgumentNilException);
  EXPECT_THROW(executor->SaveToXML(TIntf<IXMLGPDomainType>()), EArgumentNilException);
  EXPECT_THROW(executor->LoadFromStream(nullptr), EArgumentNilException);
  EXPECT_THROW(executor->SaveToStream(nullptr), EArgumentNilException);
}
