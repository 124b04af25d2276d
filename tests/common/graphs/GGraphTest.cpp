#include "common/graphs/GGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/StreamTestKit.h"

using namespace kv;

namespace {

std::unique_ptr<TGGraph> MakeGraph(bool Directed) {
  auto g = New<TGGraph>(nullptr);
  g->SetDirected(Directed);
  return g;
}

// A label graph or an insertion-ordered graph, directed or not.
std::unique_ptr<TGCustomGraph> MakeAnyGraph(bool Labelled, bool Directed) {
  std::unique_ptr<TGCustomGraph> g;
  if (Labelled)
    g = New<TGLabelGraph>(nullptr);
  else
    g = New<TGGraph>(nullptr);
  g->SetDirected(Directed);
  return g;
}

TWeightedNode* AddWeighted(TGCustomGraph& G, const String& Caption) {
  auto* node = static_cast<TWeightedNode*>(TGGraphNode::Create(TWeightedNode::StaticClass(), &G));
  node->SetCaption(Caption);
  return node;
}

TWeightedEdge* Link(TGGraphNode* From, TGGraphNode* To, TGraphWeight Weight) {
  auto* edge = As<TWeightedEdge>(From->AddEdge(To));
  edge->SetWeight(Weight);
  return edge;
}

std::vector<String> Lines(const TStrings& L) {
  std::vector<String> lines;
  for (int32_t i = 0; i < L.GetCount(); ++i) lines.push_back(L.Get(i));
  return lines;
}

// Captions, classes, degrees and edges (target caption and weight) in node order: what a copy
// or a streamed graph must reproduce.
String Describe(const TGCustomGraph& G) {
  String s = G.GetDirected() ? u"directed;" : u"undirected;";
  for (TIntf<IObjectIterator> it = G.GetNodes(); it->HasMoreElements();) {
    auto* n = static_cast<TGGraphNode*>(it->NextElement());
    s += n->GetCaption() + u":" + n->ClassName() + u":" + IntToStr(n->GetInDegree());
    if (auto* w = dynamic_cast<TWeightedNode*>(n)) s += u":w" + IntToStr(w->GetWeight());
    s += u"[";
    for (TGGraphEdge* e : n->GetEdges()) {
      s += e->GetFromNode()->GetCaption() + u">" + e->GetToNode()->GetCaption();
      if (auto* w = dynamic_cast<TWeightedEdge*>(e)) s += u"=" + IntToStr(w->GetWeight());
      s += u",";
    }
    s += u"];";
  }
  return s;
}

template <class G>
void RoundTrip(TGCustomGraph& Source, G& Target) {
  TMemoryStream stream;
  WriteComponent(&stream, &Source);
  stream.SetPosition(0);
  ReadComponent(&stream, &Target);
}

// A component stream of a graph of class GraphClass whose "NodeNEdges" lists the given
// nodes (class, caption) and one plain edge from node 0 to node ToOrdinal.
std::unique_ptr<TMemoryStream> Crafted(const String& GraphClass, const std::vector<std::pair<String, String>>& Nodes,
                                       int ToOrdinal) {
  auto s = std::make_unique<TMemoryStream>();
  TWriter w(s.get());
  w.WriteSignature();
  w.WriteStr(GraphClass);
  w.WriteStr(u"");
  w.WritePropName(u"NodeNEdges");
  w.WriteListBegin();
  for (const auto& [cls, caption] : Nodes) {
    w.WriteString(cls);
    w.WriteString(caption);
  }
  w.WriteListEnd();
  w.WriteListBegin();
  w.WriteString(u"TGGraphEdge");
  w.WriteInteger(0);
  w.WriteInteger(ToOrdinal);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  s->SetPosition(0);
  return s;
}

}  // namespace

// ---- model ------------------------------------------------------------------------------

TEST(GGraph, SelfLoopsAndEdgesAreListedAndCountedAsEachKindKeepsThem) {
  auto g = MakeGraph(true);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  a->AddEdge(a);
  a->AddEdge(b);
  EXPECT_EQ(a->GetEdgeCount(), 2);
  EXPECT_EQ(a->GetInDegree(), 1);
  EXPECT_EQ(b->GetEdgeCount(), 0);
  EXPECT_EQ(b->GetInDegree(), 1);
  const String directed = Describe(*g);

  auto native = MakeGraph(false);
  TGGraphNode* na = native->CreateNode(u"A");
  TGGraphNode* nb = native->CreateNode(u"B");
  na->AddEdge(na);
  na->AddEdge(nb);

  // Switching kinds gives exactly what a graph built as that kind holds, also for the loop.
  g->SetDirected(false);
  EXPECT_EQ(a->GetEdgeCount(), 2);
  EXPECT_EQ(a->GetInDegree(), 2);  // one for the loop, one for A-B
  EXPECT_EQ(b->GetEdgeCount(), 1);
  EXPECT_EQ(b->GetInDegree(), 1);
  EXPECT_EQ(Describe(*g), Describe(*native));
  g->SetDirected(true);
  EXPECT_EQ(Describe(*g), directed);
  g->SetDirected(false);
  g->SetDirected(true);
  EXPECT_EQ(Describe(*g), directed);
}

TEST(GGraph, LinkedNodesListIncomingEdgesWhileDirectedAlsoAfterASwitch) {
  auto g = MakeGraph(false);
  auto* a = TGGraphNode::Create(TGLinkedGraphNode::StaticClass(), g.get());
  auto* b = static_cast<TGLinkedGraphNode*>(TGGraphNode::Create(TGLinkedGraphNode::StaticClass(), g.get()));
  a->AddEdge(b);
  EXPECT_EQ(b->GetInEdges().GetCount(), 0);
  g->SetDirected(true);
  ASSERT_EQ(b->GetInEdges().GetCount(), 1);
  b->RemovePredecessors();
  EXPECT_EQ(a->GetEdgeCount(), 0);
  EXPECT_EQ(b->GetInDegree(), 0);
  EXPECT_EQ(b->GetInEdges().GetCount(), 0);
}

TEST(GGraph, FreeingAnEdgeUnlinksBothEnds) {
  for (bool directed : {true, false}) {
    auto g = MakeGraph(directed);
    TGGraphNode* a = g->CreateNode(u"A");
    TGGraphNode* b = g->CreateNode(u"B");
    TGGraphEdge* e = a->AddEdge(b);
    a->AddEdge(b);
    a->RemoveEdge(e);
    EXPECT_EQ(a->GetEdgeCount(), 1);
    EXPECT_EQ(b->GetEdgeCount(), directed ? 0 : 1);
    EXPECT_EQ(b->GetInDegree(), 1);
    EXPECT_EQ(a->GetInDegree(), directed ? 0 : 1);
    b->Clear();  // in a directed graph this also frees the edge into B
    EXPECT_EQ(a->GetEdgeCount(), 0);
    EXPECT_EQ(a->GetInDegree(), 0);
    EXPECT_EQ(b->GetInDegree(), 0);
    EXPECT_THROW(a->RemoveEdge(e), EListError);
    EXPECT_THROW(a->GetEdge(0), EListError);
  }
}

