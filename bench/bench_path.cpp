// The path model against Cairo where both answer the same question.
//   - Parsing: a path string of 10^5 commands (lines, curves, quadratics, arcs, closes) into
//     points, in MB/s. Cairo has no path-string parser, so there is no peer figure.
//   - Flattening: 1000 cubic curves into line segments, in curves/s. Equal work is checked by
//     the output: the flatness of Flatten is chosen once (by bisection) so that it returns as
//     many points as cairo_copy_path_flat at tolerance 0.25 for the same curves; both counts
//     are shown as counters (points). Flatten at the library's own 0.25 (which spaces the
//     samples 0.25 apart along the curve, many more points) is shown too.
//   - Hit tests: even-odd inside tests of 1024 points against a closed figure of 1000 curves,
//     in tests/s: PointInPath against cairo_in_fill (CAIRO_FILL_RULE_EVEN_ODD). The answers are
//     compared once for the points at least 1 unit from the outline; the count of
//     disagreements is shown as a counter (mismatch) and must be 0. PointInPath keeps its
//     figure polygons between tests (a path that does not change), so a cold variant drops the
//     cache before every test.
//   - Length: the length of the 1000-curve figure, in curves/s, as GetLength (after a change;
//     its polygons sample the curves 0.25 apart) and as the sum of the segments of
//     cairo_copy_path_flat at the tolerance that comes closest to the same number of points
//     (Cairo stops subdividing at about 50 points a curve, fewer than ours); both counts and
//     both lengths are shown as counters.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <string>

#include "graphics/model/KvGraphicsPathData.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

constexpr int kCurves = 1000;
constexpr Single kFlatness = 0.25f;

String ParseText() {
  std::mt19937 Rng(7);
  std::uniform_int_distribution<int> N(0, 999);
  std::string S = "M0,0";
  for (int i = 1; i < 100000; ++i) {
    auto Num = [&] { return std::to_string(N(Rng)) + "." + std::to_string(N(Rng) % 100); };
    switch (i % 8) {
      case 0: S += " M" + Num() + "," + Num(); break;
      case 1: case 2: S += " L" + Num() + "," + Num(); break;
      case 3: S += " C" + Num() + "," + Num() + " " + Num() + "," + Num() + " " + Num() + "," + Num(); break;
      case 4: S += " q" + Num() + "," + Num() + " " + Num() + "," + Num(); break;
      case 5: S += " A50,30 15 0,1 " + Num() + "," + Num(); break;
      case 6: S += " h" + Num(); break;
      default: S += " Z"; break;
    }
  }
  return String(S.begin(), S.end());
}

void KvParse(benchmark::State& State) {
  const String Text = ParseText();
  TKvPathData P;
  for (auto _ : State) {
    P.SetPathString(Text);
    benchmark::DoNotOptimize(P.GetCount());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Text.size()));
  State.counters["points"] = P.GetCount();
}
BENCHMARK(KvParse)->Unit(benchmark::kMillisecond);

// One closed figure of kCurves curves round a wobbly circle of radius about 500.
struct TCurve {
  TPointF C1, C2, E;
};
struct TFigure {
  TPointF Start;
  std::vector<TCurve> Curves;
};

const TFigure& Figure() {
  static const TFigure F = [] {
    TFigure R;
    std::mt19937 Rng(11);
    std::uniform_real_distribution<double> Wobble(-40, 40);
    auto At = [](double A, double Rad) {
      return TPointF{static_cast<Single>(600 + Rad * std::cos(A)), static_cast<Single>(600 + Rad * std::sin(A))};
    };
    const double Step = 2 * 3.14159265358979 / kCurves;
    R.Start = At(0, 500);
    for (int i = 0; i < kCurves; ++i) {
      const double A = i * Step;
      R.Curves.push_back({At(A + Step / 3, 500 + Wobble(Rng)), At(A + 2 * Step / 3, 500 + Wobble(Rng)),
                          At(A + Step, i + 1 == kCurves ? 500 : 500 + Wobble(Rng) / 4)});
    }
    return R;
  }();
  return F;
}

void BuildKv(TKvPathData& P) {
  const TFigure& F = Figure();
  P.BeginUpdate();
  P.Clear();
  P.MoveTo(F.Start);
  for (const TCurve& C : F.Curves) P.CurveTo(C.C1, C.C2, C.E);
  P.ClosePath();
  P.EndUpdate();
}

