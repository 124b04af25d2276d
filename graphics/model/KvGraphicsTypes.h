// The graphics model's shared types: point, polygon and colour arrays, the enumerations and
// sets of the drawing routines, the rectangle events, the exception class, the constant
// tables (gradient steps, 3-D shape styles, the polygon separator, the identity matrix, the
// eleven colour lists) and the US-English number format that every float written or read as
// text by the graphics model goes through.
//
// Number text. Floats become text with the platform's FloatToStr, FormatFloat and StrToFloat
// given USFormatSettings(): "." as the decimal separator whatever the process's settings,
// built on to_chars/from_chars (never the C locale), and a read must consume the whole text.
// The choices where a text is open are pinned by the tests:
//   - FloatToStr writes 15 significant digits without trailing zeros; a Single is widened
//     first, so 0.1f gives "0.100000001490116";
//   - negative zero is written "0", also when a pattern rounds a small negative value to zero;
//   - the exponent form starts where 15 digits no longer hold the integer part ("1E15", and
//     "1.23456789012346E15" for 1234567890123456, while 999999999999999 stays as it is) and
//     below 0.00001 (0.00001 stays "0.00001", 0.000001 is "1E-6");
//   - a pattern ("0.##") rounds the 15-digit text with halves away from zero: 1.25 -> "1.3".
// The tables are constants and USFormatSettings is built once and never changed: everything
// here is safe to read from any thread.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "common/KvConstants.h"
#include "graphics/model/KvGraphicsFlavour.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::KV_GFX_NS {

// Arrays. The growable ones own their elements by value.
using TKvPoints = std::vector<TPointF>;          // a float polygon
using TKvPolygons = std::vector<TKvPoints>;       // several float polygons, one per figure
using TPointPolygons = std::vector<TCanvasPoints>;  // several canvas polygons
#if defined(KV_GFX_VCL)
using TKvCubicBezier = std::array<TPointF, 4>;    // start, control 1, control 2, end
#else
using TPoints = TKvPoints;                         // the FMX name of the float polygon
#endif
using TColors = std::vector<TColor>;
using TColorList = std::array<TColor, 10>;
using TGradientDirDeltas = std::array<Integer, 8>;

enum class TGradientOrientation { diHorizontal, diVertical };
enum class TGradientDirection { gdDownRight, gdDown, gdDownLeft, gdRight, gdLeft, gdUpRight, gdUp, gdUpLeft };
enum class TKvShapeStyle {
  ssRectangle, ssEllipse, ssImage, ssDiamond, ssLeftTriangle, ssRightTriangle, ssUpTriangle,
  ssDownTriangle, ssRoundRect, ssSquare, ssCircle, ssRoundSquare,
  ss3DRectangle, ss3DEllipse, ss3DImage, ss3DDiamond, ss3DLeftTriangle, ss3DRightTriangle,
  ss3DUpTriangle, ss3DDownTriangle, ss3DRoundRect, ss3DSquare, ss3DCircle, ss3DRoundSquare
};
enum class TKvColorScheme {
  csCustom, csDefaultColors, csPastels, csBlackandWhite, csGrays, csSouthwest, csReds, csGreens,
  csBlues, csViolets, csDystopia, csAntique
};
enum class TConnectionPoint { cpTop, cpTopRight, cpRight, cpBottomRight, cpBottom, cpBottomLeft, cpLeft, cpTopLeft };
enum class T2DTextAlignment {
  taTopLeft, taTopCenter, taTopRight, taCenterLeft, taCentered, taCenterRight, taBottomLeft,
  taBottomCenter, taBottomRight
};
enum class TArrowOption { aoArrowAtStart, aoArrowAtEnd, aoFillHead, aoClosedHead, aoDrawCaption };
enum class TKvShapeType { sRect, sCircle, sIsoscelesTriangle, sRightTriangle };
enum class TKvShapeOrientation { soUp, soDown, soLeft, soRight };
enum class TProgressDirection { pdForward, pdBackward };
enum class TProgressDisplayType { dtAllProgress, dtCurrentProgress };
enum class TProgressOrientation { poHorizontal, poVertical };
enum class TPathClickLocation { clOutsidePath, clInsidePath, clOnPath };
#if defined(KV_GFX_VCL)
enum class TKvCorner { crTopLeft, crTopRight, crBottomLeft, crBottomRight };
enum class TKvCornerType { ctRound, ctBevel, ctInnerRound, ctInnerLine };
enum class TKvSide { sdTop, sdLeft, sdBottom, sdRight };
using TKvCorners = TSet<TKvCorner>;
using TKvSides = TSet<TKvSide>;
#endif

