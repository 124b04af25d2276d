// The graph rules every graph shares (TGCustomGraph) and the insertion-ordered TGGraph.
#include <unordered_map>
#include <vector>

#include "common/graphs/GGraph.h"
#include "common/graphs/GGraphDetail.h"
#include "platform/rtl/StringList.h"

namespace kv {

using graphdetail::CollectNodes;
using graphdetail::TFinally;

// ---- TGCustomGraph --------------------------------------------------------------------------

TGCustomGraph::TGCustomGraph(TComponent* AOwner) : TComponent(AOwner), FNodeClass(TGGraphNode::StaticClass()) {}

bool TGCustomGraph::IsAcyclic() {
  if (FNeedAcyclicCheck) TopologicalOrder(static_cast<TStrings*>(nullptr));
  return FAcyclic;
}

void TGCustomGraph::Change() {
  FNeedAcyclicCheck = true;
  if (FUpdateCount <= 0 && FOnChange) FOnChange(this);
}

void TGCustomGraph::NodeChange(TGGraphNode* Node) {
  FNeedAcyclicCheck = true;
  if (FUpdateCount <= 0 && FOnNodeChange) FOnNodeChange(this, Node);
}

void TGCustomGraph::TextChange(TGGraphNode* Node, String& NewCaption) {
  if (FOnNodeCaptionChange) FOnNodeCaptionChange(this, Node, NewCaption);
}

void TGCustomGraph::BeginUpdate() { ++FUpdateCount; }

void TGCustomGraph::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Change();
}

void TGCustomGraph::BeginUpdateNodes() {
  ++FUpdateNodesCount;
  for (TIntf<IObjectIterator> it = GetNodes(); it->HasMoreElements();)
    static_cast<TGGraphNode*>(it->NextElement())->BeginUpdate();
}

void TGCustomGraph::EndUpdateNodes() {
  if (FUpdateNodesCount > 0) --FUpdateNodesCount;
  // Each node may tell of its changes now, and a handler may remove nodes not reached yet.
  ForEachNode([](TGGraphNode* Node) { Node->EndUpdate(); });
}


TGGraphNode* TGCustomGraph::NewNode() { return TGGraphNode::Create(FNodeClass, this); }

TGGraphNode* TGCustomGraph::CreateNode(const String& NodeName) {
  TGGraphNode* node = NewNode();
  try {
    node->SetCaption(NodeName);
  } catch (...) {
    // The caption was refused: the graph goes back to what it held.
    std::unique_ptr<TGGraphNode> drop(Extract(node));
    throw;
  }
  return node;
}

void TGCustomGraph::AddNode(TGGraphNode* ANode) {
  for (Integer i = 0; i < FUpdateNodesCount; ++i) ANode->BeginUpdate();
  if (!FUpdatingNode && FOnAddNode) FOnAddNode(this, ANode);
}

bool TGCustomGraph::RemoveNode(TGGraphNode* Node) {
  NotifyRemoveNode(Node);
  return false;
}

bool TGCustomGraph::NotifyRemoveNode(TGGraphNode* Node) {
  if (!FOnRemoveNode) return true;
  // A handler that removes the node again gets no second notification (which would ask it to
  // remove the node again, without end): the inner removal does the work.
  if (Node)
    for (const TWatch* w = FWatches; w; w = w->FOuter)
      if (w->FRemoving && w->FObject == Node) return true;
  const TWatch removal(this, Node, true);
  FOnRemoveNode(this, Node);
  return !removal.Gone();
}

TGCustomGraph::TWatch::TWatch(TGCustomGraph* Graph, TPersistent* Object, bool Removing)
    : FGraph(Graph), FObject(Object), FRemoving(Removing) {
  if (!FGraph) return;
  FOuter = FGraph->FWatches;
  FGraph->FWatches = this;
}

TGCustomGraph::TWatch::TWatch(TGCustomGraph* Graph, std::vector<TGGraphNode*>& Nodes)
    : FGraph(Graph), FNodes(&Nodes) {
  if (!FGraph) return;
  FOuter = FGraph->FWatches;
  FGraph->FWatches = this;
}

TGCustomGraph::TWatch::~TWatch() {
  if (FGraph) FGraph->FWatches = FOuter;
}

