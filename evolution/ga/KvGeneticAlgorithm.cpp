// The genetic-algorithm component: genotype and chromosome length, initialisation without
// duplicates, the crossover-point rules, mutation and inversion. Its documents are in
// KvGeneticAlgorithm.XML.cpp, its published properties in KvGeneticAlgorithm.Properties.cpp.
#include "evolution/ga/KvGeneticAlgorithm.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/generics/KvDictionary.h"
#include "evolution/core/KvPoolRoad.h"
#include "platform/rtl/BlockMemory.h"
#include "platform/rtl/EqualValues.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Generics.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

// The individual as a GA individual: a plain cast for the population's own class, a checked
// one (EInvalidCast) for anything else.
TKvGAIndividual* AsGAIndividual(TKvIndividual* Item) {
  if (Item && typeid(*Item) == typeid(TKvGAIndividual)) return static_cast<TKvGAIndividual*>(Item);
  return As<TKvGAIndividual>(Item);
}

}  // namespace

TKvCustomGeneticAlgorithm::TKvCustomGeneticAlgorithm(TComponent* AOwner) : TKvCustomGeneticComponent(AOwner) {}

TKvCustomGeneticAlgorithm::~TKvCustomGeneticAlgorithm() { FGenes.reset(); }

void TKvCustomGeneticAlgorithm::AfterConstruction() {
  TKvCustomGeneticComponent::AfterConstruction();
  FGenes = CreateGenes(TKvGAGene::StaticClass());
}

TKvBuiltInSteps TKvCustomGeneticAlgorithm::BuiltInSteps() const {
  if (typeid(*this) == typeid(TKvCustomGeneticAlgorithm) || typeid(*this) == typeid(TKvGeneticAlgorithm))
    return {TKvBuiltInStep::bsFittest, TKvBuiltInStep::bsWeightedFitness, TKvBuiltInStep::bsReproduction,
            TKvBuiltInStep::bsSelection};
  return {};
}

std::unique_ptr<TKvPopulation> TKvCustomGeneticAlgorithm::CreatePopulation(TKvIndividualClass) {
  return New<TKvGAPopulation>(this, TKvGAIndividual::StaticClass());
}

std::unique_ptr<TKvGAGenes> TKvCustomGeneticAlgorithm::CreateGenes(TClass GeneClass) {
  return New<TKvGAGenes>(this, GeneClass);
}

void TKvCustomGeneticAlgorithm::DoAssign(TPersistent* Source) {
  CheckNotEvolving(SAssignWhileEvolving);
  if (auto* source = dynamic_cast<TKvCustomGeneticAlgorithm*>(Source)) {
    FGeneSize = source->FGeneSize;
    FCrossoverMethod = source->FCrossoverMethod;
    FGenes->Assign(source->FGenes.get());
  }
  TKvCustomGeneticComponent::DoAssign(Source);
}

// ---- Notifications from the population and the genotype ----------------------------------

void TKvCustomGeneticAlgorithm::PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) {
  TKvCustomGeneticComponent::PopulationNotify(Item, Action);
  if (Action != TCollectionNotification::cnAdded) return;
  // Every individual a population adds comes through here: the population's own class is
  // recognised without a dynamic cast.
  auto* individual = typeid(*Item) == typeid(TKvGAIndividual) ? static_cast<TKvGAIndividual*>(Item)
                                                               : dynamic_cast<TKvGAIndividual*>(Item);
  if (!individual) return;
  // A form read adds individuals one by one: each is counted before its chromosome is made.
  if (GetComponentState().Contains(TComponentStateItem::csLoading)) {
    const Integer count = Item->TCollectionItem::GetCollection()->GetCount();
    CheckGeneticLimit(u"Population size", count, GetLimits().MaxPopulation);
    CheckPopulationBits(count, FGeneSize);
  }
  individual->GetBits()->SetSize(FGeneSize);
}

void TKvCustomGeneticAlgorithm::CheckPopulationBits(Integer Count, Integer Size) const {
  CheckPopulationBits(Count, Size, GetLimits());
}

