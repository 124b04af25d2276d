// Graphs of captioned nodes joined by edges: directed and undirected, plain and weighted,
// with nodes that may also keep their incoming edges. TGCustomGraph holds what every graph
// shares (change notification, update brackets, default captions, the directed/undirected
// switch, copying, streaming as the defined property "NodeNEdges", topological order,
// depth-first search and shortest paths); TGGraph keeps its nodes in insertion order and
// TGLabelGraph finds them by caption.
//
// Ownership: a graph owns its nodes. Nodes are made through the graph (NewNode, CreateNode)
// or through TGGraphNode::Create with a class reference; the returned pointer belongs to the
// graph, which frees the node in RemoveNode, Clear and its own destruction. An extracted node
// (Extract) belongs to the caller. Edges are made with AddEdge (or TGGraphEdge::Create); an
// edge lives until it is freed (RemoveEdge, a node's Clear, graph teardown), and freeing it
// unlinks it from both ends. Both ends of an edge belong to one graph.
//
// Threads: a graph, its nodes and its edges are used from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"
#include "common/generics/KvHashTables.h"
#include "common/generics/KvListEnumerator.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

class TFiler;
class TReader;
class TWriter;
class TStrings;
class TStringList;
class TGGraphNode;
class TGGraphEdge;
class TWeightedNode;
class TGCustomGraph;

// Weights, distances, times and durations: signed 32-bit, full range.
using TGraphWeight = int32_t;
// The weight that stands for "no bound" (an unreached node, an unbounded time).
inline constexpr TGraphWeight GraphWeightUnbounded = 2147483647;

// A sum or difference of finite weights, computed in 64 bits: true, with Result set, when it is
// a finite 32-bit weight; false when it leaves the 32-bit range or lands on
// GraphWeightUnbounded, where it would read as "no bound".
inline bool FiniteWeight(int64_t Value, TGraphWeight& Result) {
  if (Value < INT32_MIN || Value >= GraphWeightUnbounded) return false;
  Result = static_cast<TGraphWeight>(Value);
  return true;
}

// The class reference a graph creates its nodes from (TGGraphNode or a descendant).
using TGGraphNodeClass = TClass;

using TNodeNotifyEvent = TEvent<void(TObject* Sender, TGGraphNode* ANode)>;
// The handler may change NewCaption; the node takes the changed text.
using TNodeCaptionEvent = TEvent<void(TObject* Sender, TGGraphNode* ANode, String& NewCaption)>;

// Every graph error that is not a platform list or hash-table error.
KV_DECLARE_EXCEPTION(EGraphException, Exception);

namespace graphmsg {
inline constexpr char16_t SEdgeNodes[] = u"Edge must be created with two valid nodes";
inline constexpr char16_t SUnconnectedNode[] = u"Node \"%s\" is unconnected to any graph";
inline constexpr char16_t SForeignNode[] = u"Edge must join two nodes of the same graph";
inline constexpr char16_t SNodeWithoutGraph[] = u"Node must be created with a graph";
inline constexpr char16_t SNotWeighted[] = u"Graph is not a weighted graph";
inline constexpr char16_t SNotAcyclic[] = u"Graph is not acyclic";
inline constexpr char16_t SDuplicateNodeName[] = u"Duplicate node names not allowed";
inline constexpr char16_t SCriticalGraphIsSelf[] = u"The critical graph must be another network";
inline constexpr char16_t SEdgeFreedAsMade[] = u"Edge was freed by a change handler as it was made";
inline constexpr char16_t SNodesLeftDuringSearch[] =
    u"Cannot complete the search: a change handler removed nodes from the graph";
inline constexpr char16_t SNodeDistanceOutOfRange[] = u"Distance of node \"%s\" is out of range";
inline constexpr char16_t SEventTimeOutOfRange[] = u"Time of event \"%s\" is out of range";
inline constexpr char16_t STaskCriticalityOutOfRange[] = u"Criticality of task \"%s\" is out of range";
}  // namespace graphmsg

