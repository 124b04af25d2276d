#include "graphics/drawing/KvGraphicsProgress.h"

#if defined(KV_GFX_VCL)
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/drawing/KvGraphicsRestore.h"
#include "graphics/drawing/KvGraphicsShapes.h"
#include "graphics/drawing/KvGraphicsSlices.h"
#include "graphics/drawing/KvGraphicsVisibleSteps.h"
#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/vcl/KvVclColors.h"
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)

TColor IndexToColor(Integer Index, Integer Count, const TColors& Colors) {
  const Int64 m = static_cast<Int64>(Colors.size());
  if (m == 0) return 0;
  if (m == 1) return Colors[0];
  double d = static_cast<double>(Count) / static_cast<double>(m - 1);
  if (d <= 0) d = Count;
  // No items to spread over: nothing to blend, so the ends of the list.
  if (d == 0) return Index <= 0 ? Colors[0] : Colors[static_cast<size_t>(m - 1)];
  const Int64 k = Index / std::max<Int64>(1, kv::Round(d));
  // The pair (k, k + 1) must lie in the list: before it is the first colour, past it the last.
  if (Index < 0 || k < 0) return Colors[0];
  if (k > m - 2) return Colors[static_cast<size_t>(m - 1)];
  const TRGB c1 = ColorToRGB(Colors[static_cast<size_t>(k)]);
  const TRGB c2 = ColorToRGB(Colors[static_cast<size_t>(k + 1)]);
  const double f = static_cast<double>(Index) - d * static_cast<double>(k) + 1;
  auto channel = [&](uint8_t a, uint8_t b) { return DoubleToByte(a - (static_cast<double>(a) - b) / d * f); };
  return RGBToColor({channel(c1.R, c2.R), channel(c1.G, c2.G), channel(c1.B, c2.B)});
}

Integer ProgressSegmentsReached(Integer Position, Integer Min, Integer Max, Integer Segments) {
  if (Segments < 1) return 0;
  if (Max >= Min && Position > Max) Position = Max;
  if (Min == Max || Position == Max) return Segments;
  const double reached =
      std::trunc((static_cast<double>(Position) - Min) / ((static_cast<double>(Max) - Min) / Segments));
  if (!(reached > 0)) return 0;
  return reached >= Segments ? Segments : static_cast<Integer>(reached);
}

namespace {

// How the reached segments First .. Last are walked when all of them show: Visit(a, b) for
// each run of segments a .. b to draw, in order.
using TVisitRun = std::function<void(Integer First, Integer Last)>;
using TSegmentWalk = std::function<void(Integer First, Integer Last, const TVisitRun& Visit)>;

// The frame the three routines share: remembers the brush and pen colours, visits the reached
// segments FirstIndex .. last with the colour stepping, and puts the colours back. Draw(a, b)
// draws the run of segments a .. b (a alone, mostly) in the colour set at that moment, which
// is segment b's. Only the last segment is drawn when only the current progress shows; Walk,
// where given, chooses the runs when all of it shows (otherwise every segment is drawn).
void ProgressFrame(TCanvas* Canvas, Integer Position, Integer Min, Integer Max, const TColors& Colors,
                   bool ColorOutline, Integer Segments, Integer FirstIndex, TProgressDisplayType DisplayType,
                   const TVisitRun& Draw, const TSegmentWalk& Walk = nullptr) {
  if (Colors.empty() || Segments < 1) return;
  kv::vcl::TBrush* brush = Canvas->GetBrush();
  kv::vcl::TPen* pen = Canvas->GetPen();
  const TColor brushColor = brush->GetColor(), penColor = pen->GetColor();
  TRestoreOnExit restore([&] {
    brush->SetColor(brushColor);
    pen->SetColor(penColor);
  });
  const Integer reached = ProgressSegmentsReached(Position, Min, Max, Segments);
  if (reached < 1) return;
  // Segment i is drawn in the colour the one before it left.
  auto visit = [&](Integer First, Integer Last) {
    const TColor c = Last == FirstIndex ? Colors[0] : IndexToColor(Last - 1, Segments, Colors);
    brush->SetColor(c);
    if (ColorOutline) pen->SetColor(c);
    Draw(First, Last);
  };
  const Integer last = FirstIndex + (reached - 1);
  steps::VisitProgressRuns(FirstIndex, last, DisplayType == TProgressDisplayType::dtAllProgress, Walk,
                           TVisitRun(visit));
}

// The walk of segments whose box Box(i) holds their drawing, its sides moving one way only
// within each of Pieces (ranges of segments): the segments whose box misses the canvas are
// passed over, and of a run with the same box only the last is drawn, as it paints the same
// pixels over the others.
TSegmentWalk VisibleBoxes(TCanvas* Canvas, const std::function<TRect(Integer Index)>& Box,
                          std::vector<std::pair<Integer, Integer>> Pieces) {
  return [=](Integer First, Integer Last, const TVisitRun& Visit) {
    const steps::TStepBox visible =
        steps::Inflated(steps::StepBoxOf(Canvas->GetClipRect()), std::max(2, Canvas->GetPen()->GetWidth()) + 2);
    steps::ForEachVisibleRun(First, Last, Pieces, Box, visible, 0, 1, [&](Int64 a, Int64 b) {
      Visit(static_cast<Integer>(a), static_cast<Integer>(b));
    });
  };
}

Integer ToInt(Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); }
Int64 TruncI(double V) { return kv::Trunc(V); }

}  // namespace