void TKvCustomGeneticAlgorithm::CheckPopulationBits(Integer Count, Integer Size, const TKvGeneticLimits& Limits) {
  const Int64 bits = Int64{std::max(Count, 0)} * std::max(Size, 0);
  if (bits > Limits.MaxPopulationBits) throw EGAException(SPopulationBitsExceeded, {Count, Size, Limits.MaxPopulationBits});
}

void TKvCustomGeneticAlgorithm::Initialize() {
  CheckPopulationBits(std::max(GetPopulation()->GetCount(), GetInitialPopulation()), FGeneSize);
  TKvCustomGeneticComponent::Initialize();
}

// ---- Loads --------------------------------------------------------------------------------

namespace {

// Moves every gene of From to the end of To, the last first: the genes arrive in reverse
// order, and moving them back puts them in their first order again. The objects stay the
// same; each collection sees the moves inside one update.
void MoveGenes(TKvGAGenes& From, TKvGAGenes& To) {
  TUpdateScope from(From);
  TUpdateScope to(To);
  for (Integer i = From.GetCount() - 1; i >= 0; --i) From.GetItem(i)->SetCollection(&To);
}

}  // namespace

void TKvCustomGeneticAlgorithm::BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged) {
  // The old genes wait aside, in a collection of their own, while the load fills the emptied
  // genotype; they come back as the same objects when the load fails or the form held none.
  std::unique_ptr<TKvGAGenes> parked = CreateGenes(FGenes->GetItemClass());
  TKvCustomGeneticComponent::BeginLoad(Kind, std::move(Staged));
  FLoadGenes.GeneSize = FGeneSize;
  FLoadGenes.CrossoverMethod = FCrossoverMethod;
  try {
    MoveGenes(*FGenes, *parked);
  } catch (...) {
    MoveGenes(*parked, *FGenes);
    TKvCustomGeneticComponent::EndLoad(false);
    throw;
  }
  FLoadGenes.Parked = std::move(parked);
  FLoadGenes.StagedChanges = FGenes->FChanges;
}

void TKvCustomGeneticAlgorithm::CheckLoad() {
  TKvCustomGeneticComponent::CheckLoad();
  // The setters left the float test to here: the properties of a gene come one at a time.
  if (FGenes->FChanges != FLoadGenes.StagedChanges)
    for (Integer i = 0; i < FGenes->GetCount(); ++i) FGenes->GetItem(i)->CheckLayout();
  CheckPopulationBits(std::max(GetFormLoadPopulation()->GetCount(), GetInitialPopulation()), FGeneSize);
}

void TKvCustomGeneticAlgorithm::EndLoad(bool Commit) {
  const bool document = IsLoading(TLoadKind::lkDocument);
  const bool genesRead = document || FGenes->FChanges != FLoadGenes.StagedChanges;
  std::unique_ptr<TKvGAGenes> parked = std::move(FLoadGenes.Parked);
  // The genes read replace the old ones; otherwise the old ones (the same objects) come back.
  if (!Commit || !genesRead) {
    FGenes->Clear();
    if (parked) MoveGenes(*parked, *FGenes);
  }
  parked.reset();
  if (!Commit) {
    FGeneSize = FLoadGenes.GeneSize;
    FCrossoverMethod = FLoadGenes.CrossoverMethod;
  }
  TKvCustomGeneticComponent::EndLoad(Commit);
  if (!Commit || document || FGeneSize == FLoadGenes.GeneSize) return;
  // A new GeneSize reaches the population kept from before the read as the setter would.
  TKvGAPopulation* population = GetPopulation();
  TUpdateScope update(*population);
  for (Integer i = 0; i < population->GetCount(); ++i) {
    TKvGAIndividual* individual = population->GetItem(i);
    if (individual->GetBits()->GetSize() == FGeneSize) continue;
    individual->GetBits()->SetSize(FGeneSize);
    individual->Modified();
  }
}

void TKvCustomGeneticAlgorithm::CheckLimits(const TKvGeneticLimits& Limits) const {
  TKvCustomGeneticComponent::CheckLimits(Limits);
  CheckGeneticLimit(u"GeneSize", FGeneSize, Limits.MaxChromosomeBits);
  CheckPopulationBits(GetPopulation()->GetCount(), FGeneSize, Limits);
}

void TKvCustomGeneticAlgorithm::GeneNotify(TKvGAGene*, TCollectionNotification) {}