// A list of nodes; it does not own them unless told to (SetOwnsObjects).
// Threads: one thread at a time.
class TGGraphNodes : public TObjectList<TGGraphNode> {
  KV_CLASS(TGGraphNodes, TObjectList<TGGraphNode>)
 public:
  TGGraphNodes() : TObjectList<TGGraphNode>(false) {}
};

// A list of edges; it never owns them.
// Threads: one thread at a time.
class TGGraphEdges : public TObjectList<TGGraphEdge> {
  KV_CLASS(TGGraphEdges, TObjectList<TGGraphEdge>)
 public:
  TGGraphEdges() : TObjectList<TGGraphEdge>(false) {}
  // The position of Edge searched from the end (edges are listed once, so it is the only
  // one), or -1. Edges are mostly unlinked from the end of a list, where this finds them at once.
  Integer LastIndexOf(const TGGraphEdge* Edge) const;
};

// A counted cursor over a node or edge list that also answers as IObjectIterator. It does not
// own the list, which must outlive it.
// Threads: one thread at a time, while the list does not change.
template <class T>
class TGGraphListEnumerator : public generics::TKvListEnumerator<T*>, public IObjectIterator {
  using TBase = generics::TKvListEnumerator<T*>;

 public:
  explicit TGGraphListEnumerator(const TList<T*>* AList) : TBase(AList) {}
  TObject* CurrentElement() override { return TBase::CurrentElement(); }
  int32_t GetCount() override { return TBase::GetCount(); }
  bool HasMoreElements() override { return TBase::HasMoreElements(); }
  TObject* NextElement() override { return TBase::NextElement(); }
  void Reset() override { TBase::Reset(); }
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IObjectIterator::IID) {
      *obj = static_cast<IObjectIterator*>(this);
      return true;
    }
    return TBase::GetInterface(iid, obj);
  }
};

class TGGraphNodesEnumerator : public TGGraphListEnumerator<TGGraphNode> {
  KV_CLASS(TGGraphNodesEnumerator, TInterfacedObject)
 public:
  using TGGraphListEnumerator<TGGraphNode>::TGGraphListEnumerator;
};

class TGGraphEdgesEnumerator : public TGGraphListEnumerator<TGGraphEdge> {
  KV_CLASS(TGGraphEdgesEnumerator, TInterfacedObject)
 public:
  using TGGraphListEnumerator<TGGraphEdge>::TGGraphListEnumerator;
};

// ---- Edges ----------------------------------------------------------------------------------

// The two ends an edge class reference creates an edge with.
struct TGGraphEdgeEnds {
  TGGraphNode* FromNode;
  TGGraphNode* ToNode;
};

// An edge from FromNode to ToNode. It links itself into both ends when its creation completes
// and unlinks itself when it is destroyed.
// Threads: one thread at a time, with its graph.
class TGGraphEdge : public TPersistent, public TPublishedProperties {
  KV_CLASS(TGGraphEdge, TPersistent)
 public:
  using TCtorArg = const TGGraphEdgeEnds*;

