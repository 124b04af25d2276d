/*
 * Drives component streaming both ways: components are written and read back for comparison, and
 * hand-made or cut-off streams must be refused. TGauge carries the different kinds of property,
 * Fill gives them telling values and ExpectSame compares two gauges. A hand-made stream holds the
 * signature, the class name, the component name and the properties, then one list end for the
 * properties and one for the owned components. A stream that was just written must be set back to
 * position 0 before it is read, and a class must be registered before the reader can create
 * instances of it by name.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "tests/RoundTripKit.h"

using namespace kv;

namespace {

enum class TShade { shLight, shDark, shDeep };
// Indexed by the enumerator's value, so the order must match TShade.
constexpr const char16_t* kShadeNames[] = {u"shLight", u"shDark", u"shDeep"};
constexpr TEnumTypeInfo kShadeInfo{u"TShade", kShadeNames};
using TShades = TSet<TShade>;

class TMark : public TCollectionItem, public TPublishedProperties {
  KV_CLASS(TMark, TCollectionItem)
 public:
  // The collection makes its items from the class reference given to it, passing itself as the
  // argument.
  explicit TMark(TCollection* Collection) : TCollectionItem(Collection) {}
  Integer GetWeight() const { return FWeight; }
  void SetWeight(Integer Value) { FWeight = Value; }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TMark>(u"Weight", &TMark::GetWeight, &TMark::SetWeight)});
    return props;
  }

 private:
  Integer FWeight = 0;
};

// A component with a property of every kind, a defined write-only property backed by a
// published one, a defined list property and a binary property.
class TGauge : public TComponent, public TPublishedProperties {
  KV_CLASS(TGauge, TComponent)
 public:
  explicit TGauge(TComponent* AOwner) : TComponent(AOwner), FMarks(New<TCollection>(TMark::StaticClass())) {}

  Integer GetLevel() const { return FLevel; }
  void SetLevel(Integer v) { FLevel = v; }
  double GetScale() const { return FScale; }
  void SetScale(double v) { FScale = v; }
  // Takes the place of a default value for Scale. It has to agree with the initial 1.5, because a
  // value left out of the stream is not set on reading.
  bool IsScaleStored() const { return FScale != 1.5; }
  float GetRatio() const { return FRatio; }
  void SetRatio(float v) { FRatio = v; }
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  TShade GetShade() const { return FShade; }
  void SetShade(TShade v) { FShade = v; }
  bool GetActive() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  TShades GetShades() const { return FShades; }
  void SetShades(TShades v) { FShades = v; }
  int64_t GetBig() const { return FBig; }
  void SetBig(int64_t v) { FBig = v; }
  Cardinal GetCount() const { return FCount; }
  void SetCount(Cardinal v) { FCount = v; }
  TCollection* GetMarks() const { return FMarks.get(); }

  std::vector<Integer> Points;  // streamed as the defined property "Points"
  std::string Blob;             // streamed as the binary property "Blob"
  std::vector<String> Loads;    // what Loaded saw

  // The order here is the order in the stream. A default must equal the field's initial value:
  // Level is left out at 5, and a fresh gauge already holds 5. Count declares no default and is
  // written even at 0. Marks has no setter, so its items are read into the existing collection.
  const TPropList& GetPropList() const override {
    using T = TGauge;
    static const TPropList props({
        Property<T>(u"Level", &T::GetLevel, &T::SetLevel).Default(5),
        Property<T>(u"Scale", &T::GetScale, &T::SetScale).Stored(&T::IsScaleStored),
        Property<T>(u"Ratio", &T::GetRatio, &T::SetRatio),
        Property<T>(u"Caption", &T::GetCaption, &T::SetCaption),
        Property<T>(u"Shade", &T::GetShade, &T::SetShade).Enum(kShadeInfo).Default(TShade::shLight),
        Property<T>(u"Active", &T::GetActive, &T::SetActive).Default(false),
        Property<T>(u"Shades", &T::GetShades, &T::SetShades).Enum(kShadeInfo).Default(TShades{}),
        Property<T>(u"Big", &T::GetBig, &T::SetBig).Default(0),
        Property<T>(u"Count", &T::GetCount, &T::SetCount),
        Property<T>(u"Marks", &T::GetMarks, nullptr),
        EventProperty(u"OnChange"),
    });
    return props;
  }

  // Serves reading and writing alike, through the common filer type. The last argument of each
  // call tells a writer whether there is anything to store, so an empty list or blob leaves no
  // trace in the stream.
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    // Written here too, read back through the published property of the same name.
    Filer->DefineProperty(u"Scale", nullptr, TWriterProc::Bind(this, &TGauge::WriteScale), FScale == 0);
    Filer->DefineProperty(u"Points", TReaderProc::Bind(this, &TGauge::ReadPoints),
                          TWriterProc::Bind(this, &TGauge::WritePoints), !Points.empty());
    Filer->DefineBinaryProperty(u"Blob", TStreamProc::Bind(this, &TGauge::ReadBlob),
                                TStreamProc::Bind(this, &TGauge::WriteBlob), !Blob.empty());
  }
  void Loaded() override {
    // The base ends the loading state before the name is noted. The name has been read by then, so
    // the entry shows that Loaded came after the properties.
    TComponent::Loaded();
    Loads.push_back(GetName());
  }

 private:
  void WriteScale(TWriter* Writer) { Writer->WriteFloat(FScale); }
  void WritePoints(TWriter* Writer) {
    // The begin and end marks enclose the values, so no count is stored and the reader goes on
    // until it meets the end.
    Writer->WriteListBegin();
    for (Integer p : Points) Writer->WriteInteger(p);
    Writer->WriteListEnd();
  }
  void ReadPoints(TReader* Reader) {
    // Cleared first, so reading replaces the points instead of adding to them.
    Points.clear();
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) Points.push_back(Reader->ReadInteger());
    Reader->ReadListEnd();
  }
  void WriteBlob(TStream* Stream) { Stream->WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }
  void ReadBlob(TStream* Stream) {
    // The stream passed in holds the blob alone, so its size is the blob's length. The string must
    // have that size before the buffer is filled.
    Blob.assign(static_cast<size_t>(Stream->GetSize()), '\0');
    Stream->ReadBuffer(Blob.data(), static_cast<int64_t>(Blob.size()));
  }

  Integer FLevel = 5;
  double FScale = 1.5;
  float FRatio = 0;
  String FCaption;
  TShade FShade = TShade::shLight;
  bool FActive = false;
  TShades FShades;
  int64_t FBig = 0;
  Cardinal FCount = 0;
  std::unique_ptr<TCollection> FMarks;
};

// Keeps TGauge registered for as long as a test holds it, also when the test leaves early.
struct TRegistered {
  TRegistered() { RegisterClass(TGauge::StaticClass()); }
  ~TRegistered() { UnRegisterClass(TGauge::StaticClass()); }
};

// The values are picked to expose lossy storage: -70000 needs more than 16 bits, the big value
// more than 32, and 4000000000 is too large for a signed 32-bit integer. The caption has
// characters outside ASCII, and Shades skips its middle element.
void Fill(TGauge& g) {
  g.SetName(u"Main");
  g.SetLevel(-70000);
  g.SetScale(0.1);
  g.SetRatio(0.25f);
  g.SetCaption(u"Gr\u00fc\u00dfe");
  g.SetShade(TShade::shDeep);
  g.SetActive(true);
  g.SetShades({TShade::shLight, TShade::shDeep});
  g.SetBig(int64_t{1} << 40);
  g.SetCount(4000000000u);
  static_cast<TMark*>(g.GetMarks()->Add())->SetWeight(3);
  static_cast<TMark*>(g.GetMarks()->Add())->SetWeight(-4);
  g.Points = {1, 200, 70000};
  // The length is given explicitly because the data starts with a zero byte, which would otherwise
  // end the text at once.
  g.Blob = std::string("\0\x01\xff", 3);
}

void ExpectSame(TGauge& a, TGauge& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetLevel(), b.GetLevel());
  EXPECT_EQ(a.GetScale(), b.GetScale());
  EXPECT_EQ(a.GetRatio(), b.GetRatio());
  EXPECT_EQ(a.GetCaption(), b.GetCaption());
  EXPECT_EQ(a.GetShade(), b.GetShade());
  EXPECT_EQ(a.GetActive(), b.GetActive());
  EXPECT_EQ(a.GetShades(), b.GetShades());
  EXPECT_EQ(a.GetBig(), b.GetBig());
  EXPECT_EQ(a.GetCount(), b.GetCount());
  // Stops here on a mismatch, so the loop below does not ask for items that one side lacks.
  ASSERT_EQ(a.GetMarks()->GetCount(), b.GetMarks()->GetCount());
  for (Integer i = 0; i < a.GetMarks()->GetCount(); ++i)
    EXPECT_EQ(static_cast<TMark*>(a.GetMarks()->GetItem(i))->GetWeight(),
              static_cast<TMark*>(b.GetMarks()->GetItem(i))->GetWeight());
  EXPECT_EQ(a.Points, b.Points);
  EXPECT_EQ(a.Blob, b.Blob);
}

// The names of the properties a component's stream holds, in order.
std::vector<String> WrittenNames(TComponent* c) {
  TMemoryStream s;
  WriteComponent(&s, c);
  s.SetPosition(0);
  TReader r(&s);
  // Signature, class name and component name come before the properties and have to be consumed in
  // this order.
  r.ReadSignature();
  r.ReadStr();
  r.ReadStr();
  std::vector<String> names;
  while (!r.EndOfList()) {
    names.push_back(r.ReadStr());
    // Passes over a value of whatever kind, which leaves the reader at the next name or at the end
    // of the list.
    r.SkipValue();
  }
  return names;
}

}  // namespace

TEST(Filer, EnumerationNamesToAndFromValues) {
  EXPECT_EQ(GetEnumName(kShadeInfo, 2), u"shDeep");
  EXPECT_EQ(GetEnumName(kShadeInfo, 3), u"");
  EXPECT_EQ(GetEnumValue(kShadeInfo, u"SHDARK"), 1);
  // An unknown name gives -1, which no enumerator uses as its value.
  EXPECT_EQ(GetEnumValue(kShadeInfo, u"shNone"), -1);
  EXPECT_EQ(GetEnumValue(BooleanTypeInfo(), u"true"), 1);
}

TEST(Filer, ComponentRoundTripKeepsEveryKindOfProperty) {
  auto a = New<TGauge>(nullptr);
  Fill(*a);
  TMemoryStream s;
  WriteComponent(&s, a.get());
  s.SetPosition(0);
  auto b = New<TGauge>(nullptr);
  ReadComponent(&s, b.get());
  ExpectSame(*a, *b);
  // Reading must use up the stream, including the two list ends after the last property.
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(b->Loads, std::vector<String>{u"Main"});
  EXPECT_FALSE(b->GetComponentState().Contains(TComponentStateItem::csLoading));
}

TEST(Filer, OwnedComponentsAreReadIntoNewInstancesOfTheirClass) {
  // The reader finds TGauge by its name in the stream, so the registration must be in place before
  // the read and stay until the copy is done.
  TRegistered registered;
  auto root = New<TGauge>(nullptr);
  root->SetName(u"Root");
  auto* child = New<TGauge>(root.get()).release();  // owned by root
  Fill(*child);
  TMemoryStream s;
  WriteComponent(&s, root.get());
  s.SetPosition(0);
  // Without an instance to fill, the reader creates the root itself and hands it over to the
  // caller.
  std::unique_ptr<TComponent> copy = ReadComponent(&s);
  ASSERT_EQ(copy->ClassType(), TGauge::StaticClass());
  ASSERT_EQ(copy->GetComponentCount(), 1);
  auto* read = static_cast<TGauge*>(copy->GetComponent(0));
  ExpectSame(*child, *read);
  // Loaded runs once everything is read, in reading order.
  EXPECT_EQ(static_cast<TGauge*>(copy.get())->Loads, std::vector<String>{u"Root"});
  EXPECT_EQ(read->Loads, std::vector<String>{u"Main"});
}

TEST(Filer, DefaultsStoredRulesAndEventsDecideWhatIsWritten) {
  auto g = New<TGauge>(nullptr);
  // Fresh: only the ordinal without a default and the collection.
  EXPECT_EQ(WrittenNames(g.get()), (std::vector<String>{u"Count", u"Marks"}));

  // A float equal to 0 is left out by the published property; the defined one writes it.
  g->SetScale(0);
  EXPECT_EQ(WrittenNames(g.get()), (std::vector<String>{u"Count", u"Marks", u"Scale"}));
  g->SetScale(2);
  g->SetLevel(6);
  // Level now differs from its default of 5. Scale appears once, in its published position,
  // because the defined writer steps in only at 0.
  EXPECT_EQ(WrittenNames(g.get()), (std::vector<String>{u"Level", u"Scale", u"Count", u"Marks"}));

  // The defined property "Scale" is read back through the published one.
  g->SetScale(0);
  TMemoryStream s;
  WriteComponent(&s, g.get());
  s.SetPosition(0);
  auto h = New<TGauge>(nullptr);
  ReadComponent(&s, h.get());
  // A lost value would show up as the initial 1.5.
  EXPECT_EQ(h->GetScale(), 0);
}

TEST(Filer, IntegersUseTheSmallestTagAndSixtyFourBitValuesInRangeLookLike32Bit) {
  // Bytes includes one byte for the tag. 0 and -128 fit one more byte; 200 is above 127 and needs
  // two, -40000 is below -32768 and needs four, and the last takes eight.
  struct Case {
    int64_t Value;
    size_t Bytes;
  } cases[] = {{0, 2}, {-128, 2}, {200, 3}, {-40000, 5}, {int64_t{1} << 40, 9}};
  for (const Case& c : cases) {
    TMemoryStream s;
    TWriter(&s).WriteInteger(c.Value);
    EXPECT_EQ(static_cast<size_t>(s.GetSize()), c.Bytes) << c.Value;
    s.SetPosition(0);
    EXPECT_EQ(TReader(&s).ReadInt64(), c.Value);
  }
  TMemoryStream a, b;
  TWriter(&a).WriteInteger(int64_t{70000});
  TWriter(&b).WriteInteger(Integer{70000});
  ASSERT_EQ(a.GetSize(), b.GetSize());
  // Equal bytes mean that a reader cannot tell which integer type the value was written from.
  EXPECT_EQ(std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.GetSize())), 0);
}

TEST(Filer, NamesOfAnyLengthAreNeverTakenForTheEndOfAList) {
  // EndOfList must tell a name from the end mark by what comes next, so no length may be stored in
  // a form that begins like the mark.
  for (size_t length : {1, 15, 16, 127, 128, 256, 16384, 70000}) {
    const String name(length, u'n');
    TMemoryStream s;
    TWriter w(&s);
    w.WriteStr(name);
    w.WriteListEnd();
    s.SetPosition(0);
    TReader r(&s);
    // Asking must not consume anything, since the name is read straight afterwards.
    EXPECT_FALSE(r.EndOfList()) << length;
    EXPECT_EQ(r.ReadStr(), name);
    EXPECT_TRUE(r.EndOfList());
  }
}

TEST(Filer, BadStreamsRaiseReadErrors) {
  // Builds a stream that is good up to the component's name and lets the body add what goes wrong.
  // The closing list ends are left out because reading has to fail before it gets there. The bytes
  // are copied into a string, as the stream ends with the call.
  auto make = [](auto&& body) {
    TMemoryStream s;
    TWriter w(&s);
    w.WriteSignature();
    w.WriteStr(u"TGauge");
    w.WriteStr(u"G");
    body(w);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
  };
  // The message tells which check stopped the read. Among the value errors, 1 << 33 does not fit a
  // 32-bit Level, -1 does not fit the unsigned Count, and 1e300 is beyond the largest float, about
  // 3.4e38.
  struct Case {
    std::string Bytes;
    const char16_t* Message;
  } cases[] = {
      {"XXXX", u"Invalid stream format"},
      {make([](TWriter& w) { w.WritePropName(u"Nope"); w.WriteInteger(1); }), u"Property Nope does not exist"},
      {make([](TWriter& w) { w.WritePropName(u"OnChange"); w.WriteIdent(u"X"); }), u"Property OnChange does not exist"},
      {make([](TWriter& w) { w.WritePropName(u"Shade"); w.WriteIdent(u"shNone"); }), u"Invalid property value"},
      {make([](TWriter& w) { w.WritePropName(u"Level"); w.WriteString(u"5"); }), u"Invalid property value"},
      {make([](TWriter& w) { w.WritePropName(u"Level"); w.WriteInteger(int64_t{1} << 33); }), u"Invalid property value"},
      {make([](TWriter& w) { w.WritePropName(u"Count"); w.WriteInteger(-1); }), u"Invalid property value"},
      {make([](TWriter& w) { w.WritePropName(u"Ratio"); w.WriteFloat(1e300); }), u"Invalid property value"},
      {make([](TWriter& w) { w.WritePropName(u"Level"); w.WriteValue(TValueType(99)); }), u"Invalid stream format"},
      // A string that claims more bytes than the stream holds.
      {make([](TWriter& w) { w.WritePropName(u"Caption"); w.WriteValue(TValueType::vaString); w.Write("\xff\xff\xff\x7f", 4); }),
       u"Stream read error"},
  };
  for (const Case& c : cases) {
    TBytesStream s(TBytes(c.Bytes.begin(), c.Bytes.end()));
    auto g = New<TGauge>(nullptr);
    try {
      ReadComponent(&s, g.get());
      ADD_FAILURE() << "no error for case " << StringToUtf8(c.Message);
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A failed read must also end the loading state.
    EXPECT_FALSE(g->GetComponentState().Contains(TComponentStateItem::csLoading));
  }
}

TEST(Filer, EveryTruncationAndDeepNestingFailsCleanly) {
  auto a = New<TGauge>(nullptr);
  Fill(*a);
  TMemoryStream full;
  WriteComponent(&full, a.get());
  // Tries each proper beginning of the stream, from the empty one to the one lacking its last
  // byte. The full length is left out because it would succeed.
  for (int64_t n = 0; n < full.GetSize(); ++n) {
    TBytesStream s(TBytes(full.Memory(), full.Memory() + n));
    auto g = New<TGauge>(nullptr);
    EXPECT_THROW(ReadComponent(&s, g.get()), EReadError) << n;
  }

  TMemoryStream deep;
  TWriter w(&deep);
  w.WriteSignature();
  w.WriteStr(u"TGauge");
  w.WriteStr(u"");
  w.WritePropName(u"Points");
  // The lists are opened and never closed. ReadPoints expects an integer and meets another list;
  // SkipValue below has to cope with the depth itself, and both must end in a read error and not
  // in an exhausted stack.
  for (int i = 0; i < 100000; ++i) w.WriteListBegin();
  deep.SetPosition(0);
  auto g = New<TGauge>(nullptr);
  EXPECT_THROW(ReadComponent(&deep, g.get()), EReadError);
  deep.SetPosition(0);
  TReader r(&deep);
  r.ReadSignature();
  r.ReadStr();
  r.ReadStr();
  // The third text is the property name, so the reader now stands at the outermost list.
  r.ReadStr();
  EXPECT_THROW(r.SkipValue(), EReadError);
}

namespace {

// A streamable object with two settings, and one without a parameterless constructor.
class TDial : public TPersistent, public TPublishedProperties {
  KV_CLASS(TDial, TPersistent)
 public:
  Integer GetLow() const { return FLow; }
  void SetLow(Integer v) { FLow = v; }
  String GetLabel() const { return FLabel; }
  void SetLabel(const String& v) { FLabel = v; }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TDial>(u"Low", &TDial::GetLow, &TDial::SetLow),
                                  Property<TDial>(u"Label", &TDial::GetLabel, &TDial::SetLabel)});
    return props;
  }

 protected:
  // Copies the two settings and counts the call on the receiving object. Assigns itself is not
  // copied, so making a copy of a dial does not change the count of the original.
  void DoAssign(TPersistent* Source) override {
    auto* d = dynamic_cast<TDial*>(Source);
    if (!d) return TPersistent::DoAssign(Source);
    FLow = d->FLow;
    FLabel = d->FLabel;
    ++Assigns;
  }

 public:
  // Tells whether values came over by Assign or were set on the object directly.
  int Assigns = 0;

 private:
  Integer FLow = 0;
  String FLabel;
};

// Its only declared constructor needs an argument, so the reader cannot create a second instance
// to read into.
class TFixedDial : public TDial {
  KV_CLASS(TFixedDial, TDial)
 public:
  explicit TFixedDial(int) {}
};

class TPanel : public TComponent, public TPublishedProperties {
  KV_CLASS(TPanel, TComponent)
 public:
  explicit TPanel(TComponent* AOwner) : TComponent(AOwner) {}
  TDial* GetDial() const { return FDial.get(); }
  TStringList* GetLines() const { return FLines.get(); }
  TFixedDial* GetFixed() const { return FFixed.get(); }
  const TPropList& GetPropList() const override {
    // None of the three has a setter: the reader fetches the object through the getter and works
    // on what it finds.
    static const TPropList props({Property<TPanel>(u"Dial", &TPanel::GetDial, nullptr),
                                  Property<TPanel>(u"Lines", &TPanel::GetLines, nullptr),
                                  Property<TPanel>(u"Fixed", &TPanel::GetFixed, nullptr)});
    return props;
  }

 private:
  std::unique_ptr<TDial> FDial = New<TDial>();
  std::unique_ptr<TStringList> FLines = New<TStringList>();
  std::unique_ptr<TFixedDial> FFixed = New<TFixedDial>(0);
};

// A TPanel stream whose properties Body writes.
TBytes PanelStream(const std::function<void(TWriter&)>& Body) {
  TBytesStream s;
  TWriter w(&s);
  w.WriteSignature();
  w.WriteStr(u"TPanel");
  w.WriteStr(u"P");
  Body(w);
  // The first end closes the panel's properties and the second its list of owned components, which
  // is empty.
  w.WriteListEnd();
  w.WriteListEnd();
  return s.Bytes();
}

}  // namespace

// An object behind a class property is read into a copy and takes it over only when its whole
// property list has been read: a stream that is good for the first of its properties and bad
// for the next leaves it as it was. An object whose class makes no copy is read in place.
TEST(Filer, ObjectsBehindClassPropertiesChangeOnlyWhenReadWhole) {
  auto panel = New<TPanel>(nullptr);
  panel->GetDial()->SetLow(3);
  panel->GetDial()->SetLabel(u"before");
  panel->GetLines()->Add(u"kept");
  // Writes a good Low of 70 first and then whatever After adds, so a failure there comes when part
  // of the object has already been read.
  const auto dial = [](TWriter& w, const std::function<void(TWriter&)>& After) {
    w.WritePropName(u"Dial");
    w.WriteListBegin();
    w.WritePropName(u"Low");
    w.WriteInteger(70);
    After(w);
    w.WriteListEnd();
  };
  const auto lines = [](TWriter& w, const std::function<void(TWriter&)>& After) {
    w.WritePropName(u"Lines");
    w.WriteListBegin();
    w.WritePropName(u"Strings");
    w.WriteListBegin();
    w.WriteString(u"new");
    w.WriteListEnd();
    After(w);
    w.WriteListEnd();
  };
  // Each row follows a good property with a bad one: a value of the wrong kind or a name that does
  // not exist. Strings occurs twice in the third row, so the first, valid list must not leak
  // through either.
  const std::function<void(TWriter&)> bad[] = {
      [&](TWriter& w) { dial(w, [](TWriter& v) { v.WritePropName(u"Label"); v.WriteInteger(5); }); },
      [&](TWriter& w) { dial(w, [](TWriter& v) { v.WritePropName(u"High"); v.WriteInteger(5); }); },
      [&](TWriter& w) { lines(w, [](TWriter& v) { v.WritePropName(u"Strings"); v.WriteInteger(1); }); },
      [&](TWriter& w) { lines(w, [](TWriter& v) { v.WritePropName(u"Columns"); v.WriteBoolean(true); }); },
  };
  // The same panel goes through all the rows, so a change left by one of them would also show in
  // the next.
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    const TBytes bytes = PanelStream(bad[i]);
    TBytesStream in(bytes);
    EXPECT_THROW(ReadComponent(&in, panel.get()), EReadError);
    EXPECT_EQ(panel->GetDial()->GetLow(), 3);
    EXPECT_EQ(panel->GetDial()->GetLabel(), u"before");
    ASSERT_EQ(panel->GetLines()->GetCount(), 1);
    EXPECT_EQ(panel->GetLines()->Get(0), u"kept");
  }
  // Four failed reads and not one takeover: the values were not even assigned and put back.
  EXPECT_EQ(panel->GetDial()->Assigns, 0);

  // Read whole, both take the stream's values over (those it does not name stay); an empty
  // list leaves the object untouched.
  const TBytes good = PanelStream([&](TWriter& w) {
    dial(w, [](TWriter&) {});
    lines(w, [](TWriter&) {});
    w.WritePropName(u"Fixed");
    w.WriteListBegin();
    w.WritePropName(u"Low");
    w.WriteInteger(9);
    w.WriteListEnd();
  });
  TBytesStream in(good);
  ReadComponent(&in, panel.get());
  EXPECT_EQ(panel->GetDial()->GetLow(), 70);
  // The stream does not name Label. Since DoAssign copies both settings, the copy must have
  // started from the dial's own values, or the label would come back empty.
  EXPECT_EQ(panel->GetDial()->GetLabel(), u"before");
  EXPECT_EQ(panel->GetDial()->Assigns, 1);
  ASSERT_EQ(panel->GetLines()->GetCount(), 1);
  EXPECT_EQ(panel->GetLines()->Get(0), u"new");
  EXPECT_EQ(panel->GetFixed()->GetLow(), 9);  // in place: no parameterless constructor
  // Stays 0 because Low was set on the object itself.
  EXPECT_EQ(panel->GetFixed()->Assigns, 0);
  TBytesStream empty(PanelStream([](TWriter& w) {
    w.WritePropName(u"Dial");
    w.WriteListBegin();
    w.WriteListEnd();
  }));
  ReadComponent(&empty, panel.get());
  // Still the 1 from the previous read, so an empty list causes no assignment.
  EXPECT_EQ(panel->GetDial()->Assigns, 1);
}

namespace {

// A collection item that owns an object of its own. Lines dies with the item, so a copy kept back
// until the end of the stream could be meant for an object that is gone.
class TLabelled : public TCollectionItem, public TPublishedProperties {
  KV_CLASS(TLabelled, TCollectionItem)
 public:
  explicit TLabelled(TCollection* Collection) : TCollectionItem(Collection) {}
  TStringList* GetLines() const { return FLines.get(); }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TLabelled>(u"Lines", &TLabelled::GetLines, nullptr)});
    return props;
  }

 private:
  std::unique_ptr<TStringList> FLines = New<TStringList>();
};

class TShelf : public TComponent, public TPublishedProperties {
  KV_CLASS(TShelf, TComponent)
 public:
  explicit TShelf(TComponent* AOwner) : TComponent(AOwner), FItems(New<TCollection>(TLabelled::StaticClass())) {}
  TCollection* GetItems() const { return FItems.get(); }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TShelf>(u"Items", &TShelf::GetItems, nullptr)});
    return props;
  }

 private:
  std::unique_ptr<TCollection> FItems;
};

}  // namespace

// An object inside a collection item takes its copy over at once: the collection named twice
// in one stream frees the first items before the stream ends.
TEST(Filer, ObjectsInsideItemsTakeTheirCopiesAtOnce) {
  auto shelf = New<TShelf>(nullptr);
  TBytesStream s;
  {
    TWriter w(&s);
    w.WriteSignature();
    w.WriteStr(u"TShelf");
    w.WriteStr(u"");
    // Writes the whole collection twice, with one item each time. The value type opens the
    // collection and three list begins open the item, Lines and Strings, so four list ends follow.
    for (const char16_t* line : {u"first", u"second"}) {
      w.WritePropName(u"Items");
      w.WriteValue(TValueType::vaCollection);
      w.WriteListBegin();
      w.WritePropName(u"Lines");
      w.WriteListBegin();
      w.WritePropName(u"Strings");
      w.WriteListBegin();
      w.WriteString(line);
      w.WriteListEnd();
      w.WriteListEnd();
      w.WriteListEnd();
      w.WriteListEnd();
    }
    w.WriteListEnd();
    w.WriteListEnd();
  }
  s.SetPosition(0);
  ReadComponent(&s, shelf.get());
  // The second collection replaces the first instead of adding to it, so there is one item and not
  // two.
  ASSERT_EQ(shelf->GetItems()->GetCount(), 1);
  TStringList* lines = static_cast<TLabelled*>(shelf->GetItems()->GetItem(0))->GetLines();
  ASSERT_EQ(lines->GetCount(), 1);
  EXPECT_EQ(lines->Get(0), u"second");
}

namespace {

// Gives the component's stream as a string, so that two saves can be compared byte for byte.
std::string StreamBytes(TComponent* c) {
  TMemoryStream s;
  WriteComponent(&s, c);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
}

}  // namespace

// Save -> load -> save keeps every value bit for bit (the sign of a zero included) and gives the
// same bytes; a text that UTF-8 cannot hold (a lone surrogate) is refused when written.
TEST(Filer, EdgeValuesRoundTripBitForBit) {
  const std::vector<double> doubles = [] {
    std::vector<double> d = roundtrip::EdgeDoubles();
    // Infinities and NaN are added to the shared edge values because the stream has to keep them
    // too.
    d.insert(d.end(), {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()});
    return d;
  }();
  const std::vector<float> singles = roundtrip::EdgeSingles();
  const std::vector<int64_t> ints = roundtrip::EdgeInt64s();
  const std::vector<String> texts = roundtrip::EdgeTexts(55);
  // The texts set the number of rounds. The other lists are indexed by remainder, so a shorter one
  // starts again from its beginning.
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    auto a = New<TGauge>(nullptr);
    a->SetScale(doubles[i % doubles.size()]);
    a->SetRatio(singles[i % singles.size()]);
    a->SetBig(ints[i % ints.size()]);
    // Keeps the low 32 bits, so a 64-bit edge value also supplies one for Level: 2^32 + 5 would
    // give 5.
    a->SetLevel(static_cast<Integer>(ints[i % ints.size()]));
    a->SetCaption(texts[i]);
    // The refusal has to come from the writer, so nothing is read back in this round.
    if (roundtrip::HasLoneSurrogate(texts[i])) {
      TMemoryStream s;
      EXPECT_THROW(WriteComponent(&s, a.get()), EWriteError);
      continue;
    }
    const std::string saved = StreamBytes(a.get());
    TMemoryStream s;
    s.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
    s.SetPosition(0);
    auto b = New<TGauge>(nullptr);
    ReadComponent(&s, b.get());
    // Compares bits because == would hide a lost sign, as 0.0 equals -0.0, and would reject a NaN
    // that was kept correctly.
    EXPECT_EQ(std::bit_cast<uint64_t>(b->GetScale()), std::bit_cast<uint64_t>(a->GetScale()));
    EXPECT_EQ(std::bit_cast<uint32_t>(b->GetRatio()), std::bit_cast<uint32_t>(a->GetRatio()));
    EXPECT_EQ(b->GetBig(), a->GetBig());
    EXPECT_EQ(b->GetLevel(), a->GetLevel());
    EXPECT_EQ(b->GetCaption(), a->GetCaption());
    // Saving the copy also shows that the choice of what to leave out is the same after loading.
    EXPECT_EQ(StreamBytes(b.get()), saved);
  }
}