TEST(GGraph, RemovingANodeTakesItsEdgesInBothDirections) {
  auto g = MakeGraph(true);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  TGGraphNode* c = g->CreateNode(u"C");
  a->AddEdge(b);
  b->AddEdge(c);
  std::vector<TGGraphNode*> removed;
  g->SetOnRemoveNode([&](TObject*, TGGraphNode* n) { removed.push_back(n); });
  EXPECT_TRUE(g->RemoveNode(u"B"));
  EXPECT_EQ(g->GetNodeCount(), 2);
  EXPECT_EQ(a->GetEdgeCount(), 0);
  EXPECT_EQ(c->GetInDegree(), 0);
  // OnRemoveNode fires also for a node the graph does not hold; nothing else happens.
  EXPECT_FALSE(g->RemoveNode(u"Z"));
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[1], nullptr);
  EXPECT_EQ(g->GetNodeCount(), 2);
}

// An OnRemoveNode handler may remove the node it is told of, or clear the graph: the node is
// announced once, the removal does not touch it after its handler (false: it was gone by
// then), and the graph is left consistent.
TEST(GGraph, RemoveNodeHandlersMayRemoveTheNodeOrClearTheGraph) {
  struct TCase {
    const char* Name;
    bool Labelled;
    bool ClearGraph;  // else the handler removes the node it is told of
    Integer NodesLeft;
  };
  const TCase cases[] = {
      {"graph, the node itself", false, false, 2},
      {"graph, clear", false, true, 0},
      {"label graph, the node itself", true, false, 2},
      {"label graph, clear", true, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGCustomGraph> g = MakeAnyGraph(c.Labelled, true);
    TGGraphNode* a = g->CreateNode(u"A");
    TGGraphNode* b = g->CreateNode(u"B");
    TGGraphNode* d = g->CreateNode(u"D");
    a->AddEdge(b);
    b->AddEdge(d);
    int calls = 0;
    TGCustomGraph* graph = g.get();
    g->SetOnRemoveNode([&](TObject*, TGGraphNode* n) {
      ++calls;
      if (c.ClearGraph)
        graph->Clear();
      else
        graph->RemoveNode(n);
    });
    EXPECT_FALSE(g->RemoveNode(b));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g->GetNodeCount(), c.NodesLeft);
    EXPECT_EQ(g->FindNode(u"B"), nullptr);
    if (c.NodesLeft > 0) {
      EXPECT_EQ(a->GetEdgeCount(), 0);
      EXPECT_EQ(d->GetInDegree(), 0);
    }
    // The graph goes on: new nodes join and leave as usual.
    g->SetOnRemoveNode(nullptr);
    TGGraphNode* e = g->CreateNode(u"E");
    EXPECT_TRUE(g->RemoveNode(e));
    EXPECT_EQ(g->GetNodeCount(), c.NodesLeft);
  }
}

// A change handler may remove the node it is told of, another node, or clear the graph, while
// an edge is made, reweighted or freed, a node is cleared, predecessors are removed or the nodes'
// brackets close: nothing that left the graph is touched after the handler, no handler sees an
// edge linked at one end only, and the graph is left consistent.
TEST(GGraph, ChangeHandlersMayRemoveNodesOrClearTheGraph) {
  using TNodes = std::vector<TWeightedNode*>;
  struct TCase {
    const char* Name;
    bool Labelled;
    bool Directed;
    void (*Link)(const TNodes& N);  // the edges before the handler is armed
    int Watched;                    // the node whose change the handler acts on
    int Victim;                     // the node it removes; -1: it clears the graph
    void (*Step)(TGCustomGraph& G, const TNodes& N);
    Integer NodesLeft;
    const char16_t* Message;  // the error the step ends in, if any
  };
  const auto none = [](const TNodes&) {};
  const auto ab = [](const TNodes& n) { n[0]->AddEdge(n[1]); };
  const auto abc = [](const TNodes& n) {
    n[0]->AddEdge(n[1]);
    n[0]->AddEdge(n[2]);
  };
  const auto intoC = [](const TNodes& n) {
    n[0]->AddEdge(n[2]);
    n[1]->AddEdge(n[2]);
  };
  const auto reweigh = [](TGCustomGraph&, const TNodes& n) { n[0]->SetWeight(5); };
  // Weights already unbounded: only the search itself changes them.
  const auto unboundedAB = [](const TNodes& n) {
    for (TWeightedNode* x : n) x->SetWeight(GraphWeightUnbounded);
    n[0]->AddEdge(n[1]);
  };
  const auto unboundedABC = [](const TNodes& n) {
    for (TWeightedNode* x : n) x->SetWeight(GraphWeightUnbounded);
    n[0]->AddEdge(n[1]);
    n[1]->AddEdge(n[2]);
  };
  // The search runs inside the graph's update bracket, where only a node's own OnChange fires:
  // each node gets the graph's handler as its own.
  static constexpr auto ownHandlers = [](TGCustomGraph& g, const TNodes& n) {
    for (TWeightedNode* x : n) x->SetOnChange(g.GetOnNodeChange());
  };
  const TCase cases[] = {
      {"a weight changes, the handler removes its node", false, false, none, 0, 0, reweigh, 2, nullptr},
      {"a weight changes, the handler clears the graph", false, false, none, 0, -1, reweigh, 0, nullptr},
      {"label graph, a weight changes, the handler clears the graph", true, false, none, 0, -1, reweigh, 0, nullptr},
      {"an edge weight changes, the source's handler removes the target", false, false, ab, 0, 1,
       [](TGCustomGraph&, const TNodes& n) { As<TWeightedEdge>(n[0]->GetEdge(0))->SetWeight(3); }, 2, nullptr},
      {"an edge goes, the source's handler removes the target", false, false, ab, 0, 1,
       [](TGCustomGraph&, const TNodes& n) { n[0]->RemoveEdge(Integer{0}); }, 2, nullptr},
      {"an edge is made, the source's handler removes the target", false, false, none, 0, 1,
       [](TGCustomGraph&, const TNodes& n) { n[0]->AddEdge(n[1]); }, 2, graphmsg::SEdgeFreedAsMade},
      {"directed, an edge is made, the source's handler removes the source", false, true, none, 0, 0,
       [](TGCustomGraph&, const TNodes& n) { n[0]->AddEdge(n[1]); }, 2, graphmsg::SEdgeFreedAsMade},
      {"a node is cleared, another end's handler removes it", false, false, abc, 2, 0,
       [](TGCustomGraph&, const TNodes& n) { n[0]->Clear(); }, 2, nullptr},
      {"label graph, a node is cleared, another end's handler removes it", true, false, abc, 2, 0,
       [](TGCustomGraph&, const TNodes& n) { n[0]->Clear(); }, 2, nullptr},
      {"predecessors go, a source's handler removes a later node", false, true, intoC, 0, 1,
       [](TGCustomGraph&, const TNodes& n) { n[2]->RemovePredecessors(); }, 2, nullptr},
      {"the nodes' brackets close, a handler removes a later node", false, false, none, 0, 1,
       [](TGCustomGraph& g, const TNodes& n) {
         g.BeginUpdateNodes();
         n[0]->SetWeight(1);
         g.EndUpdateNodes();
       },
       2, nullptr},
      {"nodes are initialized, the first node's handler removes a later node", false, false, none, 0, 1,
       [](TGCustomGraph& g, const TNodes&) { g.InitializeNodes(nullptr, false); }, 2, nullptr},
      {"a traversal's start node is removed by its handler", false, false, none, 0, 0,
       [](TGCustomGraph& g, const TNodes& n) { g.TraverseFrom(n[0]); }, 2, graphmsg::SNodesLeftDuringSearch},
      {"paths are enumerated, the start node's handler removes it", false, false, none, 0, 0,
       [](TGCustomGraph& g, const TNodes& n) {
         ownHandlers(g, n);
         g.EnumerateShortestPaths(n[0]);
       },
       2, graphmsg::SNodesLeftDuringSearch},
      {"shortest paths, a neighbour's handler clears the graph", false, false, unboundedAB, 1, -1,
       [](TGCustomGraph& g, const TNodes& n) {
         ownHandlers(g, n);
         g.ShortestPath(n[0]);
       },
       0, graphmsg::SNodesLeftDuringSearch},
      {"shortest paths, a node reached later removes the start node", false, true, unboundedABC, 2, 0,
       [](TGCustomGraph& g, const TNodes& n) {
         ownHandlers(g, n);
         g.ShortestPath(n[0]);
       },
       2, graphmsg::SNodesLeftDuringSearch},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGCustomGraph> g = MakeAnyGraph(c.Labelled, c.Directed);
    const TNodes n{AddWeighted(*g, u"A"), AddWeighted(*g, u"B"), AddWeighted(*g, u"C")};
    c.Link(n);
    TGCustomGraph* graph = g.get();
    TGGraphNode* watched = n[static_cast<size_t>(c.Watched)];
    TGGraphNode* victim = c.Victim < 0 ? nullptr : n[static_cast<size_t>(c.Victim)];
    bool acted = false;
    g->SetOnNodeChange([&](TObject*, TGGraphNode* node) {
      if (node != watched || acted) return;
      acted = true;
      if (victim)
        graph->RemoveNode(victim);
      else
        graph->Clear();
    });
    try {
      c.Step(*g, n);
      EXPECT_EQ(c.Message, nullptr);
    } catch (const EGraphException& e) {
      EXPECT_EQ(e.Message(), c.Message ? String(c.Message) : String());
    }
    EXPECT_TRUE(acted);
    g->SetOnNodeChange(nullptr);
    EXPECT_EQ(g->GetNodeCount(), c.NodesLeft);
    // Every edge left joins two nodes of the graph, and the in-degrees count them.
    Integer edges = 0, degrees = 0;
    for (TIntf<IObjectIterator> it = g->GetNodes(); it->HasMoreElements();) {
      auto* node = static_cast<TGGraphNode*>(it->NextElement());
      degrees += node->GetInDegree();
      for (TGGraphEdge* e : node->GetEdges()) {
        EXPECT_EQ(g->FindNode(e->GetFromNode()->GetCaption()), e->GetFromNode());
        EXPECT_EQ(g->FindNode(e->GetToNode()->GetCaption()), e->GetToNode());
        ++edges;
      }
    }
    EXPECT_EQ(degrees, edges);
    // The graph goes on: new nodes join, link and leave as usual.
    TGGraphNode* d = g->CreateNode(u"D");
    TGGraphNode* e = g->CreateNode(u"E");
    d->AddEdge(e);
    EXPECT_EQ(e->GetInDegree(), 1);
    EXPECT_TRUE(g->RemoveNode(d));
    EXPECT_EQ(e->GetInDegree(), 0);
  }
}

