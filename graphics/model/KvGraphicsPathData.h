// TKvPathData: the library's vector path. An ordered list of points, each tagged with
// what it does (start a figure, line to it, one of the three points of a cubic curve, close
// the figure), with building operations, change notification with update batches, copying,
// the binary "Path" stream property, the SVG-style path text, bounds, transforms, flattening,
// lengths and hit tests (with caches dropped on every change), stroke outlines and, in the VCL
// build, drawing through the canvas's path bracket.
//
// Invariants: a curve is three consecutive ppCurveTo points (control 1, control 2, end) that
// starts at the point stored before them ((0, 0) at the start of the path); a ppClose point
// holds the start point of the figure it closes.
//
// Thread-safety: none; a path is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kv {
class TFiler;
}

namespace kv::gfx::KV_GFX_NS {

enum class TKvPathPointKind : std::uint8_t { ppMoveTo, ppLineTo, ppCurveTo, ppClose };

// In memory the record keeps its natural alignment (a packed TPointF member could not be
// referenced safely); the "Path" stream writes it field by field as 9 bytes.
struct TKvPathPoint {
  TKvPathPointKind Kind = TKvPathPointKind::ppMoveTo;
  TPointF Point;
};

// The point of a record, and setting it.
inline TPointF PointOf(const TKvPathPoint& P) { return {P.Point.X, P.Point.Y}; }
inline void SetPointOf(TKvPathPoint& P, const TPointF& V) {
  P.Point.X = V.X;
  P.Point.Y = V.Y;
}

enum class TKvFillMode { fmEvenOdd, fmNonZero };
const TEnumTypeInfo& TKvFillModeTypeInfo();

class TKvPathData : public TPersistent, public TPublishedProperties {
  KV_CLASS(TKvPathData, TPersistent)
 public:
  // One array per figure polygon with the running length at each of its points.
  using TDistances = std::vector<std::vector<Single>>;

  TKvPathData() = default;

  // A new path of this object's class holding a copy of it; the caller owns it.
  std::unique_ptr<TKvPathData> Clone();

  // Adds Source's points behind this path's (one notification); an empty path assigns.
  virtual void Append(TKvPathData* Source);
  // Parses PathString and appends the result.
  void Append(const String& PathString);

  // --- reading ---
  Integer GetCount() const { return static_cast<Integer>(FPathData.size()); }
  // Raises EListError for an index outside 0 .. Count - 1.
  const TKvPathPoint& GetPoint(Integer AIndex) const;
  const std::vector<TKvPathPoint>& Points() const { return FPathData; }
  // (0, 0) for an empty path, else the last stored point (after a close: the figure start).
  TPointF LastPoint() const;

  // --- building: each adds its points and notifies once ---
  void MoveTo(const TPointF& P);
  void MoveToRel(const TPointF& P);
  void LineTo(const TPointF& P);
  void LineToRel(const TPointF& P);
  void HLineTo(Single X);
  void HLineToRel(Single X);
  void VLineTo(Single Y);
  void VLineToRel(Single Y);
  void CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  void CurveToRel(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  void QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint);
  // A curve whose first control point mirrors the point stored before the last one about the
  // last point, whatever that point is (a line's start is mirrored as a curve's second control
  // point is), when the path has more than two points and does not end with a move; else the
  // first control point is the current point. (Path text's S and s follow SVG path data
  // instead: see SetPathString.)
  void SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint);
  void SmoothCurveToRel(const TPointF& ControlPoint2, const TPointF& EndPoint);
  void ClosePath();
  void Clear();
#if defined(KV_GFX_VCL)
  // Integer polygon: move, lines to every later point, a close when first and last are equal.
  // (In the FMX flavour canvas polygons are float polygons.)
  void AddPolygon(const TCanvasPoints& Poly);
  void AddPolygons(const TPointPolygons& Poly);
#endif
  // Float polygon: move, lines up to the last but one, then a close when the last point equals
  // the first, else a line to the last.
  void AddPolygon(const TKvPoints& Poly);
  void AddPolygons(const TKvPolygons& Poly);
  void AddRectangle(const TRectF& ARect);

