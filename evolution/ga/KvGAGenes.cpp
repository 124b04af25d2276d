// Genes and the genotype: natural ranges, clamping writers, typed readers, enumerated values,
// and the offsets that lay the genes end to end.
#include <bit>
#include <cmath>
#include <limits>

#include "evolution/ga/KvGAGenes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

// A float default no value equals: the property is always written.
constexpr double kNoDefault = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The width of Value itself, with 0 for 0. EnumerationsChange passes the number of values, not the
// largest index, so three values take 2 bits and four take 3.
Integer BitsRequired(Cardinal Value) { return static_cast<Integer>(std::bit_width(Value)); }

namespace {

// 2^Exponent as a double.
double Power2(Integer Exponent) { return std::ldexp(1.0, Exponent); }

// A bound rounded half to even and saturated to T's range, so that a bound the type cannot
// hold clamps to the type's end instead of overflowing.
template <class T>
T RoundBound(double Bound) {
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(Bound);
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  // Written as a negated comparison so that a NaN, which compares false with everything, also ends
  // here and never reaches the cast.
  if (!(r > lo)) return std::numeric_limits<T>::min();
  // The test is >= because the largest 64-bit integer has no exact double: hi is then 2^63, one
  // more than T can hold, and casting it would be undefined.
  if (r >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

// The comparison is made in double, but a value within the bounds is returned as it came, so a
// large 64-bit integer keeps all its digits. Only a value outside is replaced by the rounded
// bound: 300 against 0 .. 255 gives 255.
template <class T>
T ClampRounded(T Value, double MinValue, double MaxValue) {
  if (MinValue > static_cast<double>(Value)) return RoundBound<T>(MinValue);
  if (static_cast<double>(Value) > MaxValue) return RoundBound<T>(MaxValue);
  return Value;
}

}  // namespace

// ---- TKvGAGene ----------------------------------------------------------------------------

TKvGAGene::TKvGAGene(TCollection* Collection) : TCollectionItem(Collection) {}

TKvGAGene::~TKvGAGene() {
  // Leave the genotype while the gene is still whole, so that the offset update it triggers
  // never reads a half-destroyed gene.
  if (TCollectionItem::GetCollection()) TCollectionItem::SetCollection(nullptr);
}

// Nil when the gene is in no collection or in one that is not a genotype. Callers test for nil,
// and such a gene works without offsets to update and under the default limits.
TKvGAGenes* TKvGAGene::GetCollection() const {
  return dynamic_cast<TKvGAGenes*>(TCollectionItem::GetCollection());
}

// The error messages of this class name the gene by this text, so an unnamed gene can still be
// told apart.
String TKvGAGene::GetDisplayName() const { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }

void TKvGAGene::SetName(const String& Value) {
  if (Value == FName) return;
  FName = Value;
  Changed(false);
}

namespace {

// The largest float field the bit string holds besides its sign bit.
constexpr Integer kMaxFloatBits = 64;

}  // namespace

// While the algorithm is being streamed in, the properties of a gene arrive one by one, and
// GeneType and Size come before PreserveSignBit. A valid float gene of 65 bits with a sign bit
// would look too long in between, so the setters leave out the float test during that time.
bool TKvGAGene::OwnerLoading() const {
  const TKvGAGenes* genes = GetCollection();
  const TKvCustomGeneticAlgorithm* algorithm = genes ? genes->GetAlgorithm() : nullptr;
  return algorithm && algorithm->GetComponentState().Contains(TComponentStateItem::csLoading);
}

// Takes the layout as arguments so that a setter can test the state it is about to create before
// it stores anything. A negative size is refused even when CheckFloat is false.
void TKvGAGene::CheckLayout(TGeneType Type, Integer Size, bool PreserveSignBit, bool CheckFloat) const {
  if (Size < 0) throw EGAException(SInvalidGeneSize, {Size, GetDisplayName()});
  const Integer floatBits = PreserveSignBit ? Size - 1 : Size;
  if (CheckFloat && Type == TGeneType::gtFloat && floatBits > kMaxFloatBits)
    throw EGAException(SFloatGeneTooLong, {GetDisplayName(), floatBits});
}

// Tests the gene as it stands, float rule included, whether or not its owner is loading.
void TKvGAGene::CheckLayout() const { CheckLayout(FGeneType, FSize, FPreserveSignBit, true); }

// All checks come before FSize changes, so a refused size leaves the gene as it was. Setting the
// present size again returns before CheckChange and so passes even during evolution. A real change
// resets MinValue and MaxValue to the natural range, so custom bounds must be set after the size.
void TKvGAGene::SetSize(Integer Value) {
  if (Value == FSize) return;
  if (const TKvGAGenes* genes = GetCollection()) genes->CheckChange();
  CheckLayout(FGeneType, Value, FPreserveSignBit, !OwnerLoading());
  if (const TKvGAGenes* genes = GetCollection()) {
    // Offsets are sums of sizes: the genotype as a whole stays within the chromosome limit,
    // so that no offset can overflow.
    const Integer limit = genes->GetLimits().MaxChromosomeBits;
    CheckGeneticLimit(u"Gene size", Value, limit);
    // The gene's old size is taken out before the new one goes in: in a genotype of 100 bits, a
    // gene going from 8 to 12 bits is checked as 104. The sum starts as Int64 so that it cannot
    // overflow before the check.
    CheckGeneticLimit(u"Genotype size", Int64{genes->GetSize()} - FSize + Value, limit);
  } else {
    // A gene outside a genotype has no algorithm to ask, so the default limits apply.
    CheckGeneticLimit(u"Gene size", Value, TKvGeneticLimits().MaxChromosomeBits);
  }
  FSize = Value;
  SizeChange();
}

// The range is renewed before the genotype is told, so that the algorithm, notified at the end of
// that call, finds the gene's bounds already matching its size.
void TKvGAGene::SizeChange() {
  RecalcMinMax();
  if (TKvGAGenes* genes = GetCollection()) genes->SizeChange(GetIndex());
}

// The range falls back to the natural one of the new type; for boolean and unknown genes the old
// bounds stay. The size is not derived from the enumerated values here, only when the values
// change while the type is gtEnumeration. That is why LoadFromSpec sets the type before it adds
// the names.
void TKvGAGene::SetGeneType(TGeneType Value) {
  if (Value == FGeneType) return;
  CheckLayout(Value, FSize, FPreserveSignBit, !OwnerLoading());
  FGeneType = Value;
  RecalcMinMax();
  Changed(false);
}

// Must come before the bounds are set, because it replaces them: with 8 bits, turning the flag on
// changes 0 .. 255 into -128 .. 127.
void TKvGAGene::SetPreserveSignBit(bool Value) {
  if (Value == FPreserveSignBit) return;
  CheckLayout(FGeneType, FSize, Value, !OwnerLoading());
  FPreserveSignBit = Value;
  RecalcMinMax();
}

Integer TKvGAGene::EnumerationCount() const { return FEnumerations ? FEnumerations->GetCount() : 0; }

// The natural range of the type, replacing any custom bounds. With a sign bit one bit less is left
// for the magnitude: 8 bits give a span of 128 and the range -128 .. 127, against 0 .. 255 without
// it. An enumeration runs over its indexes, so an empty list gives 0 .. -1.
void TKvGAGene::RecalcMinMax() {
  switch (FGeneType) {
    case TGeneType::gtInteger:
    case TGeneType::gtFloat: {
      const double span = Power2(FPreserveSignBit ? FSize - 1 : FSize);
      FMinValue = FPreserveSignBit ? -span : 0;
      FMaxValue = span - 1;
      break;
    }
    case TGeneType::gtEnumeration:
      FMinValue = 0;
      FMaxValue = EnumerationCount() - 1;
      break;
    case TGeneType::gtBoolean:
    case TGeneType::gtUnknown:
      break;
  }
}

// Setting the upper bound can move the lower one, and without a sign bit a negative lower bound is
// then lifted to 0. To set a pair, set the upper bound first and the lower one second. For an
// unsigned 8-bit gene, MaxValue 200 leaves the lower bound at 0, and MinValue 50 then keeps 200,
// because the distance of 150 fits the field.
void TKvGAGene::SetMaxValue(double Value) {
  if (Value == FMaxValue) return;
  CheckFiniteSetting(u"MaxValue", Value);
  FMaxValue = Value;
  switch (FGeneType) {
    case TGeneType::gtInteger:
    case TGeneType::gtFloat: {
      const double full = Power2(FSize);
      if (2 * full > FMaxValue - FMinValue) FMinValue = FMaxValue - full;
      break;
    }
    case TGeneType::gtEnumeration: {
      const double count = EnumerationCount();
      if (count >= FMaxValue - FMinValue) FMinValue = FMaxValue - count;
      break;
    }
    case TGeneType::gtBoolean:
    case TGeneType::gtUnknown:
      break;
  }
  if (FGeneType != TGeneType::gtBoolean && !FPreserveSignBit && FMinValue < 0) FMinValue = 0;
}

void TKvGAGene::SetMinValue(double Value) {
  if (Value == FMinValue) return;
  CheckFiniteSetting(u"MinValue", Value);
  FMinValue = Value;
  switch (FGeneType) {
    case TGeneType::gtInteger:
    case TGeneType::gtFloat: {
      const double top = Power2(FSize) - 1;
      // The upper bound moves only if the pair is reversed or wider than the field. With 8 bits
      // and 0 .. 255, a lower bound of -10 would make the distance 265, so the upper bound becomes
      // 245.
      if (FMaxValue - FMinValue > top || FMinValue > FMaxValue) FMaxValue = FMinValue + top;
      break;
    }
    case TGeneType::gtEnumeration:
      // The range keeps one number per value, whatever upper bound was set before: three values
      // from 1 on give 1 .. 3.
      FMaxValue = FMinValue + EnumerationCount() - 1;
      break;
    case TGeneType::gtBoolean:
    case TGeneType::gtUnknown:
      break;
  }
}

// The list is made on first use and bound to EnumerationsChange, so values added through the
// returned pointer also resize the gene. The gene keeps ownership, and assigning a gene of another
// type to this one frees the list, so the pointer should not be held for long.
TStrings* TKvGAGene::GetEnumerations() {
  if (!FEnumerations) {
    FEnumerations = New<TStringList>();
    FEnumerations->SetOnChange(TNotifyEvent::Bind(this, &TKvGAGene::EnumerationsChange));
  }
  return FEnumerations.get();
}

void TKvGAGene::SetEnumerations(TStrings* Value) { GetEnumerations()->Assign(Value); }

// A gene of another type may carry a list too; its changes must not touch the size or the range.
void TKvGAGene::EnumerationsChange(TObject*) {
  if (FGeneType != TGeneType::gtEnumeration) return;
  // Going from three values to four widens the gene from 2 bits to 3 and moves the genes behind
  // it. SetSize returns at once when the width stays the same.
  SetSize(BitsRequired(static_cast<Cardinal>(EnumerationCount())));
  // The range follows the values, also when the size stays (a third value in 2 bits): the
  // writers clamp to it, so a stale range would store another value than the one asked for.
  RecalcMinMax();
}

// The order matters: the type, the size and the values each reset the range through their setters
// or the change event, so the bounds are copied after all of them.
void TKvGAGene::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TKvGAGene*>(Source);
  if (!source) {
    TCollectionItem::DoAssign(Source);
    return;
  }
  // Asked before the first field is written, so an assignment during evolution is refused with the
  // gene unchanged.
  if (const TKvGAGenes* genes = GetCollection()) genes->CheckChange();
  // The sign bit first: a float gene of 65 bits is valid only with it.
  FPreserveSignBit = source->FPreserveSignBit;
  SetGeneType(source->FGeneType);
  SetName(source->FName);
  // Goes through the setter, because the source's size must also fit the limits of this gene's own
  // genotype and the genes behind must move.
  SetSize(source->FSize);
  if (IsEnumeration()) {
    // Filling the list fires EnumerationsChange, which sets the size from the number of values and
    // renews the range.
    TStrings* values = GetEnumerations();
    if (source->FEnumerations)
      values->Assign(source->FEnumerations.get());
    else
      values->Clear();
  } else {
    FEnumerations.reset();
  }
  // Stored directly, because SetMaxValue and SetMinValue adjust each other's bound and might not
  // reproduce the source's pair.
  FMaxValue = source->FMaxValue;
  FMinValue = source->FMinValue;
  FPreserveSignBit = source->FPreserveSignBit;
  Changed(false);
}

// ---- Readers ----

bool TKvGAGene::GeneAsBoolean(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  return Bits->GetAsBoolean(Offset, FSize);
}

// The numeric readers pass the gene's own sign flag and ignore the one stored in the bit string.
// They do not apply MinValue and MaxValue, so bits changed by crossover or mutation can read as a
// value outside the range.
Integer TKvGAGene::GeneAsInteger(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  return Bits->GetAsInteger(Offset, FSize, FPreserveSignBit);
}

Int64 TKvGAGene::GeneAsInt64(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  return Bits->GetAsInt64(Offset, FSize, FPreserveSignBit);
}

Single TKvGAGene::GeneAsFloat(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  return Bits->GetAsFloat(Offset, FSize, FPreserveSignBit);
}

Double TKvGAGene::GeneAsDouble(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  return Bits->GetAsDouble(Offset, FSize, FPreserveSignBit);
}

String TKvGAGene::GeneAsEnumeration(const TKvEncodedBits* Bits, Integer Offset) const {
  CheckArgumentNotNil(Bits);
  const Integer index = Bits->GetAsInteger(Offset, FSize, false);
  const Integer count = EnumerationCount();
  // Three values take 2 bits, which can also hold the index 3; bits that were drawn or mutated may
  // therefore name no value. A gene without a list has a count of 0 and always ends here.
  if (index < 0 || index >= count) throw EGAException(SGeneNoEnumerationFound, {GetDisplayName(), index, count});
  return FEnumerations->Get(index);
}

// ---- Writers ----

void TKvGAGene::SetGeneAsBoolean(TKvEncodedBits* Bits, Integer Offset, bool Value) {
  CheckArgumentNotNil(Bits);
  Bits->SetPreserveSignBit(FPreserveSignBit);
  Bits->SetAsBoolean(Offset, FSize, Value);
}

// The value is first clamped to the range, so a number that is out of bounds is stored as the
// nearest bound and not refused. The writers put the gene's sign flag on the bit string before
// writing, since the write itself takes no flag.
void TKvGAGene::SetGeneAsInteger(TKvEncodedBits* Bits, Integer Offset, Integer Value) {
  CheckArgumentNotNil(Bits);
  Value = ClampRounded(Value, FMinValue, FMaxValue);
  Bits->SetPreserveSignBit(FPreserveSignBit);
  Bits->SetAsInteger(Offset, FSize, Value);
}

void TKvGAGene::SetGeneAsInt64(TKvEncodedBits* Bits, Integer Offset, Int64 Value) {
  CheckArgumentNotNil(Bits);
  Value = ClampRounded(Value, FMinValue, FMaxValue);
  Bits->SetPreserveSignBit(FPreserveSignBit);
  Bits->SetAsInt64(Offset, FSize, Value);
}

void TKvGAGene::SetGeneAsFloat(TKvEncodedBits* Bits, Integer Offset, Single Value) {
  CheckArgumentNotNil(Bits);
  // The bounds are narrowed to Single first, so the value is compared in its own precision.
  const auto lo = static_cast<Single>(FMinValue);
  const auto hi = static_cast<Single>(FMaxValue);
  if (lo > Value)
    Value = lo;
  else if (Value > hi)
    Value = hi;
  Bits->SetPreserveSignBit(FPreserveSignBit);
  Bits->SetAsFloat(Offset, FSize, Value);
}

// Like SetGeneAsFloat, but the bounds are used in full double precision.
void TKvGAGene::SetGeneAsDouble(TKvEncodedBits* Bits, Integer Offset, Double Value) {
  CheckArgumentNotNil(Bits);
  if (FMinValue > Value)
    Value = FMinValue;
  else if (Value > FMaxValue)
    Value = FMaxValue;
  Bits->SetPreserveSignBit(FPreserveSignBit);
  Bits->SetAsDouble(Offset, FSize, Value);
}

void TKvGAGene::SetGeneAsEnumeration(TKvEncodedBits* Bits, Integer Offset, const String& Value) {
  CheckArgumentNotNil(Bits);
  // A missing list counts as a name that is not found, and nothing has been written when the
  // exception is thrown. The index goes in unclamped and without MinValue added, which is how
  // GeneAsEnumeration reads it back.
  const Integer index = FEnumerations ? FEnumerations->IndexOf(Value) : -1;
  if (index < 0) throw EGAException(SGeneValueNotEnumeration, {Value, GetDisplayName()});
  Bits->SetPreserveSignBit(false);
  Bits->SetAsInteger(Offset, FSize, index);
}

// ---- Values in the owning algorithm's population ----

TKvGAIndividual* TKvGAGene::Individual(Integer Index) const {
  // Access by index needs a gene that sits in a genotype owned by an algorithm; any other gene can
  // only be used with an explicit bit string.
  const TKvGAGenes* genes = GetCollection();
  TKvCustomGeneticAlgorithm* algorithm = genes ? genes->GetAlgorithm() : nullptr;
  if (!algorithm) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
  return algorithm->GetPopulation()->GetItem(Index);
}

bool TKvGAGene::GetAsBoolean(Integer Index) const { return GeneAsBoolean(Individual(Index)->GetBits()); }

// The gene writer changes only the bits, so the individual is told afterwards through Modified. If
// the write throws, Modified is not called. The other setters by index follow the same pattern.
void TKvGAGene::SetAsBoolean(Integer Index, bool Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsBoolean(item->GetBits(), Value);
  item->Modified();
}

Integer TKvGAGene::GetAsInteger(Integer Index) const { return GeneAsInteger(Individual(Index)->GetBits()); }

void TKvGAGene::SetAsInteger(Integer Index, Integer Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsInteger(item->GetBits(), Value);
  item->Modified();
}

Int64 TKvGAGene::GetAsInt64(Integer Index) const { return GeneAsInt64(Individual(Index)->GetBits()); }

void TKvGAGene::SetAsInt64(Integer Index, Int64 Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsInt64(item->GetBits(), Value);
  item->Modified();
}

Single TKvGAGene::GetAsFloat(Integer Index) const { return GeneAsFloat(Individual(Index)->GetBits()); }

void TKvGAGene::SetAsFloat(Integer Index, Single Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsFloat(item->GetBits(), Value);
  item->Modified();
}

Double TKvGAGene::GetAsDouble(Integer Index) const { return GeneAsDouble(Individual(Index)->GetBits()); }

void TKvGAGene::SetAsDouble(Integer Index, Double Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsDouble(item->GetBits(), Value);
  item->Modified();
}

String TKvGAGene::GetAsEnumeration(Integer Index) const { return GeneAsEnumeration(Individual(Index)->GetBits()); }

// A name that is not in the list throws before the bits change, and the individual is then not
// marked as modified.
void TKvGAGene::SetAsEnumeration(Integer Index, const String& Value) {
  TKvGAIndividual* item = Individual(Index);
  SetGeneAsEnumeration(item->GetBits(), Value);
  item->Modified();
}

String TKvGAGene::AsString(const TKvEncodedBits* Bits) const {
  CheckArgumentNotNil(Bits);
  switch (FGeneType) {
    case TGeneType::gtBoolean:
      return GeneAsBoolean(Bits) ? u"True" : u"False";
    case TGeneType::gtInteger:
      // Fields wider than 32 bits read as 64-bit integers, so that no digits are lost.
      return FSize > 32 ? IntToStr(GeneAsInt64(Bits)) : IntToStr(GeneAsInteger(Bits));
    case TGeneType::gtFloat:
      return FloatToStr(static_cast<double>(GeneAsFloat(Bits)));
    case TGeneType::gtEnumeration:
      // Throws for an index without a value, unlike the XML save, which writes an empty text in
      // that case.
      return GeneAsEnumeration(Bits);
    case TGeneType::gtUnknown:
      break;
  }
  // A gene of unknown type has no value to convert, so its field is shown as bits.
  return Bits->GetAsBitString(FOffset, FSize);
}

String TKvGAGene::AsString(Integer Index) const { return AsString(Individual(Index)->GetBits()); }

// ---- TKvGAGenes ---------------------------------------------------------------------------

TKvGAGenes::TKvGAGenes(TPersistent* AOwner, TClass ItemClass)
    : TOwnedCollection(AOwner, ItemClass), FAlgorithm(dynamic_cast<TKvCustomGeneticAlgorithm*>(AOwner)) {
  // Notify and Update cast their items to TKvGAGene without a test and rely on this check of the
  // item class.
  if (!ItemClass->InheritsFrom(TKvGAGene::StaticClass())) RaiseInvalidCast();
}

// The end of the last gene is the length of all of them, as they lie end to end: sizes 8, 4 and 3
// give the last gene the offset 12 and the genotype 15 bits. This holds only while the offsets are
// up to date.
Integer TKvGAGenes::GetSize() const {
  const Integer count = GetCount();
  if (count == 0) return 0;
  const TKvGAGene* last = GetItem(count - 1);
  return last->FOffset + last->FSize;
}

const TKvGeneticLimits& TKvGAGenes::GetLimits() const {
  // Static, because a reference to it is returned when the genotype has no algorithm.
  static constexpr TKvGeneticLimits defaults;
  return FAlgorithm ? FAlgorithm->GetLimits() : defaults;
}

// Recomputes the offsets from gene First on and relies on those before it being right. With sizes
// 8, 4 and 3, growing the second gene to 6 calls this with First = 2, and the third gene moves
// from 12 to 14. A First past the end changes nothing.
void TKvGAGenes::UpdateOffsets(Integer First) {
  const Integer count = GetCount();
  if (count == 0) return;
  if (First <= 0) {
    GetItem(0)->FOffset = 0;
    First = 1;
  }
  // Summed in 64 bits: genes moved in from another genotype may pass the limit together.
  const Integer limit = GetLimits().MaxChromosomeBits;
  for (Integer i = First; i < count; ++i) {
    const TKvGAGene* previous = GetItem(i - 1);
    const Int64 offset = Int64{previous->FOffset} + previous->FSize;
    CheckGeneticLimit(u"Genotype size", offset, limit);
    GetItem(i)->FOffset = static_cast<Integer>(offset);
  }
}

void TKvGAGenes::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  ++FChanges;
  TOwnedCollection::Notify(Item, Action);
  // An added gene and those after it move; the genes before it keep their offsets. A leaving
  // gene is still listed here: the update that follows its removal moves the rest.
  if (Action == TCollectionNotification::cnAdded) UpdateOffsets(Item->GetIndex());
  // Comes after the offsets are updated, so that the algorithm sees an added gene at its final
  // place.
  if (FAlgorithm) FAlgorithm->GeneNotify(static_cast<TKvGAGene*>(Item), Action);
}

