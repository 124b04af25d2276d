// TKvPathData: points, building operations, notification, copying and the "Path" stream.
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/UpdateScope.h"

#include <array>
#include <cmath>
#include <cstring>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
TPointF Add(const TPointF& A, const TPointF& B) { return {A.X + B.X, A.Y + B.Y}; }

// Bytes per point in the "Path" stream: one for the kind and four each for X and Y.
constexpr std::size_t kRecordSize = 9;
}  // namespace

std::unique_ptr<TKvPathData> TKvPathData::Clone() {
  // Created from ClassType, so the copy is made by the object's own class and not by a fixed one.
  std::unique_ptr<TKvPathData> Result = NewInstance<TKvPathData>(ClassType());
  Result->Assign(this);
  return Result;
}

void TKvPathData::DoAssign(TPersistent* Source) {
  auto* Src = dynamic_cast<TKvPathData*>(Source);
  if (Src == nullptr) {
    TPersistent::DoAssign(Source);
    return;
  }
  // The fields are copied directly and not through their setters, so the whole assignment ends in
  // the one Change below. FOnChanged and the update counter are not copied and stay this object's
  // own.
  FPathData = Src->FPathData;
  FFillMode = Src->FFillMode;
  FFormatStr = Src->FFormatStr;
  DeriveStartPoint();
  // Has to come before the caches are copied, because it empties them.
  Change();
  // The source's caches describe the same points, so they stay valid here.
  FLength = Src->FLength;
  FDistances = Src->FDistances;
  FPolygons = Src->FPolygons;
  FPolygonsValid = Src->FPolygonsValid;
  FHitIndex.reset();
}

// An empty path takes over everything from Source, fill mode and format string included; otherwise
// only the points are added and this path keeps its own settings.
void TKvPathData::Append(TKvPathData* Source) {
  if (Source == nullptr) return;
  if (FPathData.empty()) {
    Assign(Source);
    return;
  }
  // Inserting a vector's own range into itself would read through iterators that the growth
  // invalidates.
  const std::vector<TKvPathPoint> Copy = Source->FPathData;  // Source may be this path
  FPathData.insert(FPathData.end(), Copy.begin(), Copy.end());
  DeriveStartPoint();
  Change();
}

void TKvPathData::Append(const String& PathString) {
  TKvPathData Temp;
  // The text is parsed into a separate path first, so an exception from the parser leaves this
  // path untouched.
  Temp.SetPathString(PathString);
  Append(&Temp);
}

// The reference points into the vector, so it must not be kept across a call that adds or removes
// points.
const TKvPathPoint& TKvPathData::GetPoint(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(rtlconsts::SListIndexError, {AIndex}));
  return FPathData[static_cast<std::size_t>(AIndex)];
}

// The current point that relative commands start from. It is (0, 0) in an empty path, and after
// ClosePath it is the start of the closed figure.
TPointF TKvPathData::LastPoint() const { return FPathData.empty() ? TPointF{} : PointOf(FPathData.back()); }

// Does not notify; the caller does so once its whole command is stored, so that nobody is told of
// half a curve.
void TKvPathData::AddPoint(TKvPathPointKind Kind, const TPointF& P) { FPathData.push_back({Kind, P}); }

// Finds the last move by searching from the end, for use after points were replaced or added in
// bulk. With no move in the path, FStartPoint stays as it was.
void TKvPathData::DeriveStartPoint() {
  for (auto It = FPathData.rbegin(); It != FPathData.rend(); ++It) {
    if (It->Kind == TKvPathPointKind::ppMoveTo) {
      FStartPoint = PointOf(*It);
      return;
    }
  }
}

void TKvPathData::MoveTo(const TPointF& P) {
  AddPoint(TKvPathPointKind::ppMoveTo, P);
  FStartPoint = P;
  Notify();
}

void TKvPathData::MoveToRel(const TPointF& P) { MoveTo(Add(LastPoint(), P)); }

void TKvPathData::LineTo(const TPointF& P) {
  AddPoint(TKvPathPointKind::ppLineTo, P);
  Notify();
}

