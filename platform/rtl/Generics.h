// The platform's generic building blocks: key-value pairs, the enumerator base with for-range
// support, and equality comparers (equality plus a 32-bit hash) with sound defaults for
// strings, integers, enumerations, floats, pointers, objects and interface references.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

// A key with its value.
template <class K, class V>
struct TPair {
  K Key{};
  V Value{};

  bool operator==(const TPair&) const = default;
};

// An enumerator: MoveNext advances (false when no element is left), GetCurrent reads the
// element at the current position. Descendants implement DoMoveNext and DoGetCurrent.
template <class T>
class TEnumerator : public TObject {
  KV_CLASS_NAMED(TEnumerator, TObject, u"TEnumerator")
 public:
  T GetCurrent() { return DoGetCurrent(); }
  bool MoveNext() { return DoMoveNext(); }

 protected:
  virtual T DoGetCurrent() = 0;
  virtual bool DoMoveNext() = 0;
};

// Lets a range-for loop walk an owned enumerator: begin() holds the enumerator, end() is a
// sentinel. Elements are delivered by value, as GetCurrent gives them.
struct TEnumeratorSentinel {};

template <class T>
class TEnumeratorIterator {
 public:
  using value_type = T;
  using difference_type = std::ptrdiff_t;

  explicit TEnumeratorIterator(std::unique_ptr<TEnumerator<T>> e) : FEnum(std::move(e)) { Advance(); }

  T operator*() const { return FEnum->GetCurrent(); }
  TEnumeratorIterator& operator++() { Advance(); return *this; }
  void operator++(int) { Advance(); }
  bool operator==(TEnumeratorSentinel) const { return FDone; }

 private:
  void Advance() { FDone = !FEnum || !FEnum->MoveNext(); }

  std::unique_ptr<TEnumerator<T>> FEnum;
  bool FDone = true;
};

// ---------------------------------------------------------------------------------------------
// Hashing and equality defaults.

namespace detail {

template <class T>
struct IsIntf : std::false_type {};
template <class I>
struct IsIntf<TIntf<I>> : std::true_type {};

// Final mixing step of MurmurHash3 (64-bit): spreads every input bit over the low bits, so a
// table that masks the low bits of the hash sees no clustering from aligned pointers or
// strided integers.
constexpr uint64_t Mix64(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

constexpr int32_t Fold32(uint64_t x) {
  return static_cast<int32_t>(static_cast<uint32_t>(x ^ (x >> 32)));
}

template <class T>
concept StringLike = std::is_convertible_v<const T&, StringView> && !std::is_pointer_v<T> &&
                     !std::is_array_v<T>;

template <class T>
concept StdHashable = requires(const T& v) {
  { std::hash<T>{}(v) } -> std::convertible_to<size_t>;
};

}  // namespace detail

// Whether DefaultHash<T> exists for T.
template <class T>
concept HasDefaultHash =
    detail::StringLike<T> || std::is_integral_v<T> || std::is_enum_v<T> ||
    std::is_floating_point_v<T> || std::is_pointer_v<T> || detail::IsIntf<T>::value ||
    detail::StdHashable<T>;

// Equality of the default comparer. Floats compare by value with every NaN equal to every
// other NaN (and +0 equal to -0), so that equality is an equivalence and a NaN key can be
// found again. Interface references compare by identity.
template <class T>
bool DefaultEquals(const T& Left, const T& Right) {
  if constexpr (std::is_floating_point_v<T>) {
    return Left == Right || (Left != Left && Right != Right);
  } else if constexpr (detail::StringLike<T>) {
    // Inline: keys are mostly short names, where a library compare call costs more than the
    // comparison.
    const StringView l(Left), r(Right);
    if (l.size() != r.size()) return false;
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] != r[i]) return false;
    return true;
  } else {
    return Left == Right;
  }
}

// Hash of the default comparer: equal values (as DefaultEquals sees them) give equal codes.
template <class T>
  requires HasDefaultHash<T>
int32_t DefaultHash(const T& Value) {
  if constexpr (detail::StringLike<T>) {
    return detail::Fold32(std::hash<StringView>{}(StringView(Value)));
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return detail::Fold32(detail::Mix64(static_cast<uint64_t>(Value)));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (Value != Value) return detail::Fold32(detail::Mix64(0x7ff8000000000000ULL));  // one NaN
    const double d = Value == 0 ? 0.0 : static_cast<double>(Value);                   // -0 -> +0
    return detail::Fold32(detail::Mix64(std::bit_cast<uint64_t>(d)));
  } else if constexpr (std::is_pointer_v<T>) {
    return detail::Fold32(detail::Mix64(reinterpret_cast<uintptr_t>(Value)));
  } else if constexpr (detail::IsIntf<T>::value) {
    return detail::Fold32(detail::Mix64(reinterpret_cast<uintptr_t>(Value.Get())));
  } else {
    return detail::Fold32(detail::Mix64(static_cast<uint64_t>(std::hash<T>{}(Value))));
  }
}

// An equality test with a hash: equal values must have equal hash codes.
template <class T>
struct IEqualityComparer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0E3F5C5A-6A7B-4F0C-9E11-3C8B2D4A7F61}");
  virtual bool Equals(const T& Left, const T& Right) const = 0;
  virtual int32_t GetHashCode(const T& Value) const = 0;
};

namespace detail {

// The default comparer of T: one immutable instance per type, not reference counted.
template <class T>
class TDefaultEqualityComparer final : public TNoRefCountObject, public IEqualityComparer<T> {
  KV_CLASS_NAMED(TDefaultEqualityComparer, TNoRefCountObject, u"TDefaultEqualityComparer")
  KV_INTERFACES(TNoRefCountObject, IEqualityComparer<T>)
 public:
  bool Equals(const T& Left, const T& Right) const override { return DefaultEquals(Left, Right); }
  int32_t GetHashCode(const T& Value) const override { return DefaultHash(Value); }
};

// A comparer made of two callables.
template <class T>
class TDelegatedEqualityComparer final : public TInterfacedObject, public IEqualityComparer<T> {
  KV_CLASS_NAMED(TDelegatedEqualityComparer, TInterfacedObject, u"TDelegatedEqualityComparer")
  KV_INTERFACES(TInterfacedObject, IEqualityComparer<T>)
 public:
  using TEquality = std::function<bool(const T&, const T&)>;
  using THasher = std::function<int32_t(const T&)>;

  TDelegatedEqualityComparer() = default;
  TDelegatedEqualityComparer(TEquality equality, THasher hasher)
      : FEquality(std::move(equality)), FHasher(std::move(hasher)) {}

  bool Equals(const T& Left, const T& Right) const override { return FEquality(Left, Right); }
  int32_t GetHashCode(const T& Value) const override { return FHasher(Value); }

 private:
  TEquality FEquality;
  THasher FHasher;
};

}  // namespace detail

// Factory of equality comparers.
template <class T>
class TEqualityComparer {
 public:
  // The default comparer of T (see DefaultEquals and DefaultHash).
  static TIntf<IEqualityComparer<T>> Default()
    requires HasDefaultHash<T>
  {
    static detail::TDefaultEqualityComparer<T> instance;
    return TIntf<IEqualityComparer<T>>(&instance);
  }

  // A comparer from an equality test and a hash function; equal values must hash equally.
  static TIntf<IEqualityComparer<T>> Construct(std::function<bool(const T&, const T&)> equality,
                                              std::function<int32_t(const T&)> hasher) {
    return NewIntf<detail::TDelegatedEqualityComparer<T>>(std::move(equality), std::move(hasher));
  }
};

}  // namespace kv