  // EGraphException "Edge must be created with two valid nodes" when an end is missing,
  // "Node "%s" is unconnected to any graph" when an end has no graph, and "Edge must join
  // two nodes of the same graph" when the ends belong to different graphs.
  TGGraphEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo);
  explicit TGGraphEdge(const TGGraphEdgeEnds* Ends);
  // Unlinks the edge from the ends it still has.
  ~TGGraphEdge() override;
  // Links the edge: NodeFrom.AddingEdgeTo, then NodeTo.AddingEdgeFrom.
  void AfterConstruction() override;

  // Creates a linked edge of EdgeClass (TGGraphEdge or a descendant) between the two nodes.
  // The edge belongs to the graph's structure: free it with a node's RemoveEdge. EGraphException
  // "Edge was freed by a change handler as it was made" when a handler the linking calls freed
  // the new edge (by removing an end, say).
  static TGGraphEdge* Create(TClass EdgeClass, TGGraphNode* NodeFrom, TGGraphNode* NodeTo);

  TGGraphNode* GetFromNode() const { return FFromNode; }
  TGGraphNode* GetToNode() const { return FToNode; }

  // The edge's own data in the "NodeNEdges" property (nothing at this level).
  virtual void ReadData(TReader* Reader);
  virtual void WriteData(TWriter* Writer);
  // Takes the edge out of a graph that is being torn down, without notifications: see
  // TGGraphNode::FastClear.
  virtual void FastClear(TGGraphNode* Node);

  const TPropList& GetPropList() const override;

 protected:
  friend class TGGraphNode;
  // Tells both ends (the source, then the target when it is another node and the source's
  // handlers left it in the graph).
  virtual void Change();
  // Accepts any edge (a plain edge has nothing to copy); other sources go to the platform.
  void DoAssign(TPersistent* Source) override;

 private:
  // Runs Relink, which links or unlinks this edge at From and To, with the change notifications
  // of both ends held until the edge is listed at both or at neither; then From tells of its
  // change, and To (when the edge is listed at both ends: undirected, not a self-loop) unless
  // From's handlers made it leave the graph. No handler sees an edge linked at one end only.
  static void RelinkEnds(TGGraphNode* From, TGGraphNode* To, const std::function<void()>& Relink);

  TGGraphNode* FFromNode = nullptr;
  TGGraphNode* FToNode = nullptr;
};

// An edge with a weight (a duration in an activity network).
// Threads: one thread at a time, with its graph.
class TWeightedEdge : public TGGraphEdge {
  KV_CLASS(TWeightedEdge, TGGraphEdge)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  TWeightedEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo);
  explicit TWeightedEdge(const TGGraphEdgeEnds* Ends);
  ~TWeightedEdge() override;

  TGraphWeight GetWeight() const { return FWeight; }
  // A different value is stored and announced (Change).
  void SetWeight(TGraphWeight Value);

  void ReadData(TReader* Reader) override;
  void WriteData(TWriter* Writer) override;
  const TPropList& GetPropList() const override;

 protected:
  // From a weighted edge: the weight, without notification.
  void DoAssign(TPersistent* Source) override;

 private:
  TGraphWeight FWeight = 0;
};

// ---- Nodes ----------------------------------------------------------------------------------

// A captioned node. In a directed graph its edge list holds its outgoing edges and InDegree
// counts the incoming ones; in an undirected graph the list holds every edge that touches it
// (a self-loop once) and each edge adds one to the InDegree of both ends (a self-loop one).
// Threads: one thread at a time, with its graph.
class TGGraphNode : public TPersistent, public TPublishedProperties {
  KV_CLASS(TGGraphNode, TPersistent)
 public:
  using TCtorArg = TGCustomGraph*;

  // EGraphException "Node must be created with a graph" without one.
  explicit TGGraphNode(TGCustomGraph* AGraph);
  // Leaves the graph (its edges go with it).
  ~TGGraphNode() override;
  // Takes the default caption (class name and the graph's next node number) and joins the
  // graph. When the graph refuses the node, it raises and the node never joined.
  void AfterConstruction() override;

  // Creates a node of NodeClass (TGGraphNode or a descendant) in AGraph, which owns it.
  static TGGraphNode* Create(TClass NodeClass, TGCustomGraph* AGraph);