void TKvCustomGeneticAlgorithm::GeneUpdate(TKvGAGene*) {}

void TKvCustomGeneticAlgorithm::GenesSizeChange() {
  if (FGenes && FGeneSize < FGenes->GetSize()) SetGeneSize(FGenes->GetSize());
}

// ---- Properties ---------------------------------------------------------------------------

void TKvCustomGeneticAlgorithm::SetGenes(TKvGAGenes* Value) { FGenes->Assign(Value); }

void TKvCustomGeneticAlgorithm::SetGeneSize(Integer Value) {
  if (Value == FGeneSize) return;
  CheckNotEvolving(SGenesWhileEvolving);
  if (Value < 0) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  CheckGeneticLimit(u"GeneSize", Value, GetLimits().MaxChromosomeBits);
  TKvGAPopulation* population = GetPopulation();
  CheckPopulationBits(population->GetCount(), Value);
  FGeneSize = Value;
  // An empty population has nothing to resize and is told nothing: a form read tells by its
  // notifications whether the form held a population.
  if (population->GetCount() == 0) return;
  TUpdateScope update(*population);
  for (Integer i = 0; i < population->GetCount(); ++i) {
    TKvGAIndividual* individual = population->GetItem(i);
    individual->GetBits()->SetSize(Value);
    individual->Modified();
  }
}

bool TKvCustomGeneticAlgorithm::IsGeneSizeStored() const {
  return FGeneSize != 0 || (FGenes && FGenes->GetSize() > 0);
}

TKvGAPopulation* TKvCustomGeneticAlgorithm::GetPopulation() const {
  return static_cast<TKvGAPopulation*>(TKvCustomGeneticComponent::GetPopulation());
}

void TKvCustomGeneticAlgorithm::SetPopulation(TKvGAPopulation* Value) { TKvCustomGeneticComponent::SetPopulation(Value); }

TKvGAPopulation* TKvCustomGeneticAlgorithm::GetPreviousGeneration() const {
  return static_cast<TKvGAPopulation*>(TKvCustomGeneticComponent::GetPreviousGeneration());
}

void TKvCustomGeneticAlgorithm::SetPreviousGeneration(TKvGAPopulation* Value) {
  TKvCustomGeneticComponent::SetPreviousGeneration(Value);
}

TKvGAIndividual* TKvCustomGeneticAlgorithm::GetFittestIndividual() const {
  return static_cast<TKvGAIndividual*>(TKvCustomGeneticComponent::GetFittestIndividual());
}

// ---- Initialisation -----------------------------------------------------------------------

void TKvCustomGeneticAlgorithm::DoInitialize() { InitializeChromosomes(); }

void TKvCustomGeneticAlgorithm::DoStartEvolve() {
  // Without genes, gene-boundary crossover has no boundary to draw and an empty chromosome
  // has nothing to breed: say so instead of failing in the middle of the generation.
  const bool geneCrossover = FCrossoverMethod == TGACrossoverMethod::cmGeneBoundary &&
                             GetOperations().Contains(TGAGeneticOperation::goCrossover);
  if (FGenes->GetCount() == 0 && (FGeneSize == 0 || geneCrossover))
    throw EGAException(SNoGenesToEvolve);
  TKvCustomGeneticComponent::DoStartEvolve();
}

TKvPoolCapabilities TKvCustomGeneticAlgorithm::PoolCapabilities(TKvIndividualClass ItemClass) const {
  TKvPoolCapabilities capabilities;
  capabilities.PairsPerBlock = 8;
  if (ItemClass == TKvGAIndividual::StaticClass()) {
    const Integer geneSize = FGeneSize;
    capabilities.MakeIndividual = [geneSize] {
      auto item = NewInstance<TKvGAIndividual>(TKvGAIndividual::StaticClass(), static_cast<TCollection*>(nullptr));
      item->GetBits()->SetSize(geneSize);
      return std::unique_ptr<TKvIndividual>(std::move(item));
    };
    capabilities.CopiesIndividuals = true;
  }
  // An individual, its chromosome object and the chromosome's words are made one after the
  // other and lie side by side in the block memory (words of more than BlockMemoryMaxBlock
  // bytes go to the heap): the lines after the individual hold them, and asking for those
  // lines needs no read of the pointers (each a wait of its own). One line more covers an
  // individual that does not start on a line.
  const auto wordBytes = static_cast<std::size_t>(8 * ((Int64{FGeneSize} + 63) / 64));
  const std::size_t adjacent =
      sizeof(TKvGAIndividual) + sizeof(TKvGABits) + (wordBytes <= BlockMemoryMaxBlock ? wordBytes : 0);
  capabilities.PrefetchLines = static_cast<Integer>(std::min<std::size_t>(8, (adjacent + 63) / 64 + 1));
  // With the padding that aligns each part, at most a line more.
  if (capabilities.MakeIndividual) capabilities.BlockBytes = adjacent + 64;
  return capabilities;
}

