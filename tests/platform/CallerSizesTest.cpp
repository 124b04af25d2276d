// Counts, capacities, sizes and widths that a caller gives are refused (or clamped) before
// any work or memory is spent on them.
#include <gtest/gtest.h>

#include <climits>

#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "tests/CallerSizesKit.h"

using namespace kv;

namespace {


// Builds the long format strings below; zero or negative Times gives an empty string. The repeated
// directives all name argument 0 explicitly, so a single argument serves every copy.
String Repeated(StringView Part, int Times) {
  String s;
  for (int k = 0; k < Times; ++k) s += Part;
  return s;
}

TEST(CallerSizes, AreBoundedBeforeWorkOrMemory) {
  // Each list starts with one element and the stream with three bytes, so a call that emptied its
  // target before throwing would change the state text. An empty fixture could not show that.
  TPointerList pointers;
  int cell = 0;
  pointers.Add(&cell);
  TList<int> ints;
  ints.Add(7);
  TObjectList<> objects;
  objects.Add(new TObject);
  TStringList lines;
  lines.Add(u"a");
  TIntf<IInterfaceList> interfaces(new TInterfaceList);
  interfaces->Add(nullptr);
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);

  // What the fixture holds; a refused call leaves it as it was.
  auto state = [&] {
    // Captures by reference, so every call reads the current values. Capacity is printed beside
    // each count because a SetCapacity that took effect would leave the count alone; the stream
    // shows size@position, 3@3 after the write above.
    return Format(u"%d/%d %d/%d %d/%d %d/%d %d/%d %d@%d",
                  {pointers.GetCount(), pointers.GetCapacity(), ints.GetCount(), ints.GetCapacity(),
                   objects.GetCount(), objects.GetCapacity(), lines.GetCount(), lines.GetCapacity(),
                   interfaces->GetCount(), interfaces->GetCapacity(), stream.GetSize(), stream.GetPosition()});
  };
  // The length reported is the one asked for, here 2147483647, not a clamped value.
  const String tooLong = Format(u"String length %d exceeds the limit of %d characters", {INT_MAX, MaxStringLength});
  // The smallest refused length: 268435457 against a limit of 268435456, which catches a
  // comparison that is off by one.
  const String oneTooLong =
      Format(u"String length %d exceeds the limit of %d characters", {MaxStringLength + 1, MaxStringLength});

  // A row holds a name, a call, an expected exception type and a text. With a type, the text is
  // the message; with nullptr the call must succeed and the text is its result. Setters return an
  // empty String only to fit the common signature. The Format limit applies to the total: one
  // width of 1000000 is allowed, 600 of them are not, and three padded fields with a bar each give
  // 3 * 1000001 = 3000003.
  callersizes::ExpectBounded(
      {
          {"TPointerList.SetCount", [&] { pointers.SetCount(INT_MAX); return String(); }, &typeid(EListError),
           u"List count out of bounds (2147483647)"},
          {"TPointerList.SetCapacity", [&] { pointers.SetCapacity(MaxListSize + 1); return String(); },
           &typeid(EListError), u"List capacity out of bounds (268435455)"},
          {"TList.SetCapacity", [&] { ints.SetCapacity(INT_MAX); return String(); }, &typeid(EListError),
           u"List capacity out of bounds (2147483647)"},
          {"TObjectList.SetCapacity", [&] { objects.SetCapacity(MaxListSize + 1); return String(); },
           &typeid(EListError), u"List capacity out of bounds (268435455)"},
          {"TStringList.SetCapacity", [&] { lines.SetCapacity(INT_MAX); return String(); }, &typeid(EStringListError),
           u"List capacity out of bounds (2147483647)"},
          {"TInterfaceList.SetCount", [&] { interfaces->SetCount(INT_MAX); return String(); }, &typeid(EListError),
           u"List count out of bounds (2147483647)"},
          {"TInterfaceList.SetCapacity", [&] { interfaces->SetCapacity(INT_MAX); return String(); },
           &typeid(EListError), u"List capacity out of bounds (2147483647)"},
          {"TMemoryStream.SetSize", [&] { stream.SetSize(TMemoryStream::MaxSize + 1); return String(); },
           &typeid(EOutOfMemory), u"Memory stream size 1099511627777 exceeds the limit of 1099511627776 bytes"},
          {"TMemoryStream.Write past the limit",
           [] {
             // A stream of its own, since moving the fixture's position would change the state
             // text. Placing the position at the limit is allowed by itself; the one byte written
             // there would end at 1099511627776 + 1, which is the size the message reports.
             TMemoryStream far;
             far.SetPosition(TMemoryStream::MaxSize);
             return IntToStr(far.Write("x", 1));
           },
           &typeid(EOutOfMemory), u"Memory stream size 1099511627777 exceeds the limit of 1099511627776 bytes"},
          {"IntToHex", [] { return IntToHex(1, INT_MAX); }, &typeid(EArgumentOutOfRangeException), tooLong},
          {"IntToHex one past", [] { return IntToHex(1, MaxStringLength + 1); }, &typeid(EArgumentOutOfRangeException),
           oneTooLong},
          {"IntToHex inside", [] { return IntToStr(static_cast<int64_t>(IntToHex(0xAB, 1000).size())); }, nullptr,
           u"1000"},
          {"StringOfChar", [] { return StringOfChar(u'x', size_t{1} << 40); }, &typeid(EArgumentOutOfRangeException),
           u"String length 1099511627776 exceeds the limit of 268435456 characters"},
          // 600 directives of width 1,000,000 in 6,600 characters of format.
          {"Format widths together",
           [] { return Format(Repeated(u"%0:1000000d", 600), {1}); }, &typeid(EArgumentOutOfRangeException),
           u"String length 600000000 exceeds the limit of 268435456 characters"},
          {"Format inside",
           [] { return IntToStr(static_cast<int64_t>(Format(Repeated(u"%0:-1000000s|", 3), {u"x"}).size())); },
           nullptr, u"3000003"},
          // The exponent digits of the general format are taken to 0..4, as the exponent format's.
          {"FloatToStrF general digits", [] { return FloatToStrF(1e300, TFloatFormat::ffGeneral, 15, INT_MAX); },
           nullptr, u"1E0300"},
      },
      state);
}

}  // namespace
