#include "graphics/fmx/KvFmxProgress.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "graphics/fmx/KvFmxCanvasHelper.h"
#include "graphics/fmx/KvFmxShapes.h"
#include "graphics/fmx/KvFmxSlices.h"

namespace kv::gfx::fmx {

namespace {

// The frame the three routines share: the colours saved and put back, and each reached segment
// drawn in the colour the one before it left (the first in the first colour); only the last
// when only the current progress shows. Box(i), where given, is the box segment i's drawing
// stays in, its sides moving one way only within each of Pieces (ranges of segments): then the
// segments whose box misses the canvas are passed over.
template <class DrawSegment>
void WalkSegments(TCanvas* Canvas, Integer Position, Integer Min, Integer Max, const std::vector<TAlphaColor>& Colors,
                  bool ColorOutline, Integer Segments, TProgressDisplayType DisplayType, Integer FirstIndex,
                  DrawSegment&& Draw, const std::function<TRectF(Integer Index)>& Box = nullptr,
                  const std::vector<std::pair<Integer, Integer>>& Pieces = {}) {
  if (Colors.empty() || Segments < 1) return;
  const TKvCanvasStateGuard guard(Canvas, {TKvCanvasSavePart::cspFill, TKvCanvasSavePart::cspStrokeFill});
  const Integer reached = ProgressReachedSegments(Position, Min, Max, Segments);
  auto draw = [&](Integer i) {
    const TAlphaColor c = i == FirstIndex ? Colors[0] : IndexToColor(i - 1, Segments, Colors);
    Canvas->GetFill()->SetColor(c);
    if (ColorOutline) Canvas->GetStroke()->SetColor(c);
    Draw(i);
  };
  if (reached < 1) return;
  const Integer last = FirstIndex + (reached - 1);
  if (DisplayType != TProgressDisplayType::dtAllProgress) {
    draw(last);
  } else if (!Box) {
    for (Int64 i = FirstIndex; i <= last; ++i) draw(static_cast<Integer>(i));
  } else {
    const steps::TStepBox visible = steps::Inflated(VisibleBounds(*Canvas), Canvas->GetStrokeThickness() + 2);
    for (const auto& [from, to] : Pieces) {
      const Integer a = std::max(from, FirstIndex), z = std::min(to, last);
      if (a > z) continue;
      steps::ForEachVisibleStep(
          a, Int64{z} + 1, [&](Int64 i) { return steps::StepBoxOf(Box(static_cast<Integer>(i))); },
          [&](const steps::TStepBox& b, double slack) { return steps::BoxMisses(b, visible, slack); },
          [&](Int64 i) { draw(static_cast<Integer>(i)); });
    }
  }
}

}  // namespace

Integer ProgressReachedSegments(Integer Position, Integer Min, Integer Max, Integer Segments) {
  if (Segments < 1) return 0;
  if (Min == Max || Position >= Max) return Segments;
  const double n = std::trunc((double{static_cast<double>(Position)} - Min) /
                              ((double{static_cast<double>(Max)} - Min) / Segments));
  if (!(n > 0)) return 0;
  return n >= Segments ? Segments : static_cast<Integer>(n);
}

void ProgressCircle(TCanvas* Canvas, const TRectF& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                    const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments,
                    TKvShapeType ShapeType, TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth,
                    Integer Spacing, TProgressDirection Direction, TProgressDisplayType DisplayType) {
  const double W = std::fabs(double{Rect.Right} - Rect.Left), H = std::fabs(double{Rect.Bottom} - Rect.Top);
  const double X0 = std::min(Rect.Left, Rect.Right), Y0 = std::min(Rect.Top, Rect.Bottom);
  const double sw = (W - 2.0 * Margin) * std::numbers::pi / std::max(Segments, 1) - Spacing;
  const double sh = (H - 2.0 * Margin) * std::numbers::pi / std::max(Segments, 1) - Spacing;
  const double s = Direction == TProgressDirection::pdBackward ? -1 : 1;
  const double aw = W - sw - 2.0 * Margin, ah = H - sh - 2.0 * Margin;
  auto box = [&](Integer i) {
    const double a = s * i * 360.0 / Segments * std::numbers::pi / 180;
    const double x = X0 + Margin + aw / 2 + std::cos(a) * aw / 2;
    const double y = Y0 + Margin + ah / 2 - std::sin(a) * ah / 2;
    return TRectF{static_cast<Single>(x), static_cast<Single>(y), static_cast<Single>(x + sw),
                  static_cast<Single>(y + sh)};
  };
  WalkSegments(
      Canvas, Position, Min, Max, Colors, ColorOutline, Segments, DisplayType, 1,
      [&](Integer i) { DrawShape(Canvas, box(i), ShapeType, Orientation, Bevel, static_cast<Single>(BevelWidth)); },
      box, steps::QuarterTurns(1, Segments));
}

void ProgressPie(TCanvas* Canvas, const TRectF& Rect, Integer /*Margin*/, Integer Position, Integer Min, Integer Max,
                 const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments, Integer Spacing,
                 TProgressDirection Direction, TProgressDisplayType DisplayType) {
  WalkSegments(Canvas, Position, Min, Max, Colors, ColorOutline, Segments, DisplayType, 0, [&](Integer i) {
    const double slot = 360.0 / Segments;
    const double a = Direction == TProgressDirection::pdBackward ? 360.0 - (i + 1) * slot : i * slot;
    const double start = a + Spacing / 2.0, end = a + slot - Spacing / 2.0;
    if (!(end > start)) return;  // the spacing leaves no sweep
    DrawPieSlice(Canvas, Rect, start, end, 0, 1.0f);
  });
}

void ProgressRect(TCanvas* Canvas, const TRectF& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                  const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments,
                  TKvShapeType ShapeType, TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth,
                  Integer Spacing, TProgressOrientation ProgressOrientation, TProgressDirection Direction,
                  TProgressDisplayType DisplayType) {
  const double W = std::fabs(double{Rect.Right} - Rect.Left), H = std::fabs(double{Rect.Bottom} - Rect.Top);
  const double X0 = std::min(Rect.Left, Rect.Right), Y0 = std::min(Rect.Top, Rect.Bottom);
  const bool horizontal = ProgressOrientation == TProgressOrientation::poHorizontal;
  const bool backward = Direction == TProgressDirection::pdBackward;
  const Integer segs = std::max(Segments, 1);
  double sw, sh, x = Margin, y = Margin, stepX = 0, stepY = 0;
  // Along the progress axis of length Extent: the segment's size, the first segment's offset
  // (from the far end when backward) and the step to the next.
  auto along = [&](double Extent, double& Size, double& Start, double& Step) {
    Size = (Extent - 2.0 * Margin - double{static_cast<double>(Spacing)} * segs) / segs;
    Step = Spacing + Size;
    if (backward) {
      Start = Extent - Margin - Size;
      Step = -Step;
    }
  };
  if (horizontal) {
    along(W, sw, x, stepX);
    sh = H - 2.0 * Margin;
  } else {
    along(H, sh, y, stepY);
    sw = W - 2.0 * Margin;
  }
  auto box = [&](Integer i) {
    const double px = x + (i - 1) * stepX, py = y + (i - 1) * stepY;
    double l = X0 + px, t = Y0 + py, r = X0 + px + sw, b = Y0 + py + sh;
    if (horizontal && px + sw > W - Margin) {
      l = X0 + std::min(std::trunc(W - Margin), px);
      r = X0 + W - Margin;
    } else if (!horizontal && py + sh > H - Margin) {
      t = Y0 + std::min(std::trunc(H - Margin), py);
      b = Y0 + H - Margin;
    }
    return TRectF{static_cast<Single>(l), static_cast<Single>(t), static_cast<Single>(r), static_cast<Single>(b)};
  };
  WalkSegments(
      Canvas, Position, Min, Max, Colors, ColorOutline, Segments, DisplayType, 1,
      [&](Integer i) { DrawShape(Canvas, box(i), ShapeType, Orientation, Bevel, static_cast<Single>(BevelWidth)); },
      box, {{1, INT32_MAX}});
}

}  // namespace kv::gfx::fmx
