// Edges and nodes: linking, unlinking, the edge bookkeeping of directed and undirected graphs,
// update brackets, captions, graph membership and fast teardown.
#include "common/graphs/GGraph.h"
#include "common/graphs/GGraphDetail.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

using graphdetail::CollectNodes;
using graphdetail::TFinally;

namespace {

// The node and edge classes a streamed graph names are found by name from the start.
struct TGraphClassRegistration {
  TGraphClassRegistration() {
    RegisterClass(TGGraphEdge::StaticClass());
    RegisterClass(TGGraphNode::StaticClass());
    RegisterClass(TWeightedEdge::StaticClass());
    RegisterClass(TWeightedNode::StaticClass());
    RegisterClass(TGLinkedGraphNode::StaticClass());
    RegisterClass(TGGraph::StaticClass());
    RegisterClass(TGLabelGraph::StaticClass());
  }
};
const TGraphClassRegistration GraphClassRegistration;


}  // namespace

Integer TGGraphEdges::LastIndexOf(const TGGraphEdge* Edge) const {
  for (Integer i = GetCount() - 1; i >= 0; --i)
    if (GetItem(i) == Edge) return i;
  return -1;
}

// ---- TGGraphEdge ----------------------------------------------------------------------------

TGGraphEdge::TGGraphEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) {
  if (!NodeFrom || !NodeTo) throw EGraphException(String(graphmsg::SEdgeNodes));
  for (TGGraphNode* end : {NodeFrom, NodeTo})
    if (!end->GetGraph()) throw EGraphException(graphmsg::SUnconnectedNode, {end->GetCaption()});
  // Each end reads its own graph to tell directed from undirected; ends in two graphs would
  // keep different books, and one graph's teardown would leave the other with a freed node.
  if (NodeFrom->GetGraph() != NodeTo->GetGraph()) throw EGraphException(String(graphmsg::SForeignNode));
  FFromNode = NodeFrom;
  FToNode = NodeTo;
}

TGGraphEdge::TGGraphEdge(const TGGraphEdgeEnds* Ends)
    : TGGraphEdge(Ends ? Ends->FromNode : nullptr, Ends ? Ends->ToNode : nullptr) {}

void TGGraphEdge::AfterConstruction() {
  TPersistent::AfterConstruction();
  TGGraphNode* from = FFromNode;
  TGGraphNode* to = FToNode;
  RelinkEnds(from, to, [this, from, to] {
    from->AddingEdgeTo(to, this);
    to->AddingEdgeFrom(from, this);
    from->GetGraph()->EdgeLinked(this);
  });
}

TGGraphEdge::~TGGraphEdge() {
  // A throwing change handler must not escape a destructor; the unlinking itself is done
  // before any handler runs.
  try {
    TGGraphNode* from = FFromNode;
    TGGraphNode* to = FToNode;
    if (TGCustomGraph* graph = from ? from->GetGraph() : to ? to->GetGraph() : nullptr) graph->Leaving(this);
    RelinkEnds(from, to, [this, from, to] {
      if (from) from->RemovingEdgeTo(to, this);
      if (to) to->RemovingEdgeFrom(from, this);
    });
  } catch (...) {
  }
}

void TGGraphEdge::RelinkEnds(TGGraphNode* From, TGGraphNode* To, const std::function<void()>& Relink) {
  const bool both = From && To && To != From && !To->IsDirected();
  const TGCustomGraph::TWatch target(both ? To->GetGraph() : nullptr, To);
  // The held notifications are those Relink's own Change calls would have made.
  if (From) ++From->FUpdateCount;
  if (both) ++To->FUpdateCount;
  try {
    Relink();
  } catch (...) {
    if (From) --From->FUpdateCount;
    if (both) --To->FUpdateCount;
    throw;
  }
  if (From) --From->FUpdateCount;
  if (both) --To->FUpdateCount;
  if (From) From->Change();
  if (both && !target.Gone()) To->Change();
}

