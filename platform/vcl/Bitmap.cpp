/*
 * Keeps an image as an opaque Cairo surface and reads, writes and copies it. Resizing, loading and
 * assigning each finish a new surface before Adopt frees the old one and sets the size with it, so
 * a failure on the way leaves the bitmap as it was. An image with a zero side has no surface, and
 * the pixel and save methods test for that. Loading inspects the first bytes itself, then winds
 * the stream back for Cairo's decoder.
 */
#include "platform/vcl/Bitmap.h"

#include <cairo.h>

#include <cstring>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/CairoSurfaces.h"

namespace kv::vcl {

namespace {

cairo_surface_t* AsSurface(void* p) { return static_cast<cairo_surface_t*>(p); }

// The white paint gives new bitmaps their background and loaded images the colour under their
// transparent parts. The caller owns the returned surface.
cairo_surface_t* NewWhiteSurface(Integer w, Integer h) {
  cairo_surface_t* s = cairosurfaces::NewImageSurface(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

// An RGB24 pixel is a native 32-bit word with red in bits 16 to 23 and blue in the lowest eight.
uint32_t ToPixel(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return (uint32_t{GetRValue(rgb)} << 16) | (uint32_t{GetGValue(rgb)} << 8) | GetBValue(rgb);
}

// Cairo's PNG reader callback: the bytes come from the TStream passed as closure.
cairo_status_t ReadFromStream(void* closure, unsigned char* data, unsigned int length) {
  try {
    static_cast<TStream*>(closure)->ReadBuffer(data, length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    // An exception must not unwind through Cairo's C code, so it becomes a status that the decoder
    // hands back.
    return CAIRO_STATUS_READ_ERROR;
  }
}

[[noreturn]] void BadImage(const char16_t* why) {
  throw EInvalidGraphic(Format(u"Invalid PNG image: %s", {String(why)}));
}

// PNG stores its numbers with the high byte first: 00 00 01 2C becomes 300.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

struct TBitmap::TImpl {
  cairo_surface_t* Surface = nullptr;
  ~TImpl() {
    if (Surface) cairo_surface_destroy(Surface);
  }
};

TBitmap::TBitmap() : FImpl(std::make_unique<TImpl>()) {}

TBitmap::TBitmap(Integer AWidth, Integer AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() = default;

// The product is taken in 64 bits. With the default limit 32767 x 2048 passes (67,106,816 pixels)
// and 32767 x 2049 does not. A zero side is allowed.
void TBitmap::CheckSize(Int64 AWidth, Int64 AHeight) const {
  if (AWidth < 0 || AHeight < 0 || AWidth > MaxSide || AHeight > MaxSide || AWidth * AHeight > FMaxPixels)
    throw EInvalidGraphic(Format(u"Invalid bitmap size %d x %d", {AWidth, AHeight}));
}

void TBitmap::Adopt(void* Surface, Integer AWidth, Integer AHeight) {
  if (FImpl->Surface) cairo_surface_destroy(FImpl->Surface);
  FImpl->Surface = AsSurface(Surface);
  FWidth = AWidth;
  FHeight = AHeight;
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  CheckSize(AWidth, AHeight);
  // A size of 100 x 0 is kept without a surface, so SetWidth(100) followed by SetHeight(50) on an
  // empty bitmap ends at 100 x 50.
  Adopt(AWidth > 0 && AHeight > 0 ? NewWhiteSurface(AWidth, AHeight) : nullptr, AWidth, AHeight);
}

TCanvas* TBitmap::GetCanvas() {
  // The canvas refers to this bitmap and asks for the surface at each operation, so it stays
  // usable after a resize.
  if (!FCanvas) FCanvas = std::make_unique<TCairoCanvas>(*this);
  return FCanvas.get();
}

void* TBitmap::GetSurfaceHandle() const { return FImpl->Surface; }

TColor TBitmap::GetPixel(Integer X, Integer Y) const {
  if (!FImpl->Surface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  cairo_surface_flush(FImpl->Surface);
  const unsigned char* row = cairo_image_surface_get_data(FImpl->Surface) +
                             static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(FImpl->Surface));
  uint32_t px;
  std::memcpy(&px, row + static_cast<size_t>(X) * 4, 4);
  return RGB(static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px));
}

void TBitmap::SetPixel(Integer X, Integer Y, TColor Color) {
  if (!FImpl->Surface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  // Pending drawing must reach the memory before it is changed directly, and Cairo must be told of
  // the change afterwards.
  cairo_surface_flush(FImpl->Surface);
  unsigned char* row = cairo_image_surface_get_data(FImpl->Surface) +
                       static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(FImpl->Surface));
  const uint32_t px = ToPixel(Color);
  std::memcpy(row + static_cast<size_t>(X) * 4, &px, 4);
  cairo_surface_mark_dirty(FImpl->Surface);
}

void TBitmap::SaveToStream(TStream* Stream) const {
  // PNG has no empty image.
  if (!FImpl->Surface) throw EInvalidGraphic(String(u"Cannot save an empty bitmap"));
  cairosurfaces::WritePng(FImpl->Surface, Stream);
}

void TBitmap::LoadFromStream(TStream* Stream) {
  // Check the signature and the header's size before the decoder takes any memory.
  const int64_t start = Stream->GetPosition();
  unsigned char head[24];
  // These 24 bytes are the 8-byte signature, the header chunk's length and name (4 each), then
  // width and height (4 each).
  if (Stream->Read(head, sizeof head) != static_cast<int64_t>(sizeof head)) BadImage(u"the data is too short");
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, kSignature, 8) != 0) BadImage(u"no PNG signature");
  if (std::memcmp(head + 12, "IHDR", 4) != 0) BadImage(u"no header chunk");
  const Int64 w = BigEndian32(head + 16), h = BigEndian32(head + 20);
  if (w == 0 || h == 0 || w > MaxSide || h > MaxSide || w * h > FMaxPixels)
    throw EInvalidGraphic(Format(u"Invalid bitmap size %d x %d", {w, h}));
  // The decoder expects the signature again, so the stream must be able to seek.
  Stream->SetPosition(start);
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadFromStream, Stream);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    BadImage(u"the data cannot be decoded");
  }
  // Flatten onto white (drops any alpha) into the bitmap's own opaque format.
  const Integer iw = cairo_image_surface_get_width(png), ih = cairo_image_surface_get_height(png);
  cairo_surface_t* s;
  try {
    s = NewWhiteSurface(iw, ih);
  } catch (...) {
    cairo_surface_destroy(png);
    throw;
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  Adopt(s, iw, ih);
}

void TBitmap::SaveToFile(const String& FileName) const {
  WriteFileAtomically(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

void TBitmap::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead);
  LoadFromStream(&stream);
}

void TBitmap::DoAssign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (!b->FImpl->Surface) {
      Adopt(nullptr, b->FWidth, b->FHeight);
      return;
    }
    // Copying before Adopt also makes assigning a bitmap to itself work: the old pixels are read
    // before they are freed.
    cairo_surface_t* s = NewWhiteSurface(b->FWidth, b->FHeight);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, b->FImpl->Surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Adopt(s, b->FWidth, b->FHeight);
    return;
  }
  TPersistent::DoAssign(Source);
}

}  // namespace kv::vcl
