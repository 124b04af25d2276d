/*
 * Writes collections through TGSpecialFiler and reads them back, keeping the class of each item.
 * Reading replaces the target's items only once the whole collection has been read, so the failure
 * tests compare the target before and after a refused stream. Write and Read wrap the filer around
 * a local writer or reader, and Write also rewinds the stream. TRegistered must exist while a
 * stream is read, since item classes are looked up by name.
 */
#include "common/streams/GStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

using namespace kv;

namespace {

class TShapeItem : public TCollectionItem, public TPublishedProperties {
  KV_CLASS(TShapeItem, TCollectionItem)
 public:
  explicit TShapeItem(TCollection* Collection) : TCollectionItem(Collection) {}
  Integer GetSize() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TShapeItem>(u"Size", &TShapeItem::GetSize, &TShapeItem::SetSize)});
    return props;
  }

 private:
  Integer FSize = 0;
};

class TLabelItem : public TShapeItem {
  KV_CLASS(TLabelItem, TShapeItem)
 public:
  using TShapeItem::TShapeItem;
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  // Starts from the parent's list and adds Text, so Size is streamed for labels too.
  const TPropList& GetPropList() const override {
    static const TPropList props(TShapeItem::GetPropList(),
                                 {Property<TLabelItem>(u"Text", &TLabelItem::GetText, &TLabelItem::SetText)});
    return props;
  }

 private:
  String FText;
};

// Deliberately absent from TRegistered: it can be written, but its name is not found on reading.
class TUnlistedItem : public TShapeItem {
  KV_CLASS(TUnlistedItem, TShapeItem)
 public:
  using TShapeItem::TShapeItem;
};

// Registered, yet no descendant of TShapeItem, so the lookup succeeds and the check against the
// collection's item class has to refuse it.
class TOtherItem : public TCollectionItem {
  KV_CLASS(TOtherItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
};

// Registers the classes for the lifetime of a local object. The destructor also runs when an
// ASSERT leaves the test early, so no registration leaks into the next test.
struct TRegistered {
  TRegistered() {
    for (TClass c : {TShapeItem::StaticClass(), TLabelItem::StaticClass(), TOtherItem::StaticClass()})
      RegisterClass(c);
  }
  ~TRegistered() {
    for (TClass c : {TShapeItem::StaticClass(), TLabelItem::StaticClass(), TOtherItem::StaticClass()})
      UnRegisterClass(c);
  }
};

void Write(TStream& Stream, TCollection* Value) {
  TWriter writer(&Stream);
  TGSpecialFiler(&writer).WriteCollection(Value);
  Stream.SetPosition(0);
}

void Read(TStream& Stream, TCollection* Into) {
  TReader reader(&Stream);
  TGSpecialFiler(&reader).ReadCollection(Into);
}

}  // namespace

TEST(GSpecialFiler, ItemsOfMixedClassesRoundTrip) {
  TRegistered registered;
  TCollection source(TShapeItem::StaticClass());
  static_cast<TShapeItem*>(source.Add())->SetSize(-3);
  // Constructing an item with a collection adds it there, which is how a descendant gets into a
  // collection whose Add would make a TShapeItem. The collection owns it from then on.
  auto* label = New<TLabelItem>(&source).release();
  label->SetSize(70000);
  label->SetText(u"caption");

  TMemoryStream stream;
  Write(stream, &source);
  TCollection back(TShapeItem::StaticClass());
  back.Add();  // replaced
  Read(stream, &back);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetItem(0)->ClassType(), TShapeItem::StaticClass());
  EXPECT_EQ(static_cast<TShapeItem*>(back.GetItem(0))->GetSize(), -3);
  ASSERT_EQ(back.GetItem(1)->ClassType(), TLabelItem::StaticClass());
  EXPECT_EQ(static_cast<TLabelItem*>(back.GetItem(1))->GetSize(), 70000);
  EXPECT_EQ(static_cast<TLabelItem*>(back.GetItem(1))->GetText(), u"caption");
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(GSpecialFiler, ReadingClearsFirstAndAbsentCollectionsAreEmpty) {
  TRegistered registered;
  TMemoryStream stream;
  Write(stream, nullptr);
  TCollection back(TShapeItem::StaticClass());
  back.Add();
  Read(stream, &back);
  EXPECT_EQ(back.GetCount(), 0);
  // A count of 0 means that each update begun during the read was also ended; otherwise the
  // collection would go on holding back its notifications.
  EXPECT_EQ(back.GetUpdateCount(), 0);
}

