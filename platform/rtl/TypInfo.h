// Published properties: per-class tables of the properties that stream with the component
// filer (name, type, getter, setter, default, stored rule), access to property values by
// table entry, and enumeration names to and from values.
//
// A class publishes properties by deriving from TPublishedProperties and returning a table
// that starts with its parent's (a qualified call reaches the parent's table):
//     class TGauge : public TComponent, public TPublishedProperties {
//       ...
//       const TPropList& GetPropList() const override {
//         static const TPropList props({
//             Property<TGauge>(u"Level", &TGauge::GetLevel, &TGauge::SetLevel).Default(0),
//             Property<TGauge>(u"Scale", &TGauge::GetScale, &TGauge::SetScale).Stored(&TGauge::IsScaleStored),
//             Property<TGauge>(u"Mode", &TGauge::GetMode, &TGauge::SetMode).Enum(ModeTypeInfo),
//             EventProperty(u"OnChange"),
//         });
//         return props;
//       }
//     };
//     class TBigGauge : public TGauge {
//       const TPropList& GetPropList() const override {
//         static const TPropList props(TGauge::GetPropList(), {...});
//         return props;
//       }
//     };
// The property's type follows from the getter: bool and enum class (enumerations; an enum
// takes the names KV_ENUM_NAMES declared for it, or those given through Enum), integers up to 32 bits, 64-bit integers, float and double,
// String, char16_t, TSet<E> (with the names of E) and pointers to TPersistent descendants
// (class properties: the object is streamed in place).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/rtl/EnumNames.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv {

enum class TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

enum class TFloatType : uint8_t { ftSingle, ftDouble };

namespace detail {
template <class T>
struct IsTSet : std::false_type {};
template <class E, unsigned N>
struct IsTSet<TSet<E, N>> : std::true_type {
  using Element = E;
};
}  // namespace detail

// Thread safety: immutable once made, safe for concurrent readers.
class TPropInfo {
 public:
  explicit TPropInfo(StringView Name) : FName(Name) {}

  const String& GetName() const { return FName; }
  TTypeKind GetKind() const { return FKind; }
  TFloatType GetFloatType() const { return FFloatType; }
  // The value range of integer and character properties.
  int64_t GetMinValue() const { return FMinValue; }
  int64_t GetMaxValue() const { return FMaxValue; }
  // The names of an enumeration, or of the elements of a set; nil otherwise.
  const TEnumTypeInfo* GetEnumType() const { return FEnumType; }
  // The class of a class property.
  TClass GetPropClass() const { return FPropClass; }
  // Whether the property can be set (class properties are read in place).
  bool IsWritable() const { return FSetOrd || FSetFloat || FSetStr; }

