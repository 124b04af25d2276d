// The pool road of the genetic component: what a class declares through PoolCapabilities
// changes where the work is done, never the seeded result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "evolution/core/KvPoolRoad.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Sanitizers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/evolution/GATestKit.h"
#include "tests/evolution/GPComponentKit.h"
#include "tests/evolution/GeneticTestKit.h"

// The application's own parallel work runs on oneTBB where the library does.
#if defined(KV_TEST_HAVE_TBB) && !KV_SANITIZE_THREAD
#define KV_APPLICATION_TBB 1
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#else
#define KV_APPLICATION_TBB 0
#endif

using namespace kv;
using namespace kvtest;

namespace {

// Declares that its individuals are made and copied on the pool, and counts what the pool made.
class TPoolMadeComponent : public TGeneComponent {
  KV_CLASS(TPoolMadeComponent, TGeneComponent)
 public:
  explicit TPoolMadeComponent(TComponent* AOwner = nullptr) : TGeneComponent(AOwner) {}
  mutable std::atomic<int> Made{0};
  bool EvaluateWhileBreeding = true;
  // The individual MakeIndividual raises at instead of making it (counted as Made); 0: none.
  int RaiseAt = 0;
  // The individual MakeIndividual answers nil for; 0: none.
  int NilAt = 0;

 protected:
  TKvPoolCapabilities PoolCapabilities(TKvIndividualClass ItemClass) const override {
    TKvPoolCapabilities capabilities;
    capabilities.EvaluatesWhileBreeding = EvaluateWhileBreeding;
    capabilities.MakeIndividual = [this, ItemClass] {
      const int made = ++Made;
      if (made == RaiseAt) throw EGAException(u"no individual today");
      if (made == NilAt) return std::unique_ptr<TKvIndividual>();
      return NewInstance<TKvIndividual>(ItemClass, static_cast<TCollection*>(nullptr));
    };
    capabilities.CopiesIndividuals = true;
    return capabilities;
  }
};

template <class TComponentClass>
std::vector<double> SeededRun(int Threads, TComponentClass* ga, bool EvaluateWhileBreeding) {
  TParallelLimit limit(Threads);
  TRandomGenerator g(5);
  TRandomScope scope(g);
  ga->UseGeneFitness();
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetMutationProbability(0.5);
  ga->SetInitialPopulation(37);
  ga->SetEvaluateWhileBreeding(EvaluateWhileBreeding);
  ga->ParallelEvolve(5);
  std::vector<double> out = ga->Genes();
  for (double f : ga->Fitnesses()) out.push_back(f);
  return out;
}

}  // namespace

// The first parallel generation makes the population and its copy through the class's
// MakeIndividual; the population is the one the class that declares nothing gets, on any number
// of threads, with the children evaluated while breeding or after it.
TEST(KvPoolRoad, DeclaredCapabilitiesChangeNoResult) {
  for (bool whileBreeding : {false, true}) {
    SCOPED_TRACE(whileBreeding ? "evaluated while breeding" : "evaluated after breeding");
    auto plain = NewGeneComponent();
    const std::vector<double> reference = SeededRun(1, plain.get(), whileBreeding);
    for (int threads : {1, 2, 8}) {
      auto declared = New<TPoolMadeComponent>();
      EXPECT_EQ(SeededRun(threads, declared.get(), whileBreeding), reference) << threads << " threads";
      EXPECT_EQ(declared->Made, 2 * 37) << "the population and its copy";
    }
  }
}

// A MakeIndividual that raises in the first generation, while the pool makes the population (37
// individuals) or its copy (the next 37), leaves nothing half made: every individual made so far
// is freed (the sanitizer build reports any left) or stays in its population, the component
// stays uninitialised, and the next run starts over with the seeded result.
TEST(KvPoolRoad, AMakerThatRaisesLeavesNothingHalfMade) {
  auto plain = NewGeneComponent();
  const std::vector<double> reference = SeededRun(1, plain.get(), true);
  for (int threads : {1, 8})
    for (int raiseAt : {1, 2, 17, 37, 38, 55, 74}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, raising at individual " + std::to_string(raiseAt));
      auto ga = New<TPoolMadeComponent>();
      ga->RaiseAt = raiseAt;
      EXPECT_THROW(SeededRun(threads, ga.get(), true), EGAException);
      EXPECT_FALSE(ga->GetInitialized());
      EXPECT_EQ(ga->GetPopulation()->GetCount(), raiseAt <= 37 ? 0 : 37);
      ga->RaiseAt = 0;
      EXPECT_EQ(SeededRun(threads, ga.get(), true), reference);
      EXPECT_EQ(ga->GetPreviousGeneration()->GetCount(), 37);
    }
  // A maker that answers nil is refused with the nil-argument error, with the same cleanup.
  for (int threads : {1, 8})
    for (int nilAt : {1, 20, 50}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, nil for individual " + std::to_string(nilAt));
      auto ga = New<TPoolMadeComponent>();
      ga->NilAt = nilAt;
      EXPECT_THROW(SeededRun(threads, ga.get(), true), EArgumentNilException);
      EXPECT_FALSE(ga->GetInitialized());
      ga->NilAt = 0;
      EXPECT_EQ(SeededRun(threads, ga.get(), true), reference);
    }
}