TEST(GGraph, DefaultCaptionsNumberFromZeroAndRestartAfterClear) {
  auto g = MakeGraph(false);
  EXPECT_EQ(g->NewNode()->GetCaption(), u"TGGraphNode0");
  EXPECT_EQ(g->NewNode()->GetCaption(), u"TGGraphNode1");
  EXPECT_EQ(TGGraphNode::Create(TWeightedNode::StaticClass(), g.get())->GetCaption(), u"TWeightedNode2");
  g->Clear();
  EXPECT_EQ(g->GetNodeCount(), 0);
  EXPECT_EQ(g->NewNode()->GetCaption(), u"TGGraphNode0");
  // A node needs a graph.
  EXPECT_THROW(TGGraphNode::Create(TGGraphNode::StaticClass(), nullptr), EGraphException);
}

TEST(GGraph, CaptionHandlerDecidesTheCaptionAndEventsFollowTheBrackets) {
  int graphChanges = 0, nodeChanges = 0;  // before the graph, whose destruction still tells the handlers
  auto g = MakeGraph(false);
  g->SetOnNodeCaptionChange([](TObject*, TGGraphNode*, String& caption) { caption += u"!"; });
  TGGraphNode* a = g->CreateNode(u"A");
  EXPECT_EQ(a->GetCaption(), u"A!");

  g->SetOnChange([&](TObject*) { ++graphChanges; });
  g->SetOnNodeChange([&](TObject*, TGGraphNode*) { ++nodeChanges; });
  g->SetDirected(false);  // unchanged: nothing fires
  EXPECT_EQ(graphChanges + nodeChanges, 0);

  g->BeginUpdateNodes();
  TGGraphNode* b = g->CreateNode(u"B");  // joins with one open bracket
  a->AddEdge(b);
  EXPECT_EQ(nodeChanges, 0);
  g->EndUpdateNodes();
  EXPECT_GT(nodeChanges, 0);
  nodeChanges = 0;
  a->AddEdge(b);
  EXPECT_GT(nodeChanges, 0);  // reported at once after the bracket

  auto* w = AddWeighted(*g, u"W");
  TWeightedEdge* e = Link(w, a, 3);
  nodeChanges = 0;
  e->SetWeight(3);
  w->SetWeight(w->GetWeight());
  EXPECT_EQ(nodeChanges, 0);
}

TEST(GGraph, EdgesNeedTwoNodesOfOneGraph) {
  auto g = MakeGraph(true);
  auto other = MakeGraph(true);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* x = other->CreateNode(u"X");
  EXPECT_THROW(a->AddEdge(nullptr), EGraphException);
  EXPECT_THROW(a->AddEdge(x), EGraphException);
  std::unique_ptr<TGGraphNode> lone(g->Extract(a));
  ASSERT_EQ(lone->GetGraph(), nullptr);
  try {
    lone->AddEdge(x);
    FAIL();
  } catch (const EGraphException& e) {
    EXPECT_EQ(e.Message(), u"Node \"A\" is unconnected to any graph");
  }
  EXPECT_EQ(x->GetInDegree(), 0);
}

TEST(GGraph, ExtractedNodeKeepsItsCaptionAndLosesItsEdges) {
  auto g = MakeGraph(false);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  a->AddEdge(b);
  std::unique_ptr<TGGraphNode> taken(g->Extract(u"A"));
  ASSERT_EQ(taken.get(), a);
  EXPECT_EQ(taken->GetCaption(), u"A");
  EXPECT_EQ(taken->GetEdgeCount(), 0);
  EXPECT_EQ(b->GetEdgeCount(), 0);
  EXPECT_EQ(b->GetInDegree(), 0);
  EXPECT_EQ(g->GetNodeCount(), 1);
  // Given back, it joins once.
  g->AddNode(taken.get());
  g->AddNode(taken.release());
  EXPECT_EQ(g->GetNodeCount(), 2);
}