void ProgressCircle(TCanvas* Canvas, const TRect& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                    const TColors& Colors, bool ColorOutline, Integer Segments, TKvShapeType ShapeType,
                    TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth, Integer Spacing,
                    TProgressDirection Direction, TProgressDisplayType DisplayType) {
  if (Segments < 1) return;
  const double w = static_cast<double>(std::abs(Rect.Width())), h = static_cast<double>(std::abs(Rect.Height()));
  const Int64 x0 = std::min(Rect.Left, Rect.Right), y0 = std::min(Rect.Top, Rect.Bottom);
  const double pi = std::numbers::pi;
  const Int64 sw = kv::Round((w - 2.0 * Margin) * pi / Segments) - Spacing;
  const Int64 sh = kv::Round((h - 2.0 * Margin) * pi / Segments) - Spacing;
  const double sign = Direction == TProgressDirection::pdBackward ? -1 : 1;
  const double aw = w - static_cast<double>(sw) - 2.0 * Margin, ah = h - static_cast<double>(sh) - 2.0 * Margin;
  auto box = [&](Integer i) {
    const double a = sign * i * 360.0 / Segments * pi / 180.0;
    const Int64 left = x0 + Margin + TruncI(aw / 2 + std::cos(a) * aw / 2);
    const Int64 top = y0 + Margin + TruncI(ah / 2 - std::sin(a) * ah / 2);
    return TRect{ToInt(left), ToInt(top), ToInt(left + sw), ToInt(top + sh)};
  };
  ProgressFrame(
      Canvas, Position, Min, Max, Colors, ColorOutline, Segments, 1, DisplayType,
      [&](Integer, Integer Last) { DrawShape(Canvas, box(Last), ShapeType, Orientation, Bevel, BevelWidth); },
      VisibleBoxes(Canvas, box, steps::QuarterTurns(1, Segments)));
}

void ProgressPie(TCanvas* Canvas, const TRect& Rect, Integer /*Margin*/, Integer Position, Integer Min, Integer Max,
                 const TColors& Colors, bool ColorOutline, Integer Segments, Integer Spacing,
                 TProgressDirection Direction, TProgressDisplayType DisplayType) {
  if (Segments < 1) return;
  const bool backward = Direction == TProgressDirection::pdBackward;
  auto draw = [&](Integer i, Integer j) {
    const auto [start, end] = steps::ProgressSliceAngles(i, j, Segments, Spacing, backward);
    // A spacing as wide as the slot leaves nothing to draw (not a near-full pie).
    if (end <= start) return;
    DrawPieSlice(Canvas, Rect, start, end, 0, 1.0f);
  };
  TSegmentWalk walk;
  if (Segments > steps::KvProgressSegmentsDrawnSingly) {
    walk = [&](Integer First, Integer Last, const TVisitRun& Visit) {
      const TRect r = FixRect(Rect);
      const Integer penWidth = std::max(2, Canvas->GetPen()->GetWidth());
      steps::TFanView view;
      view.Cx = (static_cast<double>(r.Left) + r.Right) / 2;
      view.Cy = (static_cast<double>(r.Top) + r.Bottom) / 2;
      view.Rx = static_cast<double>(r.Width()) / 2;
      view.Ry = static_cast<double>(r.Height()) / 2;
      view.Reach = std::max(view.Rx, view.Ry) + penWidth;
      // The slices' ends are rounded to whole pixels: a run a few pixels wide on the rim keeps
      // its two ends apart.
      view.MinRunAngle = 4 / std::max(1.0, std::min(view.Rx, view.Ry));
      view.Visible = steps::Inflated(steps::StepBoxOf(Canvas->GetClipRect()), penWidth + 4);
      view.Tolerance = steps::KvProgressRunTolerance;
      steps::ForEachProgressSliceRun(First, Last, Segments, Spacing, backward, view, [&](Int64 a, Int64 b) {
        Visit(static_cast<Integer>(a), static_cast<Integer>(b));
      });
    };
  }
  ProgressFrame(Canvas, Position, Min, Max, Colors, ColorOutline, Segments, 0, DisplayType, draw, walk);
}

