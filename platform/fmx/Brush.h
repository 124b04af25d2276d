// The FMX brushes: TBrush paints an area (nothing, a solid alpha colour, a gradient of
// stops, or a bitmap) and TStrokeBrush paints outlines (a brush part plus thickness, cap,
// join and dash). Assign copies deeply: a brush's gradient stops and bitmap are copied, never
// shared. A stroke brush assigned from a stroke brush copies everything; assigned from a plain
// brush it copies only the brush part. Every change fires OnChanged once. One thread at a
// time per brush.
#pragma once

#include <memory>
#include <vector>

#include "platform/fmx/Types.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Persistent.h"

namespace kv::fmx {

class TBitmap;

enum class TBrushKind { None, Solid, Gradient, Bitmap, Resource };
enum class TGradientStyle { Linear, Radial };

// One stop: a colour at an offset from 0 (start) to 1 (stop).
struct TGradientPoint {
  TAlphaColor Color = TAlphaColors::Black;
  Single Offset = 0;
  bool operator==(const TGradientPoint&) const = default;
};

// Stops, style and geometry of a gradient. Linear gradients run from StartPosition to
// StopPosition, radial ones from RadialCenter (the centre) to the ellipse in the painted
// rectangle; all positions are fractions of the painted shape's bounds. A gradient without
// stops paints nothing; with one stop it paints that colour.
class TGradient : public TPersistent {
  KV_CLASS(TGradient, TPersistent)
 public:
  TGradient();

  const std::vector<TGradientPoint>& GetPoints() const { return FPoints; }
  Integer GetCount() const { return static_cast<Integer>(FPoints.size()); }
  void AddPoint(TAlphaColor Color, Single Offset);
  void ClearPoints();
  TGradientStyle GetStyle() const { return FStyle; }
  void SetStyle(TGradientStyle Value);
  TPointF GetStartPosition() const { return FStartPosition; }
  void SetStartPosition(const TPointF& Value);
  TPointF GetStopPosition() const { return FStopPosition; }
  void SetStopPosition(const TPointF& Value);
  // The centre of a radial gradient (the rotation centre of its radial transform).
  TPointF GetRadialCenter() const { return FRadialCenter; }
  void SetRadialCenter(const TPointF& Value);
  // The colour at Offset: stops sorted by offset, channels blended linearly between the two
  // around it, the end colours beyond them; transparent without stops.
  TAlphaColor InterpolateColor(Single Offset) const;

  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

 protected:
  void DoAssign(TPersistent* Source) override;
  void Change();

 private:
  std::vector<TGradientPoint> FPoints;
  TGradientStyle FStyle = TGradientStyle::Linear;
  TPointF FStartPosition{0, 0};
  TPointF FStopPosition{0, 1};
  TPointF FRadialCenter{0.5f, 0.5f};
  TNotifyEvent FOnChanged;
};

enum class TWrapMode { Tile, TileOriginal, TileStretch };

class TBrush : public TPersistent {
  KV_CLASS(TBrush, TPersistent)
 public:
  TBrush(TBrushKind AKind = TBrushKind::Solid, TAlphaColor AColor = TAlphaColors::White);
  ~TBrush() override;

  TBrushKind GetKind() const { return FKind; }
  void SetKind(TBrushKind Value);
  TAlphaColor GetColor() const { return FColor; }
  void SetColor(TAlphaColor Value);
  // The brush's own gradient; changes to it fire the brush's OnChanged.
  TGradient* GetGradient() const { return FGradient.get(); }
  void SetGradient(TGradient* Value) { FGradient->Assign(Value); }
  // The bitmap a bitmap brush paints (the brush's own copy; created on first use).
  TBitmap* GetBitmap();
  const TBitmap* GetBitmap() const { return FBitmap.get(); }
  void SetBitmap(const TBitmap* Value);
  TWrapMode GetWrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode Value);

  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

  // True when painting with this brush changes nothing: kind None, a transparent solid colour,
  // a gradient without stops or an empty bitmap.
  bool PaintsNothing() const;

 protected:
  // From any TBrush: kind, colour, gradient, bitmap and wrap mode.
  void DoAssign(TPersistent* Source) override;
  void AssignBrushPart(const TBrush& Source);
  void Change();

 private:
  TBrushKind FKind;
  TAlphaColor FColor;
  std::unique_ptr<TGradient> FGradient;
  std::unique_ptr<TBitmap> FBitmap;
  TWrapMode FWrapMode = TWrapMode::Tile;
  TNotifyEvent FOnChanged;
};

enum class TStrokeCap { Flat, Round };
enum class TStrokeJoin { Miter, Round, Bevel };
enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

class TStrokeBrush : public TBrush {
  KV_CLASS(TStrokeBrush, TBrush)
 public:
  TStrokeBrush(TBrushKind AKind = TBrushKind::Solid, TAlphaColor AColor = TAlphaColors::Black);

  Single GetThickness() const { return FThickness; }
  void SetThickness(Single Value);
  TStrokeCap GetCap() const { return FCap; }
  void SetCap(TStrokeCap Value);
  TStrokeJoin GetJoin() const { return FJoin; }
  void SetJoin(TStrokeJoin Value);
  TStrokeDash GetDash() const { return FDash; }
  void SetDash(TStrokeDash Value);
  // The dash pattern in multiples of the thickness (empty for a solid stroke).
  std::vector<Single> DashArray() const;

 protected:
  // From a stroke brush: everything; from a plain brush: the brush part only.
  void DoAssign(TPersistent* Source) override;

 private:
  Single FThickness = 1;
  TStrokeCap FCap = TStrokeCap::Flat;
  TStrokeJoin FJoin = TStrokeJoin::Miter;
  TStrokeDash FDash = TStrokeDash::Solid;
};

}  // namespace kv::fmx