TEST(GGraph, FastClearTakesALargeGraphDownWithoutNotifications) {
  for (bool directed : {true, false}) {
    auto g = MakeGraph(directed);
    std::mt19937 rng(7);
    std::vector<TGGraphNode*> nodes;
    for (int i = 0; i < 10000; ++i) nodes.push_back(g->NewNode());
    for (int i = 0; i < 30000; ++i) {
      TGGraphNode* from = nodes[rng() % nodes.size()];
      from->AddEdge(nodes[rng() % nodes.size()]);
    }
    int changes = 0;
    g->SetOnNodeChange([&](TObject*, TGGraphNode*) { ++changes; });
    g->Clear();
    EXPECT_EQ(g->GetNodeCount(), 0);
    EXPECT_EQ(changes, 0);
    // Graph teardown with edges in place frees everything once (the sanitizer build checks).
    for (int i = 0; i < 1000; ++i) nodes[static_cast<size_t>(i)] = g->NewNode();
    for (int i = 0; i < 3000; ++i) nodes[rng() % 1000]->AddEdge(nodes[rng() % 1000]);
  }
}

TEST(GGraph, AssignCopiesNodesByPositionAndSelfAssignmentChangesNothing) {
  int changes = 0;  // before the graph, whose destruction still tells the handler
  auto g = MakeGraph(true);
  TWeightedNode* a = AddWeighted(*g, u"Same");
  TWeightedNode* b = AddWeighted(*g, u"Same");
  TWeightedNode* c = AddWeighted(*g, u"C");
  a->SetWeight(5);
  Link(b, c, 2);
  Link(c, a, 7);
  Link(b, b, 1);
  g->NewNode();  // a plain node with plain edges copies too
  g->CreateNode(u"P")->AddEdge(c);

  auto copy = MakeGraph(false);
  copy->Assign(g.get());
  EXPECT_EQ(Describe(*copy), Describe(*g));
  EXPECT_TRUE(copy->IsAcyclic() == g->IsAcyclic());

  const String before = Describe(*g);
  g->SetOnChange([&](TObject*) { ++changes; });
  g->Assign(g.get());
  EXPECT_EQ(Describe(*g), before);
  EXPECT_EQ(changes, 0);
}

TEST(GGraph, WeightedNodeClosestNodeTakesTheLightestEdgeToAMatchingNeighbour) {
  auto g = MakeGraph(false);
  TWeightedNode* a = AddWeighted(*g, u"A");
  TWeightedNode* b = AddWeighted(*g, u"B");
  TWeightedNode* c = AddWeighted(*g, u"C");
  Link(a, b, 4);
  Link(c, a, 2);
  Link(a, c, 2);
  EXPECT_EQ(a->ClosestNode(false), c);
  c->SetVisited(true);
  EXPECT_EQ(a->ClosestNode(false), b);
  b->SetVisited(true);
  EXPECT_EQ(a->ClosestNode(false), nullptr);
  // The graph's query: the lightest unvisited node other than the one asked about.
  b->SetVisited(false);
  b->SetWeight(9);
  c->SetVisited(false);
  c->SetWeight(9);
  EXPECT_EQ(g->ClosestNode(a, false), b);
  EXPECT_EQ(g->ClosestNode(a, true), a);
}

// ---- algorithms ---------------------------------------------------------------------------

