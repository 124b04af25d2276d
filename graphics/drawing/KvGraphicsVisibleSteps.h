// What the step-by-step drawing routines (band, ring and ellipse gradients, bevels) share so
// that their work follows what reaches the canvas rather than the size they were asked for:
//   - RepeatStep gives the value a running sum (X = Step(X), repeated) has after any number of
//     steps, bit for bit as the loop would have it, in a number of evaluations that grows with
//     the binades crossed, not with the count;
//   - FirstStepWhere searches a monotone condition over step numbers;
//   - TBandColours is the running colour of those routines (blending from pair to pair), which
//     can skip ahead to any step with the same channel values the loop would have reached;
//   - ForEachVisibleStep runs through a family of shapes whose box edges move monotonically with
//     the step, draws each one that may reach the visible rectangle and jumps over runs that
//     provably cannot, and the tests of a box's rectangle, outline or ellipse against it;
//   - LastStepWithin, RunBox and ForEachSliceRun let progress indicators with more segments than
//     the canvas can show apart draw runs of them as one.
// Header-only and stateless apart from the objects' own state: safe from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::steps {

// Repeats X = Step(X) Count times. Step must be a pure function that adds about the same amount
// each time with the rounding of T (as x + d does, or a sum in double rounded back to Single):
// within one binade such a step adds one constant, so whole runs are taken at once. A value that
// stops changing (or is NaN) ends the work early: every further step gives it again.
template <class T, class StepFn>
T RepeatStep(T X, Int64 Count, StepFn&& Step) {
  while (Count > 0) {
    if (std::isnan(X)) return X;
    const T X1 = Step(X);
    --Count;
    if (X1 == X) return X1;
    if (Count < 3 || !std::isfinite(X1) || X1 == 0) {
      X = X1;
      continue;
    }
    const T X2 = Step(X1), X3 = Step(X2);
    const T D = X2 - X1;
    int e1 = 0, e3 = 0;
    std::frexp(X1, &e1);
    std::frexp(X3, &e3);
    if (D != 0 && X3 - X2 == D && std::isfinite(X3) && e1 == e3 && (X1 < 0) == (X3 < 0)) {
      // |X1| lies in [Low, High); the run stays four increments away from either end, so every
      // sum in it is rounded on the same grid and adds exactly D.
      const double Low = std::ldexp(1.0, e1 - 1), High = std::ldexp(1.0, e1);
      const double Magnitude = std::fabs(static_cast<double>(X1));
      const double Move = X1 < 0 ? -static_cast<double>(D) : static_cast<double>(D);
      const double Room = Move > 0 ? (High - Magnitude) / Move : (Magnitude - Low) / -Move;
      const Int64 Run = std::min<Int64>(Count, Room > 4 ? static_cast<Int64>(std::min(Room - 4, 0x1p52)) : 0);
      if (Run > 0) {
        X = static_cast<T>(X1 + static_cast<T>(Run) * D);
        Count -= Run;
        continue;
      }
    }
    X = X1;
  }
  return X;
}

// The first step in [Lo, Hi] at which the condition holds, given that once it holds it holds
// for every later step; Hi + 1 when it holds nowhere in the range.
template <class Pred>
Int64 FirstStepWhere(Int64 Lo, Int64 Hi, Pred&& Holds) {
  if (Lo > Hi || !Holds(Hi)) return Hi + 1;
  while (Lo < Hi) {
    const Int64 Mid = Lo + (Hi - Lo) / 2;
    if (Holds(Mid)) Hi = Mid;
    else Lo = Mid + 1;
  }
  return Lo;
}

// The number of steps a loop takes before Stops(step) holds (Stops must stay true once true):
// searched by doubling up to Limit, which it returns when the loop would run that far.
template <class Pred>
Int64 StepsUntil(Int64 Limit, Pred&& Stops) {
  Int64 Hi = 1;
  while (Hi < Limit && !Stops(Hi)) Hi = Hi > Limit / 2 ? Limit : Hi * 2;
  if (!Stops(Hi)) return Limit;
  return FirstStepWhere(0, Hi, Stops);
}

