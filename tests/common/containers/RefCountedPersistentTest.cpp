#include "common/containers/RefCountedPersistent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/containers/InterfaceCollections.Lists.h"
#include "common/containers/KvInterfaceCollections.h"
#include "tests/platform/SmallStackKit.h"

namespace kv {
namespace {

// Counts its frees; the end of a chain.
class TTail : public TRefCountedPersistent {
  KV_CLASS(TTail, TRefCountedPersistent)
 public:
  explicit TTail(bool* Freed) : FFreed(Freed) {}
  ~TTail() override { *FFreed = true; }

 private:
  bool* FFreed;
};

// A chain of counted lists, each holding the only reference to the next, is freed from its
// head on a small stack: the frees do not nest once per link.
TEST(RefCountedPersistentTest, LongChainsOfListsFreeInBoundedStack) {
  constexpr int kLength = 100000;
  struct TCase {
    const char* Name;
    // Makes a list that holds Next and returns it.
    std::function<TIntf<IInterface>(const TIntf<IInterface>& Next)> Link;
  };
  const std::vector<TCase> cases = {
      {"interface lists",
       [](const TIntf<IInterface>& Next) {
         TIntf<TIList> list(new TIList());
         list->Add(Next.Get());
         return TIntf<IInterface>(static_cast<IInterface*>(list.Get()));
       }},
      {"locked interface lists",
       [](const TIntf<IInterface>& Next) {
         TIntf<IInterfaceList> list(new TInterfaceListPersistent());
         list->Add(Next.Get());
         return TIntf<IInterface>(list.Get());
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool tailFreed = false;
    stacktest::RunOnSmallStack(256 * 1024, [&] {
      TIntf<IInterface> head(static_cast<IInterface*>(new TTail(&tailFreed)));
      for (int i = 1; i < kLength; ++i) head = c.Link(head);
      head = nullptr;
    });
    EXPECT_TRUE(tailFreed);
  }
}

}  // namespace
}  // namespace kv