void BuildCairo(cairo_t* Cr) {
  const TFigure& F = Figure();
  cairo_new_path(Cr);
  cairo_move_to(Cr, F.Start.X, F.Start.Y);
  for (const TCurve& C : F.Curves) cairo_curve_to(Cr, C.C1.X, C.C1.Y, C.C2.X, C.C2.Y, C.E.X, C.E.Y);
  cairo_close_path(Cr);
}

struct TCairo {
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* Cr = cairo_create(Surface);
  TCairo() { cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_EVEN_ODD); }
  ~TCairo() {
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
};

int CairoFlatPoints(cairo_t* Cr, double Tolerance) {
  cairo_set_tolerance(Cr, Tolerance);
  BuildCairo(Cr);
  cairo_path_t* Path = cairo_copy_path_flat(Cr);
  int Points = 0;
  for (int i = 0; i < Path->num_data; i += Path->data[i].header.length)
    if (Path->data[i].header.type != CAIRO_PATH_CLOSE_PATH) ++Points;
  cairo_path_destroy(Path);
  return Points;
}

int KvFlatPoints(Single Flatness) {
  TKvPathData P;
  BuildKv(P);
  P.Flatten(Flatness);
  return P.GetCount();
}

// The flatness whose flattening has as many points as Cairo's at its tolerance 0.25
// (bisection on a log scale; the count falls as the flatness grows).
Single MatchedFlatness() {
  static const Single F = [] {
    TCairo C;
    const int Want = CairoFlatPoints(C.Cr, kFlatness);
    double Lo = 0.05, Hi = 1000;
    for (int i = 0; i < 60; ++i) {
      const double Mid = std::sqrt(Lo * Hi);
      (KvFlatPoints(static_cast<Single>(Mid)) > Want ? Lo : Hi) = Mid;
    }
    return static_cast<Single>(Hi);
  }();
  return F;
}

void KvFlatten(benchmark::State& State, Single Flatness) {
  TKvPathData P;
  for (auto _ : State) {
    BuildKv(P);
    P.Flatten(Flatness);
    benchmark::DoNotOptimize(P.GetCount());
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * kCurves);
  State.counters["points"] = P.GetCount();
  State.counters["flatness"] = Flatness;
}
void KvFlattenMatched(benchmark::State& State) { KvFlatten(State, MatchedFlatness()); }
void KvFlattenDefault(benchmark::State& State) { KvFlatten(State, kFlatness); }
BENCHMARK(KvFlattenMatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(KvFlattenDefault)->Unit(benchmark::kMicrosecond);

void CairoFlatten(benchmark::State& State) {
  TCairo C;
  cairo_set_tolerance(C.Cr, kFlatness);
  for (auto _ : State) {
    BuildCairo(C.Cr);
    cairo_path_t* Path = cairo_copy_path_flat(C.Cr);
    benchmark::DoNotOptimize(Path->num_data);
    cairo_path_destroy(Path);
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * kCurves);
  State.counters["points"] = CairoFlatPoints(C.Cr, kFlatness);
  State.counters["tolerance"] = kFlatness;
}
BENCHMARK(CairoFlatten)->Unit(benchmark::kMicrosecond);

std::vector<TPointF> TestPoints() {
  std::mt19937 Rng(13);
  std::uniform_real_distribution<float> Coord(0, 1200);
  std::vector<TPointF> R(1024);
  for (TPointF& P : R) P = {Coord(Rng), Coord(Rng)};
  return R;
}

// Disagreements between the two answers at points at least 1 unit from our outline.
int Mismatches(TKvPathData& P, cairo_t* Cr, const std::vector<TPointF>& Points) {
  const TKvPoints Outline = P.ToPolygons().front();
  int Bad = 0;
  for (const TPointF& Q : Points) {
    double Nearest = 1e30;
    for (std::size_t i = 0; i + 1 < Outline.size(); ++i) {
      const TPointF A = Outline[i], B = Outline[i + 1];
      const double dx = B.X - A.X, dy = B.Y - A.Y, L2 = dx * dx + dy * dy;
      const double t = L2 == 0 ? 0 : std::clamp(((Q.X - A.X) * dx + (Q.Y - A.Y) * dy) / L2, 0.0, 1.0);
      Nearest = std::min(Nearest, std::hypot(A.X + t * dx - Q.X, A.Y + t * dy - Q.Y));
    }
    if (Nearest >= 1 && P.PointInPath(Q) != (cairo_in_fill(Cr, Q.X, Q.Y) != 0)) ++Bad;
  }
  return Bad;
}

void KvHitTest(benchmark::State& State, bool Cold) {
  const std::vector<TPointF> Points = TestPoints();
  TKvPathData P;
  BuildKv(P);
  std::size_t i = 0;
  int Inside = 0;
  for (auto _ : State) {
    if (Cold) P.Translate(0, 0);  // a change: the figure polygons are rebuilt
    Inside += P.PointInPath(Points[i++ & 1023]);
  }
  benchmark::DoNotOptimize(Inside);
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()));
  TCairo C;
  BuildCairo(C.Cr);
  State.counters["mismatch"] = Mismatches(P, C.Cr, Points);
}
void KvHitTestWarm(benchmark::State& State) { KvHitTest(State, false); }
void KvHitTestCold(benchmark::State& State) { KvHitTest(State, true); }
BENCHMARK(KvHitTestWarm);
BENCHMARK(KvHitTestCold)->Unit(benchmark::kMicrosecond);

