/*
 * Each drawing hook goes through Record, which copies the canvas state in force into a new
 * TCanvasCall at the end of FCalls; hooks with points or text then add them through the reference
 * they get back. Since an entry holds copies, changing a brush or the matrix afterwards leaves
 * earlier entries as they were. Log and CallsNamed build their results from that list without
 * changing it.
 */
#include "platform/fmx/RecordingCanvas.h"

#include <charconv>

#include "platform/fmx/Bitmap.h"
#include "platform/rtl/CallText.h"

namespace kv::fmx {

namespace {
// A Single widened to double shows its full value: 0.1f comes out as 0.10000000149011612, so
// expected texts are easiest to write with values such as 0.5. The longest double takes 24
// characters, which fits the buffer.
std::string Num(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

TBrushSnapshot SnapshotOf(const TBrush& Brush) {
  // The gradient is read whatever the brush kind, so two solid brushes that differ only in their
  // gradient give unequal snapshots.
  const TGradient& g = *Brush.GetGradient();
  return {Brush.GetKind(), Brush.GetColor(), g.GetStyle(), g.GetPoints(), g.GetStartPosition(), g.GetStopPosition(),
          g.GetRadialCenter()};
}

TStrokeSnapshot SnapshotOf(const TStrokeBrush& Stroke) {
  // The cast picks the TBrush overload; without it this function would call itself.
  return {SnapshotOf(static_cast<const TBrush&>(Stroke)), Stroke.GetThickness(), Stroke.GetCap(), Stroke.GetJoin(),
          Stroke.GetDash()};
}

std::string TCanvasCall::ToString() const {
  std::string s = RecordedCallText(Name, Args, Points, Text, [](double v) { return Num(v); });
  if (Opacity < 1) s += "@" + Num(Opacity);
  return s;
}

TRecordingCanvas::TRecordingCanvas(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight) {}

// The reference is good only until the next Record or Clear, since push_back may move the entries;
// a hook must finish with it before anything else is recorded.
TCanvasCall& TRecordingCanvas::Record(const char16_t* Name, Single Opacity, std::initializer_list<double> Args) {
  TCanvasCall c;
  c.Name = Name;
  c.Args.assign(Args.begin(), Args.end());
  c.Opacity = Opacity;
  c.Fill = SnapshotOf(*GetFill());
  c.Stroke = SnapshotOf(*GetStroke());
  c.FontFamily = GetFont()->GetFamily();
  c.FontSize = GetFont()->GetSize();
  c.Matrix = GetMatrix();
  c.Clip = GetClipState();
  c.FillRule = GetFillRule();
  FCalls.push_back(std::move(c));
  return FCalls.back();
}

std::vector<std::string> TRecordingCanvas::Log() const {
  std::vector<std::string> r;
  for (const TCanvasCall& c : FCalls) r.push_back(c.ToString());
  return r;
}

std::vector<TCanvasCall> TRecordingCanvas::CallsNamed(StringView Name) const {
  std::vector<TCanvasCall> r;
  for (const TCanvasCall& c : FCalls)
    if (c.Name == Name) r.push_back(c);
  return r;
}

// A double holds any 32-bit colour exactly; opaque black is recorded as 4278190080.
void TRecordingCanvas::DoClear(TAlphaColor Color) { Record(u"Clear", 1, {static_cast<double>(Color)}); }

void TRecordingCanvas::DoDrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) {
  TCanvasCall& c = Record(u"DrawLine", AOpacity);
  c.Points = {APt1, APt2};
}

void TRecordingCanvas::DoShape(const char16_t* Name, const TPathData& Path, bool /*Fill*/, Single AOpacity,
                               std::initializer_list<double> Args, const TPolygon* Points) {
  TCanvasCall& c = Record(Name, AOpacity, Args);
  // A given polygon wins. Without one, the path is copied with its kinds only if there are no
  // arguments; otherwise the arguments alone stand for the shape.
  if (Points) {
    c.Points = *Points;
  } else if (Args.size() == 0) {
    for (const TPathPoint& p : Path.Points()) {
      c.Points.push_back(p.Point);
      c.Kinds.push_back(p.Kind);
    }
  }
}

void TRecordingCanvas::DoFillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                                  const TFillTextFlags& Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign) {
  TCanvasCall& c = Record(u"FillText", AOpacity,
                          {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, WordWrap ? 1.0 : 0.0,
                           static_cast<double>(Flags.Bits()), static_cast<double>(ATextAlign),
                           static_cast<double>(AVTextAlign)});
  c.Text = AText;
}

void TRecordingCanvas::DoDrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect,
                                    Single AOpacity, bool HighSpeed) {
  // Only the bitmap's size is kept, not its pixels, so two bitmaps of equal size record alike.
  Record(u"DrawBitmap", AOpacity,
         {SrcRect.Left, SrcRect.Top, SrcRect.Right, SrcRect.Bottom, DstRect.Left, DstRect.Top, DstRect.Right,
          DstRect.Bottom, HighSpeed ? 1.0 : 0.0, static_cast<double>(ABitmap.GetWidth()),
          static_cast<double>(ABitmap.GetHeight())});
}

void TRecordingCanvas::DoNote(const char16_t* Name) { Record(Name, 1); }

}  // namespace kv::fmx
