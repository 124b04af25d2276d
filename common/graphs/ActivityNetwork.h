// The critical-path method on activity-on-edge networks: a directed acyclic graph whose nodes
// are events (points in time) and whose edges are tasks lasting their weight. The network
// computes the earliest and latest time of every event and the earliest and latest start of
// every task; tasks whose two start times coincide are critical.
//
// Times are 32-bit, with 2147483647 (GraphWeightUnbounded) standing for "no bound": no bound
// plus or minus a duration stays no bound. A sum or difference of finite times and durations
// that leaves the 32-bit range, or lands on the no-bound marker, raises EGraphException
// "Time of event "%s" is out of range" naming the event whose time it is.
// Threads: a network, its events and its tasks are used from one thread at a time.
#pragma once

#include <memory>

#include "common/graphs/GGraph.h"

namespace kv {

class TStrings;
class TStringList;

// An event: a point in time with its earliest and latest time.
// Threads: one thread at a time, with its network.
class TAOEEvent : public TWeightedNode {
  KV_CLASS(TAOEEvent, TWeightedNode)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  explicit TAOEEvent(TGCustomGraph* AGraph);
  ~TAOEEvent() override;

  TGraphWeight GetEarliestEventTime() const { return FEarliestEventTime; }
  void SetEarliestEventTime(TGraphWeight Value) { FEarliestEventTime = Value; }
  TGraphWeight GetLatestEventTime() const { return FLatestEventTime; }
  void SetLatestEventTime(TGraphWeight Value) { FLatestEventTime = Value; }

  void WriteData(TWriter* Writer) override;
  void ReadData(TReader* Reader) override;
  // Events are joined by tasks.
  TGGraphEdge* NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) override;
  const TPropList& GetPropList() const override;

 private:
  TGraphWeight FEarliestEventTime = 0;
  TGraphWeight FLatestEventTime = 0;
};

// A task: an edge whose weight is its duration.
// Threads: one thread at a time, with its network.
class TAOETask : public TWeightedEdge {
  KV_CLASS(TAOETask, TWeightedEdge)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  TAOETask(TGGraphNode* NodeFrom, TGGraphNode* NodeTo);
  explicit TAOETask(const TGGraphEdgeEnds* Ends);
  ~TAOETask() override;

  TGraphWeight GetEarliestStartTime() const { return FEarliestStartTime; }
  void SetEarliestStartTime(TGraphWeight Value) { FEarliestStartTime = Value; }
  TGraphWeight GetLatestStartTime() const { return FLatestStartTime; }
  void SetLatestStartTime(TGraphWeight Value) { FLatestStartTime = Value; }
  // The stored name; when none is stored, "<from caption> --> <to caption>" is stored first.
  const String& GetName();
  void SetName(const String& Value) { FName = Value; }
  // LatestStartTime - EarliestStartTime: 0 on the critical path; no bound when the latest start
  // has none. EGraphException "Criticality of task "%s" is out of range" when the difference of
  // two set times leaves the 32-bit range or lands on the no-bound marker.
  TGraphWeight GetCriticality() const;

  void WriteData(TWriter* Writer) override;
  void ReadData(TReader* Reader) override;
  const TPropList& GetPropList() const override;

 private:
  // "<from caption> --> <to caption>".
  String DerivedName() const;

  TGraphWeight FEarliestStartTime = 0;
  TGraphWeight FLatestStartTime = 0;
  String FName;
};

// The activity network. It starts undirected like every graph; the computations need Directed.
// Threads: one thread at a time (with its events and tasks).
class TActivityNetwork : public TGGraph {
  KV_CLASS(TActivityNetwork, TGGraph)
 public:
  explicit TActivityNetwork(TComponent* AOwner);

  // The common step, then the forward pass: the successor's earliest time rises to the
  // node's earliest time plus the task's duration when that is later. A time past the 32-bit
  // range is kept as GraphWeightUnbounded, without an error: a topological order or an
  // acyclicity check on the network needs no time (the computations below raise for it).
  void ModifySuccessor(TGGraphNode* Node, TGGraphNode* Successor, TGGraphEdge* Edge) override;
  // The event at Index; EInvalidCast for a node of another class, EListError outside the list.
  TAOEEvent* GetNode(Integer Index) const { return As<TAOEEvent>(TGGraph::GetNode(Index)); }

  // Computes every event and task time, then fills Path (cleared first) with the events in
  // topological order from StartEvent to FinishEvent (either may be nil: that end is not
  // trimmed) and returns it. PathTime is the earliest time of the last event minus that of
  // the first, or GraphWeightUnbounded for an empty path. EGraphException "Graph is not
  // acyclic" for a cyclic or undirected network; EInvalidCast for a node that is not an event
  // or an edge that is not a task; EGraphException "Time of event "%s" is out of range" for a
  // time that leaves the 32-bit range.
  TStrings* GetEarliestCompletionTime(TAOEEvent* StartEvent, TAOEEvent* FinishEvent, TStrings* Path,
                                      TGraphWeight& PathTime);
  std::unique_ptr<TStringList> GetEarliestCompletionTime(TAOEEvent* StartEvent, TAOEEvent* FinishEvent,
                                                         TGraphWeight& PathTime);
  // As GetEarliestCompletionTime, then Path lists every critical task of the network (its
  // name, with the task as object), nodes in GetNodes order and tasks in list order.
  TStrings* GetCriticalActivities(TAOEEvent* StartEvent, TAOEEvent* FinishEvent, TStrings* Path,
                                  TGraphWeight& PathTime);
  std::unique_ptr<TStringList> GetCriticalActivities(TAOEEvent* StartEvent, TAOEEvent* FinishEvent,
                                                     TGraphWeight& PathTime);
  // Replaces CGraph's content by the critical sub-network: copies of StartEvent, FinishEvent
  // and the ends of every critical task, joined by copies of those tasks (captions and
  // weights). Both events are required (EArgumentNilException); CGraph must be another
  // network (EGraphException).
  TActivityNetwork* GetCriticalGraph(TAOEEvent* StartEvent, TAOEEvent* FinishEvent, TActivityNetwork* CGraph);
  // The same into a new network with this network's owner, which owns it from its creation
  // (free the result before the owner, or release it).
  std::unique_ptr<TActivityNetwork> GetCriticalGraph(TAOEEvent* StartEvent, TAOEEvent* FinishEvent);

 private:
  // The forward and backward passes and the task times; L receives the topological order.
  void ComputeTimes(TStrings& L);
};

}  // namespace kv