// The running colour of the band, ring and ellipse gradients with N channels. It starts at the
// first colour and blends towards the second; each Step adds BandWidth / SegLen of the pair's
// difference, and moves on to the next pair when the distance travelled reaches the pair's
// boundary (one pair per step at most). The increment is taken as ((b - a) * BandWidth) / SegLen,
// or as (b - a) * (BandWidth / SegLen) when RatioFirst is set, as the two builds compute it.
template <std::size_t N>
class TBandColours {
 public:
  using TChannels = std::array<uint8_t, N>;
  using TChannelsOf = std::function<TChannels(Integer Index)>;

  TBandColours(TChannelsOf ChannelsOf, Integer ColorsHigh, double SegLen, double BandWidth, bool RatioFirst)
      : FChannelsOf(std::move(ChannelsOf)), FLast(ColorsHigh), FSegLen(SegLen), FBandWidth(BandWidth),
        FBoundary(SegLen), FRatioFirst(RatioFirst) {
    FIndex = ColorsHigh >= 1 ? 1 : 0;
    FC1 = FChannelsOf(0);
    FC2 = FChannelsOf(FIndex);
    for (std::size_t i = 0; i < N; ++i) FValue[i] = FC1[i];
  }

  // The running channels, each rounded half to even and clamped to 0..255.
  const std::array<double, N>& Values() const { return FValue; }
  // The number of Step calls taken so far.
  Int64 Steps() const { return FSteps; }

  void Step(double Travelled) {
    if (Travelled >= FBoundary) {
      FBoundary += FSegLen;
      FIndex = std::min(FIndex + 1, FLast);
      FC1 = FC2;
      FC2 = FChannelsOf(FIndex);
    }
    for (std::size_t i = 0; i < N; ++i) FValue[i] += Increment(i);
    ++FSteps;
  }

  // Takes the Step calls up to the Target-th, TravelledAt(i) being the distance the i-th call
  // (counted from 1) is given; it must not decrease with i. The channels come out as the calls
  // one by one would leave them, with work that grows with the pairs crossed.
  template <class TravelledFn>
  void SkipTo(Int64 Target, TravelledFn&& TravelledAt) {
    while (FSteps < Target) {
      if (FIndex == FLast && FC1 == FC2) {
        FSteps = Target;  // the last colour is reached: nothing changes any more
        return;
      }
      const Int64 Advance = FirstStepWhere(FSteps + 1, Target, [&](Int64 i) { return TravelledAt(i) >= FBoundary; });
      const Int64 Plain = std::min(Advance, Target + 1) - 1 - FSteps;
      for (std::size_t i = 0; i < N; ++i) {
        const double d = Increment(i);
        FValue[i] = RepeatStep(FValue[i], Plain, [d](double v) { return v + d; });
      }
      FSteps += Plain;
      if (Advance <= Target) Step(TravelledAt(Advance));
    }
  }

 private:
  double Increment(std::size_t i) const {
    const double diff = static_cast<double>(FC2[i]) - FC1[i];
    return FRatioFirst ? diff * (FBandWidth / FSegLen) : diff * FBandWidth / FSegLen;
  }

  TChannelsOf FChannelsOf;
  Integer FLast;
  double FSegLen;
  double FBandWidth;
  double FBoundary;
  bool FRatioFirst;
  Integer FIndex = 0;
  TChannels FC1{}, FC2{};
  std::array<double, N> FValue{};
  Int64 FSteps = 0;
};

// A box in double precision, its sides in any order.
struct TStepBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline TStepBox StepBoxOf(const TRect& R) {
  return {double{static_cast<double>(R.Left)}, static_cast<double>(R.Top), static_cast<double>(R.Right),
          static_cast<double>(R.Bottom)};
}
inline TStepBox StepBoxOf(const TRectF& R) { return {double{R.Left}, double{R.Top}, double{R.Right}, double{R.Bottom}}; }

inline TStepBox Normalised(const TStepBox& B) {
  return {std::min(B.Left, B.Right), std::min(B.Top, B.Bottom), std::max(B.Left, B.Right), std::max(B.Top, B.Bottom)};
}

inline TStepBox Inflated(const TStepBox& B, double By) {
  const TStepBox n = Normalised(B);
  return {n.Left - By, n.Top - By, n.Right + By, n.Bottom + By};
}

// Whether the rectangle of B, grown by Slack, misses the visible rectangle V (normalised).
inline bool BoxMisses(const TStepBox& B, const TStepBox& V, double Slack) {
  const TStepBox b = Inflated(B, Slack);
  return !(b.Left <= V.Right && b.Right >= V.Left && b.Top <= V.Bottom && b.Bottom >= V.Top);
}