TEST(GGraphAlgorithms, TopologicalOrdersFollowTheReadyStack) {
  struct TCase {
    const char* Name;
    std::vector<String> Nodes;
    std::vector<std::pair<int, int>> Edges;
    std::vector<String> Order;
    bool Acyclic;
  };
  const TCase cases[] = {
      {"dag", {u"A", u"B", u"C"}, {{0, 1}, {0, 2}, {2, 1}}, {u"A", u"C", u"B"}, true},
      {"two sources", {u"S1", u"S2"}, {}, {u"S2", u"S1"}, true},
      {"cycle behind a source", {u"A", u"B", u"C"}, {{0, 1}, {1, 0}, {2, 0}}, {u"C"}, false},
      {"self-loop", {u"A"}, {{0, 0}}, {}, false},
      {"empty", {}, {}, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto g = MakeGraph(true);
    std::vector<TGGraphNode*> nodes;
    for (const String& caption : c.Nodes) nodes.push_back(g->CreateNode(caption));
    for (auto [from, to] : c.Edges) nodes[static_cast<size_t>(from)]->AddEdge(nodes[static_cast<size_t>(to)]);
    EXPECT_EQ(Lines(*g->TopologicalOrder()), c.Order);
    EXPECT_EQ(g->IsAcyclic(), c.Acyclic);
  }
}

TEST(GGraphAlgorithms, TopologicalOrderClearsAndUnsortsTheGivenListAndUndirectedGivesNothing) {
  auto g = MakeGraph(true);
  TGGraphNode* b = g->CreateNode(u"B");
  TGGraphNode* a = g->CreateNode(u"A");
  b->AddEdge(a);
  TStringList list;
  list.Add(u"old");
  list.SetSorted(true);
  EXPECT_EQ(g->TopologicalOrder(&list), &list);
  EXPECT_FALSE(list.GetSorted());
  EXPECT_EQ(Lines(list), (std::vector<String>{u"B", u"A"}));
  EXPECT_EQ(list.GetObject(0), b);

  g->SetDirected(false);
  EXPECT_EQ(g->TopologicalOrder()->GetCount(), 0);
  EXPECT_FALSE(g->IsAcyclic());
}

TEST(GGraphAlgorithms, AcyclicityIsRecomputedAfterEveryChange) {
  auto g = MakeGraph(true);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  TGGraphEdge* ab = a->AddEdge(b);
  EXPECT_TRUE(g->IsAcyclic());
  TGGraphEdge* ba = b->AddEdge(a);
  EXPECT_FALSE(g->IsAcyclic());
  b->RemoveEdge(ba);
  EXPECT_TRUE(g->IsAcyclic());
  a->BeginUpdate();
  b->AddEdge(a);
  a->EndUpdate();
  EXPECT_FALSE(g->IsAcyclic());
  a->RemoveEdge(ab);
  EXPECT_TRUE(g->IsAcyclic());
  g->SetDirected(false);
  EXPECT_FALSE(g->IsAcyclic());
}

TEST(GGraphAlgorithms, TraverseFromMarksTheReachableNodesAtAnyDepth) {
  auto g = MakeGraph(true);
  std::vector<TGGraphNode*> chain;
  for (int i = 0; i < 100000; ++i) chain.push_back(g->NewNode());
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->AddEdge(chain[i + 1]);
  g->TraverseFrom(chain[1]);
  EXPECT_FALSE(chain[0]->GetVisited());
  EXPECT_TRUE(chain[1]->GetVisited());
  EXPECT_TRUE(chain.back()->GetVisited());
  // Undirected edges lead both ways.
  g->SetDirected(false);
  g->TraverseFrom(chain.back());
  EXPECT_TRUE(chain[0]->GetVisited());
}

TEST(GGraphAlgorithms, ShortestPathsOnTheTriangleWithTiesAndUnreachedNodes) {
  auto g = MakeGraph(false);
  TWeightedNode* a = AddWeighted(*g, u"A");
  TWeightedNode* b = AddWeighted(*g, u"B");
  TWeightedNode* c = AddWeighted(*g, u"C");
  TWeightedNode* lone = AddWeighted(*g, u"Lone");
  Link(a, b, 4);
  Link(b, c, 1);
  Link(a, c, 7);
  g->EnumerateShortestPaths(a);
  EXPECT_EQ(a->GetWeight(), 0);
  EXPECT_EQ(b->GetWeight(), 4);
  EXPECT_EQ(c->GetWeight(), 5);
  EXPECT_EQ(lone->GetWeight(), GraphWeightUnbounded);
  EXPECT_EQ(Lines(*c->GetShortestPath()), (std::vector<String>{u"A", u"B", u"C"}));
  EXPECT_EQ(Lines(*a->GetShortestPath()), (std::vector<String>{u"A"}));
  EXPECT_EQ(Lines(*lone->GetShortestPath()), (std::vector<String>{u"A", u"Lone"}));
  for (TWeightedNode* n : {a, b, c, lone}) {
    EXPECT_TRUE(n->GetVisited());
    EXPECT_EQ(n->GetWorkTag(), 1);
  }

  // Two routes of equal length: the nearer node first in node order carries the path.
  auto t = MakeGraph(true);
  TWeightedNode* s = AddWeighted(*t, u"S");
  TWeightedNode* x = AddWeighted(*t, u"X");
  TWeightedNode* y = AddWeighted(*t, u"Y");
  TWeightedNode* z = AddWeighted(*t, u"Z");
  Link(s, y, 2);
  Link(s, x, 2);
  Link(y, z, 1);
  Link(x, z, 1);
  t->EnumerateShortestPaths(s);
  EXPECT_EQ(z->GetWeight(), 3);
  EXPECT_EQ(Lines(*z->GetShortestPath()), (std::vector<String>{u"S", u"X", u"Z"}));

  auto one = MakeGraph(true);
  TWeightedNode* only = AddWeighted(*one, u"Only");
  one->ShortestPath(only);
  EXPECT_EQ(only->GetWeight(), 0);
}

TEST(GGraphAlgorithms, ShortestPathOnUnweightedGraphsIsRefused) {
  int changes = 0;  // before the graph, whose destruction still tells the handler
  auto g = MakeGraph(true);
  TWeightedNode* a = AddWeighted(*g, u"A");
  AddWeighted(*g, u"B");
  g->SetOnChange([&](TObject*) { ++changes; });
  g->NewNode();
  changes = 0;
  EXPECT_THROW(g->ShortestPath(a), EGraphException);
  EXPECT_EQ(changes, 1);  // the update bracket closed
  auto plain = MakeGraph(true);
  TGGraphNode* p = plain->CreateNode(u"P");
  try {
    plain->ShortestPath(p);
    FAIL();
  } catch (const EGraphException& e) {
    EXPECT_EQ(e.Message(), u"Graph is not a weighted graph");
  }
}

namespace {

using TEdgeList = std::vector<std::tuple<int, int, TGraphWeight>>;  // from, to, weight

// Dijkstra's algorithm with a linear scan for the nearest node, on a copy of the graph's
// adjacency, with 64-bit sums: the reference the heap-based search must match weight for
// weight and path for path, and, where a distance does not fit a 32-bit weight (past the range
// or onto the unreached marker), in the node that raises: the first such node taken.
constexpr int64_t NoPath = INT64_MAX;
struct TReference {
  std::vector<int64_t> Distance;  // NoPath: unreached
  std::vector<std::vector<int>> Path;
  int OutOfRange = -1;
};

TReference ReferencePaths(const std::vector<TEdgeList>& Edges, bool Directed, int Start) {
  const int n = static_cast<int>(Edges.size());
  const auto at = [](auto& v, int i) -> auto& { return v[static_cast<size_t>(i)]; };
  TReference r{std::vector<int64_t>(static_cast<size_t>(n), NoPath),
               std::vector<std::vector<int>>(static_cast<size_t>(n), std::vector<int>{Start})};
  std::vector<bool> visited(static_cast<size_t>(n), false);
  for (auto [from, to, w] : at(Edges, Start)) {
    int target = to;
    if (!Directed && to == Start) {
      if (from == Start) continue;
      target = from;
    }
    if (at(r.Distance, target) > w) at(r.Distance, target) = w;
  }
  visited[static_cast<size_t>(Start)] = true;
  at(r.Distance, Start) = 0;
  const auto closest = [&] {
    int best = -1;
    for (int i = 0; i < n; ++i)
      if (i != Start && !visited[static_cast<size_t>(i)] && (best < 0 || at(r.Distance, i) < at(r.Distance, best)))
        best = i;
    return best < 0 ? Start : best;
  };
  const auto take = [&] {
    const int u = closest();
    const int64_t d = at(r.Distance, u);
    if (d != NoPath && (d < INT32_MIN || d >= INT32_MAX)) r.OutOfRange = u;
    visited[static_cast<size_t>(u)] = true;
    at(r.Path, u).push_back(u);
    return u;
  };
  for (int turn = 0; turn < n - 1 && r.OutOfRange < 0; ++turn) {
    const int u = take();
    if (turn == n - 2 || r.OutOfRange >= 0 || at(r.Distance, u) == NoPath) continue;
    for (auto [from, to, w] : at(Edges, u)) {
      int cand;
      if (!visited[static_cast<size_t>(to)] && to != u) cand = to;
      else if (!visited[static_cast<size_t>(from)] && from != u) cand = from;
      else continue;
      if (at(r.Distance, u) + w < at(r.Distance, cand)) {
        at(r.Distance, cand) = at(r.Distance, u) + w;
        at(r.Path, cand) = at(r.Path, u);
      }
    }
  }
  return r;
}

String Caption(int I) { return I < 26 ? String(1, static_cast<char16_t>(u'A' + I)) : u"N" + IntToStr(I); }

// Builds the graph with Count nodes captioned A, B, ... and the edges in the order given, runs
// ShortestPath (or EnumerateShortestPaths) from Start and checks the result against the
// reference. Returns the caption of the node the search raised for, empty when it did not.
String CheckShortestPaths(bool Directed, int Count, const TEdgeList& EdgesMade, int Start, bool Enumerate) {
  auto g = MakeGraph(Directed);
  std::vector<TWeightedNode*> nodes;
  for (int i = 0; i < Count; ++i) nodes.push_back(AddWeighted(*g, Caption(i)));
  for (auto [from, to, w] : EdgesMade) Link(nodes[static_cast<size_t>(from)], nodes[static_cast<size_t>(to)], w);
  std::vector<TEdgeList> adjacency(static_cast<size_t>(Count));
  const auto index = [&](const TGGraphNode* node) {
    return static_cast<int>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
  };
  for (int i = 0; i < Count; ++i)
    for (TGGraphEdge* e : nodes[static_cast<size_t>(i)]->GetEdges())
      adjacency[static_cast<size_t>(i)].emplace_back(index(e->GetFromNode()), index(e->GetToNode()),
                                                     As<TWeightedEdge>(e)->GetWeight());
  const TReference expected = ReferencePaths(adjacency, Directed, Start);
  const String expectedRaise = expected.OutOfRange < 0 ? String() : Caption(expected.OutOfRange);
  try {
    if (Enumerate) g->EnumerateShortestPaths(nodes[static_cast<size_t>(Start)]);
    else g->ShortestPath(nodes[static_cast<size_t>(Start)]);
  } catch (const EGraphException& e) {
    EXPECT_EQ(e.Message(), u"Distance of node \"" + expectedRaise + u"\" is out of range");
    return expectedRaise.empty() ? u"?" : expectedRaise;
  }
  EXPECT_EQ(expectedRaise, String()) << "nothing raised";
  for (int i = 0; i < Count; ++i) {
    SCOPED_TRACE(testing::Message() << "node " << i);
    const int64_t d = expected.Distance[static_cast<size_t>(i)];
    EXPECT_EQ(nodes[static_cast<size_t>(i)]->GetWeight(), d == NoPath ? GraphWeightUnbounded : d);
    if (!Enumerate) continue;
    std::vector<String> path;
    for (int p : expected.Path[static_cast<size_t>(i)]) path.push_back(Caption(p));
    EXPECT_EQ(Lines(*nodes[static_cast<size_t>(i)]->GetShortestPath()), path);
  }
  return String();
}

}  // namespace

// A node raises only when its shortest distance does not fit a 32-bit weight (past the range or
// onto the unreached marker), however the paths to it are found: a longer path past the range,
// from the start node's own edges too, is passed over.
TEST(GGraphAlgorithms, ShortestPathDistancesNearThe32BitBound) {
  enum { A, B, C, D, E };
  struct TCase {
    const char* Name;
    bool Directed;
    int Count;
    TEdgeList Edges;
    const char16_t* Raised;  // the node named, when one is
  };
  const TCase cases[] = {
      {"past the bound", true, 4, {{A, B, 2147483000}, {B, C, 2147483000}}, u"C"},
      {"onto the marker", true, 4, {{A, B, 2147483000}, {B, C, 647}}, u"C"},
      {"one below the marker", true, 4, {{A, B, 2147483000}, {B, C, 646}}, nullptr},
      {"below the bound", true, 4, {{A, B, -2147483000}, {B, C, -2147483000}}, u"C"},
      {"past the bound, not the shortest", true, 4,
       {{A, B, 2147483000}, {B, C, 2147483000}, {A, C, 2147483001}}, nullptr},
      {"past the bound first, a shorter path later", true, 4, {{A, B, 1}, {B, C, 2147483647}, {A, D, 2}, {D, C, 3}},
       nullptr},
      {"the same, undirected, an edge seen from its target", false, 4,
       {{A, B, 1}, {C, B, 2147483647}, {A, D, 2}, {D, C, 3}}, nullptr},
      {"the shorter path one below the marker", true, 4,
       {{A, B, 1}, {B, C, 2147483647}, {A, D, 2}, {D, C, 2147483644}}, nullptr},
      {"a start edge onto the marker", true, 2, {{A, B, 2147483647}}, u"B"},
      {"a start edge onto the marker, a node behind", true, 3, {{A, B, 2147483647}, {B, C, 1}}, u"B"},
      {"a start edge onto the marker, undirected, seen from its target", false, 2, {{B, A, 2147483647}}, u"B"},
      {"a start edge one below the marker", true, 3, {{A, B, 2147483646}, {B, C, -1}}, nullptr},
      {"a start edge onto the marker, a shorter path later", true, 3, {{A, B, 2147483647}, {A, C, 1}, {C, B, 5}},
       nullptr},
      {"two nodes past the bound, an unreached one: the nearer is named", true, 5,
       {{A, C, 2147483000}, {C, D, 1000}, {C, E, 700}}, u"E"},
  };
  for (const TCase& c : cases)
    for (bool enumerate : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Name << (enumerate ? ", paths enumerated" : ""));
      EXPECT_EQ(CheckShortestPaths(c.Directed, c.Count, c.Edges, A, enumerate), String(c.Raised ? c.Raised : u""));
    }
}

