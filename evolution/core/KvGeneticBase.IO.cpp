// The genetic component's ways out and in that are not evolution itself: the description
// text, the form streaming of the float settings and the form loads that keep or restore the
// settings, and the settings documents.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "evolution/core/KvDocumentRoads.h"
#include "evolution/core/KvGeneticBase.h"
#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLIntf.h"

namespace kv {

String TKvCustomGeneticComponent::DescribePercent(double Value) {
  const double v = Value * 100;
  if (std::fabs(v) >= 100) return FloatToStr(v);
  return FloatToStrF(v, TFloatFormat::ffFixed, 2, 2);
}

// ---- Description --------------------------------------------------------------------------

void TKvCustomGeneticComponent::Describe(TStrings* Strings, const String& TabStr) {
  CheckArgumentNotNil(Strings);
  Strings->Add(u"Operating Conditions");
  Strings->Add(TabStr + u"Fitness Method = " + GetEnumName(GetFitnessMethod()));
  Strings->Add(TabStr + u"Crossover Probability = " + DescribePercent(GetCrossoverProbability()) + u"%");
  Strings->Add(TabStr + u"Inversion Probability = " + DescribePercent(GetInversionProbability()) + u"%");
  Strings->Add(TabStr + u"Mutation Probability = " + DescribePercent(GetMutationProbability()) + u"%");
  Strings->Add(TabStr + u"Selection Method = " + GetEnumName(GetSelectionMethod()));
  Strings->Add(u"Initial Conditions");
  Strings->Add(TabStr + u"Population = " + IntToStr(GetInitialPopulation()));
  DescribeTermination(Strings, TabStr);
}

void TKvCustomGeneticComponent::DescribeTermination(TStrings* Strings, const String& TabStr) {
  if (!GetUseGenerationLimit() && !GetUseFitnessCutoff() && !GetUseDiversityLimit()) {
    Strings->Add(u"There are no Termination Conditions");
    return;
  }
  Strings->Add(u"Termination Conditions");
  if (GetUseFitnessCutoff()) {
    const bool minimizing = GetFitnessMethod() == TGAFitnessMethod::fmMinimize ||
                            GetFitnessMethod() == TGAFitnessMethod::fmWeightedMinimize;
    Strings->Add(TabStr + (minimizing ? u"Fitness <= " : u"Fitness >= ") + FloatToStr(GetFitnessCutoff()));
  }
  if (GetUseDiversityLimit()) Strings->Add(TabStr + u"Diversity less than " + DescribePercent(GetDiversityLimit()) + u"%");
  if (GetUseGenerationLimit())
    Strings->Add(TabStr + u"Maximum number of generations = " + IntToStr(GetGenerationLimit()));
}

String TKvCustomGeneticComponent::ToString() {
  TStringList lines;
  Describe(&lines, u"   ");
  return lines.GetText();
}

// ---- Form streaming -----------------------------------------------------------------------

void TKvCustomGeneticComponent::DefineProperties(TFiler* Filer) {
  using C = TKvCustomGeneticComponent;
  TComponent::DefineProperties(Filer);
  // Written here whenever they differ from their defaults, 0 included; a form restores them
  // through the published properties of the same names.
  Filer->DefineProperty(u"FitnessCutoff", nullptr, TWriterProc::Bind(this, &C::WriteFitnessCutoff),
                        IsFitnessCutoffStored());
  Filer->DefineProperty(u"DiversityLimit", nullptr, TWriterProc::Bind(this, &C::WriteDiversityLimit),
                        IsDiversityLimitStored());
  Filer->DefineProperty(u"ElitistPct", nullptr, TWriterProc::Bind(this, &C::WriteElitistPct), IsElitistPctStored());
  Filer->DefineProperty(u"CrossoverProbability", nullptr, TWriterProc::Bind(this, &C::WriteCrossoverProbability),
                        IsCrossoverProbabilityStored());
  Filer->DefineProperty(u"InversionProbability", nullptr, TWriterProc::Bind(this, &C::WriteInversionProbability),
                        IsInversionProbabilityStored());
  Filer->DefineProperty(u"MutationProbability", nullptr, TWriterProc::Bind(this, &C::WriteMutationProbability),
                        IsMutationProbabilityStored());
}

void TKvCustomGeneticComponent::WriteFitnessCutoff(TWriter* Writer) { Writer->WriteFloat(FSettings.Termination.FitnessCutoff); }
void TKvCustomGeneticComponent::WriteDiversityLimit(TWriter* Writer) { Writer->WriteFloat(FSettings.Termination.DiversityLimit); }
void TKvCustomGeneticComponent::WriteElitistPct(TWriter* Writer) { Writer->WriteFloat(FSettings.ElitistPct); }
void TKvCustomGeneticComponent::WriteCrossoverProbability(TWriter* Writer) { Writer->WriteFloat(FSettings.CrossoverProbability); }
void TKvCustomGeneticComponent::WriteInversionProbability(TWriter* Writer) { Writer->WriteFloat(FSettings.InversionProbability); }
void TKvCustomGeneticComponent::WriteMutationProbability(TWriter* Writer) { Writer->WriteFloat(FSettings.MutationProbability); }

bool TKvCustomGeneticComponent::IsFitnessCutoffStored() const { return FSettings.Termination.FitnessCutoff != DEFAULT_FITNESS_CUTOFF; }

bool TKvCustomGeneticComponent::IsDiversityLimitStored() const { return FSettings.Termination.DiversityLimit != DEFAULT_DIVERSITY_LIMIT; }

bool TKvCustomGeneticComponent::IsElitistPctStored() const { return FSettings.ElitistPct != DEFAULT_ELITIST_PCT; }

bool TKvCustomGeneticComponent::IsCrossoverProbabilityStored() const {
  return FSettings.CrossoverProbability != CROSSOVER_PROBABILITY;
}

bool TKvCustomGeneticComponent::IsInversionProbabilityStored() const {
  return FSettings.InversionProbability != INVERSION_PROBABILITY;
}

bool TKvCustomGeneticComponent::IsMutationProbabilityStored() const {
  return FSettings.MutationProbability != MUTATION_PROBABILITY;
}

// ---- Loads --------------------------------------------------------------------------------

void TKvCustomGeneticComponent::Loading() {
  if (!FLoad) {
    CheckNotEvolving(SLoadWhileEvolving);
    BeginLoad(TLoadKind::lkForm);
  }
  TComponent::Loading();
}

void TKvCustomGeneticComponent::Loaded() {
  TComponent::Loaded();
  if (!FLoad) return;
  try {
    CheckLoad();
  } catch (...) {
    EndLoad(false);
    throw;
  }
  EndLoad(true);
}

void TKvCustomGeneticComponent::LoadFailed() {
  TComponent::Loaded();
  if (FLoad) EndLoad(false);
}

void TKvCustomGeneticComponent::BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged) {
  // Everything that can fail comes first: a failure leaves the component as it was.
  auto backup = std::make_unique<TLoadBackup>();
  if (!Staged) Staged = CreatePopulation(FPopulation->GetItemClass());
  backup->Kind = Kind;
  backup->Settings = FSettings;
  backup->Generation = FGeneration;
  backup->Initialized = FInitialized;
  backup->Statistics = FStatistics;
  backup->FittestIndividual = FFittestIndividual;
  backup->OnSelection = FOnSelection;
  backup->StagedChanges = Staged->GetChangeCount();
  backup->Population = std::exchange(FPopulation, std::move(Staged));
  if (Kind == TLoadKind::lkDocument) backup->PreviousGeneration = std::move(FPreviousGeneration);
  FLoad = std::move(backup);
}