  const String& GetCaption() const { return FCaption; }
  // A different text goes through TextChange (the graph's caption event may change it) and is
  // then stored.
  void SetCaption(const String& Value);
  const TNodeNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNodeNotifyEvent Value) { FOnChange = std::move(Value); }
  // Kept in WorkTag: True when its lowest 8 bits are not all zero; setting stores 1 or 0.
  bool GetVisited() const { return (FWorkTag & 0xFF) != 0; }
  void SetVisited(bool Value) { FWorkTag = Value ? 1 : 0; }
  // Scratch space of the algorithms and of streaming.
  NativeInt GetWorkTag() const { return FWorkTag; }
  void SetWorkTag(NativeInt Value) { FWorkTag = Value; }
  TGCustomGraph* GetGraph() const { return FGraph; }
  // Moves the node to Value (nil: out of every graph). Leaving a graph removes all its edges.
  void SetGraph(TGCustomGraph* Value);

  Integer GetEdgeCount() const { return FEdges->GetCount(); }
  Integer GetOutDegree() const { return FEdges->GetCount(); }
  Integer GetInDegree() const { return FInDegree; }
  // The edge at Index of the edge list; EListError outside it.
  TGGraphEdge* GetEdge(Integer Index) const { return FEdges->GetItem(Index); }
  const TGGraphEdges& GetEdges() const { return *FEdges; }

  virtual void FastClear();
  virtual void WriteData(TWriter* Writer);
  virtual void ReadData(TReader* Reader);
  // Frees every edge of this node that leads to Node, from the last position, until Node's
  // InDegree is 0.
  virtual void RemovePredecessors(TGGraphNode* Node);
  // Creates an edge of this node's edge class from NodeFrom to NodeTo.
  virtual TGGraphEdge* NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo);
  // An edge from this node to ANode; EGraphException when this node has no graph.
  virtual TGGraphEdge* AddEdge(TGGraphNode* ANode);
  virtual void BeginUpdate();
  // Frees every edge of the node, and in a directed graph also the edges into it. A change
  // handler of another end may remove this node meanwhile: the clearing then stops there.
  virtual void Clear();
  virtual void EndUpdate();
  // Frees the edge at Index (EListError outside the list).
  virtual void RemoveEdge(Integer Index);
  // Frees every edge into this node (in an undirected graph: every edge, as Clear).
  virtual void RemovePredecessors();

  Integer IndexOfEdge(const TGGraphEdge* AnEdge) const;
  // The first edge leading to ANode (or, undirected, coming from it); -1 when there is none.
  Integer IndexOfEdgeTo(const TGGraphNode* ANode) const;
  // Frees AnEdge; EListError when it is not in this node's list.
  void RemoveEdge(TGGraphEdge* AnEdge);
  TIntf<TGGraphEdgesEnumerator> GetEnumerator() const;

  const TPropList& GetPropList() const override;

 protected:
  friend class TGGraphEdge;
  friend class TGCustomGraph;
  friend class TGGraph;

  // The edge bookkeeping, called by edges as they are linked and unlinked, and by the
  // directed/undirected switch.
  virtual void AddingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge);
  virtual void AddingEdgeTo(TGGraphNode* Node, TGGraphEdge* Edge);
  virtual void RemovingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge);
  virtual void RemovingEdgeTo(TGGraphNode* Node, TGGraphEdge* Edge);

  // Tells the graph (NodeChange) and fires OnChange, outside the node's update brackets.
  virtual void Change();
  // Called before a new caption is stored; passes the call to the graph.
  virtual void TextChange(String& NewCaption);
  // From a node: its caption (through the setter), then Change.
  void DoAssign(TPersistent* Source) override;
  bool IsDirected() const;

 private:
  static void FreeEdge(TGGraphEdge* Edge);

  String FCaption;
  std::unique_ptr<TGGraphEdges> FEdges;
  TGCustomGraph* FGraph = nullptr;
  Integer FInDegree = 0;
  TNodeNotifyEvent FOnChange;
  Integer FUpdateCount = 0;
  NativeInt FWorkTag = 0;
  TGCustomGraph* FCreatedFor = nullptr;  // the graph given to the constructor
  bool FListed = false;                  // held in a TGGraph's node list
};

// A node that also lists its incoming edges, while its graph is directed, so that removing
// its predecessors does not search the whole graph.
// Threads: one thread at a time, with its graph.
class TGLinkedGraphNode : public TGGraphNode {
  KV_CLASS(TGLinkedGraphNode, TGGraphNode)
 public:
  explicit TGLinkedGraphNode(TGCustomGraph* AGraph);
  ~TGLinkedGraphNode() override;

