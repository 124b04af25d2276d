/*
 * Runs a hint window on a form against a clock that moves only when a test advances it.
 * ActivateHint sets the text and bounds, shows the hint and starts its timer; the timer's event
 * hides it and stops the timer, while HideHint only hides it. The recording canvas gives text a
 * fixed size, so the expected rectangles can be worked out by hand.
 */
#include "graphics/fmx/KvFmxHintWindow.h"

#include <gtest/gtest.h>

#include "platform/fmx/RecordingCanvas.h"

namespace kv::gfx::fmx {
namespace {

using kv::fmx::TControl;

// A form with a recording canvas (8 pixels a character, 16 a line) and a test clock.
class KvFmxHintWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm->SetCanvas(&FCanvas);
    FForm->SetBounds(0, 0, 800, 600);
    FHint->SetParent(FForm.get());
  }
  kv::fmx::TTestClock FClock;
  // Members are built in this order and destroyed in reverse, so the form and the hint with its
  // timer are created while the test clock is in force, and the form goes before the clock does.
  kv::fmx::TTimerClockScope FClockScope{FClock};
  kv::fmx::TRecordingCanvas FCanvas;
  std::unique_ptr<TControl> FForm = New<TControl>(nullptr);
  TKvHintWindow* FHint = New<TKvHintWindow>(FForm.get()).release();
};

TEST_F(KvFmxHintWindowTest, Defaults) {
  EXPECT_EQ(FHint->GetFill()->GetColor(), 0xFFFFFFE0u);
  EXPECT_EQ(FHint->GetPadding(), (kv::fmx::TBounds{3, 3, 3, 3}));
  EXPECT_EQ(FHint->GetInterval(), 1000u);
  EXPECT_EQ(FHint->GetText(), u"");
  EXPECT_FALSE(FHint->GetHitTest());
  EXPECT_EQ(FHint->GetCorner(), TCorner::TopLeft);
  EXPECT_FALSE(FHint->GetTimer()->GetEnabled());
  EXPECT_FALSE(FHint->GetTextControl()->GetHitTest());
  EXPECT_EQ(FHint->GetTextControl()->GetParent(), FHint);
  EXPECT_EQ(FHint->GetTextControl()->GetAlign(), kv::fmx::TAlignLayout::Client);
}

TEST_F(KvFmxHintWindowTest, BoundsAtEachCorner) {
  // The corner names the part of the hint that lands on the rectangle's left top point, here (100,
  // 100). The 50 by 20 rectangle grows by 16 and 10 to 66 by 30, so TopRight starts at 100 - 66 =
  // 34 and BottomLeft at 100 - 30 = 70.
  const std::pair<TCorner, TRectF> cases[] = {
      {TCorner::TopLeft, {100, 100, 166, 130}},
      {TCorner::TopRight, {34, 100, 100, 130}},
      {TCorner::BottomLeft, {100, 70, 166, 100}},
      {TCorner::BottomRight, {34, 70, 100, 100}},
  };
  for (const auto& [corner, bounds] : cases) {
    FHint->SetCorner(corner);
    FHint->ActivateHint(TRectF{100, 100, 150, 120}, u"Tip");
    EXPECT_EQ(FHint->GetBoundsRect(), bounds) << static_cast<int>(corner);
    EXPECT_EQ(FHint->GetText(), u"Tip");
    EXPECT_EQ(FHint->GetTextControl()->GetText(), u"Tip");
    EXPECT_TRUE(FHint->GetVisible());
    EXPECT_TRUE(FHint->GetTimer()->GetEnabled());
  }
}

TEST_F(KvFmxHintWindowTest, AtAPointTheTextIsMeasuredAndTheHintComesToTheFront) {
  auto sibling = New<TControl>(FForm.get());
  // Parented after the hint, the sibling is the last child until the activation moves the hint
  // behind it in the list, which is the front.
  sibling->SetParent(FForm.get());
  FHint->ActivateHint(TPointF{10, 20}, u"Hello");
  // 5 characters of 8 pixels and one line of 16, widened by 16 and 10.
  EXPECT_EQ(FHint->GetBoundsRect(), (TRectF{10, 20, 66, 46}));
  EXPECT_EQ(FForm->GetChild(FForm->GetChildrenCount() - 1), FHint);
}

TEST_F(KvFmxHintWindowTest, HidesOnTheClockAfterTheInterval) {
  FHint->SetInterval(500);
  FHint->ActivateHint(TRectF{0, 0, 10, 10}, u"x");
  FClock.Advance(499);
  EXPECT_TRUE(FHint->GetVisible());
  FClock.Advance(1);
  EXPECT_FALSE(FHint->GetVisible());
  EXPECT_FALSE(FHint->GetTimer()->GetEnabled());
  // A direct HideHint leaves the timer running; its next event stops it.
  FHint->ActivateHint(TRectF{0, 0, 10, 10}, u"y");
  FHint->HideHint();
  EXPECT_FALSE(FHint->GetVisible());
  EXPECT_TRUE(FHint->GetTimer()->GetEnabled());
  FClock.Advance(500);
  EXPECT_FALSE(FHint->GetTimer()->GetEnabled());
}

// A hint that, while it takes its bounds, is asked to show another hint.
class TReentrantHint : public TKvHintWindow {
 public:
  using TKvHintWindow::TKvHintWindow;
  // The base call comes first, so the outer bounds are in place when the inner activation is
  // tried. Nested is set before that call, so an activation that got this far again could not
  // recurse without end.
  void SetBoundsRect(const TRectF& Value) override {
    TKvHintWindow::SetBoundsRect(Value);
    if (!Nested) {
      Nested = true;
      ActivateHint(TRectF{0, 0, 1, 1}, u"inner");
    }
  }
  bool Nested = false;
};

TEST_F(KvFmxHintWindowTest, ANestedActivationDoesNothing) {
  auto hint = New<TReentrantHint>(FForm.get());
  hint->SetParent(FForm.get());
  hint->ActivateHint(TRectF{100, 100, 150, 120}, u"outer");
  // Shows that the inner call was really tried; otherwise the checks below would pass without
  // proving anything.
  EXPECT_TRUE(hint->Nested);
  EXPECT_EQ(hint->GetText(), u"outer");
  EXPECT_EQ(hint->GetBoundsRect(), (TRectF{100, 100, 166, 130}));
  // Once it returned, a new activation works again.
  hint->ActivateHint(TRectF{0, 0, 10, 10}, u"again");
  EXPECT_EQ(hint->GetText(), u"again");
}

}  // namespace
}  // namespace kv::gfx::fmx
