// The cost of a counted reference's last release, which frees the object.
//
//   IntfRelease/Object: a bare reference-counted object made and released.
//   IntfRelease/ListOfItems: an interface list holding N objects released, so every item is
//   freed from inside the list's destructor.
//   IntfRelease/Chain: N interface lists each holding the next, released from the head.
#include <benchmark/benchmark.h>

#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Interfaces.h"

namespace {

using namespace kv;

void Object(benchmark::State& state) {
  for (auto _ : state) {
    TIntf<IInterface> item(new TInterfacedObject());
    benchmark::DoNotOptimize(item.Get());
  }
  state.SetItemsProcessed(state.iterations());
}

void ListOfItems(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TIntf<IInterfaceList> list(new TInterfaceList());
    for (int32_t i = 0; i < n; ++i) list->Add(new TInterfacedObject());
    benchmark::DoNotOptimize(list.Get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Chain(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TIntf<IInterfaceList> head(new TInterfaceList());
    IInterfaceList* last = head.Get();
    for (int32_t i = 1; i < n; ++i) {
      TIntf<IInterfaceList> next(new TInterfaceList());
      last->Add(next.Get());
      last = next.Get();
    }
    benchmark::DoNotOptimize(head.Get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Object)->Name("IntfRelease/Object");
BENCHMARK(ListOfItems)->Name("IntfRelease/ListOfItems")->Arg(1000);
BENCHMARK(Chain)->Name("IntfRelease/Chain")->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
