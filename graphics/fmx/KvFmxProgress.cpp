#include "graphics/fmx/KvFmxProgress.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "graphics/fmx/KvFmxCanvasHelper.h"
#include "graphics/fmx/KvFmxShapes.h"
#include "graphics/fmx/KvFmxSlices.h"
#include "graphics/model/KvGraphicsGeometry.h"

namespace kv::gfx::fmx {

namespace {

// How the reached segments First .. Last are walked when all of them show: Visit(a, b) for
// each run of segments a .. b to draw, in order.
using TVisitRun = std::function<void(Integer First, Integer Last)>;
using TSegmentWalk = std::function<void(Integer First, Integer Last, const TVisitRun& Visit)>;

// The frame the three routines share: the colours saved and put back, and each run of reached
// segments a .. b drawn by Draw(a, b) in the colour segment b gets: the colour the one before it
// left (the first in the first colour). Only the last segment is drawn when only the current
// progress shows; Walk, where given, chooses the runs when all of it shows (otherwise every
// segment is drawn).
void WalkSegments(TCanvas* Canvas, Integer Position, Integer Min, Integer Max, const std::vector<TAlphaColor>& Colors,
                  bool ColorOutline, Integer Segments, TProgressDisplayType DisplayType, Integer FirstIndex,
                  const TVisitRun& Draw, const TSegmentWalk& Walk = nullptr) {
  if (Colors.empty() || Segments < 1) return;
  const TKvCanvasStateGuard guard(Canvas, {TKvCanvasSavePart::cspFill, TKvCanvasSavePart::cspStrokeFill});
  const Integer reached = ProgressReachedSegments(Position, Min, Max, Segments);
  auto visit = [&](Integer First, Integer Last) {
    const TAlphaColor c = Last == FirstIndex ? Colors[0] : IndexToColor(Last - 1, Segments, Colors);
    Canvas->GetFill()->SetColor(c);
    if (ColorOutline) Canvas->GetStroke()->SetColor(c);
    Draw(First, Last);
  };
  if (reached < 1) return;
  const Integer last = FirstIndex + (reached - 1);
  steps::VisitProgressRuns(FirstIndex, last, DisplayType == TProgressDisplayType::dtAllProgress, Walk,
                           TVisitRun(visit));
}

// The walk of segments whose box Box(i) holds their drawing, its sides moving one way only
// within each of Pieces (ranges of segments): the segments whose box misses the canvas are
// passed over. Past KvProgressSegmentsDrawnSingly segments, a run of segments whose boxes lie
// within the run tolerance of each other on the device is drawn as one, in the box over them.
TSegmentWalk VisibleBoxes(TCanvas* Canvas, Integer Segments, const std::function<TRectF(Integer Index)>& Box,
                          std::vector<std::pair<Integer, Integer>> Pieces) {
  return [=](Integer First, Integer Last, const TVisitRun& Visit) {
    const steps::TStepBox visible = steps::Inflated(VisibleBounds(*Canvas), Canvas->GetStrokeThickness() + 2);
    const bool merge = Segments > steps::KvProgressSegmentsDrawnSingly;
    const double tolerance = steps::KvProgressRunTolerance / PixelsPerUnit(*Canvas);
    // Without a bound from the device, runs of an even length keep the count within the cap.
    const Int64 least = merge && !(tolerance > 0) ? (Int64{Last} - First) / steps::KvProgressMaxRuns + 1 : 1;
    steps::ForEachVisibleRun(First, Last, Pieces, Box, visible, merge ? tolerance : -1, least, [&](Int64 a, Int64 b) {
      Visit(static_cast<Integer>(a), static_cast<Integer>(b));
    });
  };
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
      [&](Integer First, Integer Last) {
        const TRectF b = First == Last ? box(Last) : steps::RunBox(box(First), box(Last));
        DrawShape(Canvas, b, ShapeType, Orientation, Bevel, static_cast<Single>(BevelWidth));
      },
      VisibleBoxes(Canvas, Segments, box, steps::QuarterTurns(1, Segments)));
}

void ProgressPie(TCanvas* Canvas, const TRectF& Rect, Integer /*Margin*/, Integer Position, Integer Min, Integer Max,
                 const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments, Integer Spacing,
                 TProgressDirection Direction, TProgressDisplayType DisplayType) {
  if (Segments < 1) return;
  const bool backward = Direction == TProgressDirection::pdBackward;
  auto draw = [&](Integer i, Integer j) {
    const auto [start, end] = steps::ProgressSliceAngles(i, j, Segments, Spacing, backward);
    if (!(end > start)) return;  // the spacing leaves no sweep
    DrawPieSlice(Canvas, Rect, start, end, 0, 1.0f);
  };
  TSegmentWalk walk;
  if (Segments > steps::KvProgressSegmentsDrawnSingly) {
    walk = [&](Integer First, Integer Last, const TVisitRun& Visit) {
      const TRectF r = FixRect(Rect);
      const double thickness = std::max(0.0, double{Canvas->GetStrokeThickness()});
      steps::TFanView view;
      view.Cx = r.Left + (double{r.Right} - r.Left) / 2;
      view.Cy = r.Top + (double{r.Bottom} - r.Top) / 2;
      view.Rx = (double{r.Right} - r.Left) / 2;
      view.Ry = (double{r.Bottom} - r.Top) / 2;
      view.Reach = std::max(view.Rx, view.Ry) + thickness;
      view.Visible = steps::Inflated(VisibleBounds(*Canvas), thickness + 2);
      view.Tolerance = steps::KvProgressRunTolerance / PixelsPerUnit(*Canvas);
      steps::ForEachProgressSliceRun(First, Last, Segments, Spacing, backward, view, [&](Int64 a, Int64 b) {
        Visit(static_cast<Integer>(a), static_cast<Integer>(b));
      });
    };
  }
  WalkSegments(Canvas, Position, Min, Max, Colors, ColorOutline, Segments, DisplayType, 0, draw, walk);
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
      [&](Integer First, Integer Last) {
        const TRectF b = First == Last ? box(Last) : steps::RunBox(box(First), box(Last));
        DrawShape(Canvas, b, ShapeType, Orientation, Bevel, static_cast<Single>(BevelWidth));
      },
      VisibleBoxes(Canvas, Segments, box, {{1, INT32_MAX}}));
}

}  // namespace kv::gfx::fmx