namespace {

// A registered chromosome and its hash, taken once: the dictionary compares hashes before words.
struct TChromosomeKey {
  UInt64 Hash;
  TKvGABits* Bits;
};

}  // namespace

Integer TKvCustomGeneticAlgorithm::InitializeChromosomes() {
  TKvGAPopulation* population = GetPopulation();
  const Integer count = population->GetCount();
  Integer budget = GetInitialDuplicatesRetries();
  // On the pool every chromosome is randomised and hashed once up front, in blocks; the check
  // below, in index order on this thread, then randomises only the duplicates again.
  // (Where the class lets the pool make its individuals: their chromosomes touch nothing else.)
  TKvPoolRoad* pool = InitializationPool();
  const bool onPool = pool && pool->Capabilities().MakeIndividual;
  // The hashes the blocks took, so that the check reads no individual another thread wrote;
  // written by the blocks, not cleared first.
  std::unique_ptr<UInt64[]> hashes;
  if (onPool) {
    if (budget > 0) hashes = std::make_unique_for_overwrite<UInt64[]>(static_cast<size_t>(count));
    // Inside the update the chromosomes' changes are not counted on the population, which
    // the blocks would otherwise all write.
    TUpdateScope update(*population);
    UInt64* taken = hashes.get();
    pool->ForIndividualBlocks(count, CurrentRandom().NextSeed(), [population, taken](Integer First, Integer Last) {
      for (Integer i = First; i <= Last; ++i) {
        TKvGABits* bits = population->GetItem(i)->GetBits();
        bits->Randomize();
        if (taken) taken[i] = bits->Hash();
      }
    });
  }
  if (budget <= 0) {
    if (!onPool)
      for (Integer i = 0; i < count; ++i) population->GetItem(i)->GetBits()->Randomize();
    return 0;
  }
  if (onPool) {
    // Random chromosomes of any length worth evolving all differ: when no two hashes are
    // equal, every chromosome registers as unique and the check below would change nothing.
    // (A dictionary for a large population costs more in fresh memory than the check.)
    if (!HasEqualValues(hashes.get(), static_cast<size_t>(count))) return count;
    // Otherwise in index order again, on the chromosomes as the blocks left them.
    hashes.reset();
  }
  // A registered chromosome does not change while the dictionary lives, so it can serve as
  // its own key.
  using TKey = TChromosomeKey;
  generics::TKvDictionary<TKey, TKvGAIndividual*> registered(
      count, TEqualityComparer<TKey>::Construct(
                 [](const TKey& a, const TKey& b) { return a.Hash == b.Hash && a.Bits->SameBits(b.Bits); },
                 [](const TKey& a) { return static_cast<int32_t>(a.Hash >> 33); }));
  Integer unique = 0;
  for (Integer i = 0; i < count; ++i) {
    TKvGAIndividual* individual = population->GetItem(i);
    TKvGABits* bits = individual->GetBits();
    if (!onPool) bits->Randomize();
    TKey key{bits->Hash(), bits};
    while (budget > 0) {
      if (!registered.ContainsKey(key)) {
        registered.Add(key, individual);
        ++unique;
        break;
      }
      --budget;
      key.Bits->Randomize();
      key.Hash = key.Bits->Hash();
    }
  }
  return unique;
}

// ---- Reproduction -------------------------------------------------------------------------