TGGraphEdge* TGGraphEdge::Create(TClass EdgeClass, TGGraphNode* NodeFrom, TGGraphNode* NodeTo) {
  if (!EdgeClass->InheritsFrom(StaticClass())) RaiseInvalidCast();
  const TGGraphEdgeEnds ends{NodeFrom, NodeTo};
  // The new edge is not read after its creation, whose change handlers may have freed it: the
  // watch learns it as it is linked.
  const TGCustomGraph::TWatch made(NodeFrom ? NodeFrom->GetGraph() : nullptr, nullptr);
  TObject* edge = EdgeClass->CreateWith(static_cast<const TGGraphEdgeEnds*>(&ends)).release();
  if (made.Gone()) throw EGraphException(String(graphmsg::SEdgeFreedAsMade));
  if (made.Object()) return static_cast<TGGraphEdge*>(made.Object());
  return dynamic_cast<TGGraphEdge*>(edge);  // a class that links otherwise: not watched
}

void TGGraphEdge::ReadData(TReader*) {}
void TGGraphEdge::WriteData(TWriter*) {}

void TGGraphEdge::FastClear(TGGraphNode* Node) {
  if (Node && Node->GetGraph() && !Node->GetGraph()->GetDirected() && FToNode && FToNode != Node &&
      FToNode != FFromNode) {
    TGGraphEdges& list = *FToNode->FEdges;
    const Integer i = list.LastIndexOf(this);
    if (i >= 0) list.Delete(i);
  }
  if (Node == FFromNode) FFromNode = nullptr;
  FToNode = nullptr;
}

void TGGraphEdge::Change() {
  // The source's handlers may remove the target or free this edge: the edge is not read after
  // them, and the target is told only while it is still in the graph.
  TGGraphNode* from = FFromNode;
  TGGraphNode* to = FToNode != from ? FToNode : nullptr;
  const TGCustomGraph::TWatch target(to ? to->GetGraph() : nullptr, to);
  if (from) from->Change();
  if (to && !target.Gone()) to->Change();
}

void TGGraphEdge::DoAssign(TPersistent* Source) {
  if (dynamic_cast<TGGraphEdge*>(Source)) return;
  TPersistent::DoAssign(Source);
}

const TPropList& TGGraphEdge::GetPropList() const {
  using T = TGGraphEdge;
  static const TPropList props({
      Property<T>(u"FromNode", &T::GetFromNode, nullptr),
      Property<T>(u"ToNode", &T::GetToNode, nullptr),
  });
  return props;
}

// ---- TWeightedEdge --------------------------------------------------------------------------

TWeightedEdge::TWeightedEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) : TGGraphEdge(NodeFrom, NodeTo) {}
TWeightedEdge::TWeightedEdge(const TGGraphEdgeEnds* Ends) : TGGraphEdge(Ends) {}
TWeightedEdge::~TWeightedEdge() = default;

void TWeightedEdge::SetWeight(TGraphWeight Value) {
  if (Value == FWeight) return;
  FWeight = Value;
  Change();
}

void TWeightedEdge::DoAssign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TWeightedEdge*>(Source)) {
    FWeight = source->FWeight;
    return;
  }
  TGGraphEdge::DoAssign(Source);
}

const TPropList& TWeightedEdge::GetPropList() const {
  using T = TWeightedEdge;
  static const TPropList props(TGGraphEdge::GetPropList(), {
                                                               Property<T>(u"Weight", &T::GetWeight, &T::SetWeight),
                                                           });
  return props;
}

// ---- TGGraphNode ----------------------------------------------------------------------------

TGGraphNode::TGGraphNode(TGCustomGraph* AGraph)
    : FEdges(std::make_unique<TGGraphEdges>()), FCreatedFor(AGraph) {
  if (!AGraph) throw EGraphException(String(graphmsg::SNodeWithoutGraph));
}

void TGGraphNode::AfterConstruction() {
  TPersistent::AfterConstruction();
  FCaption = ClassName() + IntToStr(FCreatedFor->NewNodeId());
  SetGraph(FCreatedFor);
}

