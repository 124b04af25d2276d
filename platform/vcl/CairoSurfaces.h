// The Cairo image-surface plumbing both bitmaps of the platform use (the VCL bitmap here and
// the FMX bitmap, whose library builds on this one): making a surface with a clear error when
// Cairo cannot, and writing a surface as PNG to a stream. Header-only, for sources that build
// with Cairo. Stateless functions: safe from any thread, as far as the surface and the stream.
#pragma once

#include <cairo.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace kv::cairosurfaces {

// A new image surface of the format and size; EOutOfMemory when Cairo cannot make it.
inline cairo_surface_t* NewImageSurface(cairo_format_t Format, Integer Width, Integer Height) {
  cairo_surface_t* s = cairo_image_surface_create(Format, Width, Height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw EOutOfMemory(String(u"Out of memory"));
  }
  return s;
}

// Cairo's PNG writer callback: the bytes go to the TStream passed as closure.
inline cairo_status_t WriteToStream(void* Closure, const unsigned char* Data, unsigned int Length) {
  try {
    static_cast<TStream*>(Closure)->WriteBuffer(Data, Length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Writes Surface as PNG to Stream; EWriteError when the stream fails.
inline void WritePng(cairo_surface_t* Surface, TStream* Stream) {
  if (cairo_surface_write_to_png_stream(Surface, WriteToStream, Stream) != CAIRO_STATUS_SUCCESS)
    throw EWriteError(String(u"Stream write error"));
}

}  // namespace kv::cairosurfaces
