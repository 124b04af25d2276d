/*
 * Checks class references and the class registry, assignment between persistent objects, counted
 * interfaces, event bindings and sets. The local classes leave traces outside themselves, such as
 * a freed flag or a counter, so a test can see when an object was destroyed. The registry outlasts
 * a single test, so the test that registers a class also removes it. The chain test builds its
 * links from tail to head and then drops the head, which must free everything without nested
 * calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/SmallStackKit.h"

using namespace kv;

namespace {

class TShape : public TPersistent {
  KV_CLASS(TShape, TPersistent)
 public:
  int Sides = 0;
  std::vector<int> Points;

 protected:
  // Handles a source of its own class. For a null source or a foreign class the cast gives null,
  // and the base raises the error that names both sides.
  void DoAssign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TShape*>(Source)) {
      Points.clear();  // clear-then-copy: would empty the object on self-assignment
      Sides = s->Sides;
      Points = s->Points;
      return;
    }
    TPersistent::DoAssign(Source);
  }
};

// Shares nothing but the base class with TShape, so inheritance checks and assignments between the
// two have to fail.
class TOther : public TPersistent {
  KV_CLASS(TOther, TPersistent)
};

}  // namespace

TEST(ObjectModel, ClassNamesAndInheritance) {
  auto s = New<TShape>();
  EXPECT_EQ(s->ClassName(), u"TShape");
  EXPECT_TRUE(s->InheritsFrom(TPersistent::StaticClass()));
  EXPECT_TRUE(s->InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(s->InheritsFrom(TOther::StaticClass()));
  EXPECT_EQ(s->ClassParent(), TPersistent::StaticClass());
}

TEST(ObjectModel, RegistryAndVirtualConstruction) {
  RegisterClass(TShape::StaticClass());
  // Lookup ignores case: the class is registered as TShape and found as tshape.
  EXPECT_EQ(FindClass(u"tshape"), TShape::StaticClass());
  auto o = NewInstance<TPersistent>(FindClass(u"TShape"));
  EXPECT_EQ(o->ClassType(), TShape::StaticClass());
  try {
    FindClass(u"TNoSuch");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TNoSuch not found");
  }
  UnRegisterClass(TShape::StaticClass());
  // GetClass answers null for an unknown class, where FindClass raises an error.
  EXPECT_EQ(GetClass(u"TShape"), nullptr);
}

TEST(Persistent, AssignCopiesAndSelfAssignKeepsState) {
  auto a = New<TShape>(), b = New<TShape>();
  a->Sides = 3;
  a->Points = {1, 2, 3};
  b->Assign(a.get());
  EXPECT_EQ(b->Sides, 3);
  EXPECT_EQ(b->Points.size(), 3u);
  // Assign has to stop before DoAssign here. Otherwise Points would be cleared and then copied
  // from itself, leaving 0 elements instead of 3.
  a->Assign(a.get());
  EXPECT_EQ(a->Points.size(), 3u);
}

TEST(Persistent, AssignErrorNamesSourceAndTarget) {
  auto a = New<TShape>();
  auto o = New<TOther>();
  struct Case { TPersistent* Source; const char16_t* Text; } cases[] = {
      {o.get(), u"Cannot assign a TOther to a TShape"},
      {nullptr, u"Cannot assign a nil to a TShape"},
  };
  for (auto& c : cases) {
    try {
      a->Assign(c.Source);
      FAIL();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Text);
    }
  }
}

namespace {
struct IGreeter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  virtual String Greet() = 0;
};
// No class here implements this one. Its IID differs from IGreeter's in the last digit alone, so a
// comparison that skipped the end would be caught.
struct ICounter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{11111111-2222-3333-4444-555555555556}");
  virtual int Count() = 0;
};
class TGreeter : public TInterfacedObject, public IGreeter {
  KV_CLASS(TGreeter, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IGreeter)
 public:
  // The flag is optional and borrowed; it must outlive the object, whose destructor writes to it.
  explicit TGreeter(bool* freed = nullptr) : FFreed(freed) {}
  ~TGreeter() override { if (FFreed) *FFreed = true; }
  String Greet() override { return u"hi"; }
 private:
  bool* FFreed;
};
}  // namespace

TEST(Interfaces, CountingAndQueries) {
  bool freed = false;
  {
    TIntf<TGreeter> g = NewIntf<TGreeter>(&freed);
    EXPECT_EQ(g->RefCount(), 1);
    TIntf<IGreeter> gi;
    // A successful query gives gi a reference of its own, which raises the count from 1 to 2.
    ASSERT_TRUE(Supports(g.Get(), gi));
    EXPECT_EQ(gi->Greet(), u"hi");
    EXPECT_EQ(g->RefCount(), 2);
    TIntf<ICounter> c;
    EXPECT_FALSE(Supports(gi, c));
    // Starts out non-null so that the failed query can be seen to clear it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(g->QueryInterface(ICounter::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_THROW(IntfCast<ICounter>(gi), EIntfCastError);
  }
  // Leaving the block dropped both references, and the last one freed the object.
  EXPECT_TRUE(freed);
  EXPECT_EQ(TGUID::Parse("{F83E4161-A296-11D3-B992-00C04F8EDA5F}").ToString(),
            u"{F83E4161-A296-11D3-B992-00C04F8EDA5F}");
}

namespace {
// Holds a counted reference to the next object of a chain; counts the frees.
class THolder : public TInterfacedObject {
  KV_CLASS(THolder, TInterfacedObject)
 public:
  explicit THolder(int* Frees) : FFrees(Frees) {}
  // The body runs before the members are destroyed, so a link is counted before it lets go of the
  // next one.
  ~THolder() override { ++*FFrees; }
  TIntf<IInterface> Next;

 private:
  int* FFrees;
};
}  // namespace

// A chain of objects each holding the only reference to the next is freed from its head on a
// small stack: the frees do not nest once per link.
TEST(Interfaces, LongChainsOfHeldReferencesFreeInBoundedStack) {
  constexpr int kLength = 100000;
  struct TCase {
    const char* Name;
    // Makes a link that holds Next and returns it.
    std::function<TIntf<IInterface>(TIntf<IInterface> Next, int* Frees)> Link;
    int Frees;  // the links that count their frees
  };
  const std::vector<TCase> cases = {
      {"interface lists",
       [](TIntf<IInterface> Next, int*) {
         TIntf<IInterfaceList> list(new TInterfaceList());
         // The list takes its own reference. When the parameter goes at the end of the call, the
         // list's is the only one left, which is what makes the chain free link by link.
         list->Add(Next.Get());
         // The returned pointer takes its reference before the local one drops its own, so the
         // count goes from 1 to 2 and back and the list survives the return.
         return TIntf<IInterface>(list.Get());
       },
       0},
      {"objects holding the next",
       [](TIntf<IInterface> Next, int* Frees) {
         TIntf<THolder> holder(new THolder(Frees));
         // Moving passes the reference on without raising the count, so the holder is the sole
         // owner of the next link.
         holder->Next = std::move(Next);
         return TIntf<IInterface>(holder.Get());
       },
       kLength - 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool tailFreed = false;
    int frees = 0;
    stacktest::RunOnSmallStack(256 * 1024, [&] {
      TIntf<IInterface> head(static_cast<IGreeter*>(new TGreeter(&tailFreed)));
      // The greeter at the tail is the first of the 100000 objects, so 99999 links are added. That
      // is why the holder row expects kLength - 1 frees and the tail reports through its own flag.
      for (int i = 1; i < kLength; ++i) head = c.Link(std::move(head), &frees);
      head = nullptr;
    });
    EXPECT_TRUE(tailFreed);
    EXPECT_EQ(frees, c.Frees);
  }
}

namespace {
// Handle and Other have the same signature, so bindings to them can differ by the method alone.
struct TListener {
  int Calls = 0;
  void Handle(TObject*) { ++Calls; }
  void Other(TObject*) {}
};
}  // namespace

TEST(Events, MethodBindingsCompareByObjectAndMethod) {
  TListener a, b;
  auto e1 = TNotifyEvent::Bind(&a, &TListener::Handle);
  auto e2 = TNotifyEvent::Bind(&a, &TListener::Handle);
  EXPECT_TRUE(e1 == e2);
  EXPECT_FALSE(e1 == TNotifyEvent::Bind(&b, &TListener::Handle));
  EXPECT_FALSE(e1 == TNotifyEvent::Bind(&a, &TListener::Other));
  e1(nullptr);
  EXPECT_EQ(a.Calls, 1);
  TNotifyEvent none;
  EXPECT_FALSE(none);
  TNotifyEvent lambda = [&](TObject*) { ++b.Calls; };
  // An event made from a lambda equals itself but not one made from another lambda.
  EXPECT_TRUE(lambda == lambda);
  EXPECT_FALSE(lambda == TNotifyEvent([](TObject*) {}));
}

TEST(Sets, Operations) {
  enum class E { a, b, c };
  TSet<E> s{E::a, E::c};
  EXPECT_TRUE(s.Contains(E::a));
  EXPECT_FALSE(s.Contains(E::b));
  // Removing a from {a, c} leaves {c}, and the next check uses <= as the subset test.
  EXPECT_EQ((s - TSet<E>{E::a}), TSet<E>{E::c});
  EXPECT_TRUE(TSet<E>{E::c} <= s);
}