  // The incoming edges (empty while the graph is undirected).
  const TGGraphEdges& GetInEdges() const { return *FInEdges; }
  void RemovePredecessors() override;
  using TGGraphNode::RemovePredecessors;

 protected:
  friend class TGCustomGraph;
  void AddingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) override;
  void RemovingEdgeFrom(TGGraphNode* Node, TGGraphEdge* Edge) override;

 private:
  std::unique_ptr<TGGraphEdges> FInEdges;
};

// A node with a weight (its distance after ShortestPath) and, after EnumerateShortestPaths,
// its shortest path from the start node.
// Threads: one thread at a time, with its graph.
class TWeightedNode : public TGGraphNode {
  KV_CLASS(TWeightedNode, TGGraphNode)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  explicit TWeightedNode(TGCustomGraph* AGraph);
  ~TWeightedNode() override;

  TGraphWeight GetWeight() const { return FWeight; }
  // A different value is stored and announced (Change).
  void SetWeight(TGraphWeight Value);
  // The captions (with the nodes as objects) from the start node to this node, as the last
  // EnumerateShortestPaths found them; nil before the first. The node owns the list.
  TStringList* GetShortestPath() const { return FShortestPath.get(); }

  void WriteData(TWriter* Writer) override;
  void ReadData(TReader* Reader) override;
  TGGraphEdge* NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) override;
  // The neighbour across the lightest edge whose Visited equals Visited (ties: the earlier
  // edge), or nil. Every edge read must be a weighted edge (EInvalidCast).
  virtual TGGraphNode* ClosestNode(bool Visited);

  const TPropList& GetPropList() const override;

 protected:
  friend class TGCustomGraph;
  // From a weighted node: the weight without notification, then the node's copy.
  void DoAssign(TPersistent* Source) override;
  // The path list, made empty (created on first use).
  TStringList& ResetShortestPath();
  // The path list as it stands (created empty on first use).
  TStringList& EnsureShortestPath();

 private:
  TGraphWeight FWeight = 0;
  std::unique_ptr<TStringList> FShortestPath;
};

// ---- Graphs ---------------------------------------------------------------------------------

// What every graph shares. Concrete graphs supply the node storage (GetNodeCount, Clear,
// FindNode, GetNodes, Extract) and call the base AddNode and RemoveNode steps.
// Threads: one thread at a time (with its nodes and edges).
class TGCustomGraph : public TComponent, public TPublishedProperties {
  KV_CLASS(TGCustomGraph, TComponent)
 public:
  explicit TGCustomGraph(TComponent* AOwner);

  // Whether the directed graph has no cycle; an undirected graph never counts as acyclic.
  // Computed by TopologicalOrder when the graph changed since the last answer.
  bool IsAcyclic();
  bool GetAcyclic() { return IsAcyclic(); }
  virtual Integer GetNodeCount() const = 0;
  bool GetDirected() const { return FDirected; }
  virtual void SetDirected(bool Value);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNodeNotifyEvent& GetOnNodeChange() const { return FOnNodeChange; }
  void SetOnNodeChange(TNodeNotifyEvent Value) { FOnNodeChange = std::move(Value); }
  const TNodeCaptionEvent& GetOnNodeCaptionChange() const { return FOnNodeCaptionChange; }
  void SetOnNodeCaptionChange(TNodeCaptionEvent Value) { FOnNodeCaptionChange = std::move(Value); }
  const TNodeNotifyEvent& GetOnAddNode() const { return FOnAddNode; }
  void SetOnAddNode(TNodeNotifyEvent Value) { FOnAddNode = std::move(Value); }
  const TNodeNotifyEvent& GetOnRemoveNode() const { return FOnRemoveNode; }
  void SetOnRemoveNode(TNodeNotifyEvent Value) { FOnRemoveNode = std::move(Value); }
  TGGraphNodeClass GetNodeClass() const { return FNodeClass; }

