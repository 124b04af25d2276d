// The shared body of the item string lists: what a descendant's data column sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/strings/ItemStringList.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

using TLog = std::vector<std::string>;

struct TProbeItem {
  String FString;
  TObject* FObject = nullptr;
  int FData = 0;
};

class TTracked : public TObject {
 public:
  TTracked(TLog& Log, int Id) : FLog(Log), FId(Id) {}
  ~TTracked() override { FLog.push_back("free " + std::to_string(FId)); }

 private:
  TLog& FLog;
  int FId;
};

// Records every release of its data column with the count the list shows at that moment, and
// raises for the data value RaiseOn.
class TProbeList : public TItemStringList<TProbeItem> {
 public:
  explicit TProbeList(TLog& Log) : FLog(Log) { SetFreeObjects(true); }
  ~TProbeList() override { DestroyItems(); }

  void Append(int Data) {
    const int32_t index = Add(String(u"item"));
    PutObject(index, new TTracked(FLog, Data));
    ChangeItem(index, [&](TProbeItem& item) { item.FData = Data; });
  }
  int RaiseOn = 0;

 protected:
  void ReleaseData(TProbeItem& Item) override {
    FLog.push_back("release " + std::to_string(Item.FData) + " of " + std::to_string(GetCount()));
    if (Item.FData == RaiseOn) throw Exception(u"release failed");
  }

 private:
  TLog& FLog;
};

TEST(ItemStringList, DataIsReleasedOnceTheItemHasLeftAndBeforeItsObject) {
  TLog log;
  {
    TProbeList list(log);
    for (int data : {1, 2, 3, 4}) list.Append(data);
    list.Delete(1);
    EXPECT_EQ(log, (TLog{"release 2 of 3", "free 2"}));
    log.clear();
    list.Clear();
    EXPECT_EQ(log, (TLog{"release 1 of 0", "free 1", "release 3 of 0", "free 3", "release 4 of 0", "free 4"}));
    EXPECT_EQ(list.GetCapacity(), 0);
    log.clear();
    list.Append(5);
  }
  // The destructor releases what is left.
  EXPECT_EQ(log, (TLog{"release 5 of 0", "free 5"}));
}

TEST(ItemStringList, ClearReleasesEveryItemWhenOneReleaseRaises) {
  TLog log;
  TProbeList list(log);
  for (int data : {1, 2, 3}) list.Append(data);
  list.RaiseOn = 2;
  int changes = 0;
  list.SetOnChange([&](TObject*) { ++changes; });
  EXPECT_THROW(list.Clear(), Exception);
  EXPECT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2], "release 2 of 0");
  EXPECT_EQ(log[3], "free 2");
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(changes, 0);  // the failed clear announces no finished change
}

}  // namespace
