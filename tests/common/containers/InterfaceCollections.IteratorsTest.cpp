/*
 * Checks the iterators over pointer, object, string and interface lists. An iterator starts before
 * the first element; NextElement steps and then returns, while CurrentElement reads again where it
 * stands. They work on the live list and keep only a position, so a change to the list shows up in
 * the next call. The lists are declared ahead of their iterators and therefore outlive them.
 */
#include "common/containers/InterfaceCollections.Iterators.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

class TItem : public TInterfacedObject {};

TEST(ListIterators, StringsIteratorServesStringsAndObjectsFromOnePosition) {
  TStringList list;
  TObject x, y;
  list.AddObject(u"S1", &x);
  list.AddObject(u"S2", &y);
  TIntf<IStringIterator> strings(new TStringsIterator(&list));
  TIntf<IObjectIterator> objects;
  TIntf<IIterator> pointers;
  // Supports asks the same object for its other interfaces, so the three references share one
  // position and a step through any of them moves all.
  ASSERT_TRUE(Supports(strings, objects));
  ASSERT_TRUE(Supports(strings, pointers));
  EXPECT_EQ(strings->NextElement(), u"S1");
  EXPECT_EQ(objects->CurrentElement(), &x);
  EXPECT_EQ(pointers->CurrentElement(), &x);
  EXPECT_TRUE(strings->HasMoreElements());
  EXPECT_EQ(strings->NextElement(), u"S2");
  EXPECT_FALSE(objects->HasMoreElements());
  EXPECT_THROW(strings->NextElement(), EStringListError);
  strings->Reset();
  // Reset went back to before the first element, so this step gives x again through the object
  // interface.
  EXPECT_EQ(objects->NextElement(), &x);
  EXPECT_EQ(strings->get_Count(), 2);
}

TEST(ListIterators, EmptyCollectionsRaiseTheirIndexError) {
  TPointerList plain;
  TFreeList freeList(false);
  TStringList strings;
  TIntf<IIterator> overPlain(new TListIterator(&plain));
  TIntf<IObjectIterator> overFree(new TFreeListIterator(&freeList));
  TIntf<IStringIterator> overStrings(new TStringsIterator(&strings));
  EXPECT_EQ(overPlain->GetCount(), 0);
  EXPECT_FALSE(overPlain->HasMoreElements());
  EXPECT_THROW(overPlain->NextElement(), EListError);
  EXPECT_THROW(overFree->NextElement(), EListError);
  EXPECT_THROW(overStrings->CurrentElement(), EStringListError);
}

TEST(ListIterators, LiveChangesAreSeen) {
  // These live on the stack, so the list must not delete them.
  TObject a, b, c;
  TFreeList list(false);
  list.Add(&a);
  list.Add(&b);
  TIntf<IObjectIterator> it(new TFreeListIterator(&list));
  EXPECT_EQ(it->NextElement(), &a);
  EXPECT_EQ(it->NextElement(), &b);
  EXPECT_FALSE(it->HasMoreElements());
  list.Add(&c);
  EXPECT_TRUE(it->HasMoreElements());
  EXPECT_EQ(it->NextElement(), &c);
  list.Delete(2);  // the element the iterator stands on
  // The position is still 2 while the count has dropped to 2, so nothing follows it.
  EXPECT_FALSE(it->HasMoreElements());

  TPointerList plain;
  plain.Add(&a);
  TIntf<IIterator> overPlain(new TListIterator(&plain));
  // Nothing has been read yet, so the new first element is served before `a`.
  plain.Insert(0, &b);
  EXPECT_EQ(overPlain->NextElement(), &b);
}

TEST(ListIterators, InterfaceListIteratorOverBothListKindsAndOthers) {
  auto a = TIntf<IInterface>(new TItem()), b = TIntf<IInterface>(new TItem());
  TGInterfaceList glist;
  glist.Add(a.Get());
  glist.Add(b.Get());
  TIntf<IInterfaceIterator> it(new interfacecollections::TInterfaceListIterator(&glist));
  EXPECT_EQ(it->NextElement(), a);
  EXPECT_EQ(it->NextElement(), b);
  EXPECT_THROW(it->NextElement(), EListError);

  TIntf<IInterfaceList> platform(new TInterfaceList());
  platform->Add(b.Get());
  auto* platformObject = dynamic_cast<TInterfaceList*>(platform.Get());
  TIntf<IInterfaceIterator> overPlatform(new interfacecollections::TInterfaceListIterator(platformObject));
  EXPECT_EQ(overPlatform->NextElement(), b);

  TObject other;
  // An object that is neither kind of interface list counts as empty, and stepping gives null
  // where a real list raises past its end.
  TIntf<IInterfaceIterator> overOther(new interfacecollections::TInterfaceListIterator(&other));
  EXPECT_EQ(overOther->GetCount(), 0);
  EXPECT_FALSE(overOther->HasMoreElements());
  EXPECT_EQ(overOther->NextElement(), nullptr);
}

}  // namespace
}  // namespace kv