Integer TKvCustomGeneticAlgorithm::DrawCrossoverBit(Integer Size) const {
  return DrawCrossoverBit(Size, CurrentRandom());
}

Integer TKvCustomGeneticAlgorithm::DrawCrossoverBit(Integer Size, TRandomSource& Source) const {
  // Random(N) of the given source: 0 without a draw for N <= 0.
  auto Random = [&Source](Integer N) { return N > 0 ? Source.NextInt(N) : 0; };
  switch (FCrossoverMethod) {
    case TGACrossoverMethod::cmGeneBoundary: {
      const Integer genes = FGenes->GetCount();
      // The first gene is never drawn: the bit is the first bit of a later gene.
      if (genes >= 2) return FGenes->GetItem(1 + Random(genes - 1))->GetOffset();
      // One gene (or none: the list's index error): steps of the gene's size.
      const TKvGAGene* gene = FGenes->GetItem(0);
      const Integer step = gene->GetSize();
      if (step <= 0) throw EGAException(SGeneBoundaryZeroSize, {gene->GetDisplayName()});
      return Random(Size) / step * step;
    }
    case TGACrossoverMethod::cmBitBoundary:
      break;
    case TGACrossoverMethod::cmByteBoundary:
      if (FGeneSize >= 16) return 8 * (Random(Size / 8) + 1);
      break;
    case TGACrossoverMethod::cmWordBoundary:
      if (FGeneSize >= 32) return 16 * (Random(Size / 16) + 1);
      break;
    case TGACrossoverMethod::cmLongwordBoundary:
      if (FGeneSize >= 64) return 32 * (Random(Size / 32) + 1);
      break;
  }
  return Random(Size);
}

bool TKvCustomGeneticAlgorithm::DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                            TKvIndividual* Child2) {
  TKvGAIndividual* parent1 = AsGAIndividual(Parent1);
  TKvGAIndividual* parent2 = AsGAIndividual(Parent2);
  TKvGAIndividual* child1 = AsGAIndividual(Child1);
  TKvGAIndividual* child2 = Child2 ? AsGAIndividual(Child2) : nullptr;
  bool flag = true;
  Integer bit = DrawCrossoverBit(child1->GetBits()->GetSize());
  if (FOnCrossover) FOnCrossover(this, parent1, parent2, child1, bit, flag);
  if (flag) child1->GetBits()->CrossOver(parent1->GetBits(), parent2->GetBits(), bit);
  if (!child2) return flag;
  // The second child sees the parents the other way round, with the bit and the flag as the
  // first call left them.
  if (FOnCrossover) FOnCrossover(this, parent2, parent1, child2, bit, flag);
  if (flag) child2->GetBits()->CrossOver(parent2->GetBits(), parent1->GetBits(), bit);
  return flag;
}

// ---- The direct road of reproduction -------------------------------------------------------