void TKvCustomGeneticComponent::CheckLoad() {}

TKvPopulation* TKvCustomGeneticComponent::GetFormLoadPopulation() const {
  if (!FLoad || FPopulation->GetChangeCount() != FLoad->StagedChanges) return FPopulation.get();
  return FLoad->Population.get();
}

void TKvCustomGeneticComponent::EndLoad(bool Commit) {
  std::unique_ptr<TLoadBackup> backup = std::move(FLoad);
  const bool document = backup->Kind == TLoadKind::lkDocument;
  const bool populationRead = document || FPopulation->GetChangeCount() != backup->StagedChanges;
  // What is let go below takes the fittest individual and the selection data with it when they
  // belong to it (its fitness column goes with it).
  const auto letGo = [this](std::unique_ptr<TKvPopulation>& Population) {
    if (!Population) return;
    if (FFittestIndividual && FFittestIndividual->TCollectionItem::GetCollection() == Population.get())
      FFittestIndividual = nullptr;
    Population.reset();
  };
  if (!Commit || !populationRead) {
    // The old population stays: the new one is dropped.
    std::swap(FPopulation, backup->Population);
  } else {
    InvalidateSelectionData();
  }
  if (document && !Commit) std::swap(FPreviousGeneration, backup->PreviousGeneration);
  letGo(backup->Population);
  letGo(backup->PreviousGeneration);
  if (Commit) return;
  // The name is not kept here: the reader names the component before Loading runs, and puts
  // the old name back itself when the read fails.
  FSettings = backup->Settings;
  FGeneration = backup->Generation;
  FInitialized = backup->Initialized;
  FStatistics = backup->Statistics;
  FFittestIndividual = backup->FittestIndividual;
  FOnSelection = std::move(backup->OnSelection);
  if (document) InvalidateSelectionData();
}