void ProgressRect(TCanvas* Canvas, const TRect& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                  const TColors& Colors, bool ColorOutline, Integer Segments, TKvShapeType ShapeType,
                  TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth, Integer Spacing,
                  TProgressOrientation ProgressOrientation, TProgressDirection Direction,
                  TProgressDisplayType DisplayType) {
  if (Segments < 1) return;
  const double w = static_cast<double>(std::abs(Rect.Width())), h = static_cast<double>(std::abs(Rect.Height()));
  const Int64 x0 = std::min(Rect.Left, Rect.Right), y0 = std::min(Rect.Top, Rect.Bottom);
  const bool horizontal = ProgressOrientation == TProgressOrientation::poHorizontal;
  const bool backward = Direction == TProgressDirection::pdBackward;
  Single sw, sh, x1 = static_cast<Single>(Margin), y1 = static_cast<Single>(Margin), stepX = 0, stepY = 0;
  if (horizontal) {
    sw = static_cast<Single>((w - 2.0 * Margin - double{static_cast<double>(Spacing)} * Segments) / Segments);
    sh = static_cast<Single>(h - 2.0 * Margin);
    stepX = static_cast<Single>(Spacing + double{sw});
    if (backward) {
      x1 = static_cast<Single>(w - Margin - sw);
      stepX = -stepX;
    }
  } else {
    sh = static_cast<Single>((h - 2.0 * Margin - double{static_cast<double>(Spacing)} * Segments) / Segments);
    sw = static_cast<Single>(w - 2.0 * Margin);
    stepY = static_cast<Single>(Spacing + double{sh});
    if (backward) {
      y1 = static_cast<Single>(h - Margin - sh);
      stepY = -stepY;
    }
  }
  // Segment i starts where i - 1 steps of the running sum in single precision took it.
  auto box = [&](Integer i) {
    const Single x = steps::RepeatStep(x1, i - 1, [stepX](Single v) { return v + stepX; });
    const Single y = steps::RepeatStep(y1, i - 1, [stepY](Single v) { return v + stepY; });
    if (horizontal && double{x} + sw > w - Margin)
      return TRect{ToInt(x0 + TruncI(std::min(w - Margin, double{x}))), ToInt(y0 + TruncI(y)),
                   ToInt(x0 + static_cast<Int64>(w) - Margin), ToInt(y0 + TruncI(double{y} + sh))};
    if (!horizontal && double{y} + sh > h - Margin)
      return TRect{ToInt(x0 + TruncI(x)), ToInt(y0 + TruncI(std::min(h - Margin, double{y}))),
                   ToInt(x0 + TruncI(double{x} + sw)), ToInt(y0 + static_cast<Int64>(h) - Margin)};
    return TRect{ToInt(x0 + TruncI(x)), ToInt(y0 + TruncI(y)), ToInt(x0 + TruncI(double{x} + sw)),
                 ToInt(y0 + TruncI(double{y} + sh))};
  };
  ProgressFrame(
      Canvas, Position, Min, Max, Colors, ColorOutline, Segments, 1, DisplayType,
      [&](Integer, Integer Last) { DrawShape(Canvas, box(Last), ShapeType, Orientation, Bevel, BevelWidth); },
      VisibleBoxes(Canvas, box, {{1, INT32_MAX}}));
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
