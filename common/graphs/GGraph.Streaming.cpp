// The defined property "NodeNEdges": the node list (class name and data per node), then the
// edge list (class name, ordinals of both ends and data per edge), through the component filer.
#include <vector>

#include "common/graphs/GGraph.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"

namespace kv {

namespace {

// The registered class named Name, which must descend from Base. A class of the wrong kind
// is refused before anything is made from it.
TClass StreamedClass(const String& Name, TClass Base) {
  const TClass cls = FindClass(Name);
  if (!cls->InheritsFrom(Base)) throw EReadError(rtlconsts::SInvalidStreamData, {Name});
  return cls;
}

}  // namespace

void TGCustomGraph::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineProperty(u"NodeNEdges", TReaderProc::Bind(this, &TGCustomGraph::LoadNodesProperty),
                        TWriterProc::Bind(this, &TGCustomGraph::StoreNodesProperty), GetNodeCount() > 0);
}

void TGCustomGraph::StoreNodesProperty(TWriter* Writer) {
  std::vector<TGGraphNode*> nodes;
  nodes.reserve(static_cast<size_t>(GetNodeCount()));
  Writer->WriteListBegin();
  NativeInt ordinal = 0;
  for (TIntf<IObjectIterator> it = GetNodes(); it->HasMoreElements();) {
    auto* node = static_cast<TGGraphNode*>(it->NextElement());
    Writer->WriteString(node->ClassName());
    node->WriteData(Writer);
    node->SetWorkTag(ordinal++);
    nodes.push_back(node);
  }
  Writer->WriteListEnd();
  Writer->WriteListBegin();
  for (TGGraphNode* node : nodes)
    for (TGGraphEdge* edge : node->GetEdges()) {
      // An undirected edge is listed at both ends: it is written from its source.
      if (!FDirected && edge->GetFromNode() != node) continue;
      Writer->WriteString(edge->ClassName());
      Writer->WriteInteger(edge->GetFromNode()->GetWorkTag());
      Writer->WriteInteger(edge->GetToNode()->GetWorkTag());
      edge->WriteData(Writer);
    }
  Writer->WriteListEnd();
}

void TGCustomGraph::LoadNodesProperty(TReader* Reader) {
  // The whole property is read once into a scratch graph of this class, so that an unknown
  // class, a bad ordinal, a refused caption or a truncated stream raises before this graph
  // loses or gains a node.
  TStream* stream = Reader->GetStream();
  const int64_t start = stream->GetPosition();
  std::unique_ptr<TGCustomGraph> scratch;
  try {
    scratch = NewInstance<TGCustomGraph>(ClassType(), static_cast<TComponent*>(nullptr));
  } catch (const EAbstractError&) {
  } catch (const EInvalidCast&) {
  }
  if (scratch) {
    const bool directed = FStaged ? FStaged->Directed : FDirected;
    scratch->FDirected = directed;
    scratch->ReadNodesAndEdges(Reader);
    scratch.reset();
    const int64_t end = stream->GetPosition();
    if (FStaged) {
      // Kept until the whole form has been read.
      TStagedStep step{true, directed, std::vector<uint8_t>(static_cast<size_t>(end - start))};
      stream->SetPosition(start);
      stream->ReadBuffer(step.Data.data(), end - start);
      FStaged->Steps.push_back(std::move(step));
      return;
    }
    stream->SetPosition(start);
  }
  Clear();
  ReadNodesAndEdges(Reader);
}

void TGCustomGraph::Loading() {
  TComponent::Loading();
  if (FStaged) return;  // the same graph named twice in one form
  FStaged = std::make_unique<TStagedRead>();
  FStaged->Directed = FDirected;
}

void TGCustomGraph::Loaded() {
  std::unique_ptr<TStagedRead> staged = std::move(FStaged);
  TComponent::Loaded();
  if (staged) {
    for (const TStagedStep& step : staged->Steps) {
      if (!step.Nodes) {
        SetDirected(step.Directed);
        continue;
      }
      TBytesStream data(step.Data);
      TReader reader(&data);
      Clear();
      ReadNodesAndEdges(&reader);
    }
  }
  Change();
}

void TGCustomGraph::LoadFailed() {
  // Nothing read is applied; the graph leaves the loading state as it was.
  FStaged.reset();
  TComponent::Loaded();
}

void TGCustomGraph::ReadNodesAndEdges(TReader* Reader) {
  TGGraphNodes read;  // the nodes in stream order, for the edges' ordinals
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    const TClass cls = StreamedClass(Reader->ReadString(), TGGraphNode::StaticClass());
    TGGraphNode* node = TGGraphNode::Create(cls, this);
    read.Add(node);
    node->ReadData(Reader);
  }
  Reader->ReadListEnd();
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    const String name = Reader->ReadString();
    const Integer from = Reader->ReadInteger();
    const Integer to = Reader->ReadInteger();
    const TClass cls = StreamedClass(name, TGGraphEdge::StaticClass());
    TGGraphEdge* edge = TGGraphEdge::Create(cls, read.GetItem(from), read.GetItem(to));
    edge->ReadData(Reader);
  }
  Reader->ReadListEnd();
}

// ---- node and edge data ---------------------------------------------------------------------

void TWeightedEdge::ReadData(TReader* Reader) {
  TGGraphEdge::ReadData(Reader);
  SetWeight(Reader->ReadInteger());
}

void TWeightedEdge::WriteData(TWriter* Writer) {
  TGGraphEdge::WriteData(Writer);
  Writer->WriteInteger(FWeight);
}

}  // namespace kv