  // A node of the graph's node class in this graph, with its default caption.
  virtual TGGraphNode* NewNode();
  // Called once for every outgoing edge of a node the topological order emits; the base
  // counts down the successor's remaining in-degree (its WorkTag).
  virtual void ModifySuccessor(TGGraphNode* Node, TGGraphNode* Successor, TGGraphEdge* Edge);
  virtual void Clear() = 0;
  // The base step of the concrete graphs' AddNode: one BeginUpdate on the node per open
  // BeginUpdateNodes bracket, then OnAddNode.
  virtual void AddNode(TGGraphNode* ANode);
  // NewNode, then the caption NodeName. When the caption is refused the new node is removed
  // again and the error passes on.
  virtual TGGraphNode* CreateNode(const String& NodeName);
  virtual void BeginUpdate();
  // Opens an update bracket on every node (and on nodes added while it is open).
  virtual void BeginUpdateNodes();
  // Among the nodes other than ANode whose Visited equals Visited, the lightest (ties: the
  // first in GetNodes order); ANode when none qualifies. EInvalidCast for unweighted nodes.
  virtual TWeightedNode* ClosestNode(TGGraphNode* ANode, bool Visited);
  // Marks every node reachable from ANode through unvisited nodes as visited (flags are not
  // cleared first). Runs on an explicit stack, so any depth is fine.
  virtual void DepthFirstSearch(TGGraphNode* ANode);
  virtual void EndUpdate();
  virtual void EndUpdateNodes();
  virtual TGGraphNode* FindNode(const String& Caption) const = 0;
  // A new iterator over the nodes.
  virtual TIntf<IObjectIterator> GetNodes() const = 0;
  // Visited := Value on every node; weighted nodes get the unbounded weight, and while paths
  // are enumerated a path holding StartNode alone.
  virtual void InitializeNodes(TGGraphNode* StartNode, bool Value);
  virtual void RemovePredecessors(TGGraphNode* ANode);
  // The base step: fires OnRemoveNode and returns False. The handler may remove or extract
  // any node, the one being removed included, and clear the graph: a node it removes again
  // is not announced twice, and a node that left the graph during its handler is not touched
  // after it (its RemoveNode returns False).
  virtual bool RemoveNode(TGGraphNode* Node);
  bool RemoveNode(const String& Caption);
  // Takes the node out of the graph without freeing it; the caller owns it.
  virtual TGGraphNode* Extract(TGGraphNode* Node) = 0;
  virtual TGGraphNode* Extract(const String& Caption);
  // Every weighted node's Weight becomes its distance from StartNode (Dijkstra's algorithm,
  // ties in GetNodes order). EGraphException "Graph is not a weighted graph" when a node or
  // edge it reads is not weighted, and "Distance of node "%s" is out of range" when a node's
  // shortest distance leaves the 32-bit range or lands on GraphWeightUnbounded (which marks an
  // unreached node), naming the first such node taken. Paths are summed in 64 bits: a longer
  // path past the range does not matter where a shorter one fits.
  virtual void ShortestPath(TGGraphNode* StartNode);
  // Fills OrderedNodes (cleared first, unsorted) with the captions and nodes in topological
  // order and returns it; with nil, decides acyclicity without keeping a list (returns nil).
  virtual TStrings* TopologicalOrder(TStrings* OrderedNodes);
  // The topological order in a new list that the caller owns.
  std::unique_ptr<TStringList> TopologicalOrder();
  // InitializeNodes(StartNode, False), then DepthFirstSearch(StartNode).
  void TraverseFrom(TGGraphNode* StartNode);
  // ShortestPath that also fills every weighted node's ShortestPath list.
  void EnumerateShortestPaths(TGGraphNode* StartNode);
  // The next default node number.
  Integer NewNodeId() { return FNodeID++; }

