/*
 * Writes a persistent's published properties with the writer helper and reads them back with the
 * reader helper, both as the root of a stream and as a nested value. A settings class with an
 * event and a conditionally stored property shows what is left out. Its descendant shows that the
 * class name in the stream must match the target.
 */
#include "common/streams/FilerHelper.h"

#include <gtest/gtest.h>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

using namespace kv;

namespace {

class TSettings : public TPersistent, public TPublishedProperties {
  KV_CLASS(TSettings, TPersistent)
 public:
  Integer GetLevel() const { return FLevel; }
  void SetLevel(Integer Value) { FLevel = Value; }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  double GetRate() const { return FRate; }
  void SetRate(double Value) { FRate = Value; }
  // A rate of 1.0 is what a new object has, so it is not written.
  bool IsRateStored() const { return FRate != 1.0; }
  TNotifyEvent OnChange;

  const TPropList& GetPropList() const override {
    using T = TSettings;
    // The event is listed with the other properties, so the writer helper meets it and has to pass
    // it over.
    static const TPropList props({
        Property<T>(u"Level", &T::GetLevel, &T::SetLevel),
        Property<T>(u"Title", &T::GetTitle, &T::SetTitle),
        Property<T>(u"Rate", &T::GetRate, &T::SetRate).Stored(&T::IsRateStored),
        EventProperty(u"OnChange"),
    });
    return props;
  }

 private:
  Integer FLevel = 0;
  String FTitle;
  double FRate = 1.0;
};

// Has the same properties as its parent, so the class name is the one thing that can make a read
// fail.
class TOtherSettings : public TSettings {
  KV_CLASS(TOtherSettings, TSettings)
};

}  // namespace

TEST(FilerHelper, RootPersistentRoundTripWritesNoEvents) {
  TSettings source;
  source.SetLevel(-12);
  source.SetTitle(u"main");
  // A handler is assigned so that the missing event cannot be explained by an empty one.
  source.OnChange = [](TObject*) {};
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    TWriterHelper(&writer).WriteRootPersistent(&source);
  }
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
  EXPECT_EQ(bytes.find("OnChange"), std::string::npos);
  EXPECT_EQ(bytes.find("Rate"), std::string::npos);  // its stored rule says no
  EXPECT_EQ(bytes.substr(0, 4), "KVF1");

  TSettings back;
  // The stream holds no Rate, so reading must leave this 2.5 alone and not reset it to 1.0.
  back.SetRate(2.5);
  stream.SetPosition(0);
  TReader reader(&stream);
  TReaderHelper(&reader).ReadRootPersistent(&back);
  EXPECT_EQ(back.GetLevel(), -12);
  EXPECT_EQ(back.GetTitle(), u"main");
  EXPECT_EQ(back.GetRate(), 2.5);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(FilerHelper, RootOfAnotherClassIsRefusedBeforeAnyPropertyIsRead) {
  TOtherSettings source;
  source.SetLevel(5);
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    TWriterHelper(&writer).WriteRootPersistent(&source);
  }
  stream.SetPosition(0);
  TSettings target;
  TReader reader(&stream);
  try {
    TReaderHelper(&reader).ReadRootPersistent(&target);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error: TOtherSettings does not match expected TSettings class name");
  }
  // The stream carries 5, so a level still at 0 shows that the name was checked first.
  EXPECT_EQ(target.GetLevel(), 0);
}

TEST(FilerHelper, NestedPersistentHasTheShapeOfAOneItemCollection) {
  TSettings source;
  source.SetLevel(300);
  source.SetRate(0.5);
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    TWriterHelper(&writer).WritePersistent(&source);
  }
  stream.SetPosition(0);
  {
    // The platform reads it as a collection value with one item.
    TReader reader(&stream);
    // SkipValue steps over one complete value, so reaching the end means that the nested form is
    // well formed to a reader that knows nothing of the helper.
    reader.SkipValue();
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  }
  stream.SetPosition(0);
  TSettings back;
  TReader reader(&stream);
  TReaderHelper(&reader).ReadPersistent(&back);
  EXPECT_EQ(back.GetLevel(), 300);
  EXPECT_EQ(back.GetRate(), 0.5);

  stream.SetPosition(1);  // past the collection marker
  TReader wrong(&stream);
  EXPECT_THROW(TReaderHelper(&wrong).ReadPersistent(&back), EReadError);
}
