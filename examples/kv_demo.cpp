// Loading a delivery van: a small knapsack problem solved with typed genes.
//
// A courier picks which of thirteen parcels to carry (one Boolean gene each), which vehicle to
// take (an enumeration gene) and how many trips to drive (an integer gene). Every parcel has
// a weight and a fee; every vehicle a capacity per trip and a cost per trip. The fitness is
// the fees collected minus the driving costs, with a heavy penalty for overloading.
//
// The program evolves a population, prints each generation's best and average fitness,
// decodes the fittest individual, prints the component's description, saves the domain
// (genotype and chromosomes) to an XML file, loads it into a second component and carries on
// evolving there. The XML file stays in the system's temporary folder; the program says where.
// Beside it the program draws a gallery of the library's drawing routines and a plot of the
// run's best and average fitness per generation into one PNG.
//
// The fitness handler looks the genes up through the component on every call (by index here;
// by name it would walk GetGenes() comparing GetName()): a successful load replaces the gene
// objects, so a pointer to a gene kept from before the load would dangle.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "evolution/KvGA.h"
#include "kv_demo_gallery.h"

using namespace kv;

namespace {

struct TParcel {
  const char16_t* Name;
  int Weight;  // kg
  int Fee;     // euro
};

constexpr TParcel Parcels[] = {
    {u"Piano", 180, 260},  {u"Sofa", 70, 120},    {u"Fridge", 60, 95},  {u"Bicycle", 15, 40},
    {u"Boxes", 25, 35},    {u"Desk", 40, 60},     {u"Lamp", 4, 12},     {u"Mirror", 10, 30},
    {u"Washer", 65, 90},   {u"Books", 30, 28},    {u"Rug", 12, 22},     {u"Aquarium", 35, 75},
    {u"Anvil", 150, 60},
};

struct TVehicle {
  const char16_t* Name;
  int Capacity;  // kg per trip
  int Cost;      // euro per trip
};

constexpr TVehicle Vehicles[] = {{u"Bike", 30, 2}, {u"Van", 200, 45}, {u"Truck", 450, 120}};

std::string Utf8(const String& s) { return StringToUtf8(s); }

// Builds the genotype: one Boolean gene per parcel, the vehicle, the number of trips.
void DeclareGenes(TKvGeneticAlgorithm& ga) {
  for (const TParcel& p : Parcels) {
    TKvGAGene* gene = ga.GetGenes()->Add();
    gene->SetName(p.Name);
    gene->SetGeneType(TGeneType::gtBoolean);
    gene->SetSize(1);
  }
  TKvGAGene* vehicle = ga.GetGenes()->Add();
  vehicle->SetName(u"Vehicle");
  vehicle->SetGeneType(TGeneType::gtEnumeration);
  for (const TVehicle& v : Vehicles) vehicle->GetEnumerations()->Add(v.Name);

  TKvGAGene* trips = ga.GetGenes()->Add();
  trips->SetName(u"Trips");
  trips->SetGeneType(TGeneType::gtInteger);
  trips->SetSize(2);  // 0 .. 3
}

// The courier's profit for one chromosome.
double Profit(TKvGeneticAlgorithm& ga, TKvGAIndividual* item) {
  TKvGAGenes* genes = ga.GetGenes();
  const TKvGABits* bits = item->GetBits();
  const int parcels = static_cast<int>(std::size(Parcels));
  int weight = 0, fees = 0;
  for (int i = 0; i < parcels; ++i) {
    if (genes->GetItem(i)->GeneAsBoolean(bits)) {
      weight += Parcels[i].Weight;
      fees += Parcels[i].Fee;
    }
  }
  String vehicleName;
  try {
    vehicleName = genes->GetItem(parcels)->GeneAsEnumeration(bits);
  } catch (const EGAException&) {
    return 0;  // the two vehicle bits hold no vehicle: worthless plan
  }
  const TVehicle* vehicle = nullptr;
  for (const TVehicle& v : Vehicles)
    if (vehicleName == v.Name) vehicle = &v;
  const int trips = genes->GetItem(parcels + 1)->GeneAsInteger(bits);
  const int capacity = vehicle->Capacity * trips;
  const int overload = weight > capacity ? weight - capacity : 0;
  const double profit = fees - vehicle->Cost * trips - 10.0 * overload;
  return profit > 0 ? profit : 0;
}

// History collects each generation's best and average fitness for the plot.
void Configure(TKvGeneticAlgorithm& ga, std::vector<demo::TFitnessPoint>& History) {
  ga.SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga.SetSelectionMethod(TGASelectionMethod::smTournament);
  ga.SetCrossoverMethod(TGACrossoverMethod::cmGeneBoundary);
  ga.SetCrossoverProbability(0.8);
  ga.SetMutationProbability(0.02);
  ga.SetInversionProbability(0.05);
  ga.SetInitialPopulation(60);
  ga.SetOnEvaluateFitness([&ga](TObject*, TKvIndividual* item, TGAFitness& fitness) {
    fitness = Profit(ga, static_cast<TKvGAIndividual*>(item));
  });
  ga.SetOnEvolve([&ga, &History](TObject*) {
    std::printf("  generation %3d   best %7.1f   average %7.1f\n", ga.GetGeneration(), ga.GetMaxFitness(),
                ga.GetAvgFitness());
    History.push_back({ga.GetGeneration(), ga.GetMaxFitness(), ga.GetAvgFitness()});
  });
}

void PrintPlan(TKvGeneticAlgorithm& ga) {
  TKvGAIndividual* best = ga.GetFittestIndividual();
  std::printf("\nFittest plan (fitness %.1f, chromosome %s):\n", best->GetFitness(),
              Utf8(best->GetBits()->ToBitString()).c_str());
  TKvGAGenes* genes = ga.GetGenes();
  for (Integer i = 0; i < genes->GetCount(); ++i) {
    TKvGAGene* gene = genes->GetItem(i);
    String value;
    try {
      value = gene->AsString(best->GetBits());
    } catch (const Exception& e) {
      value = u"(" + e.Message() + u")";
    }
    std::printf("  %-10s %s\n", Utf8(gene->GetDisplayName()).c_str(), Utf8(value).c_str());
  }
}

}  // namespace