void TGCustomGraph::Leaving(const TPersistent* Object) {
  for (TWatch* w = FWatches; w; w = w->FOuter) {
    if (w->FNodes) {
      for (TGGraphNode*& n : *w->FNodes)
        if (n && (!Object || n == Object)) {
          n = nullptr;
          w->FGone = true;
        }
    } else if (!Object || w->FObject == Object) {
      w->FGone = true;
    }
  }
}

void TGCustomGraph::EdgeLinked(TGGraphEdge* Edge) {
  for (TWatch* w = FWatches; w; w = w->FOuter)
    if (!w->FObject && !w->FRemoving && !w->FNodes) {
      w->FObject = Edge;
      return;
    }
}

void TGCustomGraph::ForEachNode(const std::function<void(TGGraphNode*)>& Step) {
  std::vector<TGGraphNode*> nodes = CollectNodes(*this);
  const TWatch walk(this, nodes);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (TGGraphNode* node = nodes[i]) Step(node);
}

bool TGCustomGraph::RemoveNode(const String& Caption) { return RemoveNode(FindNode(Caption)); }

TGGraphNode* TGCustomGraph::Extract(const String& Caption) {
  TGGraphNode* node = FindNode(Caption);
  return node ? Extract(node) : nullptr;
}

void TGCustomGraph::RemovePredecessors(TGGraphNode* ANode) { ANode->RemovePredecessors(); }

void TGCustomGraph::ModifySuccessor(TGGraphNode*, TGGraphNode* Successor, TGGraphEdge*) {
  Successor->SetWorkTag(Successor->GetWorkTag() - 1);
}

void TGCustomGraph::SetDirected(bool Value) {
  if (FStaged) {
    // A form read in progress: applied when it has succeeded.
    FStaged->Directed = Value;
    FStaged->Steps.push_back({false, Value, {}});
    return;
  }
  if (Value == FDirected) return;
  FDirected = Value;
  BeginUpdateNodes();
  TFinally closing{[this] { EndUpdateNodes(); }};
  const std::vector<TGGraphNode*> nodes = CollectNodes(*this);
  if (Value) {
    // Every edge stays listed at its source only; the target's count of it goes.
    for (TGGraphNode* n : nodes) {
      TGGraphEdges& edges = *n->FEdges;
      for (Integer i = edges.GetCount() - 1; i >= 0; --i) {
        if (i >= edges.GetCount()) continue;
        TGGraphEdge* e = edges.GetItem(i);
        TGGraphNode* source = e->GetFromNode();
        if (source == n) continue;
        source->RemovingEdgeFrom(n, e);
        n->RemovingEdgeTo(source, e);
      }
    }
    // Linked nodes list their incoming edges while the graph is directed.
    for (TGGraphNode* n : nodes)
      if (auto* linked = dynamic_cast<TGLinkedGraphNode*>(n)) linked->FInEdges->Clear();
    for (TGGraphNode* n : nodes)
      for (TGGraphEdge* e : *n->FEdges)
        if (auto* linked = dynamic_cast<TGLinkedGraphNode*>(e->GetToNode())) linked->FInEdges->Add(e);
  } else {
    // Every edge joins its target's list too and counts once at each end. A self-loop is
    // already listed and counted, as an undirected graph keeps it.
    for (TGGraphNode* n : nodes) {
      const Integer count = n->FEdges->GetCount();
      for (Integer i = 0; i < count && i < n->FEdges->GetCount(); ++i) {
        TGGraphEdge* e = n->FEdges->GetItem(i);
        if (e->GetFromNode() != n || e->GetToNode() == n) continue;
        TGGraphNode* target = e->GetToNode();
        target->AddingEdgeTo(n, e);
        n->AddingEdgeFrom(target, e);
      }
    }
    for (TGGraphNode* n : nodes)
      if (auto* linked = dynamic_cast<TGLinkedGraphNode*>(n)) linked->FInEdges->Clear();
  }
}

