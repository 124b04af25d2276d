/*
 * Tests the helpers that find, create and clone objects by class, swap events between two objects
 * and pass persistents through a stream. A family of small classes covers the kinds these helpers
 * tell apart: components, collection items, other persistents and an object that is not
 * persistent. The fixture registers five of them around each test, because reading resolves the
 * class name found in the stream against the registered classes. Construction counters show
 * whether a refused call made an object first. The stream tests write into memory, set the
 * position to 0 and read the result again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/PublishedEvents.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

using TMoveEvent = TEvent<void(TObject* Sender, Integer Distance)>;

// A plain persistent with published properties and two events of different types.
class TSpot : public TPersistent, public TPublishedProperties, public TPublishedEvents {
  KV_CLASS(TSpot, TPersistent)
 public:
  TSpot() { ++Constructed; }
  // Counts default constructions, those of TBigSpot included. It is not reset between tests, so a
  // test takes the value just before a call and compares it afterwards.
  static inline int Constructed = 0;

  Integer GetX() const { return FX; }
  void SetX(Integer v) { FX = v; }
  String GetLabel() const { return FLabel; }
  void SetLabel(const String& v) { FLabel = v; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& v) { FOnChange = v; }
  const TMoveEvent& GetOnMove() const { return FOnMove; }
  void SetOnMove(const TMoveEvent& v) { FOnMove = v; }

  // The list is built on the first call and shared by all spots. Default(0) names the value a new
  // spot already has, so leaving X out of a stream at 0 would lose nothing.
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TSpot>(u"X", &TSpot::GetX, &TSpot::SetX).Default(0),
                                  Property<TSpot>(u"Label", &TSpot::GetLabel, &TSpot::SetLabel)});
    return props;
  }
  // OnMove comes before OnChange here, while TGadget lists them the other way round, so pairing
  // events by position would match the wrong ones.
  const TEventPropList& GetEventPropList() const override {
    static const TEventPropList events({EventProp<TSpot>(u"OnMove", &TSpot::GetOnMove, &TSpot::SetOnMove),
                                        EventProp<TSpot>(u"OnChange", &TSpot::GetOnChange, &TSpot::SetOnChange)});
    return events;
  }

 protected:
  // Copies the two properties and leaves both events alone, so the target keeps its own handlers.
  // The cast also accepts descendants; a null or foreign source falls through to the base class,
  // which raises the conversion error.
  void DoAssign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TSpot*>(Source)) {
      FX = s->FX;
      FLabel = s->FLabel;
      return;
    }
    TPersistent::DoAssign(Source);
  }

 private:
  Integer FX = 0;
  String FLabel;
  TNotifyEvent FOnChange;
  TMoveEvent FOnMove;
};

// Adds nothing but a class of its own, which lets the tests tell whether the class asked for was
// made or merely its ancestor.
class TBigSpot : public TSpot {
  KV_CLASS(TBigSpot, TSpot)
};

// Publishes OnChange like TSpot, and OnMove with another handler type, and OnClose alone.
class TGadget : public TPersistent, public TPublishedEvents {
  KV_CLASS(TGadget, TPersistent)
 public:
  TNotifyEvent OnChange, OnMove, OnClose;
  const TEventPropList& GetEventPropList() const override {
    // These getter lambdas return by value, so a handler taken from one stays intact when the
    // setter then overwrites the field. The getters of TSpot return a reference instead.
    static const TEventPropList events({
        EventProp<TGadget>(u"OnClose", [](TGadget* g) { return g->OnClose; }, [](TGadget* g, const TNotifyEvent& e) { g->OnClose = e; }),
        EventProp<TGadget>(u"onchange", [](TGadget* g) { return g->OnChange; }, [](TGadget* g, const TNotifyEvent& e) { g->OnChange = e; }),
        EventProp<TGadget>(u"OnMove", [](TGadget* g) { return g->OnMove; }, [](TGadget* g, const TNotifyEvent& e) { g->OnMove = e; }),
    });
    return events;
  }
};

class TWidget : public TComponent {
  KV_CLASS(TWidget, TComponent)
 public:
  explicit TWidget(TComponent* AOwner) : TComponent(AOwner) {}
  String Caption;

 protected:
  // The owner is not copied here: a clone gets it when it is constructed, before Assign runs.
  void DoAssign(TPersistent* Source) override {
    if (auto* w = dynamic_cast<TWidget*>(Source)) {
      Caption = w->Caption;
      return;
    }
    TComponent::DoAssign(Source);
  }
};

// Left out of the registered classes: creating and cloning work from the class reference itself
// and need no lookup by name.
class TFancyWidget : public TWidget {
  KV_CLASS(TFancyWidget, TWidget)
 public:
  using TWidget::TWidget;
};

class TNote : public TCollectionItem {
  KV_CLASS(TNote, TCollectionItem)
 public:
  explicit TNote(TCollection* Collection) : TCollectionItem(Collection) {}
  String Text;

 protected:
  void DoAssign(TPersistent* Source) override {
    if (auto* n = dynamic_cast<TNote*>(Source)) {
      Text = n->Text;
      return;
    }
    TCollectionItem::DoAssign(Source);
  }
};

// Registered, but not persistent: a stream naming it must not get it made.
class TPlain : public TObject {
  KV_CLASS(TPlain, TObject)
 public:
  TPlain() { ++Constructed; }
  static inline int Constructed = 0;
};

// A component that streams a persistent object of its own through the helpers.
class TBox : public TComponent {
  KV_CLASS(TBox, TComponent)
 public:
  explicit TBox(TComponent* AOwner) : TComponent(AOwner) {}
  std::unique_ptr<TPersistent> Shape;

  // The last argument says whether there is anything to write. A box without a shape therefore
  // writes no Shape entry, and WriteShape does not pass on a null pointer.
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    Filer->DefineProperty(u"Shape", TReaderProc::Bind(this, &TBox::ReadShape),
                          TWriterProc::Bind(this, &TBox::WriteShape), Shape != nullptr);
  }

 private:
  // The box takes ownership of the object read, and the assignment destroys any shape it held
  // before.
  void ReadShape(TReader* Reader) { Shape = ReadPersistent(Reader); }
  void WriteShape(TWriter* Writer) { WritePersistent(Writer, Shape.get()); }
};

class HelperFunctionsObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TClass c : Classes()) RegisterClass(c);
  }
  void TearDown() override {
    for (TClass c : Classes()) UnRegisterClass(c);
  }
  // One list serves both SetUp and TearDown, so what is registered is also unregistered. A class
  // that a test expects to read back from a stream must be added here.
  static std::vector<TClass> Classes() {
    return {TSpot::StaticClass(), TBigSpot::StaticClass(), TPlain::StaticClass(), TWidget::StaticClass(),
            TBox::StaticClass()};
  }
};

// Checks the message as well as the type, which EXPECT_THROW would not do. An exception of another
// type leaves this function and fails the calling test.
template <class F>
void ExpectInvalidCast(F Action) {
  try {
    Action();
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.Message(), u"Invalid class typecast");
  }
}

}  // namespace

TEST_F(HelperFunctionsObjects, FindAndCreateByClass) {
  TComponent owner(nullptr);
  // The owner frees its components when it goes out of scope, so release() ends the smart
  // pointer's claim on each of them.
  auto plain = New<TWidget>(&owner).release();
  auto fancy = New<TFancyWidget>(&owner).release();
  auto exact = New<TFancyWidget>(&owner).release();
  (void)plain;
  // The search follows the order in which the components were added: plain is no TFancyWidget and
  // is passed over, fancy matches, and exact is not reached.
  EXPECT_EQ(FindComponentClass(&owner, TFancyWidget::StaticClass()), fancy);
  EXPECT_NE(FindComponentClass(&owner, TFancyWidget::StaticClass()), exact);
  EXPECT_EQ(FindComponentClass(&owner, TWidget::StaticClass()), plain);  // a descendant counts too
  EXPECT_EQ(FindComponentClass(&owner, TBox::StaticClass()), nullptr);
  EXPECT_EQ(FindComponentClass(nullptr, TWidget::StaticClass()), nullptr);

  std::unique_ptr<TObject> spot = CreateObjectClass(TBigSpot::StaticClass());
  EXPECT_EQ(spot->ClassType(), TBigSpot::StaticClass());
  // Component and item constructors take a parent, and an object created from the class alone gets
  // a null one.
  std::unique_ptr<TObject> widget = CreateObjectClass(TWidget::StaticClass());
  EXPECT_EQ(static_cast<TWidget*>(widget.get())->GetOwner(), nullptr);
  std::unique_ptr<TObject> note = CreateObjectClass(TNote::StaticClass());
  EXPECT_EQ(static_cast<TNote*>(note.get())->GetCollection(), nullptr);
  EXPECT_THROW(CreateObjectClass(TCollection::StaticClass()), EAbstractError);  // no parameterless constructor
  EXPECT_THROW(CreateObjectClass(nullptr), EArgumentNilException);
}

TEST_F(HelperFunctionsObjects, CloneThroughTheThreePaths) {
  // A component: made with the class's component constructor and the source's owner.
  TComponent owner(nullptr);
  auto* source = New<TWidget>(&owner).release();
  source->Caption = u"OK";
  std::unique_ptr<TPersistent> clone = ClonePersistentClass(source, TFancyWidget::StaticClass());
  auto* widget = dynamic_cast<TFancyWidget*>(clone.get());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->Caption, u"OK");
  EXPECT_EQ(widget->GetOwner(), &owner);
  EXPECT_EQ(owner.GetComponentCount(), 2);
  // The clone belongs to the smart pointer and is also listed by the owner, hence the count of 2.
  // Destroying it takes it off that list, so the owner will not free it a second time.
  clone.reset();
  EXPECT_EQ(owner.GetComponentCount(), 1);

  // A collection item: made without a collection.
  TCollection notes(TNote::StaticClass());
  auto* note = static_cast<TNote*>(notes.Add());
  note->Text = u"remember";
  std::unique_ptr<TPersistent> noteClone = ClonePersistentClass(note, TNote::StaticClass());
  EXPECT_EQ(static_cast<TNote*>(noteClone.get())->Text, u"remember");
  EXPECT_EQ(static_cast<TNote*>(noteClone.get())->GetCollection(), nullptr);
  EXPECT_EQ(notes.GetCount(), 1);

  // Any other persistent: made by the parameterless constructor.
  TSpot spot;
  spot.SetX(7);
  spot.SetLabel(u"here");
  // The target class may be a descendant of the source's class: TBigSpot inherits the DoAssign of
  // TSpot, which accepts the source and copies 7 and the label.
  std::unique_ptr<TPersistent> spotClone = ClonePersistentClass(&spot, TBigSpot::StaticClass());
  EXPECT_EQ(spotClone->ClassType(), TBigSpot::StaticClass());
  EXPECT_EQ(static_cast<TSpot*>(spotClone.get())->GetX(), 7);
  EXPECT_EQ(static_cast<TSpot*>(spotClone.get())->GetLabel(), u"here");

  // Assign's own error passes through, and nothing is left behind.
  EXPECT_THROW(ClonePersistentClass(&spot, TGadget::StaticClass()), EConvertError);
  // A null source ends in the same conversion error as an unsuitable one, whereas a null class
  // raises EArgumentNilException.
  EXPECT_THROW(ClonePersistentClass(nullptr, TSpot::StaticClass()), EConvertError);
}

TEST_F(HelperFunctionsObjects, CloneChecksTheClassBeforeMakingAnything) {
  TComponent owner(nullptr);
  auto* widget = New<TWidget>(&owner).release();
  TCollection notes(TNote::StaticClass());
  TSpot spot;
  // Taken after the local spot is built, so any rise in the count must come from a clone call.
  const int spots = TSpot::Constructed;
  const int plains = TPlain::Constructed;
  // The source decides which family the class must belong to. TSpot would do for an ordinary
  // persistent, but not for a component or a collection item.
  ExpectInvalidCast([&] { ClonePersistentClass(widget, TSpot::StaticClass()); });   // not a component
  ExpectInvalidCast([&] { ClonePersistentClass(notes.Add(), TSpot::StaticClass()); });  // not an item
  ExpectInvalidCast([&] { ClonePersistentClass(&spot, TPlain::StaticClass()); });   // not persistent
  EXPECT_EQ(TSpot::Constructed, spots);
  EXPECT_EQ(TPlain::Constructed, plains);
  EXPECT_EQ(owner.GetComponentCount(), 1);
  EXPECT_THROW(ClonePersistentClass(&spot, nullptr), EArgumentNilException);
}

TEST_F(HelperFunctionsObjects, SwapEventsOfLikeNamesAndTypes) {
  struct TSink {
    std::vector<String> Calls;
    void Changed(TObject*) { Calls.push_back(u"changed"); }
    void Closed(TObject*) { Calls.push_back(u"closed"); }
    void Moved(TObject*, Integer) { Calls.push_back(u"moved"); }
  } sink;
  TSpot a;
  TGadget b;
  // The handlers are kept in constants so that the checks below can compare events directly
  // instead of firing them.
  const TNotifyEvent changed = TNotifyEvent::Bind(&sink, &TSink::Changed);
  const TNotifyEvent closed = TNotifyEvent::Bind(&sink, &TSink::Closed);
  const TMoveEvent moved = TMoveEvent::Bind(&sink, &TSink::Moved);
  a.SetOnMove(moved);
  b.OnChange = changed;  // "onchange": names match without letter case
  b.OnMove = closed;     // another type than TSpot's OnMove: left alone
  b.OnClose = closed;    // TSpot has no OnClose: left alone

  // OnChange is the one event that both sides publish with the same type. The empty handler of A
  // goes to B, and the one B had goes to A.
  SwapEvents(&a, &b);
  EXPECT_TRUE(a.GetOnChange() == changed);
  EXPECT_FALSE(static_cast<bool>(b.OnChange));  // A had none
  EXPECT_TRUE(a.GetOnMove() == moved);
  EXPECT_TRUE(b.OnMove == closed);
  EXPECT_TRUE(b.OnClose == closed);

  // Swapping back restores both sides; an object without events changes nothing.
  SwapEvents(&b, &a);
  EXPECT_TRUE(b.OnChange == changed);
  EXPECT_FALSE(static_cast<bool>(a.GetOnChange()));
  TWidget plain(nullptr);
  // TWidget publishes no events, so there is nothing to pair in either direction. A null argument
  // is different and raises an error.
  SwapEvents(&a, &plain);
  SwapEvents(&plain, &a);
  EXPECT_TRUE(a.GetOnMove() == moved);
  EXPECT_THROW(SwapEvents(&a, nullptr), EArgumentNilException);
}

TEST_F(HelperFunctionsObjects, PersistentWrittenAndReadBack) {
  TSpot spot;
  spot.SetX(-42);
  // Letters outside ASCII show that the label survives the encoding used in the stream.
  spot.SetLabel(u"\u00E9t\u00E9");
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    WritePersistent(&writer, &spot);
  }
  EXPECT_EQ(spot.GetX(), -42);  // the object stays the caller's, unchanged
  stream.SetPosition(0);
  TReader reader(&stream);
  std::unique_ptr<TPersistent> read = ReadPersistent(&reader);
  ASSERT_EQ(read->ClassType(), TSpot::StaticClass());
  EXPECT_EQ(static_cast<TSpot*>(read.get())->GetX(), -42);
  EXPECT_EQ(static_cast<TSpot*>(read.get())->GetLabel(), u"\u00E9t\u00E9");
  // Ending exactly at the stream's size shows that the reader consumed the whole record, so a
  // value stored after it would be read from the right place.
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST_F(HelperFunctionsObjects, PersistentInsideAComponentStream) {
  // Read inside an enclosing component load: the wrapper frees itself when that load ends.
  TBox box(nullptr);
  auto shape = std::make_unique<TBigSpot>();
  shape->SetX(5);
  box.Shape = std::move(shape);
  TMemoryStream stream;
  WriteComponent(&stream, &box);
  stream.SetPosition(0);
  // The copy starts without a shape, so the one found afterwards must have been made by ReadShape.
  TBox copy(nullptr);
  ReadComponent(&stream, &copy);
  ASSERT_NE(copy.Shape, nullptr);
  EXPECT_EQ(copy.Shape->ClassType(), TBigSpot::StaticClass());
  EXPECT_EQ(static_cast<TSpot*>(copy.Shape.get())->GetX(), 5);
}

TEST_F(HelperFunctionsObjects, ReadPersistentRefusesWhatItShouldNotMake) {
  // Writes a class name followed by a wrapper around a TSpot. The name is separate from the
  // content, so it can name another class and show that reading judges it before making the
  // object.
  auto streamNaming = [](StringView ClassName, TMemoryStream& Stream) {
    TWriter writer(&Stream);
    writer.WriteString(ClassName);
    // Declared before the wrapper and so destroyed after it: the wrapper's inner pointer stays
    // valid for as long as the wrapper exists.
    TSpot spot;
    auto wrapper = New<TOuterComponent>(nullptr);
    wrapper->SetInner(&spot);
    writer.WriteComponent(wrapper.get());
    Stream.SetPosition(0);
  };
  {
    TMemoryStream stream;
    streamNaming(u"TPlain", stream);
    TReader reader(&stream);
    const int before = TPlain::Constructed;
    ExpectInvalidCast([&] { ReadPersistent(&reader); });
    EXPECT_EQ(TPlain::Constructed, before);
  }
  {
    TMemoryStream stream;
    streamNaming(u"TUnknownThing", stream);
    TReader reader(&stream);
    try {
      ReadPersistent(&reader);
      ADD_FAILURE() << "no exception";
    } catch (const EClassNotFound& e) {
      EXPECT_EQ(e.Message(), u"Class TUnknownThing not found");
    }
  }
  {
    // Cut short inside the wrapper: the read error, and nothing leaks.
    TMemoryStream full;
    streamNaming(u"TSpot", full);
    // Cuts one byte and six bytes before the end and after the first ten bytes. The 10 is spelled
    // as int64_t because the list needs a single element type.
    for (int64_t size : {full.GetSize() - 1, full.GetSize() - 6, int64_t{10}}) {
      TMemoryStream stream;
      stream.WriteBuffer(full.Memory(), size);
      stream.SetPosition(0);
      TReader reader(&stream);
      EXPECT_THROW(ReadPersistent(&reader), EStreamError) << size;
    }
  }
  {
    // A wrapper that would own a component is refused (the wrapper frees itself on load).
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteString(u"TSpot");
    writer.WriteStr(u"TOuterComponent");
    writer.WriteStr(u"");
    writer.WriteListEnd();  // no properties
    // TWidget is a registered class, so the refusal below cannot come from a failed class lookup.
    writer.WriteStr(u"TWidget");
    writer.WriteStr(u"Child");
    // The child has neither properties nor components, so its two lists end one directly after the
    // other.
    writer.WriteListEnd();
    writer.WriteListEnd();
    writer.WriteListEnd();  // end of the wrapper's components
    stream.SetPosition(0);
    TReader reader(&stream);
    EXPECT_THROW(ReadPersistent(&reader), EReadError);
  }
}
