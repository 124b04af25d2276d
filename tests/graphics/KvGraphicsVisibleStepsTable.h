// One table of drawing routines asked for sizes far beyond the canvas, run against both builds
// of the graphics model in this process (see KvGraphicsFlavourTable.h for the layout). Each row
// is drawn on a 300 x 200 recording canvas, whose recorded calls and the points they carry must
// stay within the row's bounds, and rendered on a 300 x 200 bitmap, which must equal the
// top-left 300 x 200 of the same drawing rendered on a bitmap twice as large (a canvas that
// shows more of it, so the steps passed over differ). No row may raise.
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
  std::int64_t MaxPoints;
};

inline constexpr TVisibleStepsRow VisibleStepsRows[] = {
    {"LineGradient across 10^7 pixels", TBuild::Vcl, 400, 8192},
    {"LineGradient down the whole Integer range", TBuild::Vcl, 400, 8192},
    {"EllipseGradient over the whole Integer range", TBuild::Vcl, 600, 8192},
    {"EllipseGradient round (0.3, 0.6) of a 10^7 square", TBuild::Vcl, 1200, 8192},
    {"RectGradient over the whole Integer range", TBuild::Vcl, 600, 8192},
    {"Frame3DExt INT_MAX wide on a canvas-sized rectangle", TBuild::Vcl, 1300, 8192},
    {"Frame3DExt 10^7 wide round the whole Integer range", TBuild::Vcl, 2600, 8192},
    {"rounded Frame3DExt with RadiusY = INT_MIN", TBuild::Vcl, 8, 8192},
    {"DrawBezierPolygon through 200 points 1.4e7 apart", TBuild::Vcl, 1, (1 << 20) + 400},
    {"ProgressRect of INT_MAX segments, all shown", TBuild::Vcl, 16, 8192},
    {"ProgressCircle of INT_MAX segments round a 10^7 ellipse", TBuild::Vcl, 2000, 8192},
    {"LineGradient to infinity", TBuild::Fmx, 400, 8192},
    {"EllipseGradient to infinity at half opacity", TBuild::Fmx, 2, 8192},
    {"EllipseGradient round (0.3, 0.6) of a 10^7 square", TBuild::Fmx, 1200, 8192},
    {"RectGradient across 2e30", TBuild::Fmx, 600, 8192},
    {"Frame3DExt 1e30 wide on a 2e30 square", TBuild::Fmx, 4, 8192},
    {"Frame3DExt 1e30 wide on a 10^7 square", TBuild::Fmx, 2600, 8192},
    {"Frame3DExt 1e30 wide on a NaN rectangle", TBuild::Fmx, 0, 8192},
    {"DrawBezierPolygon through 200 points 1.4e7 apart", TBuild::Fmx, 2, 2 * ((1 << 20) + 400)},
    {"ProgressRect of INT_MAX segments, the current one shown", TBuild::Fmx, 4, 8192},
    {"ProgressCircle of INT_MAX segments round a 10^8 ellipse", TBuild::Fmx, 5000, 8192},
    {"ProgressPie of INT_MAX segments, all shown", TBuild::Vcl, 400, 8192},
    {"ProgressPie of INT_MAX segments round a 10^7 ellipse", TBuild::Vcl, 400, 8192},
    {"DrawPieSlice with a NaN angle", TBuild::Vcl, 0, 0},
    {"DrawDonutSlice with an infinite angle and a NaN radius", TBuild::Vcl, 0, 0},
    {"ProgressPie of INT_MAX segments, all shown", TBuild::Fmx, 12000, 12000 * 8},
    {"ProgressPie of INT_MAX segments round a 10^7 ellipse", TBuild::Fmx, 4000, 4000 * 8},
    {"ProgressCircle of INT_MAX segments round a small ellipse", TBuild::Fmx, 4000, 8192},
    {"ProgressRect of INT_MAX segments, all shown", TBuild::Fmx, 2000, 8192},
    {"DrawPieSlice with a NaN angle and one of 10^300 degrees", TBuild::Fmx, 2, 64},
};
inline constexpr std::size_t VisibleStepsRowCount = sizeof(VisibleStepsRows) / sizeof(VisibleStepsRows[0]);

// What one row gave: the recorded calls and their points, whether the small rendering equals
// the corner of the larger one, and the message of an exception raised (empty when none was).
struct TVisibleStepsResult {
  std::int64_t Calls = 0;
  std::int64_t Points = 0;
  bool SameCorner = false;
  std::string Error;
};

// Draws a row: Draw(canvas) on Recording, whose calls and points are counted (or the
// exception's message taken), then Corner(width, height), which renders the drawing on a white bitmap of that size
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
  for (const auto& call : Recording.Calls()) out.Points += static_cast<std::int64_t>(call.Points.size());
  out.SameCorner = Corner(300, 200) == Corner(600, 400);
  return out;
}

// Each build's result for row I, drawn by that build's library (rows of the other build are
// not asked of it).
TVisibleStepsResult EvaluateVclStepsRow(std::size_t I);
TVisibleStepsResult EvaluateFmxStepsRow(std::size_t I);

}  // namespace kv::gfx::tests
