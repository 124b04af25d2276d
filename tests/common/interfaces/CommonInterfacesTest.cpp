/*
 * Exercises interface queries, accessor aliases, cloning and iteration through two small
 * implementations, and checks that the interface GUIDs differ. TTestLocation answers for both
 * ICloneable and ILocation, so a test can move between the two with Supports and IntfCast.
 * TTestStringIterator starts before its first element, so HasMoreElements is asked before each
 * NextElement.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"

using namespace kv;

namespace {

class TTestLocation : public TInterfacedObject, public ILocation {
  KV_CLASS(TTestLocation, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, ICloneable, ILocation)
 public:
  void Assign(IInterface* Source) override {
    TIntf<ILocation> other;
    // A source without ILocation leaves the coordinates unchanged. The tag is not copied here,
    // which is why Clone sets it separately.
    if (Supports(Source, other)) SetXYZ(other->GetX(), other->GetY(), other->GetZ());
  }
  void Assign(TPersistent*) override {}
  void AssignTo(TPersistent*) override {}
  TIntf<IInterface> Clone() override {
    TIntf<TTestLocation> copy = NewIntf<TTestLocation>();
    // The cast to ILocation selects the IInterface overload; the TPersistent one does nothing.
    copy->Assign(static_cast<ILocation*>(this));
    copy->SetTag(FTag);
    return TIntf<IInterface>(static_cast<ILocation*>(copy.Get()));
  }
  bool Equals(IInterface* Obj) override {
    TIntf<ILocation> other;
    // The && stops before other is used when the query fails. Tags are not compared, so objects
    // with different tags can be equal.
    return Supports(Obj, other) && other->GetX() == FX && other->GetY() == FY && other->GetZ() == FZ;
  }
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }
  Single GetX() override { return FX; }
  Single GetY() override { return FY; }
  Single GetZ() override { return FZ; }
  void SetX(Single Value) override { FX = Value; }
  void SetY(Single Value) override { FY = Value; }
  void SetZ(Single Value) override { FZ = Value; }
  void SetXYZ(Single X, Single Y, Single Z) override { FX = X, FY = Y, FZ = Z; }

 private:
  Single FX = 0, FY = 0, FZ = 0;
  int32_t FTag = 0;
};

// Iterates a list of strings; its count is the size of the list.
class TTestStringIterator : public TInterfacedObject, public IStringIterator {
  KV_CLASS(TTestStringIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IStringIterator)
 public:
  explicit TTestStringIterator(std::vector<String> items) : FItems(std::move(items)) {}
  // Before the first NextElement the index is out of range, and at() throws std::out_of_range.
  String CurrentElement() override { return FItems.at(FIndex); }
  int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
  // From the starting index the unsigned + 1 wraps to 0, so an empty list gives 0 < 0, false. With
  // two items, index 0 gives 1 < 2, true, and index 1 gives 2 < 2, false. Writing it as FIndex <
  // size - 1 would break for an empty list.
  bool HasMoreElements() override { return FIndex + 1 < FItems.size(); }
  // The index advances before the access, so a call past the end throws but still moves it.
  String NextElement() override { return FItems.at(++FIndex); }
  void Reset() override { FIndex = static_cast<size_t>(-1); }

 private:
  std::vector<String> FItems;
  size_t FIndex = static_cast<size_t>(-1);
};

}  // namespace

TEST(CommonInterfaces, QueriesByGuid) {
  TIntf<TTestLocation> loc = NewIntf<TTestLocation>();
  TIntf<ICloneable> cloneable;
  TIntf<ILocation> location;
  EXPECT_TRUE(Supports(static_cast<ILocation*>(loc.Get()), cloneable));
  EXPECT_TRUE(Supports(cloneable, location));
  // Going through ICloneable and back must reach the same object at the same ILocation address.
  EXPECT_EQ(location.Get(), static_cast<ILocation*>(loc.Get()));
  EXPECT_FALSE(Supports<IVector>(cloneable));
  EXPECT_FALSE(Supports<IVectorList>(cloneable));
  EXPECT_FALSE(Supports<IStringIterator>(cloneable));

  // The accessor aliases answer as their accessors.
  cloneable->set_Tag(42);
  EXPECT_EQ(cloneable->GetTag(), 42);
  EXPECT_EQ(cloneable->get_Tag(), 42);

  location->SetXYZ(1, 2, 3);
  TIntf<IInterface> copy = cloneable->Clone();
  EXPECT_TRUE(cloneable->Equals(copy.Get()));
  TIntf<ICloneable> copyCloneable = IntfCast<ICloneable>(copy);
  // Equals ignores the tag, so the copied 42 needs its own check.
  EXPECT_EQ(copyCloneable->get_Tag(), 42);
  // Changing X from 1 to 9 in the copy must leave the original alone, so the two stop being equal.
  IntfCast<ILocation>(copy)->SetX(9);
  EXPECT_FALSE(cloneable->Equals(copy.Get()));
}

TEST(CommonInterfaces, IteratorWalksAndResets) {
  TIntf<IStringIterator> it(new TTestStringIterator({u"a", u"b"}));
  EXPECT_EQ(it->get_Count(), it->GetCount());
  std::vector<String> seen;
  while (it->HasMoreElements()) seen.push_back(it->NextElement());
  EXPECT_EQ(seen, (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(it->CurrentElement(), u"b");
  it->Reset();
  EXPECT_EQ(it->NextElement(), u"a");

  TIntf<IStringIterator> empty(new TTestStringIterator({}));
  empty->Reset();
  EXPECT_FALSE(empty->HasMoreElements());
  EXPECT_EQ(empty->get_Count(), 0);
}

TEST(CommonInterfaces, GuidsAreDistinct) {
  const TGUID ids[] = {ICloneable::IID,      IIntegerLocation::IID, ILocation::IID,         IVector::IID,
                       IVectorList::IID,     IIterator::IID,        IStringIterator::IID,   IInterfaceIterator::IID,
                       IObjectIterator::IID, IBaseStreamToken::IID, IBaseStreamTokenList::IID, IStreamable::IID,
                       IDTStreamable::IID,   IInterface::IID};
  std::set<String> texts;
  for (const TGUID& id : ids) texts.insert(id.ToString());
  // The set drops duplicates, so two equal GUIDs among the 14 would leave at most 13 texts.
  EXPECT_EQ(texts.size(), std::size(ids));
  EXPECT_EQ(IObjectIterator::IID.ToString(), u"{E1A337B8-D59B-11D3-B9BF-00C04F8EDA5F}");
}
