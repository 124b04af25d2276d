// Writing and reading a document of many repeated items through the binding helpers: the
// item lists keep up with appends without rescanning their parent, so both directions
// should grow linearly with the number of items.
#include <benchmark/benchmark.h>

#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

using namespace kv;

namespace {

class TXMLItems : public TXMLNodeCollection {
  KV_CLASS(TXMLItems, TXMLNodeCollection)
 public:
  TIntf<IXMLNode> Add() { return AddItem(-1); }
};

class TXMLRoot : public TXMLNode {
  KV_CLASS(TXMLRoot, TXMLNode)
 public:
  void AfterConstruction() override {
    FItems = CreateCollection<TXMLItems>(TXMLItems::StaticClass(), IXMLNode::IID, u"Item");
    FNotes = CreateCollection<TXMLItems>(TXMLItems::StaticClass(), IXMLNode::IID, u"Note");
    TXMLNode::AfterConstruction();
  }
  TXMLItems* Items() const { return FItems; }
  TXMLItems* Notes() const { return FNotes; }

 private:
  TXMLItems* FItems = nullptr;
  TXMLItems* FNotes = nullptr;
};

String Build(int64_t n) {
  TIntf<IXMLDocument> doc = NewXMLDocument();
  auto* root = dynamic_cast<TXMLRoot*>(GetDocBinding(doc, u"Root", TXMLRoot::StaticClass()).Get());
  for (int64_t i = 0; i < n; ++i) {
    TIntf<IXMLNode> item = root->Items()->Add();
    WriteChild(item.Get(), u"Name", String(u"item"));
    WriteChild(item.Get(), u"Fitness", static_cast<Single>(i) / 3);
    WriteChild(item.Get(), u"Size", static_cast<Integer>(i));
    root->Notes()->Add()->SetText(u"note");  // a second list over the same parent, interleaved
  }
  return doc->GetXML();
}

void BM_WriteItems(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Build(state.range(0)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteItems)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_ReadItems(benchmark::State& state) {
  const String text = Build(state.range(0));
  for (auto _ : state) {
    TIntf<IXMLDocument> doc = NewXMLDocument();
    doc->LoadFromXML(text);
    auto* root = dynamic_cast<TXMLRoot*>(GetDocBinding(doc, u"Root", TXMLRoot::StaticClass()).Get());
    double sum = 0;
    for (Integer i = 0; i < root->Items()->GetCount(); ++i)
      sum += ReadChild<Single>(root->Items()->GetNode(i).Get(), u"Fitness");
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadItems)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
