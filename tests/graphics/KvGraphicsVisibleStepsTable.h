// One table of drawing routines asked for sizes far beyond the canvas, run against both builds
// of the graphics model in this process (see KvGraphicsFlavourTable.h for the layout). Each row
// is drawn on a 300 x 200 recording canvas, whose recorded calls must stay within the row's
// bound, and, for a picture, rendered on a 300 x 200 bitmap, which must equal the top-left
// 300 x 200 of the same drawing rendered on a bitmap twice as large (a canvas that shows more
// of it, so the steps passed over differ). A row with an error expects the drawing to raise an
// exception whose message holds that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::tests {

enum class TBuild { Vcl, Fmx };

struct TVisibleStepsRow {
  const char* Case;
  TBuild Build;
  std::int64_t MaxCalls;
  const char* Error;  // nullptr: the drawing succeeds
};

inline constexpr TVisibleStepsRow VisibleStepsRows[] = {
    {"LineGradient across 10^7 pixels", TBuild::Vcl, 400, nullptr},
    {"LineGradient down the whole Integer range", TBuild::Vcl, 400, nullptr},
    {"EllipseGradient over the whole Integer range", TBuild::Vcl, 600, nullptr},
    {"EllipseGradient round (0.3, 0.6) of a 10^7 square", TBuild::Vcl, 1200, nullptr},
    {"RectGradient over the whole Integer range", TBuild::Vcl, 600, nullptr},
    {"Frame3DExt INT_MAX wide on a canvas-sized rectangle", TBuild::Vcl, 1300, nullptr},
    {"Frame3DExt 10^7 wide round the whole Integer range", TBuild::Vcl, 2600, nullptr},
    {"rounded Frame3DExt with RadiusY = INT_MIN", TBuild::Vcl, 8, nullptr},
    {"BezierPolygonPoints of 200 points 1.4e7 apart", TBuild::Vcl, 0, "limit of 16777216 points"},
    {"ProgressRect of INT_MAX segments, all shown", TBuild::Vcl, 16, nullptr},
    {"ProgressCircle of INT_MAX segments round a 10^7 ellipse", TBuild::Vcl, 2000, nullptr},
    {"LineGradient to infinity", TBuild::Fmx, 400, nullptr},
    {"EllipseGradient to infinity at half opacity", TBuild::Fmx, 2, nullptr},
    {"EllipseGradient round (0.3, 0.6) of a 10^7 square", TBuild::Fmx, 1200, nullptr},
    {"RectGradient across 2e30", TBuild::Fmx, 600, nullptr},
    {"Frame3DExt 1e30 wide on a 2e30 square", TBuild::Fmx, 4, nullptr},
    {"Frame3DExt 1e30 wide on a 10^7 square", TBuild::Fmx, 2600, nullptr},
    {"Frame3DExt 1e30 wide on a NaN rectangle", TBuild::Fmx, 0, nullptr},
    {"BezierPolygonPoints of 200 points 1.4e7 apart", TBuild::Fmx, 0, "limit of 16777216 points"},
    {"ProgressRect of INT_MAX segments, the current one shown", TBuild::Fmx, 4, nullptr},
    {"ProgressCircle of INT_MAX segments round a 10^8 ellipse", TBuild::Fmx, 5000, nullptr},
};
inline constexpr std::size_t VisibleStepsRowCount = sizeof(VisibleStepsRows) / sizeof(VisibleStepsRows[0]);

// What one row gave: the recorded calls, whether the small rendering equals the corner of the
// larger one (true for rows without a picture), and the message of the exception raised (empty
// when none was).
struct TVisibleStepsResult {
  std::int64_t Calls = 0;
  bool SameCorner = true;
  std::string Error;
};

// Draws a row: Draw(canvas) on Recording, whose calls are counted (or the exception's message
// taken), then Corner(width, height), which renders the drawing on a white bitmap of that size
// and gives the colours of its top-left 300 x 200 pixels, at two sizes.
template <class TRecording, class DrawFn, class CornerFn>
TVisibleStepsResult RunRow(TRecording& Recording, DrawFn&& Draw, CornerFn&& Corner) {
  TVisibleStepsResult out;
  try {
    Draw(&Recording);
  } catch (const kv::Exception& e) {
    out.Error = StringToUtf8(e.Message());
    return out;
  }
  out.Calls = static_cast<std::int64_t>(Recording.Calls().size());
  out.SameCorner = Corner(300, 200) == Corner(600, 400);
  return out;
}

// Each build's result for row I, drawn by that build's library (rows of the other build are
// not asked of it).
TVisibleStepsResult EvaluateVclStepsRow(std::size_t I);
TVisibleStepsResult EvaluateFmxStepsRow(std::size_t I);

}  // namespace kv::gfx::tests