void TKvPathData::LineToRel(const TPointF& P) { LineTo(Add(LastPoint(), P)); }
void TKvPathData::HLineTo(Single X) { LineTo({X, LastPoint().Y}); }
void TKvPathData::HLineToRel(Single X) { LineTo({LastPoint().X + X, LastPoint().Y}); }
void TKvPathData::VLineTo(Single Y) { LineTo({LastPoint().X, Y}); }
void TKvPathData::VLineToRel(Single Y) { LineTo({LastPoint().X, LastPoint().Y + Y}); }

// A curve is always three ppCurveTo points: two controls, then the end. ReadPath refuses streams
// in which they do not come in threes.
void TKvPathData::AddCurvePoints(const TPointF& C1, const TPointF& C2, const TPointF& E) {
  AddPoint(TKvPathPointKind::ppCurveTo, C1);
  AddPoint(TKvPathPointKind::ppCurveTo, C2);
  AddPoint(TKvPathPointKind::ppCurveTo, E);
  Notify();
}

void TKvPathData::CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint) {
  AddCurvePoints(ControlPoint1, ControlPoint2, EndPoint);
}

void TKvPathData::CurveToRel(const TPointF& ControlPoint1, const TPointF& ControlPoint2,
                             const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  // All three points are relative to the same current point, not to one another: from (10, 10),
  // offsets of (1, 0), (2, 0) and (3, 0) give X = 11, 12 and 13.
  AddCurvePoints(Add(L, ControlPoint1), Add(L, ControlPoint2), Add(L, EndPoint));
}

// Raises the quadratic curve to a cubic one of the same shape: each control lies two thirds of the
// way from an end to the quadratic control. From (0, 0) with control (3, 6) and end (6, 0), the
// controls are (2, 4) and (4, 4).
void TKvPathData::QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  const double cx = ControlPoint.X, cy = ControlPoint.Y;
  const TPointF C1{static_cast<Single>(L.X / 3.0 + 2.0 * cx / 3.0), static_cast<Single>(L.Y / 3.0 + 2.0 * cy / 3.0)};
  const TPointF C2{static_cast<Single>(2.0 * cx / 3.0 + EndPoint.X / 3.0),
                   static_cast<Single>(2.0 * cy / 3.0 + EndPoint.Y / 3.0)};
  CurveTo(C1, C2, EndPoint);
}

// Mirrors the point before the last one at the last one, so the new curve leaves in the direction
// in which the path arrived: (2, 3) before (5, 5) gives (8, 7). With fewer than three points, or
// right after a move, it is the last point itself.
TPointF TKvPathData::SmoothFirstControl() const {
  const TPointF L = LastPoint();
  if (FPathData.size() > 2 && FPathData.back().Kind != TKvPathPointKind::ppMoveTo) {
    const TPointF Before = PointOf(FPathData[FPathData.size() - 2]);
    return {2 * L.X - Before.X, 2 * L.Y - Before.Y};
  }
  return L;
}

void TKvPathData::SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint) {
  AddCurvePoints(SmoothFirstControl(), ControlPoint2, EndPoint);
}

void TKvPathData::SmoothCurveToRel(const TPointF& ControlPoint2, const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  // The first control is already absolute, so the current point is added to the other two only.
  AddCurvePoints(SmoothFirstControl(), Add(L, ControlPoint2), Add(L, EndPoint));
}

void TKvPathData::ClosePath() {
  // The close carries the figure's start as its point, which makes LastPoint correct for a
  // relative command that follows.
  AddPoint(TKvPathPointKind::ppClose, FStartPoint);
  Notify();
}

void TKvPathData::Clear() {
  FPathData.clear();
  Notify();
}

void TKvPathData::AddPolygon(const TKvPoints& Poly) {
  if (Poly.empty()) return;
  TUpdateScope update(*this);
  // A separator ends one polygon and starts the next (as FlattenToPolygon writes them): each
  // polygon becomes a figure of its own.
  ForEachPolygon(std::span<const TPointF>(Poly), [this](std::span<const TPointF> Run) {
    MoveTo(Run.front());
    // The last point is left to the branch below: when it repeats the first, ClosePath stands for
    // it. (0, 0), (4, 0), (0, 3), (0, 0) becomes a move, two lines and a close, while a run with
    // different ends stays open. A single point gives just a move.
    for (std::size_t i = 1; i + 1 < Run.size(); ++i) LineTo(Run[i]);
    if (Run.size() > 1) {
      if (Run.front() == Run.back())
        ClosePath();
      else
        LineTo(Run.back());
    }
  });
}