void CairoHitTest(benchmark::State& State) {
  const std::vector<TPointF> Points = TestPoints();
  TCairo C;
  BuildCairo(C.Cr);
  std::size_t i = 0;
  int Inside = 0;
  for (auto _ : State) {
    const TPointF& Q = Points[i++ & 1023];
    Inside += cairo_in_fill(C.Cr, Q.X, Q.Y);
  }
  benchmark::DoNotOptimize(Inside);
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()));
}
BENCHMARK(CairoHitTest)->Unit(benchmark::kMicrosecond);

void KvLength(benchmark::State& State) {
  TKvPathData P;
  BuildKv(P);
  double L = 0;
  for (auto _ : State) {
    P.Translate(0, 0);  // a change: the length is computed again
    L = P.GetLength();
    benchmark::DoNotOptimize(L);
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * kCurves);
  State.counters["length"] = L;
  std::size_t Points = 0;
  for (const TKvPoints& F : P.ToPolygons()) Points += F.size();
  State.counters["points"] = static_cast<double>(Points);
}
BENCHMARK(KvLength)->Unit(benchmark::kMicrosecond);

// The Cairo tolerance whose flattening has as many points as the polygons behind GetLength
// (bisection on a log scale, as far as Cairo goes: its count stops growing at tiny tolerances).
double CairoLengthTolerance() {
  static const double T = [] {
    TCairo C;
    TKvPathData P;
    BuildKv(P);
    std::size_t Want = 0;
    for (const TKvPoints& F : P.ToPolygons()) Want += F.size();
    double Lo = 1e-6, Hi = 10;
    for (int i = 0; i < 60; ++i) {
      const double Mid = std::sqrt(Lo * Hi);
      (static_cast<std::size_t>(CairoFlatPoints(C.Cr, Mid)) > Want ? Lo : Hi) = Mid;
    }
    return Hi;
  }();
  return T;
}

void CairoLength(benchmark::State& State) {
  TCairo C;
  cairo_set_tolerance(C.Cr, CairoLengthTolerance());
  BuildCairo(C.Cr);
  double L = 0;
  for (auto _ : State) {
    cairo_path_t* Path = cairo_copy_path_flat(C.Cr);
    L = 0;
    double X = 0, Y = 0, SX = 0, SY = 0;
    for (int i = 0; i < Path->num_data; i += Path->data[i].header.length) {
      const cairo_path_data_t* D = &Path->data[i];
      switch (D->header.type) {
        case CAIRO_PATH_MOVE_TO: X = SX = D[1].point.x; Y = SY = D[1].point.y; break;
        case CAIRO_PATH_LINE_TO:
          L += std::hypot(D[1].point.x - X, D[1].point.y - Y);
          X = D[1].point.x;
          Y = D[1].point.y;
          break;
        case CAIRO_PATH_CLOSE_PATH: L += std::hypot(SX - X, SY - Y); X = SX; Y = SY; break;
        default: break;
      }
    }
    cairo_path_destroy(Path);
    benchmark::DoNotOptimize(L);
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * kCurves);
  State.counters["length"] = L;
  State.counters["points"] = CairoFlatPoints(C.Cr, CairoLengthTolerance());
}
BENCHMARK(CairoLength)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
