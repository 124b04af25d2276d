/*
 * Checks how rectangle objects edit their sides, when they report a change and what they refuse.
 * The first four tests use TCounted, whose handler counts events, so an expected count is the
 * running total since construction and depends on the order of the calls above it. The last test
 * writes an object to a memory stream, reads it into a fresh one and compares the property names
 * and the result.
 */
#include <gtest/gtest.h>

#include <limits>

#include "graphics/model/KvGraphicsRects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

// Counts the change events of one rectangle object.
template <class R>
struct TCounted {
  R Rect;
  int Changes = 0;
  // The handler captures this, so a copied TCounted would still count into the first object. Build
  // it in place and leave it there.
  TCounted() {
    Rect.SetOnChange([this](TObject* Sender) {
      EXPECT_EQ(Sender, &Rect);
      ++Changes;
    });
  }
};

TEST(KvGraphicsRects, SizesAndTheirEvents) {
  TCounted<TObjectSize> s;
  s.Rect.SetBoundsRect({5, 5, 8, 8});
  EXPECT_EQ(s.Changes, 1);
  s.Rect.SetWidth(10);
  EXPECT_EQ(s.Rect.GetBoundsRect(), (TRect{5, 5, 15, 8}));
  EXPECT_EQ(s.Changes, 2);
  s.Rect.SetWidth(10);
  EXPECT_EQ(s.Changes, 2);
  s.Rect.SetHeight(2);
  EXPECT_EQ(s.Rect.GetBoundsRect(), (TRect{5, 5, 15, 7}));
  s.Rect.SetLeft(0);  // the opposite side stays
  EXPECT_EQ(s.Rect.GetBoundsRect(), (TRect{0, 5, 15, 7}));
  EXPECT_EQ(s.Rect.GetWidth(), 15);
  EXPECT_EQ(s.Rect.GetSize(99), 15);  // any other index is the width
  s.Rect.SetSize(-1, 3);
  EXPECT_EQ(s.Rect.GetBoundsRect(), (TRect{0, 5, 3, 7}));
  EXPECT_EQ(s.Changes, 5);
  s.Rect.SetBoundsRect(s.Rect.GetBoundsRect());  // fires even when unchanged
  EXPECT_EQ(s.Changes, 6);
}

TEST(KvGraphicsRects, MovingAndScaling) {
  TCounted<TKvObjectRect> r;
  r.Rect.SetBoundsRect({5, 5, 15, 8});
  r.Rect.MoveTo(0, 0);
  EXPECT_EQ(r.Rect.GetBoundsRect(), (TRect{0, 0, 10, 3}));
  r.Rect.MoveTo(0, 0);
  r.Rect.Translate(0, 0);
  EXPECT_EQ(r.Changes, 2);
  r.Rect.Translate(1, -1);
  EXPECT_EQ(r.Rect.GetBoundsRect(), (TRect{1, -1, 11, 2}));
  r.Rect.SetBoundsRect({10, 10, 20, 20});
  // Each side moves out by half the amount, cut to a whole number. 3 div 2 is 1, so 10..20 becomes
  // 9..21; 4 div 2 is 2, so the vertical sides become 8..22.
  r.Rect.Scale(3, 4);
  EXPECT_EQ(r.Rect.GetBoundsRect(), (TRect{9, 8, 21, 22}));
  r.Rect.Scale(-3, 0);  // -3 div 2 is -1; Change runs always
  EXPECT_EQ(r.Rect.GetBoundsRect(), (TRect{10, 8, 20, 22}));
  EXPECT_EQ(r.Changes, 6);

  TCounted<TKvObjectKvRect> f;
  f.Rect.SetBoundsRect({10, 10, 20, 20});
  // Floats keep the half: 3 / 2 is 1.5, which gives 8.5..21.5 and a width of 13. MoveTo, Translate
  // and SetWidth below repeat these values and so fire nothing.
  f.Rect.Scale(3, 4);
  EXPECT_EQ(f.Rect.GetBoundsRect(), (TRectF{8.5f, 8, 21.5f, 22}));
  f.Rect.MoveTo(8.5f, 8);
  f.Rect.Translate(0, 0);
  f.Rect.SetWidth(13);
  EXPECT_EQ(f.Changes, 2);
  f.Rect.SetWidth(1.5f);
  EXPECT_EQ(f.Rect.GetBoundsRect(), (TRectF{8.5f, 8, 10, 22}));
  f.Rect.Translate(0, 0.5f);
  EXPECT_EQ(f.Rect.GetBoundsRect(), (TRectF{8.5f, 8.5f, 10, 22.5f}));
  EXPECT_EQ(f.Changes, 4);
}

