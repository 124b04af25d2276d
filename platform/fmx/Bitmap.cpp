/*
 * Holds an image in a Cairo ARGB32 surface whose stored colours are premultiplied by alpha, while
 * callers pass and receive straight colours. The surface is null exactly when the bitmap is empty,
 * and the pixel, clear, save and copy methods test for that first. Direct pixel access is
 * bracketed by Cairo's flush and mark-dirty calls.
 */
#include "platform/fmx/Bitmap.h"

#include <cairo.h>

#include <cstring>

#include "platform/fmx/CairoCanvas.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/CairoSurfaces.h"

namespace kv::fmx {

namespace {
// The stride is in bytes and may exceed the width times 4, so the row is found in bytes before X
// counts whole pixels. Nothing is checked here: callers must test the range and flush.
uint32_t* PixelAt(cairo_surface_t* s, Integer X, Integer Y) {
  unsigned char* row =
      cairo_image_surface_get_data(s) + static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(s));
  return reinterpret_cast<uint32_t*>(row) + X;
}
}  // namespace

struct TBitmap::TImpl {
  cairo_surface_t* Surface = nullptr;
  ~TImpl() { Reset(nullptr); }
  // Takes over the caller's reference to s and drops the old one first, so s must not be the
  // surface already held.
  void Reset(cairo_surface_t* s) {
    if (Surface) cairo_surface_destroy(Surface);
    Surface = s;
  }
};

TBitmap::TBitmap() : FImpl(std::make_unique<TImpl>()) {}

TBitmap::TBitmap(Integer AWidth, Integer AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

// Defined here because the unique_ptr members need the complete types to delete. FCanvas is
// declared after FImpl, so the canvas goes before the surface.
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  if (AWidth <= 0 || AHeight <= 0) {
    FImpl->Reset(nullptr);
    FWidth = FHeight = 0;
    return;
  }
  // The product is taken in 64 bits and checked apart from the sides. With the default limit of
  // 67108864 pixels, 8192 x 8192 just fits and 8192 x 8193 raises, though both sides are allowed.
  // The old image is still in place when this raises.
  if (AWidth > MaxSide || AHeight > MaxSide || Int64{AWidth} * AHeight > FMaxPixels)
    throw EBitmapSizeTooBig(Format(u"Bitmap size too big (%d x %d)", {AWidth, AHeight}));
  FImpl->Reset(cairosurfaces::NewImageSurface(CAIRO_FORMAT_ARGB32, AWidth, AHeight));
  FWidth = AWidth;
  FHeight = AHeight;
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCairoCanvas>(*this);
  return FCanvas.get();
}

void* TBitmap::GetSurfaceHandle() const { return FImpl->Surface; }

TAlphaColor TBitmap::GetPixel(Integer X, Integer Y) const {
  if (!FImpl->Surface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return TAlphaColors::Null;
  cairo_surface_flush(FImpl->Surface);
  const uint32_t px = *PixelAt(FImpl->Surface, X, Y);
  const uint32_t a = px >> 24;
  if (a == 0) return TAlphaColors::Null;
  // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 +
  // 64) / 128 = 128. The cap covers a stored channel greater than its alpha, which would exceed
  // 255.
  auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return TAlphaColorRec{static_cast<uint8_t>(a), un((px >> 16) & 0xFF), un((px >> 8) & 0xFF), un(px & 0xFF)}.Color();
}

void TBitmap::SetPixel(Integer X, Integer Y, TAlphaColor Color) {
  if (!FImpl->Surface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  cairo_surface_flush(FImpl->Surface);
  const auto c = TAlphaColorRec::From(Color);
  // Premultiplies with rounding: 128 at alpha 128 gives (16384 + 127) / 255 = 64, which GetPixel
  // turns back into 128. At low alpha the colour is lost: 100 at alpha 1 is stored as 0.
  auto pre = [&c](uint8_t v) { return (uint32_t{v} * c.A + 127) / 255; };
  *PixelAt(FImpl->Surface, X, Y) = (uint32_t{c.A} << 24) | (pre(c.R) << 16) | (pre(c.G) << 8) | pre(c.B);
  // Cairo must be told of pixels written behind its back, or it may go on using cached contents.
  cairo_surface_mark_dirty(FImpl->Surface);
}

void TBitmap::Clear(TAlphaColor Color) {
  if (!FImpl->Surface) return;
  GetCanvas()->Clear(Color);
}

void TBitmap::SaveToFile(const String& FileName) const {
  if (!FImpl->Surface) throw EInvalidOperation(String(u"Cannot save an empty bitmap"));
  WriteFileAtomically(FileName, [this](TStream* Stream) {
    cairosurfaces::WritePng(FImpl->Surface, Stream);
  });
}

void TBitmap::DoAssign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (!b->FImpl->Surface) {
      SetSize(0, 0);
      return;
    }
    // The copy is finished before Reset drops the old surface, so assigning a bitmap to itself
    // works. The pixel limit is not taken from the source.
    cairo_surface_t* s = cairosurfaces::NewImageSurface(CAIRO_FORMAT_ARGB32, b->FWidth, b->FHeight);
    cairo_t* cr = cairo_create(s);
    // SOURCE replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, b->FImpl->Surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    FImpl->Reset(s);
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    return;
  }
  TPersistent::DoAssign(Source);
}

}  // namespace kv::fmx