// A class that does not let its children be evaluated while breeding keeps the second loop
// whatever the setting says: its fitness handler sees every child of the generation bred.
TEST(KvPoolRoad, AClassThatForbidsEvaluatingWhileBreedingSeesTheWholeGenerationBred) {
  TParallelLimit limit(2);
  auto ga = New<TPoolMadeComponent>();
  ga->EvaluateWhileBreeding = false;
  ga->SetInitialPopulation(40);
  ga->SetEvaluateWhileBreeding(true);
  std::atomic<int> breeding{0}, evaluatedDuringBreeding{0};
  std::atomic<bool> evolving{false};
  ga->SetOnReproduction([&](TObject*, TKvIndividual*, bool&) { ++breeding; });
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* Item, TGAFitness& F) {
    if (evolving && breeding < 40) ++evaluatedDuringBreeding;
    F = Gene(Item)->Gene;
  });
  ga->Initialize();
  evolving = true;
  for (int generation = 0; generation < 3; ++generation) {
    breeding = 0;
    ga->ParallelEvolve();
  }
  EXPECT_EQ(evaluatedDuringBreeding, 0);
}

// ---- Inside the application's own parallel work --------------------------------------------

#if KV_APPLICATION_TBB
// An application that caps oneTBB's parallelism caps the library's loops too, although they
// run on threads of the library's own.
TEST(KvPoolRoad, TheApplicationsCapOnOneTbbCapsTheLoops) {
  const tbb::global_control control(tbb::global_control::max_allowed_parallelism, 2);
  EXPECT_LE(TParallel::MaxThreads(), 2);
  std::mutex lock;
  std::set<std::thread::id> threads;
  TParallel::ForBlocks(0, 15, 1, 0, nullptr, [&](Integer, Integer, Integer) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard guard(lock);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_LE(threads.size(), 2u);
}
#endif

namespace {

// A component whose termination test calls Gate (when set) on the thread that runs it; between
// two generations of ParallelEvolve(Generations) that is outside any generation.
template <class Base>
class TGated : public Base {
  KV_CLASS_NAMED(TGated, Base, u"TGated")
 public:
  explicit TGated(TComponent* AOwner = nullptr) : Base(AOwner) {}
  std::function<void()> Gate;
  bool IsFinished() override {
    if (Gate) Gate();
    return Base::IsFinished();
  }
};

using TGatedGA = TGated<gatest::TTestAlgorithm>;
using TGatedGP = TGated<TTestGP>;
using THook = std::function<void()>;

// A family of components: one made with a fitness handler that calls Hook (when set) before it
// evaluates, its termination gate, and an individual as text (genetic material and fitness).
struct TFamily {
  const char* Name;
  std::unique_ptr<TKvCustomGeneticComponent> (*Make)(THook Hook);
  void (*SetGate)(TKvCustomGeneticComponent* Component, THook Gate);
  String (*Text)(TKvIndividual* Item);
};

const TFamily kGA{
    "GA",
    [](THook Hook) -> std::unique_ptr<TKvCustomGeneticComponent> {
      auto ga = New<TGatedGA>();
      gatest::AddGenes(ga->GetGenes(), {48}, TGeneType::gtUnknown);
      ga->SetInitialPopulation(200);
      ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
      ga->SetSelectionMethod(TGASelectionMethod::smTournament);
      ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
      ga->SetMutationProbability(0.02);
      ga->SetOnEvaluateFitness([Hook](TObject*, TKvIndividual* Item, TGAFitness& F) {
        if (Hook) Hook();
        F = static_cast<TKvGAIndividual*>(Item)->GetBits()->NumberOfOnes();
      });
      return ga;
    },
    [](TKvCustomGeneticComponent* Component, THook Gate) { static_cast<TGatedGA*>(Component)->Gate = std::move(Gate); },
    [](TKvIndividual* Item) {
      return static_cast<TKvGAIndividual*>(Item)->GetBits()->ToBitString() + u" " + FloatToStr(Item->GetFitness());
    }};

const TFamily kGP{
    "GP",
    [](THook Hook) -> std::unique_ptr<TKvCustomGeneticComponent> {
      auto gp = New<TGatedGP>();
      auto* plus = Add(*gp, u"plus", TGPGeneticInstruction::gpFunction, 2);
      plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
        r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
      });
      Add(*gp, u"one", TGPGeneticInstruction::gpConstant)->SetValue(1);
      Add(*gp, u"two", TGPGeneticInstruction::gpConstant)->SetValue(2);
      gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
      gp->SetInitializationDepth(4);
      gp->SetInitialPopulation(40);
      gp->SetSelectionMethod(TGASelectionMethod::smTournament);
      gp->SetOnEvaluateFitness([Hook](TObject*, TKvIndividual* Item, TGAFitness& F) {
        if (Hook) Hook();
        TKvGPContext<TGAFloat> context;
        F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->Execute(&context);
      });
      return gp;
    },
    [](TKvCustomGeneticComponent* Component, THook Gate) { static_cast<TGatedGP*>(Component)->Gate = std::move(Gate); },
    [](TKvIndividual* Item) {
      return static_cast<TKvGPIndividual<TGAFloat>*>(Item)->ToString() + u" " + FloatToStr(Item->GetFitness());
    }};

