#include "common/graphs/ActivityNetwork.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/StreamTestKit.h"

using namespace kv;

namespace {

std::vector<String> Lines(const TStrings& L) {
  std::vector<String> lines;
  for (int32_t i = 0; i < L.GetCount(); ++i) lines.push_back(L.Get(i));
  return lines;
}

TAOEEvent* Event(TActivityNetwork& N, const String& Caption) { return As<TAOEEvent>(N.CreateNode(Caption)); }

TAOETask* Task(TAOEEvent* From, TAOEEvent* To, TGraphWeight Duration) {
  auto* task = As<TAOETask>(From->AddEdge(To));
  task->SetWeight(Duration);
  return task;
}

// S -> A (3), A -> F (4), S -> F (5), with the events added in the order given.
struct TChain {
  std::unique_ptr<TActivityNetwork> Net = New<TActivityNetwork>(nullptr);
  TAOEEvent *S, *A, *F;
  TAOETask *SA, *AF, *SF;
  explicit TChain(bool AddFBeforeA = false) {
    Net->SetDirected(true);
    S = Event(*Net, u"S");
    if (AddFBeforeA) {
      F = Event(*Net, u"F");
      A = Event(*Net, u"A");
    } else {
      A = Event(*Net, u"A");
      F = Event(*Net, u"F");
    }
    SA = Task(S, A, 3);
    AF = Task(A, F, 4);
    SF = Task(S, F, 5);
  }
};

}  // namespace

TEST(ActivityNetwork, TimesCriticalityAndThePathOfAChain) {
  for (bool fBeforeA : {false, true}) {
    TChain c(fBeforeA);
    TGraphWeight time = 0;
    auto path = c.Net->GetEarliestCompletionTime(c.S, c.F, time);
    EXPECT_EQ(Lines(*path), (std::vector<String>{u"S", u"A", u"F"}));  // the order comes from the tasks
    EXPECT_EQ(time, 7);
    EXPECT_EQ(c.S->GetEarliestEventTime(), 0);
    EXPECT_EQ(c.A->GetEarliestEventTime(), 3);
    EXPECT_EQ(c.F->GetEarliestEventTime(), 7);
    EXPECT_EQ(c.S->GetLatestEventTime(), 0);
    EXPECT_EQ(c.A->GetLatestEventTime(), 3);
    EXPECT_EQ(c.F->GetLatestEventTime(), 7);
    EXPECT_EQ(c.SF->GetEarliestStartTime(), 0);
    EXPECT_EQ(c.SF->GetLatestStartTime(), 2);
    EXPECT_EQ(c.SF->GetCriticality(), 2);
    EXPECT_EQ(c.SA->GetCriticality(), 0);
    EXPECT_EQ(c.AF->GetCriticality(), 0);
  }
  TChain c;
  TGraphWeight time = 0;
  EXPECT_EQ(Lines(*c.Net->GetEarliestCompletionTime(c.A, c.F, time)), (std::vector<String>{u"A", u"F"}));
  EXPECT_EQ(time, 4);
  TStringList given;
  given.Add(u"old");
  EXPECT_EQ(c.Net->GetEarliestCompletionTime(nullptr, nullptr, &given, time), &given);
  EXPECT_EQ(Lines(given), (std::vector<String>{u"S", u"A", u"F"}));
}

TEST(ActivityNetwork, CriticalActivitiesAreNamedAfterTheirEvents) {
  TChain c;
  TGraphWeight time = 0;
  auto critical = c.Net->GetCriticalActivities(c.S, c.F, time);
  EXPECT_EQ(Lines(*critical), (std::vector<String>{u"S --> A", u"A --> F"}));
  EXPECT_EQ(critical->GetObject(0), c.SA);
  EXPECT_EQ(time, 7);
  c.SF->SetName(u"shortcut");
  EXPECT_EQ(c.SF->GetName(), u"shortcut");
}