  // Builders, used in the table declarations.
  // The value the filer leaves out: an integer, Boolean, enumeration value, set, float or
  // string, as the property's type.
  template <class T>
  TPropInfo&& Default(const T& Value) && {
    FHasDefault = true;
    if constexpr (std::is_floating_point_v<T>) FFloatDefault = static_cast<double>(Value);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) FOrdDefault = static_cast<int64_t>(Value);
    else if constexpr (detail::IsTSet<T>::value) FOrdDefault = static_cast<int64_t>(Value.Bits());
    else FStrDefault = String(StringView(Value));
    return std::move(*this);
  }
  // Whether the value is written at all: a constant, or a test of the instance.
  TPropInfo&& Stored(bool Value) &&;
  template <class C>
  TPropInfo&& Stored(bool (C::*Test)() const) && {
    FStored = [Test](TObject* o) { return (static_cast<C*>(o)->*Test)(); };
    return std::move(*this);
  }
  // The names of an enumeration property, or of the elements of a set property.
  TPropInfo&& Enum(const TEnumTypeInfo& TypeInfo) &&;

 private:
  template <class C, class G, class S>
  friend TPropInfo Property(StringView Name, G Getter, S Setter);
  friend TPropInfo EventProperty(StringView Name);
  friend bool IsStoredProp(TObject* Instance, const TPropInfo& PropInfo);
  friend bool IsDefaultPropValue(TObject* Instance, const TPropInfo& PropInfo);
  friend int64_t GetOrdProp(TObject* Instance, const TPropInfo& PropInfo);
  friend void SetOrdProp(TObject* Instance, const TPropInfo& PropInfo, int64_t Value);
  friend double GetFloatProp(TObject* Instance, const TPropInfo& PropInfo);
  friend void SetFloatProp(TObject* Instance, const TPropInfo& PropInfo, double Value);
  friend String GetStrProp(TObject* Instance, const TPropInfo& PropInfo);
  friend void SetStrProp(TObject* Instance, const TPropInfo& PropInfo, const String& Value);
  friend TObject* GetObjectProp(TObject* Instance, const TPropInfo& PropInfo);

  String FName;
  TTypeKind FKind = TTypeKind::tkUnknown;
  TFloatType FFloatType = TFloatType::ftDouble;
  int64_t FMinValue = 0;
  int64_t FMaxValue = 0;
  const TEnumTypeInfo* FEnumType = nullptr;
  TClass FPropClass = nullptr;
  bool FHasDefault = false;
  int64_t FOrdDefault = 0;
  double FFloatDefault = 0;
  String FStrDefault;
  std::function<bool(TObject*)> FStored;  // empty: stored
  bool FStoredConst = true;
  std::function<int64_t(TObject*)> FGetOrd;
  std::function<void(TObject*, int64_t)> FSetOrd;
  std::function<double(TObject*)> FGetFloat;
  std::function<void(TObject*, double)> FSetFloat;
  std::function<String(TObject*)> FGetStr;
  std::function<void(TObject*, const String&)> FSetStr;
  std::function<TObject*(TObject*)> FGetObj;
};

// The published properties of a class, in declaration order (inherited ones first).
// Thread safety: immutable once made, safe for concurrent readers.
class TPropList {
 public:
  TPropList(std::initializer_list<TPropInfo> Props);
  // The inherited table followed by Props; a property of an inherited name replaces the
  // inherited entry in its place.
  TPropList(const TPropList& Inherited, std::initializer_list<TPropInfo> Props);
  // A table built at run time (classes that share or reorder entries).
  explicit TPropList(std::span<const TPropInfo> Props);

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  const TPropInfo& GetItem(Integer Index) const;
  // The property named Name (letters A to Z without case), or nil.
  const TPropInfo* Find(StringView Name) const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  void Put(const TPropInfo& Prop);
  std::vector<TPropInfo> FItems;
};

// Implemented by the classes that publish properties.
// Thread safety: holds no state; the implementing class's rule applies.
class TPublishedProperties {
 public:
  virtual const TPropList& GetPropList() const = 0;

 protected:
  ~TPublishedProperties() = default;
};

// The published properties of Instance's class; nil when it publishes none.
const TPropList* GetPropList(const TObject* Instance);
// The published property named PropName, or nil.
const TPropInfo* GetPropInfo(const TObject* Instance, StringView PropName);

// The stored rule of the property for Instance.
bool IsStoredProp(TObject* Instance, const TPropInfo& PropInfo);
// Whether the value equals the property's default, which the filer leaves out. Without a
// declared default: 0 for floats and "" for strings; ordinals then have no default.
bool IsDefaultPropValue(TObject* Instance, const TPropInfo& PropInfo);

// Value access by kind: ordinals (integers, characters, enumerations, Booleans, sets as their
// bits, 64-bit integers), floats, strings and the objects of class properties. A kind
// mismatch, or setting a read-only property, raises EPropertyError "Invalid property value".
int64_t GetOrdProp(TObject* Instance, const TPropInfo& PropInfo);
void SetOrdProp(TObject* Instance, const TPropInfo& PropInfo, int64_t Value);
double GetFloatProp(TObject* Instance, const TPropInfo& PropInfo);
void SetFloatProp(TObject* Instance, const TPropInfo& PropInfo, double Value);
String GetStrProp(TObject* Instance, const TPropInfo& PropInfo);
void SetStrProp(TObject* Instance, const TPropInfo& PropInfo, const String& Value);
TObject* GetObjectProp(TObject* Instance, const TPropInfo& PropInfo);

