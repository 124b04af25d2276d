/*
 * Checks that a scope object calls BeginUpdate on its target when built and EndUpdate when
 * destroyed, on a normal exit and during unwinding, with a counting stub and with a real string
 * list.
 */
#include "platform/rtl/UpdateScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

namespace kv {
namespace {

// Counts the bracket calls; EndUpdate raises when asked to.
struct TBracketed {
  int Begins = 0;
  int Ends = 0;
  bool EndRaises = false;
  void BeginUpdate() { ++Begins; }
  void EndUpdate() {
    // Counted before raising, so a call that ends in an exception still shows in Ends.
    ++Ends;
    if (EndRaises) throw std::runtime_error("end");
  }
};

TEST(UpdateScope, ClosesTheBracketOnEveryWayOut) {
  TBracketed target;
  { TUpdateScope scope(target); EXPECT_EQ(target.Begins, 1); EXPECT_EQ(target.Ends, 0); }
  EXPECT_EQ(target.Ends, 1);

  // The scope takes a pointer here and a reference above.
  EXPECT_THROW({
    TUpdateScope scope(&target);
    throw std::logic_error("body");
  }, std::logic_error);
  EXPECT_EQ(target.Begins, 2);
  EXPECT_EQ(target.Ends, 2);
}

TEST(UpdateScope, EndUpdateErrorPropagatesUnlessAnotherIsUnwinding) {
  TBracketed target;
  target.EndRaises = true;
  EXPECT_THROW({ TUpdateScope scope(target); }, std::runtime_error);
  // The body's exception reaches the caller; the one EndUpdate raises on the way is dropped.
  EXPECT_THROW({
    TUpdateScope scope(target);
    throw std::logic_error("body");
  }, std::logic_error);
  EXPECT_EQ(target.Ends, 2);
}

TEST(UpdateScope, BracketsAStringListIntoOneChange) {
  TStringList list;
  int changes = 0;
  list.SetOnChange([&](TObject*) { ++changes; });
  {
    TUpdateScope scope(list);
    list.Add(u"a");
    list.Add(u"b");
    // Both additions are held back until the scope closes, and then reported as a single change.
    EXPECT_EQ(changes, 0);
  }
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace kv
