// Counts, capacities and sizes that a caller gives to the containers and bit strings are
// refused before any work or memory is spent on them.
#include <gtest/gtest.h>

#include <climits>

#include "common/containers/GHashTable.h"
#include "common/containers/KvInterfaceCollections.h"
#include "common/generics/KvGenericStringList.h"
#include "common/generics/KvGenericsCollections.h"
#include "common/heaps/ObjectQueues.h"
#include "common/strings/Structures.h"
#include "common/values/KvEncodedBits.h"
#include "common/values/KvVector.h"
#include "platform/rtl/SysUtils.h"
#include "tests/CallerSizesKit.h"

using namespace kv;

namespace {


// A table of oversized requests goes to ExpectBounded with the exception type and text wanted for
// each, and with a function that renders the containers. The rows share one set of containers, so
// a request that got through would also change what later rows start from.
TEST(CallerSizes, AreBoundedBeforeWorkOrMemory) {
  TKvEncodedBits bits;
  bits.SetSize(100);
  // Nonzero bits, so that a refused call which cleared or rewrote them would show in the bit
  // string. The 100 bits are also the number in the two "Bits index" texts.
  bits.SetAsInteger(0, 8, 0x5A);
  TInterfaceListPersistent interfaces;
  interfaces.Add(nullptr);
  TGStringList lines;
  lines.Add(u"a");
  generics::TStringList<int32_t> dataLines;
  dataLines.Add(u"a");
  TGHashtable table;
  TKvObjectStack stack;
  TIntf<TKvVectorList> vectors = NewIntf<TKvVectorList>();
  vectors->Add();

  // What the fixture holds; a refused call leaves it as it was.
  auto state = [&] {
    // The arguments follow the groups of the format: the bit string, then count/capacity pairs,
    // with a capacity alone for the hash table. Another container needs its field and its
    // arguments at the same place.
    return Format(u"%s %d/%d %d/%d %d/%d %d %d/%d %d/%d",
                  {bits.ToBitString(), interfaces.GetCount(), interfaces.GetCapacity(), lines.GetCount(),
                   lines.GetCapacity(), dataLines.GetCount(), dataLines.GetCapacity(), table.GetCapacity(),
                   stack.GetCount(), stack.GetCapacity(), vectors->GetCount(), vectors->GetCapacity()});
  };

  // Where a limit has a constant, the request lies just above it: MaxListSize + 1 prints as
  // 268435455, so MaxListSize is 268435454, and the dictionary's MaxListSize + 2 prints as
  // 268435456.
  callersizes::ExpectBounded(
      {
          {"TKvEncodedBits.GetAsString", [&] { bits.GetAsString(0, INT_MAX); return String(); }, &typeid(EBitsError),
           u"Bits index out of range (100)"},
          {"TKvEncodedBits.Decode", [&] { bits.Decode(0, INT_MAX, INT_MAX); return String(); }, &typeid(EBitsError),
           u"Bits index out of range (100)"},
          {"TKvEncodedBits.GetAsBitString",
           [] {
             // An object of its own, since the shared one must stay at 100 bits.
             TKvEncodedBits wide;
             // This size is accepted. What is refused is the text, which would need one character
             // per bit: 268435457, one more than MaxStringLength.
             wide.SetSize(MaxStringLength + 1);
             return wide.GetAsBitString(0, MaxStringLength + 1);
           },
           &typeid(EArgumentOutOfRangeException),
           u"String length 268435457 exceeds the limit of 268435456 characters"},
          {"TInterfaceListPersistent.SetCount", [&] { interfaces.SetCount(INT_MAX); return String(); },
           &typeid(EListError), u"List count out of bounds (2147483647)"},
          {"TInterfaceListPersistent.SetCapacity", [&] { interfaces.SetCapacity(INT_MAX); return String(); },
           &typeid(EListError), u"List capacity out of bounds (2147483647)"},
          {"TGStringList.SetCapacity", [&] { lines.SetCapacity(INT_MAX); return String(); },
           &typeid(EStringListError), u"List capacity out of bounds (2147483647)"},
          {"generics TStringList.SetCapacity", [&] { dataLines.SetCapacity(MaxListSize + 1); return String(); },
           &typeid(EStringListError), u"List capacity out of bounds (268435455)"},
          {"TGHashtable.SetCapacity", [&] { table.SetCapacity(TGCustomHashtable::MaxCapacity + 1); return String(); },
           &typeid(EListError), u"List capacity out of bounds (268435455)"},
          {"TGHashtable capacity at construction", [] { TGHashtable t(0x7FFFFFFF); return String(); },
           &typeid(EListError), u"List capacity out of bounds (2147483647)"},
          {"TKvDictionary capacity at construction",
           [] { generics::TKvDictionary<int32_t, int32_t> d(MaxListSize + 2); return String(); },
           &typeid(EOutOfMemory), u"List capacity out of bounds (268435456)"},
          {"TKvObjectStack.SetCapacity", [&] { stack.SetCapacity(INT_MAX); return String(); }, &typeid(EListError),
           u"List capacity out of bounds (2147483647)"},
          {"TKvVectorList.SetCount", [&] { vectors->SetCount(INT_MAX); return String(); }, &typeid(EListError),
           u"List count out of bounds (2147483647)"},
      },
      state);
}

}  // namespace