  // --- shapes and arcs (cubic pieces of at most a quarter turn) ---
  // A new figure: a move to the left middle and four curves round the rectangle.
  void AddEllipse(const TRectF& ARect);
#if defined(KV_GFX_VCL)
  // A closed figure whose chosen corners are shaped (radii clamped to half the sides).
  void AddRectangle(const TRectF& ARect, Single XRadius, Single YRadius, const TKvCorners& ACorners,
                    TKvCornerType ACornerType);
#endif
  // An arc (angles in degrees, clockwise on the screen) joined to the path by a line, or
  // starting it with a move.
  void AddArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle);
  // The endpoint arc of path strings: from Start to EndPoint on the ellipse of Radius turned
  // by Rotation degrees. Equal end points add nothing; a zero radius adds a line to EndPoint.
  // The VCL build notifies once, after its last point is in place; the FMX build notifies
  // once per curve added, each time with that curve's final points.
  void AddArcSvg(const TPointF& Start, const TPointF& Radius, Single Rotation, bool LargeArc, bool Sweep,
                 const TPointF& EndPoint);

  // --- notification ---
  void BeginUpdate() { ++FUpdateCount; }
  // Runs Change when the counter returns to 0; an unpaired call leaves the counter at 0.
  void EndUpdate();
  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

  // --- properties ---
  // The rule by which both builds fill the path on their canvases: fmNonZero by the non-zero
  // winding rule (a figure inside another drawn the same way round fills), fmEvenOdd by the
  // even-odd rule (it leaves a hole). The hit tests do not consult it.
  TKvFillMode GetFillMode() const { return FFillMode; }
  void SetFillMode(TKvFillMode Value);
  const String& GetFormatStr() const { return FFormatStr; }
  // Raises EConvertError (keeping the old pattern) for a pattern the formatter rejects or
  // whose output the path-text parser would not read back as the same number.
  void SetFormatStr(const String& Value);
  bool IsFormatStrStored() const { return FFormatStr != DefaultFormatStr; }
  static constexpr const char16_t* DefaultFormatStr = u"0.#########";

  // --- path text ---
  // Replaces the points with those of the text, read as SVG path data: numbers may carry a
  // sign ("+" or "-", also in the exponent) and run together where the next one begins
  // (".5.5", "1-2"); S and s mirror the second control point of a C, c, S or s curve right
  // before them and T and t the control point of a Q, q, T or t curve right before them, and
  // after anything else (a close too) start from the current point; quadratics and arcs become
  // cubic curves. Lenient with malformed text, it keeps what it could read and invents
  // nothing: a bad or missing number abandons its command (a command letter at the end of the
  // text adds nothing), the rest still runs; text that belongs to no command (numbers after a
  // close among it) ends the reading. A path made of a lone move gets a close. A number beyond
  // the single range (also beyond the double range), "INF" or "NAN" where a number belongs, or
  // a point the numbers add up to beyond the single range raise EConvertError and leave the
  // path unchanged.
  void SetPathString(const String& Value);
  // Raises EConvertError for a point that is not finite: whatever text it writes reads back.
  String GetPathString() const;
  String SplitDataByLength(Integer Len, const String& Delimiter) const;

  // --- bounds, transforms, flattening and lengths ---
  // The measures follow the path as the canvases draw it: after a close the pen is back at the
  // figure's start, so a line or curve after a close begins the next figure there (in the
  // figure polygons, lengths, distances, flattenings and hit tests). FlattenToPolygon ends each
  // figure with KvClosePolygon; GetBounds takes curve control points too.
  TRectF GetBounds();
  bool IsEmpty();
  void Scale(Single scaleX, Single scaleY);
  void Translate(Single dX, Single dY);
  void ApplyMatrix(const TMatrix& M);
  void FitToRect(const TRectF& ARect);
  void Flatten(Single Flatness);
  TPointF FlattenToPolygon(TKvPoints& Polygon, Single Flatness);
  TKvPolygons ToPolygons();
  // Lengths run along the figure polygons, whose curves are sampled about every 0.25 units of
  // their length (units of the coordinates, whatever they stand for), so the accuracy depends
  // on the path's size: lines are exact; a circle of radius 1 measures 0.4% short, of radius 2
  // 0.07%, of radius 5 0.01% (a curve bending with radius r >= 2 loses about 1/(384 r^2) of its
  // length); a curve shorter than about 0.6 units counts as its chord, so any circle of radius
  // below 0.4 measures 10% short. To measure a small path closely, measure a copy scaled up by
  // k (Clone, then Scale(k, k)) and divide its length by k.
  double CalculateDistances();
  double GetLength();
  TDistances GetDistances();

  // --- hit tests, outlines and drawing ---
  // Whether the point lies inside some figure: each figure is tested on its own with the
  // even-odd rule (so the result is the union of the figures; FillMode is not consulted) and
  // curves follow the true cubic, sampled as the figure polygons are.
  bool PointInPath(const TPointF& P);
  bool PointInPath(Single X, Single Y);
  // Whether the point lies within StrokeWidth / 2 of a segment of the path flattened with
  // flatness 0.25 (the rectangle of each segment, no joins or caps); false with fewer than 2
  // points. The path is not changed.
  bool PointInPathOutline(const TPointF& P, Single StrokeWidth);
  bool PointInPathOutline(Single X, Single Y, Single StrokeWidth);
  // Adds one closed rectangle figure of width StrokeWidth per segment of P flattened with
  // flatness 0.25 (nothing with fewer than 2 points); one notification. P may be this path.
  void AddPathOutline(TKvPathData* P, Single StrokeWidth);
