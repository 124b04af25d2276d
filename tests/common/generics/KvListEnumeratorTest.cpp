/*
 * Walks a TKvListEnumerator over an empty list and a list of three items, once with
 * HasMoreElements and NextElement and once with MoveNext and GetCurrent.
 */
#include "common/generics/KvListEnumerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::generics;

TEST(KvListEnumerator, WalksTheListAndStaysInRange) {
  TList<int32_t> empty;
  auto none = NewIntf<TKvListEnumerator<int32_t>>(&empty);
  EXPECT_FALSE(none->HasMoreElements());
  EXPECT_FALSE(none->MoveNext());
  // Repeated because a failed move must leave the enumerator at the end.
  EXPECT_FALSE(none->MoveNext());
  EXPECT_THROW(none->GetCurrent(), EArgumentOutOfRangeException);

  TList<int32_t> list;
  for (int32_t v : {5, 6, 7}) list.Add(v);
  auto e = NewIntf<TKvListEnumerator<int32_t>>(&list);
  EXPECT_EQ(e->get_Count(), 3);
  EXPECT_THROW(e->CurrentElement(), EArgumentOutOfRangeException);  // before the first element
  std::vector<int32_t> seen;
  while (e->HasMoreElements()) seen.push_back(e->NextElement());
  EXPECT_EQ(seen, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_THROW(e->NextElement(), EArgumentOutOfRangeException);  // past the end
  // A failed NextElement must not disturb the position, so the second call raises the same error.
  EXPECT_THROW(e->NextElement(), EArgumentOutOfRangeException);
  EXPECT_FALSE(e->HasMoreElements());
  // Goes back to before the first element, so the other pair of methods sees 5, 6, 7 again.
  e->Reset();
  seen.clear();
  while (e->MoveNext()) seen.push_back(e->GetCurrent());
  EXPECT_EQ(seen, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_FALSE(e->MoveNext());
  try {
    e->GetCurrent();  // after the end
    FAIL();
  } catch (const EArgumentOutOfRangeException& x) {
    EXPECT_EQ(x.Message(), u"Argument out of range");
  }
}
