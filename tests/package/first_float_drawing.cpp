// The README's first float-canvas drawing: a bar, a circle filled over it at half opacity and
// a line of text on a bitmap with alpha, saved as PNG.
#include "graphics/KvGraphics.h"       // the graphics model, here in the float canvas's build
#include "graphics/fmx/KvFmxShapes.h"  // the float canvas's shapes, with an opacity
#include "platform/fmx/Bitmap.h"
using namespace kv;
using namespace kv::gfx::fmx;

int main() {
  kv::fmx::TBitmap bitmap(420, 240);  // transparent until painted; colours are 0xAARRGGBB
  kv::fmx::TCanvas* canvas = bitmap.GetCanvas();
  canvas->Clear(0xFFFFFFFF);
  canvas->GetFill()->SetColor(0xFF1E90FF);
  canvas->FillRect({20, 100, 400, 140}, 0, 0, kv::fmx::AllCorners, 1);

  canvas->GetFill()->SetColor(0xFFFF8C00);  // the circle lets half of the bar show through
  DrawShape(canvas, {140, 20, 280, 160}, nullptr, TKvShapeStyle::ssCircle, false, 0, 0, 0, 0.5f);

  canvas->GetFill()->SetColor(0xFF000000);  // text is drawn in the fill
  canvas->GetFont()->SetSize(20);
  canvas->FillText({20, 180, 400, 220}, u"Hello, float canvas", false, 1, {}, kv::fmx::TTextAlign::Leading);
  bitmap.SaveToFile(u"first_float_drawing.png");
}