TGGraphNode::~TGGraphNode() {
  FOnChange = nullptr;
  try {
    SetGraph(nullptr);
  } catch (...) {
    // A destructor cannot report; the edges are unlinked before any handler runs.
  }
}

TGGraphNode* TGGraphNode::Create(TClass NodeClass, TGCustomGraph* AGraph) {
  // The node belongs to the graph as soon as it has joined it.
  return NewInstance<TGGraphNode>(NodeClass, AGraph).release();
}

bool TGGraphNode::IsDirected() const { return FGraph && FGraph->GetDirected(); }

void TGGraphNode::FreeEdge(TGGraphEdge* Edge) { std::unique_ptr<TGGraphEdge> drop(Edge); }

void TGGraphNode::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  String caption = Value;
  TextChange(caption);
  FCaption = std::move(caption);
}

void TGGraphNode::TextChange(String& NewCaption) {
  if (FGraph) FGraph->TextChange(this, NewCaption);
}

void TGGraphNode::SetGraph(TGCustomGraph* Value) {
  if (Value == FGraph) return;
  if (TGCustomGraph* old = FGraph) {
    old->Leaving(this);
    BeginUpdate();
    TFinally closing{[this] { EndUpdate(); }};
    Clear();
    FGraph = nullptr;
    old->Extract(this);
  }
  if (!Value) return;
  FGraph = Value;
  try {
    Value->AddNode(this);
  } catch (...) {
    // Refused: the node leaves no trace in the graph.
    FGraph = nullptr;
    try {
      Value->Extract(this);
    } catch (...) {
    }
    throw;
  }
}

void TGGraphNode::AddingEdgeTo(TGGraphNode*, TGGraphEdge* Edge) {
  if (FEdges->LastIndexOf(Edge) >= 0) return;
  FEdges->Add(Edge);
  Change();
}

void TGGraphNode::AddingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) {
  ++FInDegree;
  if (IsDirected()) return;
  if (Node == Edge->GetFromNode() && Edge->GetFromNode() != Edge->GetToNode()) {
    AddingEdgeTo(Node, Edge);
    Node->AddingEdgeFrom(this, Edge);
  }
}

void TGGraphNode::RemovingEdgeTo(TGGraphNode*, TGGraphEdge* Edge) {
  const Integer i = FEdges->LastIndexOf(Edge);
  if (i >= 0) FEdges->Delete(i);
  Change();
}

void TGGraphNode::RemovingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) {
  --FInDegree;
  if (IsDirected()) return;
  if (Node == Edge->GetFromNode() && Edge->GetFromNode() != Edge->GetToNode()) {
    RemovingEdgeTo(Node, Edge);
    Node->RemovingEdgeFrom(this, Edge);
  }
}

TGGraphEdge* TGGraphNode::NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) {
  return TGGraphEdge::Create(TGGraphEdge::StaticClass(), NodeFrom, NodeTo);
}

TGGraphEdge* TGGraphNode::AddEdge(TGGraphNode* ANode) {
  if (!FGraph) throw EGraphException(graphmsg::SUnconnectedNode, {FCaption});
  return NewEdge(this, ANode);
}

void TGGraphNode::BeginUpdate() { ++FUpdateCount; }

void TGGraphNode::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Change();
}

void TGGraphNode::Change() {
  if (FUpdateCount > 0) return;
  if (TGCustomGraph* graph = FGraph) {
    // OnNodeChange may remove (and so free) this node: it is not touched after that.
    const TGCustomGraph::TWatch self(graph, this);
    graph->NodeChange(this);
    if (self.Gone()) return;
  }
  if (FOnChange) FOnChange(FGraph, this);
}