using TKvShapeStyles = TSet<TKvShapeStyle>;
using TArrowOptions = TSet<TArrowOption>;

// Rectangle events: one reports a rectangle, the other lets its handler fill one in.
using TKvRectEvent = TEvent<void(TObject* Sender, const TRectF& aRect)>;
using TKvGetRectEvent = TEvent<void(TObject* Sender, TRectF& aRect)>;

// The graphics packages' exception. Declared for applications; the graphics units raise the
// platform's exceptions.
class EKvGfxException : public EKvException {
 public:
  using EKvException::EKvException;
};

// The x and y unit step of each TGradientDirection, in its order (y grows downwards).
inline constexpr TGradientDirDeltas GradDirXDeltas = {1, 0, -1, 1, -1, 1, 0, -1};
inline constexpr TGradientDirDeltas GradDirYDeltas = {1, 1, 1, 0, 0, -1, -1, -1};

// The bevelled styles that draw a bevel: every 3-D style but ss3DImage.
inline constexpr TKvShapeStyles ShapeStyles3D = {
    TKvShapeStyle::ss3DRectangle,    TKvShapeStyle::ss3DEllipse,       TKvShapeStyle::ss3DDiamond,
    TKvShapeStyle::ss3DLeftTriangle, TKvShapeStyle::ss3DRightTriangle, TKvShapeStyle::ss3DUpTriangle,
    TKvShapeStyle::ss3DDownTriangle, TKvShapeStyle::ss3DRoundRect,     TKvShapeStyle::ss3DSquare,
    TKvShapeStyle::ss3DCircle,       TKvShapeStyle::ss3DRoundSquare};

// In a point array this point ends one polygon and starts the next.
inline constexpr TPointF KvClosePolygon = {65535.0f, 65535.0f};

// The separator, also in its integer form (what KvClosePolygon rounds to on an integer canvas).
constexpr bool IsPolygonSeparator(const TPointF& P) { return P.X == KvClosePolygon.X && P.Y == KvClosePolygon.Y; }
constexpr bool IsPolygonSeparator(const TPoint& P) { return P.X == 65535 && P.Y == 65535; }

template <class P>
bool HasPolygonSeparator(std::span<const P> Points) {
  for (const P& Q : Points)
    if (IsPolygonSeparator(Q)) return true;
  return false;
}

// Calls Polygon(run) for each run of points between separators, in order; a separator is
// never part of a run and empty runs are passed over.
template <class P, class F>
void ForEachPolygon(std::span<const P> Points, F&& Polygon) {
  std::size_t Begin = 0;
  for (std::size_t i = 0; i <= Points.size(); ++i) {
    if (i < Points.size() && !IsPolygonSeparator(Points[i])) continue;
    if (i > Begin) Polygon(Points.subspan(Begin, i - Begin));
    Begin = i + 1;
  }
}

// The 3x3 identity.
inline constexpr TMatrix KvIdentityMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The colour lists of the named schemes (no scheme is mapped to its list by the library).
extern const TColorList DefaultColorList;
extern const TColorList PastelsColorList;
extern const TColorList BWColorList;
extern const TColorList GraysColorList;
extern const TColorList SouthwestColorList;
extern const TColorList RedsColorList;
extern const TColorList GreensColorList;
extern const TColorList BluesColorList;
extern const TColorList VioletsColorList;
extern const TColorList DystopiaColorList;
extern const TColorList AntiqueColorList;

// The number settings of US English ("." decimal point, "," thousands), built on first use
// and never changed. Read-only for the library's routines.
const TFormatSettings& USFormatSettings();

// The single a number read as a double stands for, or false when it rounds to infinity or is
// not finite. The values between FLT_MAX and the rounding limit (2^128 - 2^103; the 15-digit
// text of FLT_MAX is one) are FLT_MAX.
bool KvNarrowToSingle(double V, Single& Out);
// A finite single as number text through FormatFloat(Pattern) and USFormatSettings. A pattern
// with few significant digits can round a value near the single limit past it ("0.000E-0"
// gives "3.403E38"); such a value is written with its integer digits instead (the 15-digit
// text, which KvNarrowToSingle reads back as the value).
String KvSingleToText(Single V, StringView Pattern);

}  // namespace kv::gfx::KV_GFX_NS
