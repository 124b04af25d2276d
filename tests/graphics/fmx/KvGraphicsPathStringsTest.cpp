// The FMX build's path text: it reads as SVG path data, and the writer's text reads back to
// the same path.
#include "graphics/model/KvGraphicsPathData.h"

#include <gtest/gtest.h>

#include "tests/graphics/PathTextReadings.h"
#include "tests/graphics/PathTextRoundTrip.h"

using namespace kv;
using namespace kv::gfx::fmx;

namespace {

TEST(KvFmxPathStrings, TrailingBlanksAddNoSecondClose) {
  TKvPathData P;
  P.SetPathString(u"M0,0 L10,0 L10,10 Z ");
  ASSERT_EQ(P.GetCount(), 4);
  EXPECT_EQ(P.GetPoint(3).Kind, TKvPathPointKind::ppClose);
  for (int Round = 0; Round < 3; ++Round) P.SetPathString(P.GetPathString());
  EXPECT_EQ(P.GetCount(), 4);
  EXPECT_EQ(P.GetPathString(), u"M0,0 L10,0 L10,10 Z ");
}

TEST(KvFmxPathStrings, TextReadsAsSvgPathData) { gfx::testkit::ExpectSvgReadings<TKvPathData>(); }

TEST(KvFmxPathStrings, SeededRandomTextsSurviveTheRoundTrip) {
  gfx::testkit::TPathTextGenerator Texts(8101);
  for (int i = 0; i < 400; ++i) gfx::testkit::ExpectPathTextRoundTrip<TKvPathData>(Texts.Next());
}

}  // namespace