#if defined(KV_GFX_VCL)
  // Draws the path through the canvas's path bracket: outlined with the pen, and filled with
  // the brush when Fill, under this path's FillMode (the canvas's own fill rule is restored
  // afterwards). Nothing is drawn when Opacity is 0 or the path has fewer than 2 points; any
  // other Opacity draws fully opaque. Coordinates are rounded to the canvas (halves to even);
  // a coordinate beyond the Integer range raises EIntOverflow before anything is drawn.
  virtual void DrawPath(TCanvas* Canvas, bool Fill, Single Opacity);
  void DrawPath(TCanvas* Canvas, Single Opacity) { DrawPath(Canvas, false, Opacity); }
  void FillPath(TCanvas* Canvas, Single Opacity) { DrawPath(Canvas, true, Opacity); }
#endif

  // --- streaming ---
  // FillMode (always stored), FormatStr (stored when not the default) and Data (never
  // stored: the points stream through the binary "Path" property).
  const TPropList& GetPropList() const override;
  void DefineProperties(TFiler* Filer) override;
  // Replaces the points with a "Path" value: little-endian 32-bit count, then 9 bytes a point
  // (kind byte, X and Y as IEEE singles). Raises EReadError and leaves the path unchanged
  // when the count is negative or exceeds the bytes present, a kind is beyond 3, a coordinate
  // is not finite or curve points do not come in threes.
  void ReadPath(TStream* Stream);
  // Raises EWriteError, writing nothing, for a point that is not finite (it would not read
  // back).
  void WritePath(TStream* Stream) const;

 protected:
  // Drops the caches and fires OnChanged; inside an update batch it drops the caches only.
  virtual void Change();
  void DoAssign(TPersistent* Source) override;
#if defined(KV_GFX_FMX)
  // FMX build: an FMX framework path as destination takes the points by kind, added to what
  // it holds (graphics/fmx/KvFmxPathData.h); anything else is the base's.
  void AssignTo(TPersistent* Dest) override;
#endif

 private:
  void AddPoint(TKvPathPointKind Kind, const TPointF& P);
  // The parser behind SetPathString, adding to this (empty) path.
  void ParsePathString(const String& Value);
  void Notify() { Change(); }
  // The figure start after the points were replaced or moved: the last move's point.
  void DeriveStartPoint();
  void AddCurvePoints(const TPointF& C1, const TPointF& C2, const TPointF& E);
  TPointF SmoothFirstControl() const;
  // The rectangle figure round the segment P1-P2 (nothing for a segment of no length).
  void AddRectangleForSegment(const TPointF& P1, const TPointF& P2, Single HalfWidth);
  // The figure polygons behind the hit tests, cached until the next change.
  const TKvPolygons& CachedPolygons();
  // The figure polygons' edges sorted into horizontal bands, so that a hit test reads only
  // the edges at its height (built on the second hit test after a change, so that a single
  // test does not pay for it).
  struct THitIndex;
  const THitIndex& CachedHitIndex();
  void SplitArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle, bool Connect);
  void AddArcPiece(Single cx, Single cy, Single rx, Single ry, Single StartAngle, Single SweepAngle, bool Connect);

  std::vector<TKvPathPoint> FPathData;
  TPointF FStartPoint;
  TKvFillMode FFillMode = TKvFillMode::fmEvenOdd;
  String FFormatStr = DefaultFormatStr;
  TNotifyEvent FOnChanged;
  Integer FUpdateCount = 0;
  double FLength = 0;
  TDistances FDistances;
  TKvPolygons FPolygons;
  bool FPolygonsValid = false;  // FPolygons holds this path's figures (also before a length)
  std::shared_ptr<const THitIndex> FHitIndex;
  bool FHitTested = false;  // a hit test ran since the last change (the second builds the index)
  bool FRecalcBounds = true;
  TRectF FBounds;
};

// The cubic from S through C1, C2 to E sampled at N points (N >= 2), t running from 0 to 1.
TKvPoints KvSampleCubic(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Integer N);
// The length estimate of a cubic: the sum of the 5 chords between 6 samples.
Single KvCubicLengthEstimate(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E);

}  // namespace kv::gfx::KV_GFX_NS
