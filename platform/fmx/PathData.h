// The FMX framework's path: points tagged with what they do (move, line, one of the three
// points of a cubic curve, close), the building operations including the smooth and relative
// forms, shapes (ellipse, rectangle with shaped corners, arcs in degrees that turn clockwise on
// the screen), bounds, transforms and flattening. Ellipses, arcs and flattening use the same
// constructions as the graphics model's own path (cubic pieces of at most a quarter turn, the
// ellipse constant 0.5522847498, curves sampled by their estimated length over the flatness),
// so both give the same points. OnChanged fires after every change of the points.
// One thread at a time per path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fmx/Types.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Persistent.h"

namespace kv::fmx {

enum class TPathPointKind : std::uint8_t { MoveTo, LineTo, CurveTo, Close };

struct TPathPoint {
  TPathPointKind Kind = TPathPointKind::MoveTo;
  TPointF Point;
  bool operator==(const TPathPoint&) const = default;
};

// The polygon point that separates figures in FlattenToPolygon's result.
inline constexpr TPointF ClosePolygon = {65535.0f, 65535.0f};
using TPolygon = std::vector<TPointF>;

class TPathData : public TPersistent {
  KV_CLASS(TPathData, TPersistent)
 public:
  TPathData() = default;

  Integer GetCount() const { return static_cast<Integer>(FPoints.size()); }
  // Raises EListError for an index outside 0 .. Count - 1.
  const TPathPoint& GetPoint(Integer AIndex) const;
  const std::vector<TPathPoint>& Points() const { return FPoints; }
  // Replaces the points as given, without checks (a curve may lack its last points, as a
  // path read from elsewhere may); notifies once.
  void SetPoints(std::vector<TPathPoint> Value);
  // (0, 0) for an empty path, else the last stored point (after a close: the figure start).
  TPointF LastPoint() const;
  bool IsEmpty() const;

  // --- building (each notifies once) ---
  void MoveTo(const TPointF& P);
  void MoveToRel(const TPointF& P);
  void LineTo(const TPointF& P);
  void LineToRel(const TPointF& P);
  void HLineTo(Single X);
  void VLineTo(Single Y);
  void CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  void CurveToRel(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  // The first control point mirrors the previous curve's second one about the current point
  // when the path has more than two points and does not end with a move, else it is the
  // current point.
  void SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint);
  void SmoothCurveToRel(const TPointF& ControlPoint2, const TPointF& EndPoint);
  void QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint);
  void ClosePath();
  void Clear();

  // --- shapes (each notifies once) ---
  void AddEllipse(const TRectF& ARect);
  // A closed figure whose chosen corners are shaped (radii clamped to half the sides).
  void AddRectangle(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners,
                    TCornerType ACornerType = TCornerType::Round);
  // An arc (angles in degrees, clockwise on the screen) joined to the path by a line, or
  // starting it with a move.
  void AddArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle);

  // --- measures and transforms ---
  // The bounds of the stored points (close points excluded); empty for an empty path.
  TRectF GetBounds() const;
  void Translate(Single DX, Single DY);
  void Scale(Single SX, Single SY);
  void ApplyMatrix(const TMatrix& M);
  // Scales and moves the path so that its bounds fill ARect.
  void FitToRect(const TRectF& ARect);
  // Replaces the curves by lines (Flatness below 0.05 counts as 0.05); notifies once.
  void Flatten(Single Flatness = 0.25f);
  // The figures as one polygon, figures separated by ClosePolygon; returns the bounds' size.
  TPointF FlattenToPolygon(TPolygon& Polygon, Single Flatness = 0.25f) const;

  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

 protected:
  // Copies another path's points (not its OnChanged), then notifies once.
  void DoAssign(TPersistent* Source) override;
  // Fires OnChanged.
  virtual void DoChanged();

 private:
  void Add(TPathPointKind Kind, const TPointF& P) { FPoints.push_back({Kind, P}); }
  void AddCurve(const TPointF& C1, const TPointF& C2, const TPointF& E);
  TPointF SmoothFirstControl() const;
  TPointF FigureStart() const;

  std::vector<TPathPoint> FPoints;
  TNotifyEvent FOnChanged;
};

// The cubic from S through C1, C2 to E sampled at N points (N >= 2), t running from 0 to 1.
TPolygon SampleCubic(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Integer N);

}  // namespace kv::fmx