constexpr Integer kGenerations = 4;

std::vector<String> PopulationText(const TFamily& Family, TKvCustomGeneticComponent* Component) {
  std::vector<String> texts;
  const TKvPopulation* population = Component->GetPopulation();
  for (Integer i = 0; i < population->GetCount(); ++i) texts.push_back(Family.Text(population->GetItem(i)));
  return texts;
}

// The population of kGenerations generations of ParallelEvolve from Seed, on one thread.
std::vector<String> CleanRun(const TFamily& Family, UInt64 Seed) {
  TParallelLimit limit(1);
  auto component = Family.Make(nullptr);
  TRandomGenerator random(Seed);
  TRandomScope scope(random);
  EXPECT_EQ(component->ParallelEvolve(kGenerations), kGenerations);
  return PopulationText(Family, component.get());
}

// Waits until Done holds, for Limit at most; false when it did not.
bool WaitFor(const std::function<bool()>& Done, std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + Limit;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// The application's parallel work: Count bodies in a oneTBB parallel_for in an arena of Threads
// threads, under a task-group context of the application's, which oneTBB cancels when a body
// raises; the first exception comes back once the bodies that started have ended. Where the
// library does not run on oneTBB (a ThreadSanitizer build, which cannot follow it), a thread
// per body stands in, each body's loops limited to two threads.
class TApplicationLoop {
 public:
  explicit TApplicationLoop(int Threads)
#if KV_APPLICATION_TBB
      : FControl(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(Threads)), FArena(Threads)
#endif
  {
    static_cast<void>(Threads);
  }

  void Run(int Count, const std::function<void(int)>& Body) {
#if KV_APPLICATION_TBB
    FArena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, Count, 1),
          [&Body](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i != r.end(); ++i) Body(i);
          },
          tbb::simple_partitioner(), FContext);
    });
#else
    std::mutex lock;
    std::exception_ptr failure;
    std::vector<std::thread> threads;
    for (int i = 0; i < Count; ++i)
      threads.emplace_back([&, i] {
        // Two threads for each body's loops: a sanitized thread is dear to start.
        TParallelLimit limit(2);
        try {
          Body(i);
        } catch (...) {
          std::lock_guard guard(lock);
          if (!failure) failure = std::current_exception();
          FCancelled = true;
        }
      });
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
#endif
  }

  // Cancels the application's work, as a caller that gives up on it does.
  void Cancel() {
#if KV_APPLICATION_TBB
    FContext.cancel_group_execution();
#else
    FCancelled = true;
#endif
  }

  bool Cancelled() {
#if KV_APPLICATION_TBB
    return FContext.is_group_execution_cancelled();
#else
    return FCancelled;
#endif
  }

 private:
