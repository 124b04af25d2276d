#include "common/graphs/ActivityNetwork.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "common/graphs/GGraphDetail.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"

namespace kv {

using graphdetail::CollectNodes;
using graphdetail::TFinally;

namespace {

struct TActivityClassRegistration {
  TActivityClassRegistration() {
    RegisterClass(TAOEEvent::StaticClass());
    RegisterClass(TAOETask::StaticClass());
    RegisterClass(TActivityNetwork::StaticClass());
  }
};
const TActivityClassRegistration ActivityClassRegistration;

// Drops from L the lines before StartEvent (all of them when it is not listed) and every event
// reachable from FinishEvent. The events reachable from FinishEvent follow it in a topological
// order, so this is what walking the tasks out of FinishEvent and deleting each event found
// further down the list gives; each event is visited once, however many paths lead to it.
void TrimPath(TStrings& L, const TAOEEvent* StartEvent, TAOEEvent* FinishEvent) {
  const Integer count = L.GetCount();
  Integer first = 0;
  if (StartEvent)
    while (first < count && L.GetObject(first) != StartEvent) ++first;
  std::unordered_set<const TGGraphNode*> reachable;
  if (FinishEvent) {
    std::vector<const TGGraphNode*> pending{FinishEvent};
    while (!pending.empty()) {
      const TGGraphNode* event = pending.back();
      pending.pop_back();
      for (const TGGraphEdge* task : event->GetEdges())
        if (reachable.insert(task->GetToNode()).second) pending.push_back(task->GetToNode());
    }
  }
  if (first == 0 && reachable.empty()) return;
  std::vector<std::pair<String, TObject*>> kept;
  for (Integer i = first; i < count; ++i) {
    TObject* event = L.GetObject(i);
    if (!reachable.count(static_cast<const TGGraphNode*>(static_cast<TGGraphNode*>(event))))
      kept.emplace_back(L.Get(i), event);
  }
  L.BeginUpdate();
  TFinally closing{[&L] { L.EndUpdate(); }};
  L.Clear();
  for (auto& [caption, event] : kept) L.AddObject(caption, event);
}

// Time + Offset for Event. No bound plus anything stays no bound; a finite time whose sum leaves
// the 32-bit range or lands on the no-bound marker raises EGraphException naming the event.
TGraphWeight OffsetTime(TGraphWeight Time, int64_t Offset, const TGGraphNode* Event) {
  if (Time == GraphWeightUnbounded) return GraphWeightUnbounded;
  TGraphWeight result;
  if (!FiniteWeight(Time + Offset, result)) throw EGraphException(graphmsg::SEventTimeOutOfRange, {Event->GetCaption()});
  return result;
}

// The latest start of Task: its target's latest time less its duration. Event names the event
// whose time the result bounds.
TGraphWeight LatestStart(const TAOETask* Task, const TGGraphNode* Event) {
  const auto* target = static_cast<const TAOEEvent*>(Task->GetToNode());
  return OffsetTime(target->GetLatestEventTime(), -int64_t{Task->GetWeight()}, Event);
}

}  // namespace

// ---- TAOEEvent ------------------------------------------------------------------------------

TAOEEvent::TAOEEvent(TGCustomGraph* AGraph) : TWeightedNode(AGraph) {}
TAOEEvent::~TAOEEvent() = default;

void TAOEEvent::WriteData(TWriter* Writer) {
  TWeightedNode::WriteData(Writer);
  Writer->WriteInteger(FEarliestEventTime);
  Writer->WriteInteger(FLatestEventTime);
}

void TAOEEvent::ReadData(TReader* Reader) {
  TWeightedNode::ReadData(Reader);
  FEarliestEventTime = Reader->ReadInteger();
  FLatestEventTime = Reader->ReadInteger();
}

TGGraphEdge* TAOEEvent::NewEdge(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) {
  return TGGraphEdge::Create(TAOETask::StaticClass(), NodeFrom, NodeTo);
}

const TPropList& TAOEEvent::GetPropList() const {
  using T = TAOEEvent;
  static const TPropList props(
      TWeightedNode::GetPropList(),
      {
          Property<T>(u"EarliestEventTime", &T::GetEarliestEventTime, &T::SetEarliestEventTime),
          Property<T>(u"LatestEventTime", &T::GetLatestEventTime, &T::SetLatestEventTime),
      });
  return props;
}

// ---- TAOETask -------------------------------------------------------------------------------

TAOETask::TAOETask(TGGraphNode* NodeFrom, TGGraphNode* NodeTo) : TWeightedEdge(NodeFrom, NodeTo) {}
TAOETask::TAOETask(const TGGraphEdgeEnds* Ends) : TWeightedEdge(Ends) {}
TAOETask::~TAOETask() = default;

const String& TAOETask::GetName() {
  if (FName.empty()) FName = DerivedName();
  return FName;
}

String TAOETask::DerivedName() const {
  const String from = GetFromNode() ? GetFromNode()->GetCaption() : String();
  const String to = GetToNode() ? GetToNode()->GetCaption() : String();
  return from + u" --> " + to;
}

TGraphWeight TAOETask::GetCriticality() const {
  if (FLatestStartTime == GraphWeightUnbounded) return GraphWeightUnbounded;
  TGraphWeight result;
  if (!FiniteWeight(int64_t{FLatestStartTime} - FEarliestStartTime, result))
    throw EGraphException(graphmsg::STaskCriticalityOutOfRange, {FName.empty() ? DerivedName() : FName});
  return result;
}

void TAOETask::WriteData(TWriter* Writer) {
  TWeightedEdge::WriteData(Writer);
  Writer->WriteString(FName);
  Writer->WriteInteger(FEarliestStartTime);
  Writer->WriteInteger(FLatestStartTime);
}

void TAOETask::ReadData(TReader* Reader) {
  TWeightedEdge::ReadData(Reader);
  FName = Reader->ReadString();
  FEarliestStartTime = Reader->ReadInteger();
  FLatestStartTime = Reader->ReadInteger();
}

const TPropList& TAOETask::GetPropList() const {
  using T = TAOETask;
  static const TPropList props(
      TWeightedEdge::GetPropList(),
      {
          Property<T>(u"EarliestStartTime", &T::GetEarliestStartTime, &T::SetEarliestStartTime),
          Property<T>(u"LatestStartTime", &T::GetLatestStartTime, &T::SetLatestStartTime),
          Property<T>(u"Name", &T::GetName, &T::SetName),
      });
  return props;
}

// ---- TActivityNetwork -----------------------------------------------------------------------

TActivityNetwork::TActivityNetwork(TComponent* AOwner) : TGGraph(AOwner) { FNodeClass = TAOEEvent::StaticClass(); }

void TActivityNetwork::ModifySuccessor(TGGraphNode* Node, TGGraphNode* Successor, TGGraphEdge* Edge) {
  TGGraph::ModifySuccessor(Node, Successor, Edge);
  auto* from = dynamic_cast<TAOEEvent*>(Node);
  auto* to = dynamic_cast<TAOEEvent*>(Successor);
  auto* task = dynamic_cast<TAOETask*>(Edge);
  if (!from || !to || !task) return;
  // A time past the 32-bit range (or onto the no-bound marker) is later than every time the
  // range holds; it is kept as the marker, which the events after it inherit. An order or an
  // acyclicity check asks for no time and raises nothing for it: the times raise, once the
  // network is known to be acyclic (ComputeTimes). A sum below the range never raises a time.
  TGraphWeight time = GraphWeightUnbounded;
  if (from->GetEarliestEventTime() != GraphWeightUnbounded) {
    const int64_t sum = int64_t{from->GetEarliestEventTime()} + task->GetWeight();
    if (sum <= to->GetEarliestEventTime()) return;
    if (!FiniteWeight(sum, time)) time = GraphWeightUnbounded;
  }
  to->SetEarliestEventTime(time);
}

void TActivityNetwork::ComputeTimes(TStrings& L) {
  BeginUpdateNodes();
  TFinally closing{[this] { EndUpdateNodes(); }};
  const std::vector<TGGraphNode*> nodes = CollectNodes(*this);
  // Every element is checked before any time is computed.
  std::vector<TAOEEvent*> events;
  events.reserve(nodes.size());
  for (TGGraphNode* node : nodes) {
    events.push_back(As<TAOEEvent>(node));
    for (TGGraphEdge* edge : node->GetEdges()) As<TAOETask>(edge);
  }
  for (TAOEEvent* event : events) event->SetEarliestEventTime(0);

  // Forward pass, through ModifySuccessor.
  TopologicalOrder(&L);
  if (!IsAcyclic()) throw EGraphException(String(graphmsg::SNotAcyclic));
  // The first event in the order whose earliest time left the range: its own time, as every
  // event before it has a time in the range.
  for (Integer k = 0; k < L.GetCount(); ++k) {
    const auto* event = static_cast<TAOEEvent*>(static_cast<TGGraphNode*>(L.GetObject(k)));
    if (event->GetEarliestEventTime() == GraphWeightUnbounded)
      throw EGraphException(graphmsg::SEventTimeOutOfRange, {event->GetCaption()});
  }

  // Backward pass: from the last event in the order, the latest time an event can occur
  // without delaying its successors.
  const Integer count = L.GetCount();
  for (Integer k = count - 1; k >= 0; --k) {
    auto* event = static_cast<TAOEEvent*>(static_cast<TGGraphNode*>(L.GetObject(k)));
    TGraphWeight latest = k == count - 1 ? event->GetEarliestEventTime() : GraphWeightUnbounded;
    for (TGGraphEdge* edge : event->GetEdges()) {
      const TGraphWeight t = LatestStart(static_cast<TAOETask*>(edge), event);
      if (t < latest) latest = t;
    }
    event->SetLatestEventTime(latest);
  }

  for (TAOEEvent* event : events)
    for (TGGraphEdge* edge : event->GetEdges()) {
      auto* task = static_cast<TAOETask*>(edge);
      task->SetEarliestStartTime(event->GetEarliestEventTime());
      task->SetLatestStartTime(LatestStart(task, event));
    }
}

TStrings* TActivityNetwork::GetEarliestCompletionTime(TAOEEvent* StartEvent, TAOEEvent* FinishEvent, TStrings* Path,
                                                      TGraphWeight& PathTime) {
  if (!Path) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  {
    // ComputeTimes ends by closing the nodes' brackets, which tells each node's change
    // handlers; one that removes nodes leaves the order naming freed nodes: it is dropped.
    std::vector<TGGraphNode*> nodes = CollectNodes(*this);
    const TWatch watch(this, nodes);
    ComputeTimes(*Path);
    if (watch.Gone()) {
      Path->Clear();
      throw EGraphException(String(graphmsg::SNodesLeftDuringSearch));
    }
  }
  TrimPath(*Path, StartEvent, FinishEvent);
  if (Path->GetCount() == 0) {
    PathTime = GraphWeightUnbounded;
  } else {
    const auto* first = static_cast<TAOEEvent*>(static_cast<TGGraphNode*>(Path->GetObject(0)));
    const auto* last = static_cast<TAOEEvent*>(static_cast<TGGraphNode*>(Path->GetObject(Path->GetCount() - 1)));
    PathTime = OffsetTime(last->GetEarliestEventTime(), -int64_t{first->GetEarliestEventTime()}, last);
  }
  return Path;
}

std::unique_ptr<TStringList> TActivityNetwork::GetEarliestCompletionTime(TAOEEvent* StartEvent,
                                                                         TAOEEvent* FinishEvent,
                                                                         TGraphWeight& PathTime) {
  auto path = std::make_unique<TStringList>();
  GetEarliestCompletionTime(StartEvent, FinishEvent, path.get(), PathTime);
  return path;
}

TStrings* TActivityNetwork::GetCriticalActivities(TAOEEvent* StartEvent, TAOEEvent* FinishEvent, TStrings* Path,
                                                  TGraphWeight& PathTime) {
  GetEarliestCompletionTime(StartEvent, FinishEvent, Path, PathTime);
  Path->Clear();
  for (TGGraphNode* node : CollectNodes(*this))
    for (TGGraphEdge* edge : node->GetEdges()) {
      auto* task = static_cast<TAOETask*>(edge);
      if (task->GetCriticality() == 0) Path->AddObject(task->GetName(), task);
    }
  return Path;
}

std::unique_ptr<TStringList> TActivityNetwork::GetCriticalActivities(TAOEEvent* StartEvent, TAOEEvent* FinishEvent,
                                                                     TGraphWeight& PathTime) {
  auto path = std::make_unique<TStringList>();
  GetCriticalActivities(StartEvent, FinishEvent, path.get(), PathTime);
  return path;
}

TActivityNetwork* TActivityNetwork::GetCriticalGraph(TAOEEvent* StartEvent, TAOEEvent* FinishEvent,
                                                     TActivityNetwork* CGraph) {
  if (!CGraph || !StartEvent || !FinishEvent) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  // Clearing the result would free the events the copy is made from.
  if (CGraph == this) throw EGraphException(String(graphmsg::SCriticalGraphIsSelf));
  CGraph->BeginUpdate();
  TFinally closing{[CGraph] { CGraph->EndUpdate(); }};
  {
    TGraphWeight pathTime = 0;
    GetEarliestCompletionTime(StartEvent, FinishEvent, pathTime);
  }
  CGraph->Clear();
  CGraph->SetDirected(true);
  CGraph->CreateNode(StartEvent->GetCaption())->Assign(StartEvent);
  CGraph->CreateNode(FinishEvent->GetCaption())->Assign(FinishEvent);
  const auto copyOf = [CGraph](TGGraphNode* event) {
    TGGraphNode* copy = CGraph->FindNode(event->GetCaption());
    if (!copy) {
      copy = CGraph->CreateNode(event->GetCaption());
      copy->Assign(event);
    }
    return copy;
  };
  for (TGGraphNode* node : CollectNodes(*this))
    for (TGGraphEdge* edge : node->GetEdges()) {
      auto* task = static_cast<TAOETask*>(edge);
      if (task->GetCriticality() != 0) continue;
      TGGraphNode* from = copyOf(task->GetFromNode());
      TGGraphNode* to = copyOf(task->GetToNode());
      from->AddEdge(to)->Assign(task);
    }
  return CGraph;
}

std::unique_ptr<TActivityNetwork> TActivityNetwork::GetCriticalGraph(TAOEEvent* StartEvent, TAOEEvent* FinishEvent) {
  if (!StartEvent || !FinishEvent) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  std::unique_ptr<TActivityNetwork> result = New<TActivityNetwork>(GetOwner());
  GetCriticalGraph(StartEvent, FinishEvent, result.get());
  return result;
}

}  // namespace kv
