// The node priority queue (TGPriorityQueue, a sorted singly linked list) against
// std::priority_queue (a binary heap): N pushes followed by N pops, with priorities in a
// seeded random order and in ascending order (each push then lands behind the tail at once).
// A push walks the list to its place, so random pushes cost time linear in the queue's length
// and a whole run grows with N squared; pops take the head in constant time. Prints the time
// ratio of each pair at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/containers/GLists.h"

namespace {

std::vector<int32_t> Priorities(int64_t n, bool Ascending) {
  std::vector<int32_t> p(static_cast<size_t>(n));
  std::mt19937 rng(11);
  for (int64_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = Ascending ? static_cast<int32_t>(i) : static_cast<int32_t>(rng() % 1000000);
  return p;
}

template <bool Ascending>
void BM_PushPop_Kv(benchmark::State& state) {
  const std::vector<int32_t> priorities = Priorities(state.range(0), Ascending);
  kv::TObject item;
  for (auto _ : state) {
    kv::TGPriorityQueue q;
    for (int32_t p : priorities) q.PushP(&item, p);
    while (!q.IsEmpty()) benchmark::DoNotOptimize(q.Pop());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(priorities.size()));
}

template <bool Ascending>
void BM_PushPop_Std(benchmark::State& state) {
  const std::vector<int32_t> priorities = Priorities(state.range(0), Ascending);
  kv::TObject item;
  using TEntry = std::pair<int32_t, kv::TObject*>;
  for (auto _ : state) {
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> q;
    for (int32_t p : priorities) q.emplace(p, &item);
    while (!q.empty()) {
      benchmark::DoNotOptimize(q.top().second);
      q.pop();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(priorities.size()));
}

BENCHMARK_TEMPLATE(BM_PushPop_Kv, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PushPop_Std, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PushPop_Kv, true)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PushPop_Std, true)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTGPriorityQueue / std::priority_queue time ratio (above 1: the node queue is slower)\n");
  for (const auto& [name, time] : reporter.Times) {
    const size_t at = name.find("_Kv<");
    if (at == std::string::npos) continue;
    std::string peer = name;
    peer.replace(at, 4, "_Std<");
    const auto other = reporter.Times.find(peer);
    if (other != reporter.Times.end() && other->second > 0)
      std::printf("  %-40s %.2f\n", name.c_str(), time / other->second);
  }
  benchmark::Shutdown();
  return 0;
}