#if KV_APPLICATION_TBB
  tbb::global_control FControl;
  tbb::task_arena FArena;
  tbb::task_group_context FContext;
#else
  std::atomic<bool> FCancelled{false};
#endif
};

// Two components evolve in bodies of the application's loop; a third body raises once both
// are inside a parallel loop of their third generation, where an evaluation of each waits
// until the application's work is cancelled. The components' runs end whole (or raise).
void BodyRaises(const TFamily& Family) {
  constexpr int kComponents = 2;
  TApplicationLoop application(kComponents + 2);
  std::atomic<bool> raiserStarted{false};
  std::atomic<int> waiting{0};
  std::vector<std::atomic<int>> armed(kComponents);  // 0 not yet, 1 armed, 2 waited
  std::vector<std::unique_ptr<TKvCustomGeneticComponent>> components;
  std::vector<std::vector<String>> expected;
  for (int k = 0; k < kComponents; ++k) {
    expected.push_back(CleanRun(Family, 300 + k));
    std::atomic<int>& arm = armed[static_cast<size_t>(k)];
    components.push_back(Family.Make([&application, &waiting, &arm] {
      int ready = 1;
      if (!arm.compare_exchange_strong(ready, 2)) return;
      ++waiting;
      WaitFor([&] { return application.Cancelled(); });
    }));
    // Armed once the raising body runs, so that it has a thread of its own.
    components.back()->SetOnEvolve([&raiserStarted, &arm](TObject* Sender) {
      if (static_cast<TKvCustomGeneticComponent*>(Sender)->GetGeneration() != 2) return;
      WaitFor([&] { return raiserStarted.load(); });
      arm = 1;
    });
  }
  std::vector<int> outcome(kComponents, 0);  // 1 returned, 2 raised
  bool bothWaited = false;
  try {
    application.Run(kComponents + 1, [&](int i) {
      if (i == kComponents) {
        raiserStarted = true;
        bothWaited = WaitFor([&] { return waiting.load() == kComponents; });
        throw std::runtime_error("the application's body");
      }
      TRandomGenerator random(300 + static_cast<UInt64>(i));
      TRandomScope scope(random);
      try {
        components[static_cast<size_t>(i)]->ParallelEvolve(kGenerations);
        outcome[static_cast<size_t>(i)] = 1;
      } catch (const std::exception&) {
        outcome[static_cast<size_t>(i)] = 2;
      }
    });
    ADD_FAILURE() << "the application's loop did not raise";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the application's body");
  }
  EXPECT_TRUE(bothWaited) << "the components' loops did not reach the raise";
  for (int k = 0; k < kComponents; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(outcome[static_cast<size_t>(k)], 0) << "never ran";
    if (outcome[static_cast<size_t>(k)] == 1) {
      EXPECT_EQ(PopulationText(Family, components[static_cast<size_t>(k)].get()), expected[static_cast<size_t>(k)]);
    }
  }
}

// The application cancels its work (its own task-group context) from an evaluation in the
// middle of the component's run: the run goes on whole.
void WorkCancelled(const TFamily& Family) {
  TApplicationLoop application(2);
  const std::vector<String> expected = CleanRun(Family, 300);
  std::atomic<int> evaluations{0};
  Integer cancelAt = 0;
  auto component = Family.Make([&] {
    if (++evaluations == cancelAt) application.Cancel();
  });
  cancelAt = component->GetInitialPopulation() * 5 / 2;  // in the second generation's evaluation
  Integer ran = 0;
  application.Run(1, [&](int) {
    TRandomGenerator random(300);
    TRandomScope scope(random);
    ran = component->ParallelEvolve(kGenerations);
  });
  EXPECT_TRUE(application.Cancelled());
  EXPECT_EQ(ran, kGenerations);
  EXPECT_EQ(PopulationText(Family, component.get()), expected);
}

