// The stand-in VCL canvas: integer coordinates, a pen, a brush and a font whose changes the
// canvas follows, and the drawing operations with the platform's pixel rules:
//   - right and bottom edges are exclusive: Rectangle(0, 0, 10, 10) covers pixels 0..9;
//   - a line excludes its end pixel, and a polyline its last one;
//   - with a clear pen, Rectangle, Ellipse, RoundRect, Chord, Pie and Polygon-style shapes
//     fill one pixel less on the right and bottom (the shape the missing outline would close);
//   - Arc, Chord and Pie take a bounding box and two radial points and run counter-clockwise
//     on the screen from the ray through the first point to the ray through the second; equal
//     rays give the whole ellipse;
//   - between BeginPath and EndPath the line and curve calls build a path instead of drawing,
//     which StrokePath, FillPath or StrokeAndFillPath then draws (with PolyFillMode) and ends;
//   - text is placed by the top-left of its cell; with a solid brush its background is filled.
// Descendants draw (the Cairo canvas of a TBitmap) or record (TRecordingCanvas). The base keeps
// the pen position and the path bracket. One thread at a time per canvas.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/TextMetrics.h"

namespace kv::vcl {

class TBitmap;

// The fill rule of polygons and paths.
enum class TPolyFillMode { pfAlternate, pfWinding };

// A vertex of a gradient triangle: position and 16-bit colour channels ($FF00 is full).
struct TTriVertex {
  Integer x = 0;
  Integer y = 0;
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0;
};
struct TGradientTriangle {
  uint32_t Vertex1 = 0;
  uint32_t Vertex2 = 0;
  uint32_t Vertex3 = 0;
};

// DrawText flags.
inline constexpr Cardinal DT_TOP = 0x0;
inline constexpr Cardinal DT_LEFT = 0x0;
inline constexpr Cardinal DT_CENTER = 0x1;
inline constexpr Cardinal DT_RIGHT = 0x2;
inline constexpr Cardinal DT_VCENTER = 0x4;
inline constexpr Cardinal DT_BOTTOM = 0x8;
inline constexpr Cardinal DT_WORDBREAK = 0x10;
inline constexpr Cardinal DT_SINGLELINE = 0x20;
inline constexpr Cardinal DT_EXPANDTABS = 0x40;
inline constexpr Cardinal DT_NOCLIP = 0x100;
inline constexpr Cardinal DT_CALCRECT = 0x400;
inline constexpr Cardinal DT_NOPREFIX = 0x800;

// The angle in degrees (0 to 360, counter-clockwise on the screen, 0 pointing right) of the
// ray from the centre of Box through (X, Y), measured on the ellipse inscribed in Box: the box
// is first scaled to a square, so the corner of a 200 x 100 box lies at 45 degrees.
double RadialAngle(const TRect& Box, Integer X, Integer Y);

// One laid-out line of DrawText: its text and where it starts.
struct TTextLine {
  String Text;
  Integer X = 0;
  Integer Y = 0;
};

class TCanvas : public TPersistent {
  KV_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  TPen* GetPen() const { return FPen.get(); }
  TBrush* GetBrush() const { return FBrush.get(); }
  TFont* GetFont() const { return FFont.get(); }
  // Copy the tool's settings (the canvas keeps its own objects).
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  const TPoint& GetPenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }
  TPolyFillMode GetPolyFillMode() const { return FPolyFillMode; }
  void SetPolyFillMode(TPolyFillMode Value) { FPolyFillMode = Value; }
  // The drawable area: the whole surface.
  virtual TRect GetClipRect() const = 0;
  // The engine that measures text for this canvas.
  virtual const TTextMetrics& GetTextMetrics() const = 0;
  // Fires when a drawing operation changed the canvas.
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  // Lines and curves. MoveTo, LineTo and PolyBezierTo move the pen position; inside a path
  // bracket they (and Polyline, Polygon, PolyBezier) add to the path.
  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Polyline(std::span<const TPoint> Points);
  void Polygon(std::span<const TPoint> Points);
  // A start point and three points per cubic segment; a count other than 1 + 3n draws nothing.
  void PolyBezier(std::span<const TPoint> Points);
  // Three points per segment, from the pen position; it ends at the last point.
  void PolyBezierTo(std::span<const TPoint> Points);