// Throws while the owning algorithm evolves; a genotype without an algorithm may change at any
// time.
void TKvGAGenes::CheckChange() const {
  if (FAlgorithm) FAlgorithm->CheckNotEvolving(SGenesWhileEvolving);
}

void TKvGAGenes::Update(TCollectionItem* Item) {
  ++FChanges;
  TOwnedCollection::Update(Item);
  // A nil item means that the collection changed as a whole, for example by a removal, so all
  // offsets are laid out again. A single named item leaves them alone, because size changes come
  // through SizeChange.
  if (!Item) UpdateOffsets(0);
  if (FAlgorithm) FAlgorithm->GeneUpdate(static_cast<TKvGAGene*>(Item));
}

void TKvGAGenes::SizeChange(Integer Index) {
  // The resized gene keeps its own offset; only the genes behind it move.
  UpdateOffsets(Index + 1);
  if (FAlgorithm) FAlgorithm->GenesSizeChange();
}

// ---- Published properties ----

const TPropList& TKvGAGene::GetPropList() const {
  // PreserveSignBit streams before MaxValue and MinValue: its setter recomputes the natural
  // range, which would otherwise overwrite the range just read. Both bounds are always
  // written, 0 included, so that the pair read back is the pair written.
  static const TPropList props({
      Property<TKvGAGene>(u"Enumerations", static_cast<TStrings* (TKvGAGene::*)()>(&TKvGAGene::GetEnumerations),
                          nullptr)
          .Stored(&TKvGAGene::IsEnumerationsStored),
      Property<TKvGAGene>(u"GeneType", &TKvGAGene::GetGeneType, &TKvGAGene::SetGeneType),
      Property<TKvGAGene>(u"Name", &TKvGAGene::GetName, &TKvGAGene::SetName).Default(u""),
      Property<TKvGAGene>(u"Size", &TKvGAGene::GetSize, &TKvGAGene::SetSize),
      Property<TKvGAGene>(u"PreserveSignBit", &TKvGAGene::GetPreserveSignBit, &TKvGAGene::SetPreserveSignBit)
          .Default(false),
      Property<TKvGAGene>(u"MaxValue", &TKvGAGene::GetMaxValue, &TKvGAGene::SetMaxValue).Default(kNoDefault),
      Property<TKvGAGene>(u"MinValue", &TKvGAGene::GetMinValue, &TKvGAGene::SetMinValue).Default(kNoDefault),
  });
  return props;
}

}  // namespace kv