void TKvCustomGeneticComponent::LoadStaged(std::unique_ptr<TKvPopulation> Staged, const std::function<void()>& Apply) {
  BeginLoad(TLoadKind::lkDocument, std::move(Staged));
  try {
    Apply();
  } catch (...) {
    EndLoad(false);
    throw;
  }
  EndLoad(true);
}

void TKvCustomGeneticComponent::EvaluateLoadedPopulation() {
  const TRunClaim claim(*this, SLoadWhileEvolving);
  TRun run{nullptr, TRunStep::rsLoad};
  FRun = &run;
  try {
    CopyIntoPreviousGeneration(FPopulation.get());
  } catch (...) {
    FRun = nullptr;
    throw;
  }
  FRun = nullptr;
}

void TKvCustomGeneticComponent::InitializeForLoad() {
  if (FInitialized) return;
  // Initialize with nothing to add: the initialisation handlers (OnInitialization, or
  // DoInitialize) run over the load's staged population, which is evaluated and copied into the
  // previous generation; the component is then initialised and Generation is 0. What fails here
  // is put back by the load, InitialPopulation included; the assignments below cannot raise.
  const Integer initialPopulation = FSettings.InitialPopulation;
  FSettings.InitialPopulation = 0;
  try {
    Initialize();
  } catch (...) {
    FSettings.InitialPopulation = initialPopulation;
    throw;
  }
  FSettings.InitialPopulation = initialPopulation;
  // The population the load brings is the one that stays: individuals a handler added go.
  FPopulation->Clear();
}

void TKvCustomGeneticComponent::SetLimits(const TKvGeneticLimits& Value) {
  CheckLimits(Value);
  FLimits = Value;
}

void TKvCustomGeneticComponent::CheckLimits(const TKvGeneticLimits& Limits) const {
  CheckGeneticLimit(u"InitialPopulation", FSettings.InitialPopulation, Limits.MaxPopulation);
  CheckGeneticLimit(u"TournamentField", FSettings.TournamentField, Limits.MaxTournamentField);
  CheckGeneticLimit(u"InitialDuplicatesRetries", FSettings.InitialDuplicatesRetries,
                    Limits.MaxInitialDuplicatesRetries);
}

// ---- Settings documents -------------------------------------------------------------------

void TKvCustomGeneticComponent::LoadFromFile(const String& FileName) {
  CheckNotEvolving(SLoadWhileEvolving);
  LoadDocumentFile(*this, FileName, &LoadGeneticDocument);
}

void TKvCustomGeneticComponent::LoadFromStream(TStream* Stream) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(Stream);
  LoadDocumentStream(*this, Stream, &NewGeneticDocument, &GetGeneticDocument);
}

