// One table of cases run against both builds of the graphics model in this process: the VCL
// build (libpellory, namespace kv::gfx::vcl) and the FMX build (libquillon, kv::gfx::fmx).
// Each build's evaluator is compiled in that build's flavour; the table holds the expected
// result of each build side by side.
#pragma once

#include <cstddef>

namespace kv::gfx::tests {

struct TFlavourRow {
  const char* Case;
  double Vcl;
  double Fmx;
};

inline constexpr TFlavourRow FlavourRows[] = {
    {"CanvasDiv(7, 2)", 3, 3.5},
    {"CanvasDiv(-7, 2)", -3, -3.5},
    {"CanvasRound(2.5)", 2, 2.5},
    {"CanvasTrunc(-2.7)", -2, -2.7},
    {"CanvasCenterPoint(0, 0, 5, 5).X", 2, 2.5},
    {"CanvasRect(0.5, 1.5, 2.5, 3.5).Left", 0, 0.5},
    {"KvPointsToPoints({0.5, 1.5})[0].Y", 2, 1.5},
    {"DefaultColorList[0]", 0x000000FF, 0xFFFF0000},
    {"path \"M0 0 L10.5 5\" bounds width", 10.5, 10.5},
    {"path \"M0 0 L10 0 L10 10\" length", 20, 20},
};
inline constexpr std::size_t FlavourRowCount = sizeof(FlavourRows) / sizeof(FlavourRows[0]);

// Each build's result for row I, computed by that build's library.
double EvaluateVclRow(std::size_t I);
double EvaluateFmxRow(std::size_t I);

}  // namespace kv::gfx::tests