// An event property: listed, never streamed.
TPropInfo EventProperty(StringView Name);

// A property of class C read by Getter and written by Setter (nullptr: read-only).
template <class C, class G, class S>
TPropInfo Property(StringView Name, G Getter, S Setter) {
  using V = std::remove_cvref_t<std::invoke_result_t<G, C*>>;
  constexpr bool kWritable = !std::is_null_pointer_v<S>;
  TPropInfo p(Name);
  auto self = [](TObject* o) { return static_cast<C*>(o); };
  if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || std::is_integral_v<V> || detail::IsTSet<V>::value) {
    if constexpr (std::is_same_v<V, bool>) {
      p.FKind = TTypeKind::tkEnumeration;
      p.FEnumType = &BooleanTypeInfo();
      p.FMaxValue = 1;
    } else if constexpr (std::is_enum_v<V>) {
      p.FKind = TTypeKind::tkEnumeration;
      if constexpr (HasEnumNames<V>) {
        p.FEnumType = &EnumTypeInfo<V>();
        p.FMaxValue = EnumCount<V>() - 1;
      }
    } else if constexpr (detail::IsTSet<V>::value) {
      p.FKind = TTypeKind::tkSet;
      if constexpr (HasEnumNames<typename detail::IsTSet<V>::Element>)
        p.FEnumType = &EnumTypeInfo<typename detail::IsTSet<V>::Element>();
    } else if constexpr (std::is_same_v<V, char16_t>) {
      p.FKind = TTypeKind::tkWChar;
      p.FMaxValue = 0xFFFF;
    } else {
      static_assert(sizeof(V) <= 8);
      p.FKind = sizeof(V) <= 4 ? TTypeKind::tkInteger : TTypeKind::tkInt64;
      p.FMinValue = static_cast<int64_t>(std::numeric_limits<V>::min());
      p.FMaxValue = sizeof(V) == 8 && std::is_unsigned_v<V> ? std::numeric_limits<int64_t>::max()
                                                             : static_cast<int64_t>(std::numeric_limits<V>::max());
    }
    p.FGetOrd = [Getter, self](TObject* o) -> int64_t {
      const V v = std::invoke(Getter, self(o));
      if constexpr (detail::IsTSet<V>::value) return static_cast<int64_t>(v.Bits());
      else return static_cast<int64_t>(v);
    };
    if constexpr (kWritable)
      p.FSetOrd = [Setter, self](TObject* o, int64_t v) {
        if constexpr (std::is_same_v<V, bool>) std::invoke(Setter, self(o), v != 0);
        else if constexpr (detail::IsTSet<V>::value) std::invoke(Setter, self(o), V::FromBits(static_cast<uint64_t>(v)));
        else std::invoke(Setter, self(o), static_cast<V>(v));
      };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.FKind = TTypeKind::tkFloat;
    p.FFloatType = std::is_same_v<V, float> ? TFloatType::ftSingle : TFloatType::ftDouble;
    p.FGetFloat = [Getter, self](TObject* o) { return static_cast<double>(std::invoke(Getter, self(o))); };
    if constexpr (kWritable)
      p.FSetFloat = [Setter, self](TObject* o, double v) { std::invoke(Setter, self(o), static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, String>) {
    p.FKind = TTypeKind::tkUString;
    p.FGetStr = [Getter, self](TObject* o) { return String(std::invoke(Getter, self(o))); };
    if constexpr (kWritable)
      p.FSetStr = [Setter, self](TObject* o, const String& v) { std::invoke(Setter, self(o), v); };
  } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TPersistent, std::remove_pointer_t<V>>) {
    static_assert(!kWritable, "class properties are streamed in place: give no setter");
    p.FKind = TTypeKind::tkClass;
    p.FPropClass = std::remove_pointer_t<V>::StaticClass();
    p.FGetObj = [Getter, self](TObject* o) -> TObject* { return std::invoke(Getter, self(o)); };
  } else {
    static_assert(sizeof(V) == 0, "no published property kind for this type");
  }
  return p;
}

}  // namespace kv