  // Defines "NodeNEdges", written when the graph has nodes.
  void DefineProperties(TFiler* Filer) override;
  // A form read (ReadComponent) changes nothing until it has succeeded: Loading starts keeping
  // "Directed" and "NodeNEdges" aside (the nodes are read once into a scratch graph, which
  // checks them), Loaded applies them in the order read, LoadFailed drops them.
  void Loading() override;
  void Loaded() override;
  void LoadFailed() override;
  const TPropList& GetPropList() const override;

 protected:
  friend class TGGraphNode;
  friend class TGGraphEdge;
  friend class TGLinkedGraphNode;

  // A node or edge that handlers may free while a step runs, or a snapshot of nodes that a step
  // walks: what leaves the graph meanwhile (removed, extracted or freed; everything when the
  // graph is cleared) is marked Gone, or dropped from the snapshot (its entry set to nil, and the
  // snapshot's watch marked Gone), and the step does not touch it again. Removing marks the watch of an OnRemoveNode notification, which
  // is not repeated for its node; a nil Object without Removing learns the edge that links next.
  // A nil Graph watches nothing. Watches nest and close in reverse order (locals).
  class TWatch {
   public:
    TWatch(TGCustomGraph* Graph, TPersistent* Object, bool Removing = false);
    TWatch(TGCustomGraph* Graph, std::vector<TGGraphNode*>& Nodes);
    ~TWatch();
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;
    bool Gone() const { return FGone; }
    TPersistent* Object() const { return FObject; }

   private:
    friend class TGCustomGraph;
    TGCustomGraph* FGraph;
    TPersistent* FObject = nullptr;
    std::vector<TGGraphNode*>* FNodes = nullptr;
    bool FRemoving = false;
    bool FGone = false;
    TWatch* FOuter = nullptr;
  };

  virtual void Change();
  virtual void NodeChange(TGGraphNode* Node);
  virtual void TextChange(TGGraphNode* Node, String& NewCaption);
  // From another graph: its direction, nodes (of the same classes, copied by Assign) and edges,
  // node i of the source joined as node i of the copy.
  void DoAssign(TPersistent* Source) override;

  void StoreNodesProperty(TWriter* Writer);
  void LoadNodesProperty(TReader* Reader);
  // Reads the two lists of "NodeNEdges" into this (cleared) graph.
  void ReadNodesAndEdges(TReader* Reader);

  // Fires OnRemoveNode for Node (not again while its handler runs); false when Node left the
  // graph during the handler, which may have freed it: the caller must not touch it then.
  bool NotifyRemoveNode(TGGraphNode* Node);
  // A node or edge leaves the graph (it is extracted or freed); with nil everything leaves
  // (Clear). The watches on it are marked.
  void Leaving(const TPersistent* Object);
  // Edge is linked at both ends: the innermost watch waiting for a new edge learns it, before
  // any handler runs.
  void EdgeLinked(TGGraphEdge* Edge);
  // Runs Step for every node the graph holds now, in GetNodes order, passing over those that
  // left the graph in an earlier step (a handler a step calls may remove or free any node).
  void ForEachNode(const std::function<void(TGGraphNode*)>& Step);

  // What a form read in progress would change, in the order read: a new direction, or the
  // bytes of a "NodeNEdges" value (checked already) read under the direction before it.
  struct TStagedStep {
    bool Nodes = false;
    bool Directed = false;
    std::vector<uint8_t> Data;
  };
  struct TStagedRead {
    bool Directed = false;  // the direction as the steps so far leave it
    std::vector<TStagedStep> Steps;
  };
  std::unique_ptr<TStagedRead> FStaged;  // only while a form read is in progress

  // The node class, node numbering and node-insertion guard that concrete graphs manage.
  TGGraphNodeClass FNodeClass;
  Integer FNodeID = 0;
  bool FUpdatingNode = false;

 private:
  // Dijkstra's algorithm proper (ShortestPath runs it inside its update bracket).
  void RunShortestPath(TGGraphNode* StartNode);
  // InitializeNodes(StartNode, False) before a search from StartNode; EGraphException when a
  // change handler removed StartNode meanwhile.
  void InitializeSearch(TGGraphNode* StartNode);