TEST(ActivityNetwork, TheCriticalGraphHoldsTheCriticalTasksAlone) {
  TChain c;
  auto critical = c.Net->GetCriticalGraph(c.S, c.F);
  ASSERT_TRUE(critical->GetDirected());
  ASSERT_EQ(critical->GetNodeCount(), 3);
  EXPECT_EQ(critical->GetNode(0)->GetCaption(), u"S");
  EXPECT_EQ(critical->GetNode(1)->GetCaption(), u"F");
  EXPECT_EQ(critical->GetNode(2)->GetCaption(), u"A");
  TAOEEvent* s = critical->GetNode(0);
  ASSERT_EQ(s->GetEdgeCount(), 1);
  auto* sa = As<TAOETask>(s->GetEdge(0));
  EXPECT_EQ(sa->GetToNode()->GetCaption(), u"A");
  EXPECT_EQ(sa->GetWeight(), 3);
  EXPECT_EQ(sa->GetName(), u"S --> A");
  auto* af = As<TAOETask>(critical->GetNode(2)->GetEdge(0));
  EXPECT_EQ(af->GetToNode(), critical->GetNode(1));
  EXPECT_EQ(af->GetWeight(), 4);
  EXPECT_EQ(critical->GetNode(1)->GetEdgeCount(), 0);

  // Into a network of one's own choosing, never into the network itself.
  auto into = New<TActivityNetwork>(nullptr);
  into->CreateNode(u"stale");
  EXPECT_EQ(c.Net->GetCriticalGraph(c.S, c.F, into.get()), into.get());
  EXPECT_EQ(into->GetNodeCount(), 3);
  EXPECT_THROW(c.Net->GetCriticalGraph(c.S, c.F, c.Net.get()), EGraphException);
  EXPECT_EQ(c.Net->GetNodeCount(), 3);
  EXPECT_THROW(c.Net->GetCriticalGraph(nullptr, c.F, into.get()), EArgumentNilException);
}

TEST(ActivityNetwork, PruningBehindTheFinishIsLinearAndKeepsUnreachableEvents) {
  auto net = New<TActivityNetwork>(nullptr);
  net->SetDirected(true);
  TAOEEvent* s = Event(*net, u"S");
  TAOEEvent* f = Event(*net, u"F");
  TAOEEvent* x = Event(*net, u"X");
  Task(s, x, 1);  // readied first, so emitted after everything behind F
  Task(s, f, 1);
  // Sixty diamonds behind F: every path through them would be 2^60 walks.
  TAOEEvent* join = f;
  for (int i = 0; i < 60; ++i) {
    TAOEEvent* up = Event(*net, u"U" + IntToStr(i));
    TAOEEvent* down = Event(*net, u"D" + IntToStr(i));
    TAOEEvent* next = Event(*net, u"J" + IntToStr(i));
    Task(join, up, 1);
    Task(join, down, 2);
    Task(up, next, 1);
    Task(down, next, 1);
    join = next;
  }
  TGraphWeight time = 0;
  auto path = net->GetEarliestCompletionTime(s, f, time);
  EXPECT_EQ(Lines(*path), (std::vector<String>{u"S", u"F", u"X"}));
  EXPECT_EQ(time, 1);
}

TEST(ActivityNetwork, EmptyCyclicUndirectedAndForeignNetworks) {
  auto net = New<TActivityNetwork>(nullptr);
  net->SetDirected(true);
  TGraphWeight time = 0;
  EXPECT_EQ(net->GetEarliestCompletionTime(nullptr, nullptr, time)->GetCount(), 0);
  EXPECT_EQ(time, GraphWeightUnbounded);

  TAOEEvent* a = Event(*net, u"A");
  TAOEEvent* b = Event(*net, u"B");
  Task(a, b, 1);
  Task(b, a, 1);
  int nodeChanges = 0;
  net->SetOnNodeChange([&](TObject*, TGGraphNode*) { ++nodeChanges; });
  try {
    net->GetEarliestCompletionTime(a, b, time);
    FAIL();
  } catch (const EGraphException& e) {
    EXPECT_EQ(e.Message(), u"Graph is not acyclic");
  }
  nodeChanges = 0;
  Task(a, b, 2);
  EXPECT_GT(nodeChanges, 0);  // the node brackets were closed

  auto undirected = New<TActivityNetwork>(nullptr);
  Task(Event(*undirected, u"A"), Event(*undirected, u"B"), 1);
  EXPECT_THROW(undirected->GetEarliestCompletionTime(nullptr, nullptr, time), EGraphException);

  // A node that is no event is refused before any time is computed.
  TChain c;
  c.S->SetEarliestEventTime(99);
  TGGraphNode::Create(TGGraphNode::StaticClass(), c.Net.get());
  EXPECT_THROW(c.Net->GetEarliestCompletionTime(c.S, c.F, time), EInvalidCast);
  EXPECT_EQ(c.S->GetEarliestEventTime(), 99);
  EXPECT_THROW(c.Net->GetNode(3), EInvalidCast);
  EXPECT_THROW(c.Net->GetNode(4), EListError);
}