TEST(GGraphAlgorithms, ShortestPathsMatchTheLinearScanOnRandomGraphs) {
  struct TSweep {
    const char* Name;
    int Rounds;
    unsigned MaxNodes;
    TGraphWeight (*Weight)(std::mt19937& Rng, int Round);
    int MinRaised, MaxRaised;  // rounds in which a distance leaves the range
  };
  const TSweep sweeps[] = {
      // Small weights give many ties; a few negative ones are not refused either.
      {"small weights", 40, 40,
       [](std::mt19937& rng, int round) { return static_cast<TGraphWeight>(rng() % 8) - (round % 5 == 0 ? 2 : 0); }, 0,
       0},
      // Weights near a half and near the whole of the 32-bit range (and of its negative side in
      // some rounds): sums of two land on either side of the bound, and both outcomes are well
      // represented.
      {"weights near the bound", 400, 8,
       [](std::mt19937& rng, int round) {
         const auto jitter = static_cast<TGraphWeight>(rng() % 4);
         switch (rng() % (round % 4 == 0 ? 5 : 3)) {
           case 0: return jitter;
           case 1: return 1073741822 + jitter;
           case 2: return 2147483647 - jitter;
           case 3: return -1073741823 - jitter;
           default: return INT32_MIN + jitter;
         }
       },
       40, 360},
  };
  std::mt19937 rng(2024);
  for (const TSweep& sweep : sweeps) {
    int raised = 0;
    for (int round = 0; round < sweep.Rounds; ++round) {
      SCOPED_TRACE(testing::Message() << sweep.Name << ", round " << round);
      const int n = 2 + static_cast<int>(rng() % sweep.MaxNodes);
      TEdgeList edges(rng() % static_cast<unsigned>(3 * n));
      for (auto& [from, to, w] : edges) {
        from = static_cast<int>(rng() % static_cast<unsigned>(n));
        to = static_cast<int>(rng() % static_cast<unsigned>(n));
        w = sweep.Weight(rng, round);
      }
      const int start = static_cast<int>(rng() % static_cast<unsigned>(n));
      if (!CheckShortestPaths(round % 2 == 0, n, edges, start, true).empty()) ++raised;
    }
    EXPECT_GE(raised, sweep.MinRaised) << sweep.Name;
    EXPECT_LE(raised, sweep.MaxRaised) << sweep.Name;
  }
}

// ---- label graph ----------------------------------------------------------------------------

