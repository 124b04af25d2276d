// Symbolic regression: genetic programming finds a formula for points of a curve.
//
// Twenty points of y = x^4 + x^3 + x^2 + x on [-1, 1] are the only knowledge. Programs are
// built from +, -, * and a protected division (a divisor near zero gives 1) over the variable
// x. The fitness is the sum of the absolute errors over the twenty points, to be minimised;
// evolution stops once it drops below 0.01 or after 50 generations.
//
// The program prints each generation's best and average fitness and the average program size,
// then the best program as an S-expression and the component's description. It saves the
// domain (instructions, fittest program, population) to an XML file in the system's temporary
// folder, loads that file into a program executor, and runs the loaded program on a few
// points next to the true curve.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "evolution/gp/KvGPComponents.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {

using TNode = TKvGPNode<TGAFloat>;
using TContext = TKvGPContext<TGAFloat>;

constexpr int PointCount = 20;
constexpr int Generations = 50;

double Target(double x) { return x * x * x * x + x * x * x + x * x + x; }

std::string Utf8(const String& s) { return StringToUtf8(s); }

// The twenty sample points, each as a context that gives x its value.
struct TSamples {
  std::vector<double> X, Y;
  std::vector<std::unique_ptr<TContext>> Contexts;
  TSamples() {
    for (int i = 0; i < PointCount; ++i) {
      const double x = -1.0 + 2.0 * i / (PointCount - 1);
      X.push_back(x);
      Y.push_back(Target(x));
      Contexts.push_back(New<TContext>());
      Contexts.back()->GetValues()->AddOrSetValue(u"x", x);
    }
  }
};

// A function of two arguments whose result Op computes from the children's results.
template <class Engine, class Op>
void AddFunction(Engine& E, const char16_t* Name, const char16_t* Comment, Op Operation) {
  TKvGPInstruction<TGAFloat>* f = E.GetInstructions()->Add();
  f->SetName(Name);
  f->SetComment(Comment);
  f->SetArity(2);
  f->SetOnExecute([Operation](TObject*, const TNode* n, const TContext* c, TGAFloat& r) {
    r = Operation(n->GetChild(0)->Execute(c), n->GetChild(1)->Execute(c));
  });
}

template <class Engine>
void DeclareInstructions(Engine& E) {
  AddFunction(E, u"+", u"", [](double a, double b) { return a + b; });
  AddFunction(E, u"-", u"", [](double a, double b) { return a - b; });
  AddFunction(E, u"*", u"", [](double a, double b) { return a * b; });
  AddFunction(E, u"/", u"protected", [](double a, double b) { return std::fabs(b) < 1e-6 ? 1.0 : a / b; });
  TKvGPInstruction<TGAFloat>* x = E.GetInstructions()->Add();
  x->SetName(u"x");
  x->SetComment(u"input");
  x->SetOperation(TGPGeneticInstruction::gpVariable);
}

}  // namespace

int main() {
  SetRandSeed(7);  // a fixed seed: the demo prints the same run every time
  const TSamples samples;

  auto gp = New<TKvGeneticProgramming>(nullptr);
  DeclareInstructions(*gp);
  gp->SetInitialPopulation(500);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(6);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  gp->SetTournamentField(7);
  gp->SetCrossoverProbability(0.9);
  gp->SetMutationProbability(0.1);
  // Mutation replaces a subtree by a new random one; shrinking and hoisting are left out.
  gp->SetMutateShrinkWeight(0);
  gp->SetMutateHoistWeight(0);
  gp->SetInversionProbability(0);
  gp->SetBloatStrategy(TGPBloatStrategy::bsDepthLimit);
  gp->SetBloatLimit(17);
  gp->SetFitnessMethod(TGAFitnessMethod::fmMinimize);
  gp->SetUseFitnessCutoff(true);
  gp->SetFitnessCutoff(0.01);
  gp->SetUseGenerationLimit(true);
  gp->SetGenerationLimit(Generations);
  gp->SetOnEvaluateFitness([&samples](TObject*, TKvIndividual* Item, TGAFitness& Fitness) {
    auto* program = static_cast<TKvGPIndividual<TGAFloat>*>(Item);
    double error = 0;
    for (int i = 0; i < PointCount; ++i) error += std::fabs(program->Execute(samples.Contexts[i].get()) - samples.Y[i]);
    Fitness = std::isfinite(error) ? error : 1e30;
  });
  TKvGeneticProgramming* component = gp.get();
  gp->SetOnEvolve([component](TObject*) {
    std::printf("  generation %2d   best %10.6f   average %12.4f   average size %6.1f\n", component->GetGeneration(),
                component->GetMinFitness(), component->GetAvgFitness(), component->GetAvgProgramSize());
  });

  std::printf("Fitting y = x^4 + x^3 + x^2 + x on %d points of [-1, 1]\n", PointCount);
  std::printf("with +, -, *, protected / and x; population %d, at most %d generations:\n",
              gp->GetInitialPopulation(), Generations);
  gp->Evolve(Generations);

  TKvGPIndividual<TGAFloat>* best = gp->GetFittestIndividual();
  std::printf("\nBest program (fitness %.6f, %d nodes, depth %d):\n  %s\n", best->GetFitness(),
              best->GetDNA()->Size(), best->GetDNA()->Depth(), Utf8(best->GetDNA()->ToString()).c_str());

  std::printf("\nThe component describes itself:\n%s\n", Utf8(gp->ToString()).c_str());

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_gp_demo_domain.xml";
  const String fileName = Utf8ToString(file.string());
  {
    TIntf<IXMLGPDomainType> domain = NewGPDomain();
    gp->SaveToXML(domain);
    const TIntf<IXMLDocument> doc = domain->GetOwnerDocument();
    doc->SetOptions(doc->GetOptions() + TXMLDocOptions{TXMLDocOption::doNodeAutoIndent});
    WriteFileAtomically(fileName, [&doc](TStream* Stream) { doc->SaveToStream(Stream); });
  }
  std::printf("Saved the domain (instructions, fittest program, %d programs) to %s\n",
              gp->GetPopulation()->GetCount(), file.string().c_str());

  // The executor takes the instructions with their handlers, then the saved program. The
  // file names the instructions; loading matches them by name, so the handlers stay.
  auto executor = New<TKvGeneticProgrammingExecutor>(nullptr);
  DeclareInstructions(*executor);
  executor->LoadFromXML(LoadGPDomain(fileName));
  gp.reset();  // the executor depends on nothing of the component
  std::printf("Loaded the fittest program into an executor:\n  %s\n\n",
              Utf8(executor->GetGPProgram()->ToString()).c_str());
  std::printf("       x     program        true\n");
  for (double x : {-0.9, -0.35, 0.0, 0.5, 0.8, 1.0}) {
    TContext context;
    context.GetValues()->AddOrSetValue(u"x", x);
    std::printf("  %6.2f  %10.6f  %10.6f\n", x, executor->Execute(&context), Target(x));
  }
  return 0;
}