// Whether the outline of B drawn HalfWidth to either side, its sides moved by up to Slack,
// misses V: V lies outside the outer edge or inside the inner one.
inline bool OutlineMisses(const TStepBox& B, const TStepBox& V, double HalfWidth, double Slack) {
  if (BoxMisses(B, V, HalfWidth + Slack)) return true;
  const TStepBox in = Inflated(B, -(HalfWidth + Slack));
  return in.Left < V.Left && in.Right > V.Right && in.Top < V.Top && in.Bottom > V.Bottom;
}

// Whether the ellipse inscribed in B, its box's sides moved by up to Slack, misses V.
inline bool EllipseMisses(const TStepBox& B, const TStepBox& V, double Slack) {
  if (BoxMisses(B, V, Slack)) return true;
  const TStepBox n = Normalised(B);
  const double a = (n.Right - n.Left) / 2, b = (n.Bottom - n.Top) / 2;
  if (!(a > 0 && b > 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
  const double cx = n.Left + a, cy = n.Top + b;
  // Each point of the ellipse moves by at most Slack * sqrt 2 when its box's sides move by Slack.
  const double s = Slack * 1.5;
  const double dx = std::max({V.Left - s - cx, 0.0, cx - (V.Right + s)});
  const double dy = std::max({V.Top - s - cy, 0.0, cy - (V.Bottom + s)});
  return (dx / a) * (dx / a) + (dy / b) * (dy / b) > 1;
}

// Whether the ellipse inscribed in B covers all of V.
inline bool EllipseCovers(const TStepBox& B, const TStepBox& V) {
  const TStepBox n = Normalised(B);
  const double a = (n.Right - n.Left) / 2, b = (n.Bottom - n.Top) / 2;
  if (!(a > 0 && b > 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
  const double cx = n.Left + a, cy = n.Top + b;
  const double dx = std::max(std::fabs(V.Left - cx), std::fabs(V.Right - cx));
  const double dy = std::max(std::fabs(V.Top - cy), std::fabs(V.Bottom - cy));
  return (dx / a) * (dx / a) + (dy / b) * (dy / b) < 1;
}

// The largest distance a side moves between two boxes of the family.
inline double SideMove(const TStepBox& A, const TStepBox& B) {
  return std::max({std::fabs(A.Left - B.Left), std::fabs(A.Top - B.Top), std::fabs(A.Right - B.Right),
                   std::fabs(A.Bottom - B.Bottom)});
}

// Steps First .. Count - 1 of a family of shapes whose box Box(k) has each side moving one way
// only as k grows (so the boxes between two steps lie between theirs): Draw(k) for every step
// whose shape may reach the visible rectangle, where Misses(Box, Slack) tells that the shape of
// Box, its box's sides moved by up to Slack, cannot. Runs of hidden steps are passed over in
// doubling strides. Draw may return the last step it took care of (k or later).
template <class BoxFn, class MissesFn, class DrawFn>
void ForEachVisibleStep(Int64 First, Int64 Count, BoxFn&& Box, MissesFn&& Misses, DrawFn&& Draw) {
  Int64 k = First;
  while (k < Count) {
    const TStepBox b = Box(k);
    if (!Misses(b, 0.0)) {
      if constexpr (std::is_void_v<decltype(Draw(k))>) {
        Draw(k);
        ++k;
      } else {
        k = std::max<Int64>(k, Draw(k)) + 1;
      }
      continue;
    }
    // Steps k .. k + hidden are known to be hidden.
    Int64 hidden = 0, stride = 1;
    while (k + hidden < Count - 1) {
      const Int64 to = std::min(k + stride, Count - 1);
      const double move = SideMove(b, Box(to));
      if (!(std::isfinite(move) && Misses(b, move))) break;
      hidden = to - k;
      stride = stride > (Int64{1} << 61) ? stride : stride * 2;
    }
    k += hidden + 1;
  }
}

// The steps First .. First + Count - 1 of a walk round an ellipse (step i at i / Count of a
// turn) split where the walk passes a quarter turn: within a quarter each side of a box placed
// on the ellipse moves one way only. The last range runs on to the end of the Integer range.
inline std::vector<std::pair<Integer, Integer>> QuarterTurns(Integer First, Integer Count) {
  std::vector<std::pair<Integer, Integer>> out;
  Int64 from = First;
  for (Int64 q = 1; q <= 4; ++q) {
    const Int64 to = std::max<Int64>(from - 1, q * Count / 4);
    if (to >= from) out.push_back({static_cast<Integer>(from), static_cast<Integer>(to)});
    from = to + 1;
  }
  out.push_back({static_cast<Integer>(std::min<Int64>(from, INT32_MAX)), INT32_MAX});
  return out;
}

// Progress indicators draw up to this many segments one by one. Past it, segments that lie
// closer together than KvProgressRunTolerance device pixels are drawn as one run (one shape in
// the box over them all, or one slice over them all), so the work follows the canvas's size,
// not the count.
inline constexpr Int64 KvProgressSegmentsDrawnSingly = 4096;
inline constexpr double KvProgressRunTolerance = 0.25;
// The most runs a progress pie is split into when nothing else bounds them (a matrix that is not
// affine, or slices so wide that each reaches the whole canvas).
inline constexpr Int64 KvProgressMaxRuns = 65536;

// The last step in [K, Last] whose box lies within Tolerance of step K's (each side moved by at
// most that much); the boxes' sides must move one way only over the range.
template <class BoxFn>
Int64 LastStepWithin(Int64 K, Int64 Last, BoxFn&& Box, double Tolerance) {
  const TStepBox b = Box(K);
  return FirstStepWhere(K + 1, Last, [&](Int64 j) { return !(SideMove(b, Box(j)) <= Tolerance); }) - 1;
}

// The runs of steps First .. Last whose box Box(i) holds their drawing, each side moving one way
// only within each of Pieces (ranges of steps): Visit(a, b) for each run a .. b to draw, in
// order. Steps whose box misses Visible are passed over; a run takes the steps after its first
// whose boxes lie within Tolerance of its first's (none when Tolerance is negative), and at
// least Least steps.
template <class BoxFn, class VisitFn>
void ForEachVisibleRun(Int64 First, Int64 Last, const std::vector<std::pair<Integer, Integer>>& Pieces, BoxFn&& Box,
                       const TStepBox& Visible, double Tolerance, Int64 Least, VisitFn&& Visit) {
  auto stepBox = [&](Int64 i) { return StepBoxOf(Box(static_cast<Integer>(i))); };
  for (const auto& [from, to] : Pieces) {
    const Int64 a = std::max<Int64>(from, First), z = std::min<Int64>(to, Last);
    if (a > z) continue;
    ForEachVisibleStep(
        a, z + 1, stepBox, [&](const TStepBox& b, double slack) { return BoxMisses(b, Visible, slack); },
        [&](Int64 k) {
          const Int64 end = std::min(z, std::max(k + Least - 1, LastStepWithin(k, z, stepBox, Tolerance)));
          Visit(k, end);
          return end;
        });
  }
}

// The box over a run of boxes given its first and last (the sides moving one way between them),
// its sides in the order the boxes have them.
template <class TBox>
TBox RunBox(const TBox& First, const TBox& Last) {
  TBox out = First;
  auto cover = [](auto a1, auto a2, auto b1, auto b2, auto& o1, auto& o2) {
    o1 = a1 <= a2 ? std::min(a1, b1) : std::max(a1, b1);
    o2 = a1 <= a2 ? std::max(a2, b2) : std::min(a2, b2);
  };
  cover(First.Left, First.Right, Last.Left, Last.Right, out.Left, out.Right);
  cover(First.Top, First.Bottom, Last.Top, Last.Bottom, out.Top, out.Bottom);
  return out;
}

// What a fan of pie slices is drawn in: the ellipse (centre and radii; the point at angle a
// degrees is (Cx + Rx cos a, Cy - Ry sin a)), the farthest distance from the centre that its
// drawing reaches, the visible box (grown by whatever the drawing may stray), how far apart
// two rays may lie and still look as one, and the least angle (radians, at the centre) a run
// of several slices spans.
struct TFanView {
  double Cx = 0, Cy = 0, Rx = 0, Ry = 0;
  double Reach = 0;
  TStepBox Visible;
  double Tolerance = 0;
  double MinRunAngle = 0;
};

// Slices 0 .. Count - 1 of a fan, slice i spanning the angles Start(i) .. Start(i) + Span
// degrees, Start monotone (up or down) with i: Draw(First, Last) for the slices in order, in
// runs (Draw(i, i) for a slice alone). Slices whose wedge cannot reach the visible box are
// passed over. Where a slice's start or end ray crosses the visible box, the slices whose start
// rays lie within the tolerance of the run's first one join its run; slices that reach across
// the whole box between two such stretches are one run, as the last of them covers the others
// there. The number of runs follows the visible part of the fan in pixels and stays within
// KvProgressMaxRuns.
template <class StartFn, class DrawFn>
void ForEachSliceRun(Int64 Count, StartFn&& Start, double Span, const TFanView& View, DrawFn&& Draw) {
  if (Count <= 0) return;
  constexpr double pi = 3.141592653589793, twoPi = 2 * pi;
  const double rx = std::fabs(View.Rx), ry = std::fabs(View.Ry);
  const bool shaped = rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry) && std::isfinite(View.Cx) &&
                      std::isfinite(View.Cy);
  // The direction (radians, counter-clockwise on the screen, unwrapped) of the ray at angle
  // Degrees, and back: both keep the quarter turn, so they are monotone.
  auto ray = [&](double Degrees) {
    const double a = Degrees * pi / 180;
    return shaped ? a + std::remainder(std::atan2(ry * std::sin(a), rx * std::cos(a)) - a, twoPi) : a;
  };
  auto angleOf = [&](double Ray) {
    return (Ray + std::remainder(std::atan2(rx * std::sin(Ray), ry * std::cos(Ray)) - Ray, twoPi)) * 180 / pi;
  };
  const TStepBox v = Normalised(View.Visible);
  const bool bounded = std::isfinite(v.Left) && std::isfinite(v.Top) && std::isfinite(v.Right) && std::isfinite(v.Bottom);
  // The farthest visible point of the drawing from the centre.
  double far = View.Reach;
  if (bounded && shaped) {
    far = 0;
    for (const double x : {v.Left, v.Right})
      for (const double y : {v.Top, v.Bottom}) far = std::max(far, std::hypot(x - View.Cx, y - View.Cy));
    far = std::min(far, View.Reach);
  }
  // The ranges of slices that reach the visible box, and within them the fine ones, whose start
  // or end ray crosses it; the rest of a range reaches across the whole box.
  std::vector<std::pair<Int64, Int64>> ranges, fine;
  const bool centreSeen = View.Cx >= v.Left && View.Cx <= v.Right && View.Cy >= v.Top && View.Cy <= v.Bottom;
  const double s0 = Start(0), s1 = Start(Count - 1);
  const double sLow = std::min(s0, s1), sHigh = std::max(s0, s1);
  if (!bounded || !shaped || centreSeen || !(Span < 360) || !std::isfinite(sLow) || !std::isfinite(sHigh)) {
    ranges.push_back({0, Count - 1});
    fine = ranges;
  } else {
    // The box seen from the centre outside it: less than half a turn, found from its corners.
    double lo = std::atan2(View.Cy - v.Top, v.Left - View.Cx), hi = lo;
    for (const double x : {v.Left, v.Right})
      for (const double y : {v.Top, v.Bottom}) {
        const double t = std::atan2(View.Cy - y, x - View.Cx);
        const double u = lo + std::remainder(t - lo, twoPi);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
      }
    const double aLo = angleOf(lo), aHi = angleOf(hi);
    const bool up = s1 >= s0;
    // The slices whose start lies in [a, b], as a range (first > last when none does).
    auto startsIn = [&](double a, double b) {
      const Int64 first = up ? FirstStepWhere(0, Count - 1, [&](Int64 i) { return Start(i) >= a; })
                             : FirstStepWhere(0, Count - 1, [&](Int64 i) { return Start(i) <= b; });
      const Int64 last = (up ? FirstStepWhere(0, Count - 1, [&](Int64 i) { return Start(i) > b; })
                             : FirstStepWhere(0, Count - 1, [&](Int64 i) { return Start(i) < a; })) -
                         1;
      return std::pair<Int64, Int64>{first, last};
    };
    for (double n = std::floor((sLow - aHi) / 360); n <= std::ceil((sHigh + Span - aLo) / 360); ++n) {
      const double t = 360 * n;
      const auto reach = startsIn(aLo + t - Span, aHi + t);
      if (reach.first > reach.second) continue;
      ranges.push_back(reach);
      for (const auto& r : {startsIn(aLo + t, aHi + t), startsIn(aLo + t - Span, aHi + t - Span)})
        if (r.first <= r.second) fine.push_back(r);
    }
    std::sort(ranges.begin(), ranges.end());
    std::sort(fine.begin(), fine.end());
  }
  // How far apart the start rays of one run may lie.
  double total = 0;
  for (const auto& [first, last] : fine) total += std::fabs(ray(Start(last)) - ray(Start(first)));
  const double least = total / static_cast<double>(KvProgressMaxRuns);
  double step = std::max({View.Tolerance / far, View.MinRunAngle, least});
  if (std::isnan(step)) step = least;
  Int64 next = 0;
  std::size_t f = 0;
  for (const auto& [first, last] : ranges) {
    Int64 i = std::max(first, next);
    while (i <= last) {
      while (f < fine.size() && fine[f].second < i) ++f;
      Int64 j = last;
      if (f < fine.size() && fine[f].first <= i) {
        const double r0 = ray(Start(i));
        // A run may go on past the stretch: its slices are drawn all the same, and it keeps its
        // width. Slices left at the end that would make a narrower run join this one.
        j = FirstStepWhere(i + 1, Count - 1, [&](Int64 k) { return !(std::fabs(ray(Start(k)) - r0) <= step); }) - 1;
        if (j < Count - 1 && !(std::fabs(ray(Start(Count - 1)) - ray(Start(j + 1))) > step)) j = Count - 1;
      } else if (f < fine.size()) {
        j = std::min(j, fine[f].first - 1);
      }
      Draw(i, j);
      i = j + 1;
    }
    next = i;
  }
}

// The runs of reached segments First .. Last a progress indicator draws: Last alone when only
// the current progress shows; otherwise the runs Walk(First, Last, Visit) gives, or every
// segment alone without a walk.
template <class WalkFn, class VisitFn>
void VisitProgressRuns(Integer First, Integer Last, bool AllShown, const WalkFn& Walk, VisitFn&& Visit) {
  if (!AllShown) {
    Visit(Last, Last);
  } else if (Walk) {
    Walk(First, Last, Visit);
  } else {
    for (Int64 i = First; i <= Last; ++i) Visit(static_cast<Integer>(i), static_cast<Integer>(i));
  }
}

// The angles (degrees) of slices First .. Last of a progress pie of Segments taken as one: from
// the first slot's start to the last one's end, less half the spacing at either end. Forward,
// slot i starts at i / Segments of a turn; backward, it is the forward slot's mirror image.
inline std::pair<double, double> ProgressSliceAngles(Int64 First, Int64 Last, Integer Segments, Integer Spacing,
                                                     bool Backward) {
  const double slot = 360.0 / Segments;
  auto slotStart = [&](Int64 i) { return Backward ? 360.0 - static_cast<double>(i + 1) * slot : static_cast<double>(i) * slot; };
  const double a = slotStart(Backward ? Last : First), z = slotStart(Backward ? First : Last) + slot;
  return {a + Spacing / 2.0, z - Spacing / 2.0};
}

// The runs of the reached slices First .. Last of a progress pie of Segments in View (see
// ForEachSliceRun): Visit(a, b) for each, in order. Nothing when the spacing leaves no slice a
// sweep.
template <class VisitFn>
void ForEachProgressSliceRun(Integer First, Integer Last, Integer Segments, Integer Spacing, bool Backward,
                             const TFanView& View, VisitFn&& Visit) {
  const double slot = 360.0 / Segments;
  if (!(slot - Spacing > 0) || First > Last) return;
  ForEachSliceRun(
      Int64{Last} - First + 1,
      [&](Int64 k) { return ProgressSliceAngles(First + k, First + k, Segments, Spacing, Backward).first; },
      slot - Spacing, View, [&](Int64 a, Int64 b) { Visit(First + a, First + b); });
}

// The last step in [0, Count) whose shape covers the visible rectangle, searched from step 0
// (which must cover it); earlier shapes are then painted over where they could be seen.
template <class CoversFn>
Int64 LastCoveringStep(Int64 Count, CoversFn&& Covers) {
  Int64 lo = 0, hi = Count - 1;
  if (Count <= 0 || !Covers(lo)) return 0;
  if (Covers(hi)) return hi;
  while (hi - lo > 1) {
    const Int64 mid = lo + (hi - lo) / 2;
    if (Covers(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

}  // namespace kv::gfx::steps
