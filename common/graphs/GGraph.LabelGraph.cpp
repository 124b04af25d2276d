// TGLabelGraph: one node per caption in a string-keyed hash table.
#include <vector>

#include "common/graphs/GGraph.h"
#include "common/graphs/GGraphDetail.h"

namespace kv {

using graphdetail::CollectNodes;
using graphdetail::TFinally;

namespace {
[[noreturn]] void RaiseTableEmpty() { throw generics::EGHashtableError(String(generics::STableEmpty)); }
}  // namespace

TGLabelGraph::TGLabelGraph(TComponent* AOwner)
    : TGCustomGraph(AOwner), FNodes(New<generics::TKvStringObjectHashTable<TGGraphNode>>(0)) {}

TGLabelGraph::~TGLabelGraph() {
  try {
    Clear();
  } catch (...) {
    // A change handler that raises while the graph goes cannot stop it going.
  }
}

void TGLabelGraph::Clear() {
  // Every open watch is told first that all nodes are leaving, while the pointers it compares are
  // still valid.
  Leaving(nullptr);
  BeginUpdate();
  FUpdatingNode = true;
  TFinally closing{[this] {
    FUpdatingNode = false;
    EndUpdate();
  }};
  // The table is emptied before its nodes are freed, so this copy is what still reaches them.
  std::vector<TGGraphNode*> nodes;
  nodes.reserve(static_cast<size_t>(FNodes->GetCount()));
  for (TIntf<IObjectIterator> it = FNodes->Elements(); it->HasMoreElements();)
    nodes.push_back(static_cast<TGGraphNode*>(it->NextElement()));
  FNodes->Clear();
  // Two passes: each node is cleared while all the others still exist, and only then is the first
  // one freed.
  for (TGGraphNode* node : nodes) node->FastClear();
  for (TGGraphNode* node : nodes) std::unique_ptr<TGGraphNode> drop(node);
  FNodeID = 0;
}

void TGLabelGraph::AddNode(TGGraphNode* ANode) {
  if (FUpdatingNode || !ANode) return;
  {
    FUpdatingNode = true;
    TFinally reset{[this] { FUpdatingNode = false; }};
    TGGraphNode* held = nullptr;
    // Adding a node already held under its caption does nothing and notifies nobody. Another node
    // with that caption raises before the table changes.
    if (FNodes->TryGetValue(ANode->GetCaption(), held)) {
      if (held != ANode) throw EListError(String(graphmsg::SDuplicateNodeName));
      return;
    }
    FNodes->Add(ANode->GetCaption(), ANode);
    ANode->SetGraph(this);
    Change();
  }
  // FUpdatingNode is false again by now; the base method would otherwise skip OnAddNode.
  TGCustomGraph::AddNode(ANode);
}

TGGraphNode* TGLabelGraph::FindNode(const String& Caption) const {
  TGGraphNode* node = nullptr;
  FNodes->TryGetValue(Caption, node);
  return node;
}

TIntf<IObjectIterator> TGLabelGraph::GetNodes() const { return FNodes->Elements(); }

void TGLabelGraph::TextChange(TGGraphNode* Node, String& NewCaption) {
  // The handlers have their say first, so the entry is keyed by the caption the node keeps.
  TGCustomGraph::TextChange(Node, NewCaption);
  TGGraphNode* held = nullptr;
  if (FNodes->TryGetValue(NewCaption, held) && held != Node) throw EListError(String(graphmsg::SDuplicateNodeName));
  // Relies on the node still reporting its old caption. Renaming "A" to "B" drops "A" and adds
  // "B"; if another node holds "B", the check above raises and "A" stays. An old caption that
  // belongs to another node keeps its entry.
  if (FNodes->TryGetValue(Node->GetCaption(), held) && held == Node) FNodes->Remove(Node->GetCaption());
  FNodes->AddOrSetValue(NewCaption, Node);
}

bool TGLabelGraph::RemoveNode(TGGraphNode* Node) {
  // False means the node left during its own notification, so the pointer must not be read.
  if (!NotifyRemoveNode(Node)) return false;
  if (FNodes->IsEmpty()) RaiseTableEmpty();
  TGGraphNode* held = nullptr;
  if (!Node || !FNodes->TryGetValue(Node->GetCaption(), held) || held != Node) return false;
  FNodes->Remove(Node->GetCaption());
  // Owns the node from here, so it is freed even if SetGraph raises. The reset comes before
  // Change, whose handlers then run with the node already gone.
  std::unique_ptr<TGGraphNode> drop(Node);
  Node->SetGraph(nullptr);
  drop.reset();
  Change();
  return true;
}

TGGraphNode* TGLabelGraph::Extract(TGGraphNode* Node) {
  TGGraphNode* held = nullptr;
  if (!Node || !FNodes->TryGetValue(Node->GetCaption(), held) || held != Node) return nullptr;
  FNodes->Remove(Node->GetCaption());
  Node->SetGraph(nullptr);
  Change();
  return Node;
}

TGGraphNode* TGLabelGraph::Extract(const String& Caption) {
  // An empty table raises here, while the overload taking a node returns null.
  if (FNodes->IsEmpty()) RaiseTableEmpty();
  TGGraphNode* node = FNodes->Remove(Caption);
  if (!node) return nullptr;
  node->SetGraph(nullptr);
  Change();
  return node;
}

}  // namespace kv