void TGGraphNode::Clear() {
  if (!FEdges) return;
  // The handlers of the other ends, told of each edge that goes, may remove this node.
  const TGCustomGraph::TWatch self(FGraph, this);
  BeginUpdate();
  TFinally closing{[this, &self] {
    if (!self.Gone()) EndUpdate();
  }};
  // The last edge first: unlinking it from this list is then immediate.
  while (!FEdges->IsEmpty()) {
    const Integer count = FEdges->GetCount();
    FreeEdge(FEdges->Last());
    if (self.Gone()) return;
    // An edge that did not unlink itself from here (its ends were cleared) leaves by hand.
    if (FEdges->GetCount() == count) FEdges->Delete(count - 1);
  }
  if (IsDirected() && FInDegree > 0) FGraph->RemovePredecessors(this);
}

void TGGraphNode::RemoveEdge(Integer Index) { FreeEdge(FEdges->GetItem(Index)); }

void TGGraphNode::RemoveEdge(TGGraphEdge* AnEdge) { RemoveEdge(IndexOfEdge(AnEdge)); }

Integer TGGraphNode::IndexOfEdge(const TGGraphEdge* AnEdge) const {
  return FEdges->IndexOf(const_cast<TGGraphEdge*>(AnEdge));
}

Integer TGGraphNode::IndexOfEdgeTo(const TGGraphNode* ANode) const {
  const bool undirected = !IsDirected();
  for (Integer i = 0; i < FEdges->GetCount(); ++i) {
    const TGGraphEdge* e = FEdges->GetItem(i);
    if (e->GetToNode() == ANode || (undirected && e->GetFromNode() == ANode)) return i;
  }
  return -1;
}

void TGGraphNode::RemovePredecessors(TGGraphNode* Node) {
  // Each edge that goes tells this node, and the handlers may remove this node or Node.
  const TGCustomGraph::TWatch self(FGraph, this);
  const TGCustomGraph::TWatch target(FGraph, Node);
  for (Integer i = FEdges->GetCount() - 1; i >= 0; --i) {
    if (self.Gone() || target.Gone() || Node->GetInDegree() == 0) return;
    if (i >= FEdges->GetCount()) continue;
    TGGraphEdge* e = FEdges->GetItem(i);
    if (e->GetToNode() == Node) FreeEdge(e);
  }
}

void TGGraphNode::RemovePredecessors() {
  if (!IsDirected()) {
    Clear();
    return;
  }
  if (FInDegree <= 0 || !FGraph) return;
  // Over the nodes as they are now: removing edges must not disturb the walk, and the handlers
  // the removals call may remove nodes, this one included.
  const TGCustomGraph::TWatch self(FGraph, this);
  FGraph->ForEachNode([this, &self](TGGraphNode* n) {
    if (!self.Gone()) n->RemovePredecessors(this);
  });
}

void TGGraphNode::FastClear() {
  for (TGGraphEdge* e : *FEdges) {
    if (e->GetFromNode() == this) {
      e->FastClear(this);
      FreeEdge(e);
    } else {
      e->FastClear(this);
    }
  }
  FEdges->Clear();
  FGraph = nullptr;
}

void TGGraphNode::WriteData(TWriter* Writer) { Writer->WriteString(FCaption); }

void TGGraphNode::ReadData(TReader* Reader) { SetCaption(Reader->ReadString()); }

TIntf<TGGraphEdgesEnumerator> TGGraphNode::GetEnumerator() const {
  return NewIntf<TGGraphEdgesEnumerator>(FEdges.get());
}