  // Shapes in a bounding box, outlined with the pen and filled with the brush. The box is
  // normalised first.
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // X3 and Y3 are the width and height of the corner ellipses.
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void RoundRect(const TRect& R, Integer CX, Integer CY) { RoundRect(R.Left, R.Top, R.Right, R.Bottom, CX, CY); }
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  // The brush only, exactly over R (nothing with a clear brush).
  void FillRect(const TRect& R);
  // A one-pixel frame inside R in the brush's colour.
  void FrameRect(const TRect& R);

  // Text. TextOut moves the pen position to the end of the text.
  void TextOut(Integer X, Integer Y, const String& Text);
  // Text at (X, Y) clipped to R; a solid brush fills R first.
  void TextRect(const TRect& R, Integer X, Integer Y, const String& Text);
  // Formatted text in R (the DT_ flags: alignment, vertical centring and bottom alignment of
  // a single line, word breaks, no prefix, no clip, measuring only with DT_CALCRECT, which
  // sets R's right and bottom). Without DT_NOPREFIX "&&" shows "&" and a lone "&" is dropped.
  // Returns the height of the text.
  Integer DrawText(const String& Text, TRect& R, Cardinal Flags);
  TSize TextExtent(const String& Text) const;
  Integer TextWidth(const String& Text) const { return TextExtent(Text).cx; }
  Integer TextHeight(const String& Text) const { return TextExtent(Text).cy; }

  // Bitmaps: at their own size with the top-left at (X, Y), or stretched into R.
  void Draw(Integer X, Integer Y, const TBitmap& Bitmap);
  void StretchDraw(const TRect& R, const TBitmap& Bitmap);

  // Triangles whose colours blend between their vertices.
  void GradientFill(std::span<const TTriVertex> Vertices, std::span<const TGradientTriangle> Triangles);

  // The path bracket.
  void BeginPath();
  void EndPath();
  void CloseFigure();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();
  bool InPath() const { return FPathOpen; }

  // Laid-out lines of DrawText (used by the descendants and tests).
  std::vector<TTextLine> LayoutText(const String& Text, const TRect& R, Cardinal Flags) const;

 protected:
  // One element of a path.
  struct TPathElement {
    enum class TKind { Move, Line, Bezier, Close } Kind;
    std::vector<TPoint> Points;  // one point, or three for a Bezier
  };
  using TPath = std::vector<TPathElement>;
  enum class TPathDraw { Stroke, Fill, StrokeAndFill };
  // A shape of the Arc family.
  enum class TArcKind { Arc, Chord, Pie };

  // What descendants implement. Coordinates arrive as given (boxes normalised).
  virtual void DoLine(const TPoint& From, const TPoint& To) = 0;
  virtual void DoPolyline(std::span<const TPoint> Points) = 0;
  virtual void DoPolygon(std::span<const TPoint> Points) = 0;
  virtual void DoPolyBezier(std::span<const TPoint> Points) = 0;
  virtual void DoRectangle(const TRect& R) = 0;
  virtual void DoEllipse(const TRect& R) = 0;
  virtual void DoRoundRect(const TRect& R, Integer CX, Integer CY) = 0;
  virtual void DoArc(TArcKind Kind, const TRect& R, const TPoint& Start, const TPoint& End) = 0;
  virtual void DoFillRect(const TRect& R) = 0;
  virtual void DoFrameRect(const TRect& R) = 0;
  virtual void DoTextOut(Integer X, Integer Y, const String& Text, const TRect* Clip, bool Opaque) = 0;
  virtual void DoDrawText(const String& Text, const TRect& R, Cardinal Flags) = 0;
  virtual void DoDraw(const TRect& Dest, const TBitmap& Bitmap, bool Stretch) = 0;
  virtual void DoGradientFill(std::span<const TTriVertex> Vertices, std::span<const TGradientTriangle> Triangles) = 0;
  virtual void DoPath(const TPath& Path, TPathDraw How) = 0;
  // Calls that change nothing on the surface but are worth seeing (the recording canvas logs
  // them): MoveTo, the path bracket's BeginPath, EndPath and CloseFigure.
  virtual void DoNote(const char16_t* /*Name*/, std::span<const TPoint> /*Points*/) {}

  void Changed();

 private:
  void AddToPath(TPathElement::TKind Kind, std::span<const TPoint> Points);
  void FinishPath(TPathDraw How);

  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TFont> FFont;
  TPoint FPenPos;
  TPolyFillMode FPolyFillMode = TPolyFillMode::pfAlternate;
  bool FPathOpen = false;
  TPath FPath;
  TNotifyEvent FOnChange;
};

}  // namespace kv::vcl
