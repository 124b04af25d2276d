/*
 * Builds the tables of published properties and reads, checks and writes property values through
 * the accessors that each entry carries. A lookup goes from an instance to its class's table and
 * then by name to an entry, which the caller passes back with the instance to the value functions.
 * Those call the entry's stored getter or setter, so the instance must be of the class the entry
 * was made for. Setters check the value first, so a refused value leaves the object untouched.
 */
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

[[noreturn]] void RaisePropertyValue() { throw EPropertyError(String(rtlconsts::SInvalidPropertyValue)); }

}  // namespace

// Clears any instance test set earlier, because IsStoredProp prefers a test to the constant.
TPropInfo&& TPropInfo::Stored(bool Value) && {
  FStored = nullptr;
  FStoredConst = Value;
  return std::move(*this);
}

TPropInfo&& TPropInfo::Enum(const TEnumTypeInfo& TypeInfo) && {
  FEnumType = &TypeInfo;
  // Names are numbered from 0, so three names allow 0..2. A set keeps its range, as SetOrdProp
  // checks its bits against the name count instead.
  if (FKind == TTypeKind::tkEnumeration) FMaxValue = static_cast<int64_t>(TypeInfo.Names.size()) - 1;
  return std::move(*this);
}

// The entry gets no accessors, so each value function raises for it and IsDefaultPropValue returns
// false.
TPropInfo EventProperty(StringView Name) {
  TPropInfo p(Name);
  p.FKind = TTypeKind::tkMethod;
  return p;
}

TPropList::TPropList(std::initializer_list<TPropInfo> Props) {
  for (const TPropInfo& p : Props) Put(p);
}

TPropList::TPropList(std::span<const TPropInfo> Props) {
  for (const TPropInfo& p : Props) Put(p);
}

TPropList::TPropList(const TPropList& Inherited, std::initializer_list<TPropInfo> Props) : FItems(Inherited.FItems) {
  for (const TPropInfo& p : Props) Put(p);
}

// Replacing in place keeps the inherited order. A name given twice in one table also ends as one
// entry, the later one.
void TPropList::Put(const TPropInfo& Prop) {
  for (TPropInfo& p : FItems)
    if (SameText(p.GetName(), Prop.GetName())) {
      p = Prop;
      return;
    }
  FItems.push_back(Prop);
}

const TPropInfo& TPropList::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(rtlconsts::SListIndexError, {Index});
  return FItems[static_cast<size_t>(Index)];
}

const TPropInfo* TPropList::Find(StringView Name) const {
  for (const TPropInfo& p : FItems)
    if (SameText(p.GetName(), Name)) return &p;
  return nullptr;
}

const TPropList* GetPropList(const TObject* Instance) {
  // The cast goes sideways from TObject to the interface, found by the instance's run-time class.
  // A nil instance gives nil.
  const auto* published = dynamic_cast<const TPublishedProperties*>(Instance);
  return published ? &published->GetPropList() : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, StringView PropName) {
  const TPropList* list = GetPropList(Instance);
  return list ? list->Find(PropName) : nullptr;
}

bool IsStoredProp(TObject* Instance, const TPropInfo& PropInfo) {
  return PropInfo.FStored ? PropInfo.FStored(Instance) : PropInfo.FStoredConst;
}

bool IsDefaultPropValue(TObject* Instance, const TPropInfo& PropInfo) {
  switch (PropInfo.FKind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkInt64:
      // Without a declared default the getter is not called.
      return PropInfo.FHasDefault && GetOrdProp(Instance, PropInfo) == PropInfo.FOrdDefault;
    case TTypeKind::tkFloat: {
      // -0 is no default 0: left out, it would read back as +0.
      const double v = GetFloatProp(Instance, PropInfo);
      const double d = PropInfo.FHasDefault ? PropInfo.FFloatDefault : 0.0;
      // NaN equals nothing, so it never counts as the default.
      return v == d && std::signbit(v) == std::signbit(d);
    }
    case TTypeKind::tkUString:
      return GetStrProp(Instance, PropInfo) == (PropInfo.FHasDefault ? PropInfo.FStrDefault : String());
    default:
      return false;
  }
}

int64_t GetOrdProp(TObject* Instance, const TPropInfo& PropInfo) {
  // An empty accessor means another kind of property; calling it would raise
  // std::bad_function_call instead of EPropertyError.
  if (!PropInfo.FGetOrd) RaisePropertyValue();
  return PropInfo.FGetOrd(Instance);
}

void SetOrdProp(TObject* Instance, const TPropInfo& PropInfo, int64_t Value) {
  if (!PropInfo.FSetOrd) RaisePropertyValue();
  // Sets and 64-bit integers skip the range test: a set using bit 63, or an unsigned value above
  // the Int64 maximum, arrives here as a negative number.
  if (PropInfo.FKind != TTypeKind::tkSet && PropInfo.FKind != TTypeKind::tkInt64 &&
      (Value < PropInfo.FMinValue || Value > PropInfo.FMaxValue))
    RaisePropertyValue();
  if (PropInfo.FKind == TTypeKind::tkSet && PropInfo.FEnumType) {
    const size_t n = PropInfo.FEnumType->Names.size();
    // No bit may lie beyond the last name. With three names, 5 >> 3 is 0 and passes, while 8 >> 3
    // is 1 and is refused. Shifting by 64 or more is undefined, hence the test of n.
    if (n < 64 && (static_cast<uint64_t>(Value) >> n) != 0) RaisePropertyValue();
  }
  PropInfo.FSetOrd(Instance, Value);
}

double GetFloatProp(TObject* Instance, const TPropInfo& PropInfo) {
  if (!PropInfo.FGetFloat) RaisePropertyValue();
  return PropInfo.FGetFloat(Instance);
}

void SetFloatProp(TObject* Instance, const TPropInfo& PropInfo, double Value) {
  if (!PropInfo.FSetFloat) RaisePropertyValue();
  // A double beyond the single range has no single value: narrowing it is refused.
  if (PropInfo.FFloatType == TFloatType::ftSingle && std::isfinite(Value) &&
      std::fabs(Value) > static_cast<double>(std::numeric_limits<float>::max()))
    RaisePropertyValue();
  PropInfo.FSetFloat(Instance, Value);
}

String GetStrProp(TObject* Instance, const TPropInfo& PropInfo) {
  if (!PropInfo.FGetStr) RaisePropertyValue();
  return PropInfo.FGetStr(Instance);
}

void SetStrProp(TObject* Instance, const TPropInfo& PropInfo, const String& Value) {
  if (!PropInfo.FSetStr) RaisePropertyValue();
  PropInfo.FSetStr(Instance, Value);
}

TObject* GetObjectProp(TObject* Instance, const TPropInfo& PropInfo) {
  if (!PropInfo.FGetObj) RaisePropertyValue();
  return PropInfo.FGetObj(Instance);
}

}  // namespace kv