void TGCustomGraph::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TGCustomGraph*>(Source);
  if (!source) {
    TComponent::DoAssign(Source);
    return;
  }
  BeginUpdate();
  TFinally closing{[this] { EndUpdate(); }};
  Clear();
  FDirected = source->FDirected;
  const std::vector<TGGraphNode*> originals = CollectNodes(*source);
  std::unordered_map<const TGGraphNode*, size_t> position;
  position.reserve(originals.size());
  std::vector<TGGraphNode*> copies;
  copies.reserve(originals.size());
  for (size_t i = 0; i < originals.size(); ++i) {
    position.emplace(originals[i], i);
    TGGraphNode* copy = TGGraphNode::Create(originals[i]->ClassType(), this);
    copies.push_back(copy);
    copy->Assign(originals[i]);
  }
  // Node i of the source is node i of the copy: captions may repeat, positions do not.
  for (size_t i = 0; i < originals.size(); ++i)
    for (TGGraphEdge* e : originals[i]->GetEdges()) {
      if (e->GetFromNode() != originals[i]) continue;
      const auto to = position.find(e->GetToNode());
      if (to == position.end()) continue;
      copies[i]->AddEdge(copies[to->second])->Assign(e);
    }
  FAcyclic = source->IsAcyclic();
  FNeedAcyclicCheck = false;
}

const TPropList& TGCustomGraph::GetPropList() const {
  using T = TGCustomGraph;
  static const TPropList props({
      Property<T>(u"Directed", &T::GetDirected, &T::SetDirected).Default(false),
      Property<T>(u"NodeCount", &T::GetNodeCount, nullptr),
      EventProperty(u"OnAddNode"),
      EventProperty(u"OnRemoveNode"),
      EventProperty(u"OnChange"),
      EventProperty(u"OnNodeCaptionChange"),
      EventProperty(u"OnNodeChange"),
  });
  return props;
}

// ---- TGGraph --------------------------------------------------------------------------------

TGGraph::TGGraph(TComponent* AOwner) : TGCustomGraph(AOwner), FNodes(std::make_unique<TGGraphNodes>()) {
  FNodes->SetOwnsObjects(true);
}

TGGraph::~TGGraph() {
  try {
    Clear();
  } catch (...) {
    // A change handler that raises while the graph goes cannot stop it going.
  }
}

void TGGraph::Clear() {
  Leaving(nullptr);
  BeginUpdate();
  FUpdatingNode = true;
  TFinally closing{[this] {
    FUpdatingNode = false;
    EndUpdate();
  }};
  // Teardown without notifications: every edge is freed once, by its source, and no node
  // reads a node freed before it.
  for (TGGraphNode* node : *FNodes) {
    node->FastClear();
    node->FListed = false;
  }
  FNodes->Clear();
  FNodeID = 0;
}

void TGGraph::AddNode(TGGraphNode* ANode) {
  if (FUpdatingNode || !ANode) return;
  if (ANode->FListed && ANode->GetGraph() == this) return;
  {
    FUpdatingNode = true;
    TFinally reset{[this] { FUpdatingNode = false; }};
    FNodes->Add(ANode);
    ANode->FListed = true;
    ANode->SetGraph(this);
    Change();
  }
  TGCustomGraph::AddNode(ANode);
}

TGGraphNode* TGGraph::FindNode(const String& Caption) const {
  for (TGGraphNode* node : *FNodes)
    if (node->GetCaption() == Caption) return node;
  return nullptr;
}

TIntf<IObjectIterator> TGGraph::GetNodes() const { return NewIntf<TGGraphNodesEnumerator>(FNodes.get()); }

TIntf<TGGraphNodesEnumerator> TGGraph::GetEnumerator() const {
  return NewIntf<TGGraphNodesEnumerator>(FNodes.get());
}

bool TGGraph::RemoveNode(TGGraphNode* Node) {
  if (!NotifyRemoveNode(Node) || !Node || !Node->FListed) return false;
  const Integer i = FNodes->IndexOf(Node);
  if (i < 0) return false;
  Node->FListed = false;
  FNodes->Delete(i);  // frees the node, which takes its edges with it
  Change();
  return true;
}

TGGraphNode* TGGraph::Extract(TGGraphNode* Node) {
  if (Node && Node->FListed && FNodes->IndexOf(Node) >= 0) {
    Node->FListed = false;
    FNodes->Extract(Node);
  }
  if (Node) {
    Node->SetGraph(nullptr);
    Change();
  }
  return Node;
}

}  // namespace kv