TEST(GLabelGraph, NodesAreFoundByExactCaption) {
  auto g = New<TGLabelGraph>(nullptr);
  TGGraphNode* first = g->NewNode();
  TGGraphNode* second = g->NewNode();
  EXPECT_NE(first->GetCaption(), second->GetCaption());
  g->Clear();
  TGGraphNode* a = g->CreateNode(u"A");
  EXPECT_EQ(g->FindNode(u"A"), a);
  EXPECT_EQ(g->GetNodeCount(), 1);
  EXPECT_EQ(g->FindNode(u"a"), nullptr);
  a->SetCaption(u"B");
  EXPECT_EQ(g->FindNode(u"A"), nullptr);
  EXPECT_EQ(g->GetNode(u"B"), a);
  EXPECT_THROW(g->GetNode(u"A"), EListError);
  TGGraphNode* lower = g->CreateNode(u"b");
  EXPECT_NE(lower, a);
  EXPECT_EQ(g->GetNodeCount(), 2);
}

TEST(GLabelGraph, DuplicateCaptionsAreRefusedAndChangeNothing) {
  auto g = New<TGLabelGraph>(nullptr);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  try {
    b->SetCaption(u"A");
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicate node names not allowed");
  }
  EXPECT_EQ(b->GetCaption(), u"B");
  EXPECT_EQ(g->FindNode(u"A"), a);
  EXPECT_EQ(g->FindNode(u"B"), b);

  EXPECT_THROW(g->CreateNode(u"A"), EListError);
  EXPECT_EQ(g->GetNodeCount(), 2);

  // A node created under a default caption someone already holds is refused and never joins.
  g->Clear();
  g->CreateNode(u"TGGraphNode1");  // joined as TGGraphNode0, then renamed
  int added = 0;
  g->SetOnAddNode([&](TObject*, TGGraphNode*) { ++added; });
  EXPECT_THROW(g->NewNode(), EListError);
  EXPECT_EQ(g->GetNodeCount(), 1);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(g->NewNode()->GetCaption(), u"TGGraphNode2");  // the next number is free
}

TEST(GLabelGraph, RemovingAndExtractingDownToAnEmptyGraph) {
  auto g = New<TGLabelGraph>(nullptr);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* b = g->CreateNode(u"B");
  a->AddEdge(b);
  EXPECT_FALSE(g->RemoveNode(u"Z"));
  EXPECT_EQ(g->Extract(u"Z"), nullptr);
  std::unique_ptr<TGGraphNode> taken(g->Extract(u"B"));
  EXPECT_EQ(taken->GetGraph(), nullptr);
  EXPECT_EQ(a->GetEdgeCount(), 0);
  EXPECT_TRUE(g->RemoveNode(a));  // the last node
  EXPECT_EQ(g->GetNodeCount(), 0);
  EXPECT_THROW(g->RemoveNode(u"A"), generics::EGHashtableError);
  EXPECT_THROW(g->Extract(u"A"), generics::EGHashtableError);
  // A node leaving by its Graph property, as the last one, also goes quietly.
  TGGraphNode* c = g->CreateNode(u"C");
  c->SetGraph(nullptr);
  std::unique_ptr<TGGraphNode> own(c);
  EXPECT_EQ(g->GetNodeCount(), 0);
}

// ---- streaming --------------------------------------------------------------------------

namespace {
class TUnregisteredNode : public TGGraphNode {
  KV_CLASS(TUnregisteredNode, TGGraphNode)
 public:
  using TGGraphNode::TGGraphNode;
};
}  // namespace

TEST(GGraphStreaming, RoundTripsKeepEveryKindOfGraph) {
  const auto build = [](bool directed, bool weighted) {
    auto g = MakeGraph(directed);
    std::vector<TGGraphNode*> n;
    for (int i = 0; i < 4; ++i) {
      if (weighted) {
        TWeightedNode* w = AddWeighted(*g, u"W" + IntToStr(i));
        w->SetWeight(i * 1000000 - 7);
        n.push_back(w);
      } else {
        n.push_back(g->CreateNode(u"N" + IntToStr(i)));
      }
    }
    n[0]->AddEdge(n[1]);
    n[1]->AddEdge(n[2]);
    n[2]->AddEdge(n[2]);  // self-loop
    n[3]->AddEdge(n[0]);
    if (weighted)
      for (TGGraphNode* node : n)
        for (TGGraphEdge* e : node->GetEdges()) As<TWeightedEdge>(e)->SetWeight(-70000 + node->GetInDegree());
    return g;
  };
  for (bool directed : {true, false})
    for (bool weighted : {true, false}) {
      SCOPED_TRACE(testing::Message() << directed << weighted);
      auto g = build(directed, weighted);
      auto back = New<TGGraph>(nullptr);
      back->CreateNode(u"replaced");
      RoundTrip(*g, *back);
      EXPECT_EQ(Describe(*back), Describe(*g));
    }
  // Undirected edges are written once each, from their source.
  auto u = build(false, false);
  TMemoryStream one, two;
  WriteComponent(&one, u.get());
  u->GetNode(3)->AddEdge(u->GetNode(1));
  WriteComponent(&two, u.get());
  EXPECT_LT(two.GetSize() - one.GetSize(), 20);
}

TEST(GGraphStreaming, AnEmptyGraphWritesNoNodeProperty) {
  auto g = MakeGraph(true);
  TMemoryStream empty;
  WriteComponent(&empty, g.get());
  g->CreateNode(u"A");
  TMemoryStream full;
  WriteComponent(&full, g.get());
  EXPECT_GT(full.GetSize(), empty.GetSize() + 10);
  auto back = MakeGraph(false);
  empty.SetPosition(0);
  ReadComponent(&empty, back.get());
  EXPECT_EQ(back->GetNodeCount(), 0);
  EXPECT_TRUE(back->GetDirected());
}

TEST(GGraphStreaming, BadStreamsRaiseBeforeTheGraphChanges) {
  auto g = MakeGraph(true);
  TGGraphNode* a = g->CreateNode(u"A");
  TGGraphNode* odd = TGGraphNode::Create(TUnregisteredNode::StaticClass(), g.get());
  a->AddEdge(odd);
  TMemoryStream stream;
  WriteComponent(&stream, g.get());

  auto target = MakeGraph(true);
  target->CreateNode(u"Keep");
  int added = 0;
  target->SetOnAddNode([&](TObject*, TGGraphNode*) { ++added; });
  stream.SetPosition(0);
  EXPECT_THROW(ReadComponent(&stream, target.get()), EClassNotFound);
  EXPECT_EQ(added, 0);
  ASSERT_EQ(target->GetNodeCount(), 1);
  EXPECT_EQ(target->GetNode(0)->GetCaption(), u"Keep");

  // An edge class in the node list and an ordinal outside the list.
  EXPECT_THROW(ReadComponent(Crafted(u"TGGraph", {{u"TWeightedEdge", u"X"}}, 0).get(), target.get()), EReadError);
  EXPECT_THROW(ReadComponent(Crafted(u"TGGraph", {{u"TGGraphNode", u"X"}}, 5).get(), target.get()), EListError);
  EXPECT_EQ(target->GetNodeCount(), 1);
  ReadComponent(Crafted(u"TGGraph", {{u"TGGraphNode", u"X"}}, 0).get(), target.get());
  EXPECT_EQ(Describe(*target), u"directed;X:TGGraphNode:1[X>X,];");
}

