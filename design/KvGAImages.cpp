#include "design/KvGAImages.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Canvas.h"

namespace kv {

namespace {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;

constexpr TColor Rgb(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }

constexpr TColor Ink = Rgb(40, 40, 60);
constexpr TColor GeneA = Rgb(220, 70, 60);
constexpr TColor GeneB = Rgb(60, 140, 220);
constexpr TColor Leaf = Rgb(70, 170, 90);
constexpr TColor Root = Rgb(240, 180, 40);
constexpr TColor VariantTint = Rgb(170, 90, 200);

void Tools(TCanvas& C, TColor PenColor, TColor BrushColor) {
  C.GetPen()->SetColor(PenColor);
  C.GetPen()->SetWidth(1);
  C.GetBrush()->SetColor(BrushColor);
}

// A chromosome: a strip of bits, each a coloured cell, under a wavy helix.
void DrawChromosome(TCanvas& C) {
  const bool bits[] = {true, false, true, true, false, true, false, false, true, true};
  for (int i = 0; i < 10; ++i) {
    Tools(C, Ink, bits[i] ? GeneA : GeneB);
    C.Rectangle(2 + i * 2, 14, 4 + i * 2 + 1, 21);
  }
  Tools(C, Ink, Ink);
  const TPoint wave[] = {{2, 8}, {6, 4}, {10, 8}, {14, 12}, {18, 8}, {22, 4}};
  C.Polyline(wave);
  const TPoint wave2[] = {{2, 8}, {6, 12}, {10, 8}, {14, 4}, {18, 8}, {22, 12}};
  C.Polyline(wave2);
}

// A program tree: a root with two branches and leaves; Arity 2 draws a strict binary tree.
void DrawTree(TCanvas& C, TColor RootColor, bool Binary) {
  Tools(C, Ink, Ink);
  C.MoveTo(12, 6);
  C.LineTo(6, 13);
  C.MoveTo(12, 6);
  C.LineTo(18, 13);
  C.MoveTo(6, 13);
  C.LineTo(3, 20);
  C.MoveTo(6, 13);
  C.LineTo(9, 20);
  if (!Binary) {
    C.MoveTo(12, 6);
    C.LineTo(12, 13);
  }
  Tools(C, Ink, RootColor);
  C.Ellipse(9, 2, 16, 9);
  Tools(C, Ink, Leaf);
  C.Ellipse(3, 10, 10, 17);
  C.Ellipse(15, 10, 22, 17);
  C.Ellipse(0, 17, 6, 23);
  C.Ellipse(7, 17, 13, 23);
  if (!Binary) C.Ellipse(10, 11, 15, 16);
}

// The run arrow of an executor, at the bottom right.
void DrawRun(TCanvas& C) {
  Tools(C, Ink, GeneA);
  const TPoint arrow[] = {{15, 15}, {23, 19}, {15, 23}};
  C.Polygon(arrow);
}

// The splash line: the chromosome on a tinted field with the tree's root above it.
void DrawSplash(TCanvas& C) {
  Tools(C, Rgb(20, 40, 80), Rgb(230, 238, 250));
  C.Rectangle(0, 0, KvPaletteImageSize, KvPaletteImageSize);
  DrawChromosome(C);
  Tools(C, Ink, Root);
  C.Ellipse(17, 1, 23, 7);
}

std::unique_ptr<TBitmap> Draw(size_t Index) {
  auto bitmap = std::make_unique<TBitmap>(KvPaletteImageSize, KvPaletteImageSize);
  TCanvas& c = *bitmap->GetCanvas();
  switch (Index) {
    case 0: DrawSplash(c); break;
    case 1: DrawChromosome(c); break;
    case 2: DrawTree(c, Root, false); break;
    case 3: DrawTree(c, VariantTint, false); break;
    case 4: DrawTree(c, Root, true); break;
    case 5: DrawTree(c, Root, false); DrawRun(c); break;
    case 6: DrawTree(c, VariantTint, false); DrawRun(c); break;
    default: DrawTree(c, Rgb(160, 160, 160), false); break;
  }
  return bitmap;
}

}  // namespace

std::unique_ptr<vcl::TBitmap> LoadKvResource(StringView Name) {
  for (size_t i = 0; i < KvResourceNames.size(); ++i)
    if (SameText(Name, KvResourceNames[i])) return Draw(i);
  return nullptr;
}

}  // namespace kv