namespace {

// The shared settings of a document, read and converted.
struct TDocumentSettings {
  double DiversityLimit, FitnessCutoff;
  String FitnessMethod;
  Integer Generation;
  bool UseDiversityLimit, UseFitnessCutoff;
  Cardinal GenerationLimit;
  bool UseGenerationLimit;
};

TDocumentSettings ReadDocumentSettings(const TIntf<IXMLGeneticDocumentType>& Doc) {
  TDocumentSettings s;
  s.DiversityLimit = Doc->Get_DiversityLimit();
  s.FitnessCutoff = Doc->Get_FitnessCutoff();
  s.FitnessMethod = Doc->Get_FitnessMethod();
  s.Generation = Doc->Get_Generation();
  s.UseDiversityLimit = Doc->Get_UseDiversityLimit();
  s.UseFitnessCutoff = Doc->Get_UseFitnessCutoff();
  s.GenerationLimit = Doc->Get_GenerationLimit();
  s.UseGenerationLimit = Doc->Get_UseGenerationLimit();
  CheckFiniteSetting(u"DiversityLimit", s.DiversityLimit);
  return s;
}

}  // namespace

void TKvCustomGeneticComponent::CheckSettingsDocument(const TIntf<IXMLGeneticDocumentType>& Doc) const {
  (void)ReadDocumentSettings(Doc);
}

void TKvCustomGeneticComponent::LoadFromXML(const TIntf<IXMLGeneticDocumentType>& Doc) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(Doc);
  // Every value is read and converted before the first one is set: a document that fails
  // to convert leaves the settings as they were.
  const TDocumentSettings s = ReadDocumentSettings(Doc);
  SetDiversityLimit(s.DiversityLimit);
  SetFitnessCutoff(s.FitnessCutoff);
  // A name the enumeration does not know leaves the fitness method as it is.
  if (TGAFitnessMethod method; TryEnumFromXML(s.FitnessMethod, method)) SetFitnessMethod(method);
  SetGeneration(s.Generation);
  SetUseDiversityLimit(s.UseDiversityLimit);
  SetUseFitnessCutoff(s.UseFitnessCutoff);
  // An unsigned limit beyond the property's range means as many generations as it can count.
  SetGenerationLimit(static_cast<Integer>(std::min<Cardinal>(s.GenerationLimit, std::numeric_limits<Integer>::max())));
  SetUseGenerationLimit(s.UseGenerationLimit);
}

void TKvCustomGeneticComponent::SaveToFile(const String& FileName) {
  // The document is complete before the first byte is written, and it replaces the file only
  // once it has been written whole: a failed save leaves the old file as it was.
  WriteFileAtomically(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

void TKvCustomGeneticComponent::SaveToStream(TStream* Stream) {
  CheckArgumentNotNil(Stream);
  SaveDocumentStream(*this, Stream, &NewGeneticDocument, true);
}

void TKvCustomGeneticComponent::SaveToXML(const TIntf<IXMLGeneticDocumentType>& Doc) {
  CheckArgumentNotNil(Doc);
  Doc->Set_DiversityLimit(NarrowToSingle(GetDiversityLimit()));
  Doc->Set_FitnessCutoff(NarrowToSingle(GetFitnessCutoff()));
  Doc->Set_FitnessMethod(GetEnumName(GetFitnessMethod()));
  Doc->Set_Generation(GetGeneration());
  Doc->Set_UseDiversityLimit(GetUseDiversityLimit());
  Doc->Set_UseFitnessCutoff(GetUseFitnessCutoff());
  Doc->Set_GenerationLimit(static_cast<Cardinal>(GetGenerationLimit()));
  Doc->Set_UseGenerationLimit(GetUseGenerationLimit());
  Doc->Set_AvgFitness(NarrowToSingle(GetAvgFitness()));
  Doc->Set_MaxFitness(NarrowToSingle(GetMaxFitness()));
  Doc->Set_MinFitness(NarrowToSingle(GetMinFitness()));
}

}  // namespace kv