TEST(GGraphStreaming, ALabelGraphRoundTripsAndRefusesDuplicateCaptionsWhole) {
  auto g = New<TGLabelGraph>(nullptr);
  g->SetDirected(true);
  g->CreateNode(u"A")->AddEdge(g->CreateNode(u"B"));
  auto back = New<TGLabelGraph>(nullptr);
  RoundTrip(*g, *back);
  ASSERT_EQ(back->GetNodeCount(), 2);
  EXPECT_EQ(back->GetNode(u"A")->GetEdge(0)->GetToNode(), back->GetNode(u"B"));

  // A stream with a repeated caption is refused whole.
  auto target = New<TGLabelGraph>(nullptr);
  target->CreateNode(u"Keep");
  EXPECT_THROW(
      ReadComponent(Crafted(u"TGLabelGraph", {{u"TGGraphNode", u"Same"}, {u"TGGraphNode", u"Same"}}, 1).get(),
                    target.get()),
      EListError);
  ASSERT_EQ(target->GetNodeCount(), 1);
  EXPECT_NE(target->FindNode(u"Keep"), nullptr);
}

// ---- failed reads ----------------------------------------------------------------------------

namespace {

using streamtest::WrittenForm;

// A graph stream from its parts: the properties Props writes, then Children empty child
// graphs, then what Tail writes (which may break the stream).
std::unique_ptr<TBytesStream> GraphStream(const String& GraphClass, const std::function<void(TWriter&)>& Props,
                                          int Children, const std::function<void(TWriter&)>& Tail) {
  auto s = std::make_unique<TBytesStream>();
  {
    TWriter w(s.get());
    w.WriteSignature();
    w.WriteStr(GraphClass);
    w.WriteStr(u"");
    Props(w);
    w.WriteListEnd();
    for (int i = 0; i < Children; ++i) {
      w.WriteStr(GraphClass);
      w.WriteStr(u"Child" + IntToStr(i));
      w.WriteListEnd();
      w.WriteListEnd();
    }
    Tail(w);
  }
  s->SetPosition(0);
  return s;
}

// Each failed read leaves the graph as it was (its written form, its very nodes, its name and
// its owned components): a direction read before bad nodes, nodes read before a bad property,
// child graphs made before an error and a name taken from the stream all go. Every cut of a
// good stream fails the same way, and the whole stream then reads.
template <class G>
void FailedReadsLeaveTheGraph() {
  const String cls = G::StaticClass()->ClassName();
  auto source = New<G>(nullptr);
  source->SetDirected(true);
  source->CreateNode(u"P")->AddEdge(source->CreateNode(u"Q"));
  TMemoryStream good;
  WriteComponent(&good, source.get());

  const auto directed = [](TWriter& w) {
    w.WritePropName(u"Directed");
    w.WriteBoolean(true);
  };
  const auto nodes = [](TWriter& w) {
    w.WritePropName(u"NodeNEdges");
    w.WriteListBegin();
    w.WriteString(u"TGGraphNode");
    w.WriteString(u"N");
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListEnd();
  };
  const auto none = [](TWriter&) {};
  const auto badClass = [](TWriter& w) {
    w.WriteStr(u"TNoSuchGraphClass");
    w.WriteStr(u"X");
  };
  struct TCase {
    const char* Name;
    std::function<void(TWriter&)> Props;
    int Children;
    std::function<void(TWriter&)> Tail;
  };
  const TCase cases[] = {
      {"Directed, then bad nodes",
       [&](TWriter& w) {
         directed(w);
         w.WritePropName(u"NodeNEdges");
         w.WriteListBegin();
         w.WriteString(u"TNoSuchNode");
       },
       0, none},
      {"nodes, then a bad property",
       [&](TWriter& w) {
         directed(w);
         nodes(w);
         w.WritePropName(u"NoSuchProperty");
         w.WriteInteger(1);
       },
       0, none},
      {"150 child graphs, then a bad class", nodes, 150, badClass},
  };
  auto target = New<G>(nullptr);
  target->CreateNode(u"Keep")->AddEdge(target->CreateNode(u"Also"));
  const TBytes before = WrittenForm(target.get());
  TGGraphNode* keep = target->FindNode(u"Keep");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_ANY_THROW(ReadComponent(GraphStream(cls, c.Props, c.Children, c.Tail).get(), target.get()));
    EXPECT_EQ(WrittenForm(target.get()), before);
    EXPECT_EQ(target->GetComponentCount(), 0);
    EXPECT_FALSE(target->GetDirected());
    EXPECT_EQ(target->FindNode(u"Keep"), keep);
  }

  // A stream that names the graph and then fails leaves no name behind.
  TBytes named = GraphStream(cls, nodes, 0, badClass)->Bytes();
  const size_t at = 4 + 1 + StringToUtf8(cls).size();  // the empty name's length byte
  ASSERT_EQ(named[at], 0);
  named[at] = 1;
  named.insert(named.begin() + static_cast<ptrdiff_t>(at) + 1, 'G');
  TBytesStream renamed(named);
  EXPECT_ANY_THROW(ReadComponent(&renamed, target.get()));
  EXPECT_EQ(target->GetName(), u"");
  EXPECT_EQ(WrittenForm(target.get()), before);

  for (int64_t cut = 1; cut < good.GetSize(); ++cut) {  // (a count of 0 copies everything)
    good.SetPosition(0);
    TMemoryStream part;
    part.CopyFrom(&good, cut);
    part.SetPosition(0);
    EXPECT_ANY_THROW(ReadComponent(&part, target.get())) << cut;
    ASSERT_EQ(WrittenForm(target.get()), before) << cut;
  }
  good.SetPosition(0);
  ReadComponent(&good, target.get());
  EXPECT_EQ(WrittenForm(target.get()), WrittenForm(source.get()));
}

}  // namespace

TEST(GGraphStreaming, FailedReadsLeaveAGraphAsItWas) { FailedReadsLeaveTheGraph<TGGraph>(); }
TEST(GGraphStreaming, FailedReadsLeaveALabelGraphAsItWas) { FailedReadsLeaveTheGraph<TGLabelGraph>(); }

// A graph change handler that raises when an algorithm's update bracket closes reaches the
// caller (the bracket used to close in a destructor that could not let it through).
TEST(GGraphAlgorithms, AHandlerRaisingAsTheBracketClosesReachesTheCaller) {
  auto g = MakeGraph(true);
  TWeightedNode* a = AddWeighted(*g, u"A");
  TWeightedNode* b = AddWeighted(*g, u"B");
  Link(a, b, 2);
  g->SetOnChange([](TObject*) { throw EGraphException(u"handler"); });
  for (const bool enumerate : {false, true}) {
    SCOPED_TRACE(enumerate ? "EnumerateShortestPaths" : "ShortestPath");
    try {
      if (enumerate)
        g->EnumerateShortestPaths(a);
      else
        g->ShortestPath(a);
      FAIL() << "no exception";
    } catch (const EGraphException& e) {
      EXPECT_EQ(e.Message(), u"handler");
    }
  }
  g->SetOnChange(nullptr);
  g->ShortestPath(a);
  EXPECT_EQ(b->GetWeight(), 2);
}
