// The README's first drawing: a gradient, a bevelled shape, an arrow, a path from a path string
// and a text on a bitmap, saved as PNG.
#include "graphics/KvGraphics.h"     // the graphics model: paths, geometry, the shared drawing routines
#include "graphics/vcl/KvVclGraphics.h"  // the integer canvas's own routines and its canvas helper
#include "platform/vcl/Bitmap.h"
using namespace kv;
using namespace kv::gfx::vcl;

int main() {
  vcl::TBitmap bitmap(420, 240);  // an image with a Cairo canvas
  vcl::TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetBrush()->SetColor(0xFFFFFF);  // colours are 0xBBGGRR
  canvas->FillRect({0, 0, 420, 240});

  const TColor sunset[] = {0x3C14DC, 0x00A5FF, 0x00D7FF};
  LineGradient(canvas, {20, 20, 200, 110}, sunset, 2, 2, TGradientOrientation::diHorizontal, 1);

  canvas->GetBrush()->SetColor(0xE6D8AD);  // shapes fill with the brush and outline with the pen
  DrawShape(canvas, {230, 20, 320, 110}, TKvShapeType::sCircle, TKvShapeOrientation::soUp, true, 3);
  DrawArrow(canvas, 340, 65, 400, 65, 12, u"", {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, 3, 1);

  TKvPathData path;  // SVG path text; curves become polygons for the canvas
  path.SetPathString(u"M20,220 C60,130 140,130 180,220 Z");
  path.Flatten(0.25f);
  canvas->GetBrush()->SetColor(0x90EE90);
  for (const TKvPoints& polygon : path.ToPolygons()) TVclCanvasHelper(canvas).Polygon(polygon);

  canvas->GetFont()->SetHeight(-20);
  canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  canvas->TextOut(230, 170, u"Hello, kv");
  bitmap.SaveToFile(u"first_drawing.png");
}