TEST(GSpecialFiler, RefusesMissingFilersAndUnknownOrForeignClasses) {
  TRegistered registered;
  TCollection items(TShapeItem::StaticClass());
  items.Add();
  try {
    TGSpecialFiler().WriteCollection(&items);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"No TWriter defined for filer");
  }
  try {
    TGSpecialFiler().ReadCollection(&items);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"No TReader defined for filer");
  }
  // The missing reader is noticed before the collection is cleared, so the item is still there.
  EXPECT_EQ(items.GetCount(), 1);

  // A failed read leaves the collection as it was, its very items included: an unregistered
  // class after a good item, a registered class outside the item family, a cut stream.
  TCollection mixed(TShapeItem::StaticClass());
  mixed.Add();
  New<TUnlistedItem>(&mixed).release();
  TMemoryStream stream;
  Write(stream, &mixed);
  TCollection back(TShapeItem::StaticClass());
  // The pointer is kept to compare identity later: an equal item built anew would not pass.
  auto* kept = static_cast<TShapeItem*>(back.Add());
  kept->SetSize(5);
  // The first item in the stream is good and the second fails, so a reader that cleared the target
  // at once would already have lost the kept item.
  EXPECT_THROW(Read(stream, &back), EClassNotFound);
  TCollection others(TOtherItem::StaticClass());
  others.Add();
  TMemoryStream foreign;
  Write(foreign, &others);
  EXPECT_THROW(Read(foreign, &back), EReadError);  // a foreign class is never made
  TCollection two(TShapeItem::StaticClass());
  two.Add();
  two.Add();
  TMemoryStream whole;
  Write(whole, &two);
  // Tries each proper prefix of the stream. Any exception will do, because the test does not fix
  // which error belongs to which cut.
  for (int64_t cut = 1; cut < whole.GetSize(); ++cut) {  // (a count of 0 copies everything)
    TMemoryStream part;
    whole.SetPosition(0);
    part.CopyFrom(&whole, cut);
    part.SetPosition(0);
    EXPECT_ANY_THROW(Read(part, &back)) << cut;
  }
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetItem(0), kept);
  EXPECT_EQ(kept->GetSize(), 5);
  EXPECT_EQ(back.GetUpdateCount(), 0);
}

// Only a collection is read as one: two NUL bytes (an empty list), another value's tag, or an
// item whose first property is not its class name raise EReadError and leave the three items.
TEST(GSpecialFiler, RefusesWhatIsNoCollection) {
  TRegistered registered;
  TCollection items(TShapeItem::StaticClass());
  for (Integer size : {1, 2, 3}) static_cast<TShapeItem*>(items.Add())->SetSize(size);
  // The inner scope destroys the writer before the bytes are copied out of the stream.
  const auto bytes = [](const std::function<void(TWriter&)>& Body) {
    TMemoryStream s;
    {
      TWriter w(&s);
      Body(w);
    }
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
  };
  // The last case is a well-formed collection whose item starts with Size. Its value is a valid
  // class name, so it is the property's name that must be checked.
  const std::string cases[] = {
      std::string(2, '\0'),
      bytes([](TWriter& w) { w.WriteListBegin(); w.WriteListEnd(); }),
      bytes([](TWriter& w) { w.WriteInteger(0); w.WriteListEnd(); }),
      bytes([](TWriter& w) {
        w.WriteValue(TValueType::vaCollection);
        w.WriteListBegin();
        w.WritePropName(u"Size");
        w.WriteString(u"TShapeItem");
        w.WriteListEnd();
        w.WriteListEnd();
      }),
  };
  for (const std::string& c : cases) {
    TMemoryStream stream;
    stream.WriteBuffer(c.data(), static_cast<int64_t>(c.size()));
    stream.SetPosition(0);
    EXPECT_THROW(Read(stream, &items), EReadError) << c.size();
    ASSERT_EQ(items.GetCount(), 3);
    // The last item still has its size of 3, so the old items were neither replaced nor
    // overwritten.
    EXPECT_EQ(static_cast<TShapeItem*>(items.GetItem(2))->GetSize(), 3);
  }
}