  // The watches open on the graph, the innermost first.
  TWatch* FWatches = nullptr;
  bool FAcyclic = false;
  bool FDirected = false;
  bool FEnumeratingPaths = false;
  bool FNeedAcyclicCheck = true;
  TNotifyEvent FOnChange;
  TNodeNotifyEvent FOnNodeChange;
  Integer FUpdateCount = 0;
  Integer FUpdateNodesCount = 0;
  TNodeCaptionEvent FOnNodeCaptionChange;
  TNodeNotifyEvent FOnAddNode;
  TNodeNotifyEvent FOnRemoveNode;
};

// A graph that keeps its nodes in insertion order.
// Threads: one thread at a time (with its nodes and edges).
class TGGraph : public TGCustomGraph {
  KV_CLASS(TGGraph, TGCustomGraph)
 public:
  explicit TGGraph(TComponent* AOwner);
  ~TGGraph() override;

  Integer GetNodeCount() const override { return FNodes->GetCount(); }
  // Frees every node without notifications and restarts the node numbering.
  void Clear() override;
  // Lists the node (once) and makes this its graph, then the base step.
  void AddNode(TGGraphNode* ANode) override;
  // The first node with exactly this caption, or nil.
  TGGraphNode* FindNode(const String& Caption) const override;
  TIntf<IObjectIterator> GetNodes() const override;
  // Fires OnRemoveNode; frees the node when it is listed here and says whether it was.
  bool RemoveNode(TGGraphNode* Node) override;
  using TGCustomGraph::RemoveNode;
  TGGraphNode* Extract(TGGraphNode* Node) override;
  using TGCustomGraph::Extract;

  TIntf<TGGraphNodesEnumerator> GetEnumerator() const;
  // The node at Index in insertion order; EListError outside the list.
  TGGraphNode* GetNode(Integer Index) const { return FNodes->GetItem(Index); }

 private:
  std::unique_ptr<TGGraphNodes> FNodes;  // owns the nodes
};

// A graph whose nodes are found by caption in constant time: one node per caption (exact,
// case-sensitive). GetNodes walks the nodes in the table's slot order.
// Threads: one thread at a time (with its nodes and edges).
class TGLabelGraph : public TGCustomGraph {
  KV_CLASS(TGLabelGraph, TGCustomGraph)
 public:
  explicit TGLabelGraph(TComponent* AOwner);
  ~TGLabelGraph() override;

  Integer GetNodeCount() const override { return FNodes->GetCount(); }
  void Clear() override;
  // Stores the node under its caption; EListError "Duplicate node names not allowed" when
  // another node holds it.
  void AddNode(TGGraphNode* ANode) override;
  TGGraphNode* FindNode(const String& Caption) const override;
  TIntf<IObjectIterator> GetNodes() const override;
  // Frees Node when the table holds it; EGHashtableError "Table is empty" on an empty graph.
  bool RemoveNode(TGGraphNode* Node) override;
  using TGCustomGraph::RemoveNode;
  // Takes Node out when the table holds it (never raises); nil otherwise.
  TGGraphNode* Extract(TGGraphNode* Node) override;
  // Takes out the node stored under Caption; EGHashtableError "Table is empty" on an empty
  // graph.
  TGGraphNode* Extract(const String& Caption) override;
  // The node stored under Caption; EListError when there is none.
  TGGraphNode* GetNode(const String& Caption) const { return FNodes->Get(Caption); }

 protected:
  // Moves the node's entry to its new caption; EListError "Duplicate node names not allowed"
  // (nothing changed) when another node holds that caption.
  void TextChange(TGGraphNode* Node, String& NewCaption) override;

 private:
  std::unique_ptr<generics::TKvStringObjectHashTable<TGGraphNode>> FNodes;  // does not own
};

}  // namespace kv
