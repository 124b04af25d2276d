// Fuzz target: untrusted bytes read as a graph component stream. The first byte picks the
// graph class (plain, label, activity network); the rest is read into a graph that already
// holds nodes. A read that fails must leave the graph as it was (its written form, its owned
// components); a read that succeeds must write a stream that reads back to the same form.
#include <cstddef>
#include <cstdint>

#include "common/graphs/ActivityNetwork.h"
#include "common/graphs/GGraph.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using kvfuzz::Check;
using kvfuzz::WrittenForm;

namespace {

std::unique_ptr<TGCustomGraph> NewGraph(uint8_t Mode) {
  switch (Mode % 3) {
    case 1: return New<TGLabelGraph>(nullptr);
    case 2: return New<TActivityNetwork>(nullptr);
    default: return New<TGGraph>(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t mode = Data[0];
  std::unique_ptr<TGCustomGraph> graph = NewGraph(mode);
  graph->SetDirected((mode & 4) != 0);
  graph->CreateNode(u"Keep")->AddEdge(graph->CreateNode(u"Also"));
  const TBytes before = WrittenForm(graph.get());
  TBytesStream stream(TBytes(Data + 1, Data + Size));
  try {
    ReadComponent(&stream, graph.get());
  } catch (const Exception&) {
    Check(WrittenForm(graph.get()) == before);
    Check(graph->GetComponentCount() == 0);
    return 0;
  }
  const TBytes after = WrittenForm(graph.get());
  std::unique_ptr<TGCustomGraph> again = NewGraph(mode);
  TBytesStream written(after);
  ReadComponent(&written, again.get());
  Check(WrittenForm(again.get()) == after);
  return 0;
}