int main() {
  SetRandSeed(20261216);  // a fixed seed: the demo prints the same run every time

  std::vector<demo::TFitnessPoint> history;
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  DeclareGenes(*ga);
  Configure(*ga, history);
  std::printf("Genotype: %d genes, %d bits per chromosome\n\n", ga->GetGenes()->GetCount(), ga->GetGeneSize());

  std::printf("Evolving 25 generations:\n");
  ga->Evolve(25);
  PrintPlan(*ga);

  std::printf("\nThe component describes itself:\n%s\n", Utf8(ga->ToString()).c_str());

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_demo_domain.xml";
  const String fileName = Utf8ToString(file.string());
  {
    TIntf<IXMLGADomainType> domain = NewGADomain();
    ga->SaveToXML(domain);
    domain->GetOwnerDocument()->SaveToFile(fileName);
  }
  std::printf("Saved the domain (genotype, fittest individual, %d chromosomes) to %s\n",
              ga->GetPopulation()->GetCount(), file.string().c_str());

  // A second component, configured the same way, picks up the saved chromosomes and goes on.
  auto second = New<TKvGeneticAlgorithm>(nullptr);
  Configure(*second, history);
  second->LoadFromXML(LoadGADomain(fileName));
  std::printf("Loaded it into a second component: %d genes, %d chromosomes, generation %d\n\n",
              second->GetGenes()->GetCount(), second->GetPopulation()->GetCount(), second->GetGeneration());
  std::printf("Evolving 15 more generations there:\n");
  second->Evolve(15);
  PrintPlan(*second);
  std::printf("\nThe saved domain stays in %s: open it to see the genotype and the chromosomes.\n",
              file.string().c_str());

  const std::filesystem::path gallery = std::filesystem::temp_directory_path() / "kv_demo_gallery.png";
  demo::DrawGallery(history, gallery.string());
  std::printf("Drew the fitness per generation and a gallery of the drawing routines into %s\n",
              gallery.string().c_str());
  return 0;
}
