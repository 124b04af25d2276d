/*
 * Turns typed values into XML text and back, and reaches the child elements that hold them. The
 * ToXML overloads and FromXML specialisations are the two directions, and header templates such as
 * ReadChild and WriteChild pair them with GetChildValue and SetChildValue. Reading a child value
 * or text leaves the tree alone, while SetChildValue and GetChildElement append a missing element.
 * CheckDocumentRoot guards the document functions before they bind a root.
 */
#include "platform/xml/XMLBinding.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr char16_t SInvalidBoolean[] = u"'%s' is not a valid boolean value";

}  // namespace

// Converting a finite double outside float's range is undefined in C++, so 1e39 is clamped before
// the cast. The isfinite test lets infinities bypass the clamp.
Single NarrowToSingle(Double Value) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (std::isfinite(Value) && std::fabs(Value) > kMax) return Value > 0 ? std::numeric_limits<float>::max()
                                                                          : -std::numeric_limits<float>::max();
  return static_cast<Single>(Value);
}

String ToXML(Integer Value) { return IntToStr(Value); }
String ToXML(Cardinal Value) { return UIntToStr(Value); }
String ToXML(Byte Value) { return UIntToStr(Value); }
// Widening exposes the single's exact value: 0.1f is written as 0.10000000149011612, not 0.1.
String ToXML(Single Value) { return ToXML(static_cast<Double>(Value)); }

String ToXML(Double Value) {
  // The shortest text that reads back to the same double, independent of any locale.
  char buf[64];
  // to_chars writes no terminating NUL, so the length comes from r.ptr. The shortest form of a
  // double needs at most 24 characters, well within the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return Utf8ToString(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

String ToXML(bool Value) { return Value ? u"true" : u"false"; }

template <>
Integer FromXML<Integer>(StringView Text) {
  return StrToInt(Text);
}

namespace {

// Text whose number lies outside Lo..Hi is no value of the kind: it raises, as the Integer kind
// does for text beyond 32 bits, instead of keeping some low bits of it.
int64_t InRange(StringView Text, int64_t Value, int64_t Lo, int64_t Hi) {
  if (Value < Lo || Value > Hi) throw EConvertError(rtlconsts::SInvalidInteger, {String(Text)});
  return Value;
}

}  // namespace

template <>
Cardinal FromXML<Cardinal>(StringView Text) {
  // Parsing in 64 bits lets 4294967295 through and keeps the sign of -1, which is then refused
  // instead of wrapping to 4294967295.
  return static_cast<Cardinal>(InRange(Text, StrToInt64(Text), 0, std::numeric_limits<Cardinal>::max()));
}

template <>
Byte FromXML<Byte>(StringView Text) {
  return static_cast<Byte>(InRange(Text, StrToInt64(Text), 0, std::numeric_limits<Byte>::max()));
}

template <>
Double FromXML<Double>(StringView Text) {
  return StrToFloat(Text, TFormatSettings::Invariant());
}

template <>
Single FromXML<Single>(StringView Text) {
  // The range test must precede the cast. Reading refuses 1e39, whereas NarrowToSingle clamps it
  // for writing.
  const double v = FromXML<Double>(Text);
  // A double beyond the single range has no single value.
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    throw EConvertError(rtlconsts::SInvalidFloat, {String(Text)});
  return static_cast<Single>(v);
}

template <>
bool FromXML<bool>(StringView Text) {
  // Anything else, "1" included, gives false without raising; XMLListToBoolean reads "1" as true.
  return SameText(Text, u"true");
}

template <>
String FromXML<String>(StringView Text) {
  return String(Text);
}

bool XMLListToBoolean(StringView Text) {
  if (SameText(Text, u"true")) return true;
  if (SameText(Text, u"false")) return false;
  // Integers are tried before floating point, so "0.0" fails here and reaches the second parse,
  // giving false, while "0.5" gives true.
  int64_t n;
  if (TryStrToInt64(Text, n)) return n != 0;
  double d;
  if (TryStrToFloat(Text, d, TFormatSettings::Invariant())) return d != 0;
  throw EConvertError(SInvalidBoolean, {String(Text)});
}

TXMLValue GetChildValue(IXMLNode* Parent, StringView Tag) {
  const TIntf<IXMLNode> child = Parent->GetChildNodes()->FindNode(Tag);
  return child ? child->GetNodeValue() : std::nullopt;
}

TIntf<IXMLNode> GetChildElement(IXMLNode* Parent, StringView Tag) {
  TIntf<IXMLNode> child = Parent->GetChildNodes()->FindNode(Tag);
  return child ? child : Parent->AddChild(Tag);
}

void SetChildValue(IXMLNode* Parent, StringView Tag, const TXMLValue& Value) {
  GetChildElement(Parent, Tag)->SetNodeValue(Value);
}

String ReadChildText(IXMLNode* Parent, StringView Tag) {
  const TIntf<IXMLNode> child = Parent->GetChildNodes()->FindNode(Tag);
  return child ? child->GetText() : String();
}

void CheckDocumentRoot(const TIntf<IXMLDocument>& Doc, StringView RootTag) {
  const TIntf<IXMLNode> root = Doc->GetDocumentElement();
  // A missing root passes, because GetDocBinding then creates it with the expected tag.
  if (root && root->GetNodeName() != RootTag)
    throw EIntfCastError(u"The document's root element is \"%s\"; expected \"%s\"",
                         {root->GetNodeName(), String(RootTag)});
}

}  // namespace kv
