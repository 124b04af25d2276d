/*
 * Converts between the model's path and the framework's, and draws the model's path on a canvas.
 * AppendPath and AssignPathTo replay points through the target's building operations, while
 * DrawPath and FillPath load them unchanged into a temporary framework path. CopyByKind serves
 * both copy directions, with a small function per point type supplying the kind as a number.
 * Appending to an empty path takes a separate, more lenient route.
 */
#include "graphics/fmx/KvFmxPathData.h"

#include <vector>

#include "graphics/drawing/KvGraphicsRestore.h"
#include "platform/rtl/Exceptions.h"

namespace kv::gfx::fmx {

using kv::fmx::TPathPointKind;

namespace {

[[noreturn]] void CopyingError() { throw Exception(String(u"Path Copying Error")); }

// Re-adds Points to Target by kind through its building operations.
template <class Target, class Point, class KindOf>
void CopyByKind(Target& T, const std::vector<Point>& Points, KindOf Kind) {
  for (size_t i = 0; i < Points.size(); ++i) {
    const TPointF p = Points[i].Point;
    switch (Kind(Points[i])) {
      case 0:
        T.MoveTo(p);
        break;
      case 1:
        T.LineTo(p);
        break;
      case 2:
        // A curve needs two more points: at index 3 of 5 points, 3 + 2 >= 5 raises, and points 0
        // to 2 are already in the target.
        if (i + 2 >= Points.size()) CopyingError();
        T.CurveTo(p, Points[i + 1].Point, Points[i + 2].Point);
        // With the loop's own step this moves on three points, past the two just used.
        i += 2;
        break;
      default:
        T.ClosePath();
        break;
    }
  }
}

int FrameworkKind(const kv::fmx::TPathPoint& P) { return static_cast<int>(P.Kind); }
int ModelKind(const TKvPathPoint& P) { return static_cast<int>(P.Kind); }

// The model's path as a framework path (points as stored).
void ToFramework(const TKvPathData& Path, kv::fmx::TPathData& Out) {
  std::vector<kv::fmx::TPathPoint> pts;
  pts.reserve(Path.Points().size());
  for (const TKvPathPoint& p : Path.Points())
    pts.push_back({static_cast<TPathPointKind>(static_cast<int>(p.Kind)), p.Point});
  Out.SetPoints(std::move(pts));
}

}  // namespace

void AppendPath(TKvPathData& Path, const kv::fmx::TPathData& Source) {
  if (Path.GetCount() == 0) {
    // The points as they are, with no check: an empty path takes the source whole.
    Path.BeginUpdate();
    // Ends the batch on every way out, so an exception cannot leave Path stuck in its update.
    struct TEnd {
      TKvPathData& P;
      ~TEnd() { P.EndUpdate(); }
    } end{Path};
    Path.Clear();
    for (size_t i = 0; i < Source.Points().size(); ++i) {
      const kv::fmx::TPathPoint& p = Source.Points()[i];
      // Unlike CopyByKind, a curve lacking its two followers does not raise here; it falls through
      // to the switch below.
      if (p.Kind == TPathPointKind::CurveTo && i + 2 < Source.Points().size()) {
        Path.CurveTo(p.Point, Source.Points()[i + 1].Point, Source.Points()[i + 2].Point);
        i += 2;
        continue;
      }
      switch (p.Kind) {
        case TPathPointKind::MoveTo:
          Path.MoveTo(p.Point);
          break;
        case TPathPointKind::LineTo:
        case TPathPointKind::CurveTo:  // a short curve's points become lines
          Path.LineTo(p.Point);
          break;
        case TPathPointKind::Close:
          Path.ClosePath();
          break;
      }
    }
    return;
  }
  Path.BeginUpdate();
  struct TEnd {
    TKvPathData& P;
    ~TEnd() { P.EndUpdate(); }
  } end{Path};
  CopyByKind(Path, Source.Points(), FrameworkKind);
}

void AssignPathTo(const TKvPathData& Path, kv::fmx::TPathData& Dest) { CopyByKind(Dest, Path.Points(), ModelKind); }

void TKvPathData::AssignTo(TPersistent* Dest) {
  if (auto* d = dynamic_cast<kv::fmx::TPathData*>(Dest)) {
    AssignPathTo(*this, *d);
    return;
  }
  // Any other destination is left to the base class.
  TPersistent::AssignTo(Dest);
}

void DrawPath(const TKvPathData& Path, TCanvas* Canvas, Single Opacity) {
  kv::fmx::TPathData p;
  ToFramework(Path, p);
  Canvas->DrawPath(p, Opacity);
}

void FillPath(const TKvPathData& Path, TCanvas* Canvas, Single Opacity) {
  kv::fmx::TPathData p;
  ToFramework(Path, p);
  // The count is tested before back(), which must not be called on an empty list.
  if (Canvas->GetFill()->GetKind() != kv::fmx::TBrushKind::None && p.GetCount() > 0 &&
      p.Points().back().Kind != TPathPointKind::Close)
    p.ClosePath();
  // The old rule is captured before the next statement changes it, so these two must stay in this
  // order.
  const TRestoreOnExit RestoreRule([Canvas, Old = Canvas->GetFillRule()] { Canvas->SetFillRule(Old); });
  Canvas->SetFillRule(Path.GetFillMode() == TKvFillMode::fmNonZero ? kv::fmx::TFillRule::NonZero
                                                                   : kv::fmx::TFillRule::EvenOdd);
  Canvas->FillPath(p, Opacity);
}

}  // namespace kv::gfx::fmx
