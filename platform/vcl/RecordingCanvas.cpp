/*
 * Turns drawing operations into a list of entries instead of pixels. The Do methods pass a name
 * and arguments to Record, which adds the drawing state in force and appends the entry; gradients
 * and paths then extend that entry through the returned reference. Log renders the list as text,
 * while CallsNamed picks out entries by name.
 */
#include "platform/vcl/RecordingCanvas.h"

#include "platform/rtl/CallText.h"
#include "platform/vcl/Bitmap.h"

namespace kv::vcl {

std::string TCanvasCall::ToString() const {
  return RecordedCallText(Name, Args, Points, Text, [](Int64 v) { return std::to_string(v); });
}

TRecordingCanvas::TRecordingCanvas(const TRect& ClipRect, const TTextMetrics* Metrics)
    : FClipRect(ClipRect), FMetrics(Metrics) {}

// The returned reference points into FCalls, so it holds only until the next Record or Clear. A
// caller that extends the entry must finish before recording again.
TCanvasCall& TRecordingCanvas::Record(const char16_t* Name, std::initializer_list<Int64> Args,
                                      std::span<const TPoint> Points, const String& Text) {
  TCanvasCall c;
  c.Name = Name;
  c.Args.assign(Args.begin(), Args.end());
  c.Points.assign(Points.begin(), Points.end());
  c.Text = Text;
  const TPen& pen = *GetPen();
  const TBrush& brush = *GetBrush();
  const TFont& font = *GetFont();
  // The settings are copied by value, so changing a tool later does not alter entries already
  // recorded.
  c.Pen = {pen.GetColor(), pen.GetWidth(), pen.GetStyle()};
  c.Brush = {brush.GetColor(), brush.GetStyle()};
  c.Font = {font.GetName(), font.GetHeight(), font.GetColor(), font.GetStyle(), font.GetOrientation()};
  c.PolyFillMode = GetPolyFillMode();
  FCalls.push_back(std::move(c));
  return FCalls.back();
}

std::vector<std::string> TRecordingCanvas::Log() const {
  std::vector<std::string> out;
  out.reserve(FCalls.size());
  for (const TCanvasCall& c : FCalls) out.push_back(c.ToString());
  return out;
}

// Returns copies, which stay valid after Clear or further recording.
std::vector<TCanvasCall> TRecordingCanvas::CallsNamed(StringView Name) const {
  std::vector<TCanvasCall> out;
  for (const TCanvasCall& c : FCalls)
    if (c.Name == Name) out.push_back(c);
  return out;
}

// Only the end point is recorded; the start point is dropped, so a comparison of entries cannot
// see it.
void TRecordingCanvas::DoLine(const TPoint&, const TPoint& To) { Record(u"LineTo", {To.X, To.Y}); }
void TRecordingCanvas::DoPolyline(std::span<const TPoint> Points) { Record(u"Polyline", {}, Points); }
void TRecordingCanvas::DoPolygon(std::span<const TPoint> Points) { Record(u"Polygon", {}, Points); }
void TRecordingCanvas::DoPolyBezier(std::span<const TPoint> Points) { Record(u"PolyBezier", {}, Points); }
void TRecordingCanvas::DoRectangle(const TRect& R) { Record(u"Rectangle", {R.Left, R.Top, R.Right, R.Bottom}); }
void TRecordingCanvas::DoEllipse(const TRect& R) { Record(u"Ellipse", {R.Left, R.Top, R.Right, R.Bottom}); }
void TRecordingCanvas::DoRoundRect(const TRect& R, Integer CX, Integer CY) {
  Record(u"RoundRect", {R.Left, R.Top, R.Right, R.Bottom, CX, CY});
}
void TRecordingCanvas::DoArc(TArcKind Kind, const TRect& R, const TPoint& Start, const TPoint& End) {
  // Any kind other than Arc and Chord is recorded as Pie.
  const char16_t* name = Kind == TArcKind::Arc ? u"Arc" : (Kind == TArcKind::Chord ? u"Chord" : u"Pie");
  Record(name, {R.Left, R.Top, R.Right, R.Bottom, Start.X, Start.Y, End.X, End.Y});
}
void TRecordingCanvas::DoFillRect(const TRect& R) { Record(u"FillRect", {R.Left, R.Top, R.Right, R.Bottom}); }
void TRecordingCanvas::DoFrameRect(const TRect& R) { Record(u"FrameRect", {R.Left, R.Top, R.Right, R.Bottom}); }
void TRecordingCanvas::DoTextOut(Integer X, Integer Y, const String& Text, const TRect* Clip, bool) {
  // A clip box selects the name TextRect and goes before the text position, giving six arguments
  // instead of two. The opaque flag is not recorded.
  if (Clip) Record(u"TextRect", {Clip->Left, Clip->Top, Clip->Right, Clip->Bottom, X, Y}, {}, Text);
  else Record(u"TextOut", {X, Y}, {}, Text);
}
void TRecordingCanvas::DoDrawText(const String& Text, const TRect& R, Cardinal Flags) {
  Record(u"DrawText", {R.Left, R.Top, R.Right, R.Bottom, Flags}, {}, Text);
}
void TRecordingCanvas::DoDraw(const TRect& Dest, const TBitmap& Bitmap, bool Stretch) {
  // A stretched draw keeps the whole destination box, a plain one only its top-left corner. Both
  // end with the bitmap's own size, not its pixels.
  if (Stretch) Record(u"StretchDraw", {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom, Bitmap.GetWidth(), Bitmap.GetHeight()});
  else Record(u"Draw", {Dest.Left, Dest.Top, Bitmap.GetWidth(), Bitmap.GetHeight()});
}
void TRecordingCanvas::DoGradientFill(std::span<const TTriVertex> Vertices,
                                      std::span<const TGradientTriangle> Triangles) {
  // Args takes four colour values per vertex, then three vertex indexes per triangle. With three
  // vertices and one triangle there are 3 points and 15 arguments, the indexes starting at
  // position 12.
  TCanvasCall& c = Record(u"GradientFill");
  for (const TTriVertex& v : Vertices) {
    c.Points.push_back({v.x, v.y});
    c.Args.insert(c.Args.end(), {v.Red, v.Green, v.Blue, v.Alpha});
  }
  for (const TGradientTriangle& t : Triangles) c.Args.insert(c.Args.end(), {t.Vertex1, t.Vertex2, t.Vertex3});
}
void TRecordingCanvas::DoPath(const TPath& Path, TPathDraw How) {
  const char16_t* name = How == TPathDraw::Stroke ? u"StrokePath" : (How == TPathDraw::Fill ? u"FillPath"
                                                                                              : u"StrokeAndFillPath");
  TCanvasCall& c = Record(name);
  // The path's elements: a kind code per element (0 move, 1 line, 2 Bezier, 3 close) and
  // their points in order.
  for (const TPathElement& e : Path) {
    c.Args.push_back(static_cast<Int64>(e.Kind));
    c.Points.insert(c.Points.end(), e.Points.begin(), e.Points.end());
  }
}
void TRecordingCanvas::DoNote(const char16_t* Name, std::span<const TPoint> Points) {
  // A single point goes into Args, so it prints as Name(3,4) rather than Name((3,4)); no points or
  // several stay in Points.
  if (Points.size() == 1) Record(Name, {Points[0].X, Points[0].Y});
  else Record(Name, {}, Points);
}

}  // namespace kv::vcl