void TKvPathData::AddPolygons(const TKvPolygons& Poly) {
  // The scopes inside AddPolygon nest in this one, so the change event waits until the last
  // polygon is in.
  TUpdateScope update(*this);
  for (const auto& P : Poly) AddPolygon(P);
}

#if defined(KV_GFX_VCL)
void TKvPathData::AddPolygon(const TCanvasPoints& Poly) {
  if (Poly.empty()) return;
  TUpdateScope update(*this);
  ForEachPolygon(std::span<const TPoint>(Poly), [this](std::span<const TPoint> Run) {
    MoveTo(PointToKvPoint(Run.front()));
    // Unlike the float form, a repeated end point is written as a line as well, before the close.
    for (std::size_t i = 1; i < Run.size(); ++i) LineTo(PointToKvPoint(Run[i]));
    if (Run.front() == Run.back()) ClosePath();
  });
}

void TKvPathData::AddPolygons(const TPointPolygons& Poly) {
  TUpdateScope update(*this);
  for (const auto& P : Poly) AddPolygon(P);
}
#endif

// The corners run from top-left to top-right, bottom-right and bottom-left. This order sets the
// direction of winding, which counts under fmNonZero; a rectangle with Right < Left winds the
// other way.
void TKvPathData::AddRectangle(const TRectF& ARect) {
  BeginUpdate();
  MoveTo({ARect.Left, ARect.Top});
  LineTo({ARect.Right, ARect.Top});
  LineTo({ARect.Right, ARect.Bottom});
  LineTo({ARect.Left, ARect.Bottom});
  ClosePath();
  EndUpdate();
}

void TKvPathData::EndUpdate() {
  if (FUpdateCount <= 0) {
    // An unpaired call: keep the counter at 0 so later changes still notify.
    FUpdateCount = 0;
    return;
  }
  // Only the outermost call raises the event, and it does so even if nothing was changed in the
  // batch.
  if (--FUpdateCount == 0) Change();
}

// Whatever is derived from the points has to be dropped here; a cache added to the class needs its
// reset before the update counter is tested.
void TKvPathData::Change() {
  // The caches go on every change, also inside a batch, so that a reader in the middle of a
  // batch never sees the measures of the points before it; only the event waits.
  FRecalcBounds = true;
  FLength = 0;
  FDistances.clear();
  FPolygons.clear();
  FPolygonsValid = false;
  FHitIndex.reset();
  FHitTested = false;
  if (FUpdateCount > 0) return;
  if (FOnChanged) FOnChanged(this);
}

void TKvPathData::SetFillMode(TKvFillMode Value) {
  if (Value == FFillMode) return;
  FFillMode = Value;
#if !defined(KV_GFX_FMX)
  // The FMX build's change event follows the points only; the fill mode is no point change.
  Change();
#endif
}

// --- published properties and the "Path" stream property ---

const TEnumTypeInfo& TKvFillModeTypeInfo() {
  static constexpr const char16_t* Names[] = {u"fmEvenOdd", u"fmNonZero"};
  static const TEnumTypeInfo Info{u"TKvFillMode", Names};
  return Info;
}

// Data offers the path as text but is not stored, since the points are saved in binary form by
// DefineProperties.
const TPropList& TKvPathData::GetPropList() const {
  static const TPropList props({
      Property<TKvPathData>(u"FillMode", &TKvPathData::GetFillMode, &TKvPathData::SetFillMode)
          .Enum(TKvFillModeTypeInfo()),
      Property<TKvPathData>(
          u"FormatStr", [](TKvPathData* P) { return P->GetFormatStr(); },
          [](TKvPathData* P, String V) { P->SetFormatStr(V); })
          .Stored(&TKvPathData::IsFormatStrStored),
      Property<TKvPathData>(
          u"Data", [](TKvPathData* P) { return P->GetPathString(); },
          [](TKvPathData* P, String V) { P->SetPathString(V); })
          .Stored(false),
  });
  return props;
}

void TKvPathData::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The last argument keeps an empty path from writing a "Path" entry.
  Filer->DefineBinaryProperty(
      u"Path", [this](TStream* S) { ReadPath(S); }, [this](TStream* S) { WritePath(S); }, !FPathData.empty());
}

