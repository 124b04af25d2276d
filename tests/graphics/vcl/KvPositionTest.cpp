/*
 * Exercises a two-coordinate position: when it notifies its handler, what assignment and vector
 * conversion carry over, and how it streams. The streaming tests write into a memory stream,
 * rewind it and read it back through a reader, so both directions are checked together. The
 * default given to the constructor decides which coordinates are written, so source and target
 * must be built with the same one.
 */
#include <gtest/gtest.h>

#include "graphics/vcl/KvPosition.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

// The names of the properties a position writes, and a reader of them into Target.
std::vector<String> WriteAndReadBack(TKvPosition& Source, TKvPosition& Target) {
  TMemoryStream S;
  {
    TWriter W(&S);
    W.WriteProperties(&Source);
    // The loop below runs until EndOfList finds this marker, so it has to follow the last
    // property.
    W.WriteListEnd();
  }
  S.SetPosition(0);
  std::vector<String> Names;
  TReader R(&S);
  while (!R.EndOfList()) {
    // The name is only peeked at: the position is put back after ReadStr because ReadProperty has
    // to read the same name again itself.
    const int64_t At = S.GetPosition();
    Names.push_back(R.ReadStr());
    S.SetPosition(At);
    R.ReadProperty(&Target);
  }
  return Names;
}

TEST(KvPosition, NotificationsAndValues) {
  TKvPosition P({0.5f, 0.25f});
  EXPECT_EQ(P.GetPoint(), (TPointF{0.5f, 0.25f}));
  EXPECT_EQ(P.GetDefaultValue(), (TPointF{0.5f, 0.25f}));
  int Changes = 0;
  P.SetOnChange([&Changes](TObject*) { ++Changes; });
  P.SetX(0.5f);  // unchanged: silent
  P.SetY(0.25f);
  EXPECT_EQ(Changes, 0);
  P.SetPoint({0.5f, 0.25f});  // SetPoint always notifies
  EXPECT_EQ(Changes, 1);
  P.SetX(2);
  P.SetY(3);
  EXPECT_EQ(Changes, 3);
  P.SetPointNoChange({7, 8});
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(P.GetVector(), (TVector{7, 8, 1}));
  EXPECT_FALSE(P.Empty());
  // The third component plays no part in Empty: {0, 0, 5} leaves the point at (0, 0). This setter
  // does notify, taking the count from 3 to 4.
  P.SetVector({0, 0, 5});
  EXPECT_TRUE(P.Empty());
  EXPECT_EQ(Changes, 4);

  TKvPosition R({3, 4});
  // Mirroring along the normal (0, 1) takes away twice the dot product: 4 - 2 * 4 = -4, while X
  // stays 3.
  R.Reflect({0, 1, 0});
  EXPECT_EQ(R.GetPoint(), (TPointF{3, -4}));

  TKvPosition Q;
  Q.Assign(&R);
  EXPECT_EQ(Q.GetPoint(), (TPointF{3, -4}));
  EXPECT_EQ(Q.GetDefaultValue(), (TPointF{0, 0}));  // the default is the object's own
  TPersistent Other;
  EXPECT_THROW(Q.Assign(&Other), EConvertError);
}

TEST(KvPosition, StoresOnlyWhatDiffersFromTheDefault) {
  struct Case {
    TPointF Value;
    std::vector<String> Written;
  };
  const Case Cases[] = {
      {{0.5f, 0.5f}, {}},
      {{0.7f, 0.5f}, {u"X"}},
      {{0.5f, -1}, {u"Y"}},
      {{0, 0}, {u"X", u"Y"}},  // 0 differs from this default and must be kept
  };
  for (const Case& C : Cases) {
    TKvPosition Src({0.5f, 0.5f});
    Src.SetPoint(C.Value);
    // A coordinate left out of the stream keeps this object's starting 0.5, which is why the value
    // still matches.
    TKvPosition Back({0.5f, 0.5f});
    EXPECT_EQ(WriteAndReadBack(Src, Back), C.Written);
    EXPECT_EQ(Back.GetPoint(), C.Value);
  }
}

TEST(KvPosition, ReadsTheLegacyPointText) {
  TMemoryStream S;
  {
    TWriter W(&S);
    W.WritePropName(u"Point");
    W.WriteString(u"(3.5,-4)");
    W.WritePropName(u"Point");
    W.WriteString(u"(1,x)");
  }
  S.SetPosition(0);
  TKvPosition P({1, 1});
  int Changes = 0;
  P.SetOnChange([&Changes](TObject*) { ++Changes; });
  TReader R(&S);
  R.ReadProperty(&P);
  EXPECT_EQ(P.GetPoint(), (TPointF{3.5f, -4}));
  EXPECT_EQ(Changes, 1);
  EXPECT_THROW(R.ReadProperty(&P), EConvertError);  // a bad text raises, the point stays
  EXPECT_EQ(P.GetPoint(), (TPointF{3.5f, -4}));
}

}  // namespace