void TGGraphNode::DoAssign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TGGraphNode*>(Source)) {
    SetCaption(source->FCaption);
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

const TPropList& TGGraphNode::GetPropList() const {
  using T = TGGraphNode;
  static const TPropList props({
      Property<T>(u"Caption", &T::GetCaption, &T::SetCaption),
      EventProperty(u"OnChange"),
      Property<T>(u"Visited", &T::GetVisited, &T::SetVisited).Default(false),
      Property<T>(u"WorkTag", &T::GetWorkTag, &T::SetWorkTag).Default(0),
      Property<T>(u"Graph", &T::GetGraph, nullptr),
  });
  return props;
}

// ---- TGLinkedGraphNode ----------------------------------------------------------------------

TGLinkedGraphNode::TGLinkedGraphNode(TGCustomGraph* AGraph)
    : TGGraphNode(AGraph), FInEdges(std::make_unique<TGGraphEdges>()) {}

TGLinkedGraphNode::~TGLinkedGraphNode() {
  // Leave the graph while this class's bookkeeping still runs, so the incoming list is used.
  try {
    SetGraph(nullptr);
  } catch (...) {
  }
}

void TGLinkedGraphNode::AddingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) {
  if (IsDirected()) FInEdges->Add(Edge);
  TGGraphNode::AddingEdgeFrom(Node, Edge);
}

void TGLinkedGraphNode::RemovingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) {
  if (IsDirected()) {
    const Integer i = FInEdges->LastIndexOf(Edge);
    if (i >= 0) FInEdges->Delete(i);
  }
  TGGraphNode::RemovingEdgeFrom(Node, Edge);
}

void TGLinkedGraphNode::RemovePredecessors() {
  if (!IsDirected()) {
    TGGraphNode::RemovePredecessors();
    return;
  }
  // The source of each edge hears of it going, and its handlers may remove this node.
  const TGCustomGraph::TWatch self(GetGraph(), this);
  while (!self.Gone() && !FInEdges->IsEmpty()) {
    TGGraphEdge* e = FInEdges->Last();
    e->GetFromNode()->RemoveEdge(e);
  }
}

// ---- TWeightedNode --------------------------------------------------------------------------

TWeightedNode::TWeightedNode(TGCustomGraph* AGraph) : TGGraphNode(AGraph) {}
TWeightedNode::~TWeightedNode() { FShortestPath.reset(); }

void TWeightedNode::SetWeight(TGraphWeight Value) {
  if (Value == FWeight) return;
  FWeight = Value;
  Change();
}

TGGraphEdge* TWeightedNode::NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) {
  return TGGraphEdge::Create(TWeightedEdge::StaticClass(), NodeFrom, NodeTo);
}

void TWeightedNode::WriteData(TWriter* Writer) {
  TGGraphNode::WriteData(Writer);
  Writer->WriteInteger(FWeight);
}

void TWeightedNode::ReadData(TReader* Reader) {
  TGGraphNode::ReadData(Reader);
  SetWeight(Reader->ReadInteger());
}

void TWeightedNode::DoAssign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TWeightedNode*>(Source)) FWeight = source->FWeight;
  TGGraphNode::DoAssign(Source);
}

TStringList& TWeightedNode::ResetShortestPath() {
  if (!FShortestPath) FShortestPath = std::make_unique<TStringList>();
  else FShortestPath->Clear();
  return *FShortestPath;
}

TStringList& TWeightedNode::EnsureShortestPath() {
  if (!FShortestPath) FShortestPath = std::make_unique<TStringList>();
  return *FShortestPath;
}

TGGraphNode* TWeightedNode::ClosestNode(bool Visited) {
  TGGraphNode* best = nullptr;
  TGraphWeight bound = GraphWeightUnbounded;
  for (TGGraphEdge* e : GetEdges()) {
    const TGraphWeight w = As<TWeightedEdge>(e)->GetWeight();
    if (w >= bound) continue;
    if (e->GetToNode()->GetVisited() == Visited && e->GetToNode() != this) {
      best = e->GetToNode();
      bound = w;
    } else if (e->GetFromNode()->GetVisited() == Visited && e->GetFromNode() != this) {
      best = e->GetFromNode();
      bound = w;
    }
  }
  return best;
}

const TPropList& TWeightedNode::GetPropList() const {
  using T = TWeightedNode;
  static const TPropList props(TGGraphNode::GetPropList(),
                               {
                                   Property<T>(u"ShortestPath", &T::GetShortestPath, nullptr),
                                   Property<T>(u"Weight", &T::GetWeight, &T::SetWeight),
                               });
  return props;
}

}  // namespace kv