void TKvPathData::WritePath(TStream* Stream) const {
  // All points are checked before the first byte is written, so a failure leaves the stream as it
  // was. ReadPath would refuse such points.
  for (std::size_t k = 0; k < FPathData.size(); ++k)
    if (!std::isfinite(FPathData[k].Point.X) || !std::isfinite(FPathData[k].Point.Y))
      throw EWriteError(Format(u"Path point %d is not finite", {static_cast<Integer>(k)}));
  // The layout is a 32-bit count followed by the records, lowest byte first whatever the machine's
  // own order. Three points take 4 + 3 * 9 = 31 bytes.
  const auto N = static_cast<std::uint32_t>(FPathData.size());
  std::vector<std::uint8_t> Bytes(4 + FPathData.size() * kRecordSize);
  for (int i = 0; i < 4; ++i) Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(N >> (8 * i));
  std::size_t At = 4;
  for (const TKvPathPoint& P : FPathData) {
    Bytes[At++] = static_cast<std::uint8_t>(P.Kind);
    for (const Single V : {P.Point.X, P.Point.Y}) {
      std::uint32_t Bits = 0;
      std::memcpy(&Bits, &V, 4);
      for (int i = 0; i < 4; ++i) Bytes[At++] = static_cast<std::uint8_t>(Bits >> (8 * i));
    }
  }
  Stream->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

// Reads and checks everything in local variables and replaces FPathData only at the end, so an
// exception leaves the path as it was, though the stream has moved on.
void TKvPathData::ReadPath(TStream* Stream) {
  std::array<std::uint8_t, 4> Head{};
  Stream->ReadBuffer(Head.data(), 4);
  std::uint32_t U = 0;
  for (int i = 0; i < 4; ++i) U |= static_cast<std::uint32_t>(Head[static_cast<std::size_t>(i)]) << (8 * i);
  const auto N = static_cast<std::int32_t>(U);
  if (N < 0) throw EReadError(Format(u"Invalid path point count %d", {N}));
  const int64_t Present = Stream->GetSize() - Stream->GetPosition();
  // Compared before allocating, so a damaged count cannot ask for a huge buffer. The product is
  // taken in 64 bits because nine times a large count does not fit in 32.
  if (static_cast<int64_t>(N) * static_cast<int64_t>(kRecordSize) > Present)
    throw EReadError(Format(u"Path data holds %d points but only %d bytes follow", {N, Present}));
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(N) * kRecordSize);
  if (!Bytes.empty()) Stream->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  std::vector<TKvPathPoint> Points(static_cast<std::size_t>(N));
  std::size_t At = 0;
  int CurveRun = 0;
  for (std::size_t k = 0; k < Points.size(); ++k) {
    const std::uint8_t Kind = Bytes[At++];
    if (Kind > 3) throw EReadError(Format(u"Invalid path point kind %d at point %d", {Kind, static_cast<Integer>(k)}));
    Points[k].Kind = static_cast<TKvPathPointKind>(Kind);
    Single V[2];
    for (Single& F : V) {
      std::uint32_t Bits = 0;
      for (int i = 0; i < 4; ++i) Bits |= static_cast<std::uint32_t>(Bytes[At++]) << (8 * i);
      std::memcpy(&F, &Bits, 4);
    }
    if (!std::isfinite(V[0]) || !std::isfinite(V[1]))
      throw EReadError(Format(u"Path point %d is not finite", {static_cast<Integer>(k)}));
    SetPointOf(Points[k], {V[0], V[1]});
    if (Points[k].Kind == TKvPathPointKind::ppCurveTo) {
      // Counts the place within a curve as 1, 2, 0. Any other kind may follow only at 0: after six
      // curve points it is accepted, after five the counter is 2 and the stream is refused.
      CurveRun = (CurveRun + 1) % 3;
    } else if (CurveRun != 0) {
      throw EReadError(Format(u"Curve points do not come in threes at point %d", {static_cast<Integer>(k)}));
    }
  }
  if (CurveRun != 0) throw EReadError(u"Curve points do not come in threes at the end of the path");
  FPathData = std::move(Points);
  // The start belongs to the old points until this call; a ClosePath after loading would otherwise
  // go back to the wrong place.
  DeriveStartPoint();
  Change();
}

}  // namespace kv::gfx::KV_GFX_NS