TEST(KvGraphicsRects, OverflowRaisesAndKeepsTheRectangle) {
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  TCounted<TObjectSize> s;
  s.Rect.SetBoundsRect({0, 0, kMax, 10});
  // Right is already the largest Integer, so a shift by 1 has no valid result. A call that raises
  // fires no event: the final count of 4 is the two SetBoundsRect calls, SetHeight(kMax) and
  // SetTop.
  EXPECT_THROW(s.Rect.Translate(1, 0), EIntOverflow);
  EXPECT_THROW(s.Rect.MoveTo(1, 0), EIntOverflow);
  s.Rect.SetHeight(kMax);  // Bottom = Top 0 + kMax fits; 10 + kMax would not
  s.Rect.SetTop(10);
  EXPECT_THROW(s.Rect.SetHeight(kMax), EIntOverflow);
  s.Rect.SetBoundsRect({-10, 0, kMax, 10});
  EXPECT_THROW(s.Rect.GetWidth(), EIntOverflow);
  EXPECT_EQ(s.Rect.GetBoundsRect(), (TRect{-10, 0, kMax, 10}));
  EXPECT_EQ(s.Changes, 4);
}

TEST(KvGraphicsRects, AssignAcceptsOnlyItsOwnFamily) {
  TCounted<TObjectSize> size;
  TKvObjectRect source;
  source.SetBoundsRect({1, 2, 3, 4});
  size.Rect.Assign(&source);
  EXPECT_EQ(size.Rect.GetBoundsRect(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(size.Changes, 1);
  TKvObjectKvRect floats;
  floats.SetBoundsRect({1, 2, 3, 4});
  EXPECT_THROW(size.Rect.Assign(&floats), EConvertError);
  TKvObjectRect other;
  EXPECT_THROW(other.Assign(&floats), EConvertError);
  EXPECT_THROW(floats.Assign(&source), EConvertError);
  EXPECT_EQ(size.Changes, 1);
  TKvObjectKvRect floats2;
  floats2.Assign(&floats);
  EXPECT_EQ(floats2.GetBoundsRect(), (TRectF{1, 2, 3, 4}));
}

// Writes the published properties of Instance and returns the names that were written.
template <class T>
std::vector<String> StreamInto(T& Source, T& Target) {
  TMemoryStream stream;
  {
    TWriter w(&stream);
    w.WriteProperties(&Source);
    w.WriteListEnd();
  }
  std::vector<String> names;
  stream.SetPosition(0);
  {
    TReader r(&stream);
    while (!r.EndOfList()) {
      // Peek at the name, then step back, because ReadProperty reads the name itself. This relies
      // on the reader leaving the stream at the next unread byte.
      const int64_t at = stream.GetPosition();
      names.push_back(r.ReadStr());
      stream.SetPosition(at);
      r.ReadProperty(&Target);
    }
  }
  return names;
}

TEST(KvGraphicsRects, StreamingLeavesDefaultsOut) {
  TKvObjectRect r, back;
  r.SetBoundsRect({0, 0, 10, 0});
  EXPECT_EQ(StreamInto(r, back), (std::vector<String>{u"Right"}));
  EXPECT_EQ(back.GetBoundsRect(), (TRect{0, 0, 10, 0}));

  TObjectSize s, sBack;
  // TObjectSize also writes Height and Width, after the four sides. Read back in that order they
  // agree with the sides already set: 3 + 2 is Bottom 5 and 2 + 10 is Right 12.
  s.SetBoundsRect({2, 3, 12, 5});
  EXPECT_EQ(StreamInto(s, sBack), (std::vector<String>{u"Left", u"Top", u"Right", u"Bottom", u"Height", u"Width"}));
  EXPECT_EQ(sBack.GetBoundsRect(), (TRect{2, 3, 12, 5}));

  TKvObjectKvRect f, fBack;
  f.SetBoundsRect({0.5f, 0, 0, -2.25f});
  EXPECT_EQ(StreamInto(f, fBack), (std::vector<String>{u"Left", u"Bottom"}));
  EXPECT_EQ(fBack.GetBoundsRect(), (TRectF{0.5f, 0, 0, -2.25f}));
}

}  // namespace