TEST(ActivityNetwork, ChangeHandlersThatRemoveEventsStopTheTimes) {
  // The times end by telling each event's change; the handler, at the first event it hears
  // of, removes an event (nil: clears the network).
  struct TCase {
    const char* Name;
    TAOEEvent* TChain::*Victim;
    bool CriticalGraph;  // GetCriticalGraph, else GetEarliestCompletionTime
  };
  const TCase cases[] = {
      {"the start event goes", &TChain::S, false},
      {"the network is cleared", nullptr, false},
      {"the critical graph's finish event goes", &TChain::F, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TChain chain;
    TActivityNetwork* net = chain.Net.get();
    bool acted = false;
    net->SetOnNodeChange([&](TObject*, TGGraphNode*) {
      if (std::exchange(acted, true)) return;
      if (c.Victim) net->RemoveNode(chain.*c.Victim);
      else net->Clear();
    });
    auto critical = New<TActivityNetwork>(nullptr);
    TStringList path;
    TGraphWeight time = 0;
    try {
      if (c.CriticalGraph) net->GetCriticalGraph(chain.S, chain.F, critical.get());
      else net->GetEarliestCompletionTime(chain.S, chain.F, &path, time);
      ADD_FAILURE() << "no exception";
    } catch (const EGraphException& e) {
      EXPECT_EQ(e.Message(), u"Cannot complete the search: a change handler removed nodes from the graph");
    }
    EXPECT_TRUE(acted);
    EXPECT_EQ(path.GetCount(), 0);  // no freed event is named
    EXPECT_EQ(critical->GetNodeCount(), 0);
  }
}

// Times and durations are 32-bit: a finite time that would leave that range, forwards (a
// sum of durations) or backwards (a latest time less a negative duration, named by the event
// the task leaves), or land on the no-bound marker, raises naming its event. Times at the
// bound are kept.
TEST(ActivityNetwork, TimesAtAndPastThe32BitBound) {
  struct TCase {
    const char* Name;
    TGraphWeight SA, AF;  // S -> A -> F
    TGraphWeight AX;      // A -> X -> F with X -> F lasting 0, when AX is not 0
    const char16_t* Raised;
    TGraphWeight Finish;
  };
  const TCase cases[] = {
      {"two tasks past the bound", 2000000000, 200000000, 0, u"Time of event \"F\" is out of range", 0},
      {"onto the no-bound marker", 2147483000, 647, 0, u"Time of event \"F\" is out of range", 0},
      {"one below the marker", 2147483000, 646, 0, nullptr, 2147483646},
      {"latest time past the bound", 2000000000, 100000000, -200000000,
       u"Time of event \"A\" is out of range", 0},
      {"latest time onto the marker", 2147483000, 0, -647, u"Time of event \"A\" is out of range", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto net = New<TActivityNetwork>(nullptr);
    net->SetDirected(true);
    TAOEEvent* s = Event(*net, u"S");
    TAOEEvent* a = Event(*net, u"A");
    TAOEEvent* f = Event(*net, u"F");
    Task(s, a, c.SA);
    TAOETask* af = Task(a, f, c.AF);
    if (c.AX != 0) {
      TAOEEvent* x = Event(*net, u"X");
      Task(a, x, c.AX);
      Task(x, f, 0);
    }
    TGraphWeight time = 0;
    try {
      auto path = net->GetEarliestCompletionTime(s, f, time);
      EXPECT_EQ(c.Raised, nullptr) << "nothing raised";
      EXPECT_EQ(time, c.Finish);
      EXPECT_EQ(f->GetLatestEventTime(), c.Finish);
      EXPECT_EQ(af->GetCriticality(), 0);
    } catch (const EGraphException& e) {
      EXPECT_EQ(e.Message(), String(c.Raised ? c.Raised : u"(nothing expected)"));
    }
  }
}

// A time past the 32-bit range raises only where times are asked for: a copy of the network,
// its topological order and its acyclicity need none; and a cyclic network is refused as such.
TEST(ActivityNetwork, TimesPastTheBoundRaiseOnlyWhenTimesAreComputed) {
  struct TCase {
    const char* Name;
    std::vector<std::tuple<int, int, TGraphWeight>> Tasks;  // between S, A, B, F
    bool Acyclic;
    std::vector<String> Order;
    const char16_t* Raised;  // by GetEarliestCompletionTime
  };
  const TCase cases[] = {
      {"a chain past the bound", {{0, 1, 2000000000}, {1, 3, 2000000000}}, true, {u"B", u"S", u"A", u"F"},
       u"Time of event \"F\" is out of range"},
      {"a task onto the no-bound marker", {{0, 3, 2147483647}}, true, {u"B", u"A", u"S", u"F"},
       u"Time of event \"F\" is out of range"},
      {"past the bound into a cycle", {{0, 1, 2147483647}, {1, 2, 1}, {2, 1, 1}}, false, {u"F", u"S"},
       u"Graph is not acyclic"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto net = New<TActivityNetwork>(nullptr);
    net->SetDirected(true);
    const std::vector<TAOEEvent*> events{Event(*net, u"S"), Event(*net, u"A"), Event(*net, u"B"), Event(*net, u"F")};
    for (auto [from, to, duration] : c.Tasks) Task(events[static_cast<size_t>(from)], events[static_cast<size_t>(to)], duration);
    auto copy = New<TActivityNetwork>(nullptr);
    copy->Assign(net.get());
    EXPECT_EQ(copy->IsAcyclic(), c.Acyclic);
    EXPECT_EQ(Lines(*net->TopologicalOrder()), c.Order);
    EXPECT_EQ(net->IsAcyclic(), c.Acyclic);
    TGraphWeight time = 0;
    try {
      net->GetEarliestCompletionTime(nullptr, nullptr, time);
      FAIL() << "nothing raised";
    } catch (const EGraphException& e) {
      EXPECT_EQ(e.Message(), String(c.Raised));
    }
  }
}

// No bound stays no bound: an event with no task out of it that is not last keeps 2147483647,
// and so do the latest start and the criticality of a task into it.
TEST(ActivityNetwork, NoBoundStaysNoBound) {
  auto net = New<TActivityNetwork>(nullptr);
  net->SetDirected(true);
  TAOEEvent* s = Event(*net, u"S");
  TAOEEvent* side = Event(*net, u"Side");
  TAOEEvent* f = Event(*net, u"F");
  Task(s, f, 2000000000);  // readies F before Side, so F is last in the order
  TAOETask* dead = Task(s, side, 5);
  TAOETask* negative = Task(s, side, -5);
  TGraphWeight time = 0;
  net->GetEarliestCompletionTime(s, f, time);
  EXPECT_EQ(time, 2000000000);
  EXPECT_EQ(side->GetLatestEventTime(), GraphWeightUnbounded);
  for (TAOETask* task : {dead, negative}) {
    EXPECT_EQ(task->GetLatestStartTime(), GraphWeightUnbounded);
    EXPECT_EQ(task->GetCriticality(), GraphWeightUnbounded);
  }
  // Set by hand, two times can be further apart than 32 bits hold.
  dead->SetEarliestStartTime(-2000000000);
  dead->SetLatestStartTime(2000000000);
  try {
    dead->GetCriticality();
    FAIL() << "nothing raised";
  } catch (const EGraphException& e) {
    EXPECT_EQ(e.Message(), u"Criticality of task \"S --> Side\" is out of range");
  }
}

TEST(ActivityNetwork, StreamingKeepsTimesAndStoredNames) {
  TChain c;
  TGraphWeight time = 0;
  c.Net->GetEarliestCompletionTime(c.S, c.F, time);
  c.SA->SetName(u"dig");
  TMemoryStream stream;
  WriteComponent(&stream, c.Net.get());
  auto back = New<TActivityNetwork>(nullptr);
  stream.SetPosition(0);
  ReadComponent(&stream, back.get());
  ASSERT_TRUE(back->GetDirected());
  ASSERT_EQ(back->GetNodeCount(), 3);
  TAOEEvent* f = back->GetNode(2);
  EXPECT_EQ(f->GetCaption(), u"F");
  EXPECT_EQ(f->GetEarliestEventTime(), 7);
  EXPECT_EQ(f->GetLatestEventTime(), 7);
  auto* sa = As<TAOETask>(back->GetNode(0)->GetEdge(0));
  auto* sf = As<TAOETask>(back->GetNode(0)->GetEdge(1));
  EXPECT_EQ(sa->GetName(), u"dig");
  EXPECT_EQ(sf->GetLatestStartTime(), 2);
  EXPECT_EQ(sf->GetWeight(), 5);
  // Never asked for, so written empty; the default name comes back when asked.
  back->GetNode(0)->SetCaption(u"Start");
  EXPECT_EQ(sf->GetName(), u"Start --> F");
}

// A network stream that fails anywhere (every cut of a good one) leaves the network as it was:
// its written form, direction, events and their times.
TEST(ActivityNetwork, FailedStreamReadsLeaveTheNetwork) {
  TChain c;
  TGraphWeight time = 0;
  c.Net->GetEarliestCompletionTime(c.S, c.F, time);
  TBytesStream good;
  WriteComponent(&good, c.Net.get());
  auto target = New<TActivityNetwork>(nullptr);
  target->CreateNode(u"Keep");
  const TBytes before = streamtest::WrittenForm(target.get());
  TGGraphNode* keep = target->GetNode(0);
  for (size_t cut = 1; cut < good.Bytes().size(); ++cut) {
    TBytesStream part(TBytes(good.Bytes().begin(), good.Bytes().begin() + static_cast<ptrdiff_t>(cut)));
    EXPECT_ANY_THROW(ReadComponent(&part, target.get())) << cut;
    ASSERT_EQ(streamtest::WrittenForm(target.get()), before) << cut;
  }
  EXPECT_FALSE(target->GetDirected());
  EXPECT_EQ(target->GetNode(0), keep);
  good.SetPosition(0);
  ReadComponent(&good, target.get());
  EXPECT_EQ(target->GetNode(2)->GetEarliestEventTime(), 7);
}