// Each body of the application's loop seeds its thread's generator and evolves a component of
// its own, on four threads. The first evaluations of a body's run that another thread takes
// (its wait took the block) wait a moment: the body's thread then waits for the loop, and would
// start another body meanwhile (reseeding the thread's generator under the interrupted run)
// if its wait let it. True when every body's population equals its clean run and no body
// nested.
bool BodiesReseedAndNestOnce(const TFamily& Family, const std::vector<std::vector<String>>& Expected) {
  const size_t kBodies = Expected.size();
  TApplicationLoop application(4);
  std::vector<std::atomic<std::thread::id>> caller(kBodies);
  std::vector<std::atomic<bool>> running(kBodies), nestedOn(kBodies);
  std::vector<std::atomic<int>> waited(kBodies);
  std::atomic<bool> nested{false};
  std::vector<std::unique_ptr<TKvCustomGeneticComponent>> components;
  for (size_t i = 0; i < kBodies; ++i)
    components.push_back(Family.Make([&, i] {
      if (std::this_thread::get_id() == caller[i].load() || ++waited[i] > 3) return;
      WaitFor([&] { return nestedOn[i].load(); }, std::chrono::milliseconds(20));
    }));
  std::vector<std::vector<String>> results(kBodies);
  application.Run(kBodies, [&](int Body) {
    const auto i = static_cast<size_t>(Body);
    const auto self = std::this_thread::get_id();
    for (size_t w = 0; w < kBodies; ++w)
      if (running[w] && caller[w].load() == self) nested = nestedOn[w] = true;
    caller[i] = self;
    running[i] = true;
    SetRandSeed(300 + i);
    components[i]->ParallelEvolve(kGenerations);
    running[i] = false;
    results[i] = PopulationText(Family, components[i].get());
  });
  EXPECT_FALSE(nested) << "a body started on the thread of a body that waits for its loop";
  bool equal = true;
  for (size_t i = 0; i < kBodies; ++i) {
    EXPECT_EQ(results[i], Expected[i]) << "body " << i;
    equal = equal && results[i] == Expected[i];
  }
  return equal && !nested;
}

// Whether a waiting thread would take another body depends on where oneTBB's threads find
// their work: up to four rounds of 24 bodies make the nesting all but certain where a wait
// allows it. The stand-in of a ThreadSanitizer build, a thread per body, cannot nest: a few
// bodies once.
void BodiesReseedAndNest(const TFamily& Family) {
  constexpr int kBodies = KV_APPLICATION_TBB ? 24 : 4;
  constexpr int kRounds = KV_APPLICATION_TBB ? 4 : 1;
  std::vector<std::vector<String>> expected;
  for (int i = 0; i < kBodies; ++i) expected.push_back(CleanRun(Family, 300 + static_cast<UInt64>(i)));
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (!BodiesReseedAndNestOnce(Family, expected)) return;
  }
}

// A second thread calls ParallelEvolve while the first runs ParallelEvolve(kGenerations),
// between its first and second generation: it is refused, and the first run ends as a clean one.
void TwoThreadsEnter(const TFamily& Family) {
  const std::vector<String> expected = CleanRun(Family, 300);
  auto component = Family.Make(nullptr);
  TKvCustomGeneticComponent* raw = component.get();
  std::atomic<int> phase{0};
  Family.SetGate(raw, [raw, &phase] {
    if (raw->GetGeneration() != 1 || phase.load() != 0) return;
    phase = 1;
    WaitFor([&] { return phase.load() == 2; });
  });
  String second;
  std::thread other([&] {
    WaitFor([&] { return phase.load() == 1; });
    try {
      raw->ParallelEvolve(2);
      second = u"entered";
    } catch (const EGAException& e) {
      second = e.Message();
    }
    phase = 2;
  });
  TRandomGenerator random(300);
  TRandomScope scope(random);
  const Integer ran = raw->ParallelEvolve(kGenerations);
  other.join();
  EXPECT_EQ(second, SEvolveWhileEvolving);
  EXPECT_EQ(ran, kGenerations);
  EXPECT_EQ(PopulationText(Family, raw), expected);
}

}  // namespace

// ParallelEvolve inside an application that uses oneTBB itself: the application's cancellation
// does not cut the component's loops, a thread waiting for them runs none of the application's
// other work, and a second thread entering a running component is refused.
TEST(KvPoolRoad, ParallelEvolveInsideTheApplicationsParallelWork) {
  const struct {
    const char* Name;
    void (*Run)(const TFamily&);
  } cases[] = {
      {"a body of the application raises", BodyRaises},
      {"the application cancels its work", WorkCancelled},
      {"bodies reseed and nest", BodiesReseedAndNest},
      {"two threads enter one run", TwoThreadsEnter},
  };
  for (const TFamily* family : {&kGA, &kGP})
    for (const auto& row : cases) {
      SCOPED_TRACE(std::string(family->Name) + ": " + row.Name);
      row.Run(*family);
    }

}