bool TKvCustomGeneticAlgorithm::BreedDirectly(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                              TKvIndividual* Child2, bool& Result) {
  // The individuals: GA individuals of the population's own class (their chromosomes are plain
  // TKvGABits), the children distinct from the parents and from each other.
  auto ownClass = [](TKvIndividual* Item) { return Item && typeid(*Item) == typeid(TKvGAIndividual); };
  if (!ownClass(Parent1) || !ownClass(Parent2) || !ownClass(Child1) || (Child2 && !ownClass(Child2))) return false;
  if (Child1 == Parent1 || Child1 == Parent2 || Child2 == Parent1 || Child2 == Parent2 || Child1 == Child2)
    return false;
  // Copying a parent with a stale fitness evaluates it; a child's change is announced unless its
  // population is inside an update: both would let a handler see the child before its crossover.
  if (Parent1->GetNeedFitness() || Parent2->GetNeedFitness()) return false;
  for (TKvIndividual* child : {Child1, Child2})
    if (child)
      if (const TCollection* c = child->TCollectionItem::GetCollection(); c && c->GetUpdateCount() == 0) return false;
  if (GetOnInitializeChild() || TKvCustomGeneticComponent::GetOnCrossover() || FOnCrossover) return false;
  if (!KeepsBuiltIn(TKvBuiltInStep::bsReproduction)) return false;

  auto* parent1 = static_cast<TKvGAIndividual*>(Parent1);
  auto* parent2 = static_cast<TKvGAIndividual*>(Parent2);
  auto* child1 = static_cast<TKvGAIndividual*>(Child1);
  auto* child2 = static_cast<TKvGAIndividual*>(Child2);
  const TKvGABits* bits1 = parent1->GetBits();
  const TKvGABits* bits2 = parent2->GetBits();
  // InitializeChild's copies, the chromosomes left for later: the fitness, mark and name.
  child1->AssignIndividual(parent1);
  if (child2) child2->AssignIndividual(parent2);
  // Crossover's draws. Should one raise, the children are left as the copies would have left them.
  const TGAGeneticOperations ops = GetOperations();
  // The thread's source, looked up once: Random() and Random(N) would draw from it.
  TRandomSource& random = CurrentRandom();
  bool crossed = false;
  Integer bit = 0;
  try {
    if (ops.Contains(TGAGeneticOperation::goCrossover) && random.NextReal() < GetCrossoverProbability()) {
      bit = DrawCrossoverBit(bits1->GetSize(), random);
      crossed = true;
    }
  } catch (...) {
    child1->GetBits()->CopyFrom(bits1);
    if (child2) child2->GetBits()->CopyFrom(bits2);
    throw;
  }
  if (!crossed) {
    child1->GetBits()->CopyFrom(bits1);
    if (child2) child2->GetBits()->CopyFrom(bits2);
  } else if (bits1->GetSize() == bits2->GetSize()) {
    child1->GetBits()->CrossFrom(bits1, bits2, bit);
    if (child2) child2->GetBits()->CrossFrom(bits2, bits1, bit);
  } else {
    child1->GetBits()->CopyFrom(bits1);
    child1->GetBits()->CrossOver(bits1, bits2, bit);
    if (child2) {
      child2->GetBits()->CopyFrom(bits2);
      child2->GetBits()->CrossOver(bits2, bits1, bit);
    }
  }
  // Mutate's road (OnMutation, then the chromosome's per-bit draws), then the inversions.
  bool result = crossed;
  if (ops.Contains(TGAGeneticOperation::goMutate)) {
    const TGAProbability probability = GetMutationProbability();
    if (const TKvMutationEvent& handler = GetOnMutation()) {
      // A handler may draw or install a source of its own: the chromosome asks for the current one.
      for (TKvGAIndividual* child : {child1, child2}) {
        if (!child) continue;
        bool flag = true;
        handler(this, child, flag);
        result = (flag && child->GetBits()->Mutate(probability)) || result;
      }
    } else {
      result = child1->GetBits()->MutateWith(probability, random) || result;
      if (child2) result = child2->GetBits()->MutateWith(probability, random) || result;
    }
  }
  if (ops.Contains(TGAGeneticOperation::goInvert)) {
    result = Invert(Child1) || result;
    if (Child2) result = Invert(Child2) || result;
  }
  Result = result;
  return true;
}

bool TKvCustomGeneticAlgorithm::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  bool result = false;
  if (BreedDirectly(Parent1, Parent2, Child1, nullptr, result)) return result;
  return TKvCustomGeneticComponent::DoReproduce(Parent1, Parent2, Child1);
}

bool TKvCustomGeneticAlgorithm::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                            TKvIndividual* Child2) {
  bool result = false;
  if (BreedDirectly(Parent1, Parent2, Child1, Child2, result)) return result;
  return TKvCustomGeneticComponent::DoReproduce(Parent1, Parent2, Child1, Child2);
}

bool TKvCustomGeneticAlgorithm::Mutate(TKvIndividual* Item) {
  CheckArgumentNotNil(Item);
  bool flag = true;
  if (const TKvMutationEvent& handler = GetOnMutation()) handler(this, Item, flag);
  if (flag) flag = DoMutate(Item);
  return flag;
}

bool TKvCustomGeneticAlgorithm::DoMutate(TKvIndividual* Item) {
  return AsGAIndividual(Item)->GetBits()->Mutate(GetMutationProbability());
}

bool TKvCustomGeneticAlgorithm::DoInvert(TKvIndividual* Item) {
  AsGAIndividual(Item)->GetBits()->Invert(-1, -1);
  return true;
}

}  // namespace kv
