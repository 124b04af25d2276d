// Shapes far larger than the surface they are drawn on, cut down before the rasteriser sees
// them (the surfaces are at most MaxSide, 32767 pixels, a side). Cairo keeps device coordinates in 24.8 fixed point, so a point more than about 2^23
// pixels away wraps round and paints garbage (or nothing). The canvases build such a shape
// here instead, in device coordinates and double precision: curves are flattened where they
// pass near the kept box and replaced by their chords where their control points lie wholly
// outside it, and each figure is clipped to the box (a closed one as a polygon, so its fill
// inside the box is unchanged; an open one as a polyline). Shapes within SafeCoordinate are
// left to the canvases' usual path, so their pixels stay as they were. Header-only, so that
// layers which do not link each other can share it. Stateless apart from the builder's own
// state: one thread at a time per builder.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace kv::deviceclip {

// Device coordinates up to this far from the origin go to the rasteriser as they are.
inline constexpr double SafeCoordinate = 1 << 21;

struct TDevicePoint {
  double X = 0, Y = 0;
};

struct TDeviceBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Whether a coordinate is too far (or not a number) for the rasteriser.
inline bool Beyond(double V) { return !(std::fabs(V) <= SafeCoordinate); }
inline bool Beyond(const TDevicePoint& P) { return Beyond(P.X) || Beyond(P.Y); }

struct TFigure {
  std::vector<TDevicePoint> Points;
  bool Closed = false;
};

class TFigureBuilder {
 public:
  // The box the result is right in: half the safe range on each side of the origin, which holds
  // any surface and the reach of any stroke up to a quarter of the range around it. It is the
  // same for every surface, so a shape is cut the same way whatever it is drawn on.
  static constexpr TDeviceBox Keep{-SafeCoordinate / 2, -SafeCoordinate / 2, SafeCoordinate / 2, SafeCoordinate / 2};
  // Tolerance: how far a flattened curve may stray from the true one, in pixels.
  explicit TFigureBuilder(double Tolerance = 0.1) : FKeep(Keep), FTolerance(Tolerance) {}

  void MoveTo(const TDevicePoint& P) {
    Flush();
    FCurrent.Points.push_back(Tame(P));
  }
  void LineTo(const TDevicePoint& P) {
    if (FCurrent.Points.empty()) FCurrent.Points.push_back({0, 0});
    FCurrent.Points.push_back(Tame(P));
  }
  void CurveTo(const TDevicePoint& C1, const TDevicePoint& C2, const TDevicePoint& E) {
    if (FCurrent.Points.empty()) FCurrent.Points.push_back({0, 0});
    const TDevicePoint c1 = Tame(C1), c2 = Tame(C2), e = Tame(E);
    if (FNaN) return;  // nothing of the shape is drawn
    Curve(FCurrent.Points.back(), c1, c2, e, 0);
  }
  void Close() {
    FCurrent.Closed = true;
    const TDevicePoint first = FCurrent.Points.empty() ? TDevicePoint{} : FCurrent.Points.front();
    Flush();
    FCurrent.Points.push_back(first);
  }
  // An axis-aligned rectangle as a closed figure.
  void Rectangle(double L, double T, double R, double B) {
    MoveTo({L, T});
    LineTo({R, T});
    LineTo({R, B});
    LineTo({L, B});
    Close();
  }
  // The figures, clipped to the kept box; a NaN anywhere gives none.
  std::vector<TFigure> Take() {
    Flush();
    std::vector<TFigure> out;
    if (FNaN) return out;
    for (TFigure& f : FFigures) {
      if (f.Closed) {
        TFigure c{ClipPolygon(f.Points), true};
        if (c.Points.size() >= 2) out.push_back(std::move(c));
      } else {
        for (std::vector<TDevicePoint>& piece : ClipPolyline(f.Points)) out.push_back({std::move(piece), false});
      }
    }
    FFigures.clear();
    return out;
  }

 private:
  // Infinities become very large finite values, so the clipping arithmetic stays finite.
  TDevicePoint Tame(TDevicePoint P) {
    constexpr double big = 1e300;
    if (std::isnan(P.X) || std::isnan(P.Y)) FNaN = true;
    P.X = std::clamp(P.X, -big, big);
    P.Y = std::clamp(P.Y, -big, big);
    return P;
  }

  void Flush() {
    if (FCurrent.Points.size() >= 2 || (FCurrent.Closed && !FCurrent.Points.empty())) FFigures.push_back(FCurrent);
    FCurrent = {};
  }

  bool HullMisses(const TDevicePoint& A, const TDevicePoint& B, const TDevicePoint& C, const TDevicePoint& D) const {
    const double l = std::min({A.X, B.X, C.X, D.X}), r = std::max({A.X, B.X, C.X, D.X});
    const double t = std::min({A.Y, B.Y, C.Y, D.Y}), b = std::max({A.Y, B.Y, C.Y, D.Y});
    return r < FKeep.Left || l > FKeep.Right || b < FKeep.Top || t > FKeep.Bottom;
  }

  // The curve from A: its chord where it lies wholly outside the kept box or is flat enough,
  // else its two halves.
  void Curve(const TDevicePoint& A, const TDevicePoint& B, const TDevicePoint& C, const TDevicePoint& D, int Depth) {
    const double dx = D.X - A.X, dy = D.Y - A.Y;
    auto off = [&](const TDevicePoint& P) { return std::fabs((P.X - A.X) * dy - (P.Y - A.Y) * dx); };
    const double chord = std::hypot(dx, dy);
    const bool flat = chord > 0 ? std::max(off(B), off(C)) <= FTolerance * chord
                                : std::max(std::hypot(B.X - A.X, B.Y - A.Y), std::hypot(C.X - A.X, C.Y - A.Y)) <= FTolerance;
    if (Depth >= 1100 || flat || HullMisses(A, B, C, D)) {
      FCurrent.Points.push_back(D);
      return;
    }
    auto mid = [](const TDevicePoint& P, const TDevicePoint& Q) { return TDevicePoint{(P.X + Q.X) / 2, (P.Y + Q.Y) / 2}; };
    const TDevicePoint ab = mid(A, B), bc = mid(B, C), cd = mid(C, D), abc = mid(ab, bc), bcd = mid(bc, cd);
    const TDevicePoint m = mid(abc, bcd);
    Curve(A, ab, abc, m, Depth + 1);
    Curve(m, bcd, cd, D, Depth + 1);
  }

  // Sutherland-Hodgman against each side of the kept box in turn.
  std::vector<TDevicePoint> ClipPolygon(std::vector<TDevicePoint> P) const {
    auto pass = [&](auto Inside, auto Cross) {
      std::vector<TDevicePoint> out;
      for (std::size_t i = 0; i < P.size(); ++i) {
        const TDevicePoint& a = P[i];
        const TDevicePoint& b = P[(i + 1) % P.size()];
        const bool ina = Inside(a), inb = Inside(b);
        if (ina) out.push_back(a);
        if (ina != inb) out.push_back(Cross(a, b));
      }
      P = std::move(out);
    };
    auto atX = [](const TDevicePoint& a, const TDevicePoint& b, double x) {
      const double t = (x - a.X) / (b.X - a.X);
      return TDevicePoint{x, a.Y + (b.Y - a.Y) * t};
    };
    auto atY = [](const TDevicePoint& a, const TDevicePoint& b, double y) {
      const double t = (y - a.Y) / (b.Y - a.Y);
      return TDevicePoint{a.X + (b.X - a.X) * t, y};
    };
    const TDeviceBox& k = FKeep;
    pass([&](const TDevicePoint& p) { return p.X >= k.Left; }, [&](auto& a, auto& b) { return atX(a, b, k.Left); });
    pass([&](const TDevicePoint& p) { return p.X <= k.Right; }, [&](auto& a, auto& b) { return atX(a, b, k.Right); });
    pass([&](const TDevicePoint& p) { return p.Y >= k.Top; }, [&](auto& a, auto& b) { return atY(a, b, k.Top); });
    pass([&](const TDevicePoint& p) { return p.Y <= k.Bottom; }, [&](auto& a, auto& b) { return atY(a, b, k.Bottom); });
    return P;
  }

  // Each segment cut at the sides of the kept box in turn, the cut point taking the side's
  // coordinate exactly (a parameter along a segment whose ends are far apart would lose it); the
  // visible runs become pieces of their own.
  std::vector<std::vector<TDevicePoint>> ClipPolyline(const std::vector<TDevicePoint>& P) const {
    std::vector<std::vector<TDevicePoint>> out;
    std::vector<TDevicePoint> piece;
    auto finish = [&] {
      if (piece.size() >= 2) out.push_back(std::move(piece));
      piece.clear();
    };
    for (std::size_t i = 1; i < P.size(); ++i) {
      TDevicePoint a = P[i - 1], b = P[i];
      bool cutA = false, cutB = false, gone = false;
      auto side = [&](auto Outside, auto Cut) {
        if (gone) return;
        const bool oa = Outside(a), ob = Outside(b);
        if (oa && ob) {
          gone = true;
        } else if (oa) {
          a = Cut(a, b);
          cutA = true;
        } else if (ob) {
          b = Cut(b, a);
          cutB = true;
        }
      };
      // The point where the segment from Out towards In crosses the line x = X (or y = Y).
      auto atX = [](const TDevicePoint& Out, const TDevicePoint& In, double X) {
        return TDevicePoint{X, Out.Y + (In.Y - Out.Y) * ((X - Out.X) / (In.X - Out.X))};
      };
      auto atY = [](const TDevicePoint& Out, const TDevicePoint& In, double Y) {
        return TDevicePoint{Out.X + (In.X - Out.X) * ((Y - Out.Y) / (In.Y - Out.Y)), Y};
      };
      const TDeviceBox& k = FKeep;
      side([&](const TDevicePoint& p) { return p.X < k.Left; }, [&](auto& o, auto& n) { return atX(o, n, k.Left); });
      side([&](const TDevicePoint& p) { return p.X > k.Right; }, [&](auto& o, auto& n) { return atX(o, n, k.Right); });
      side([&](const TDevicePoint& p) { return p.Y < k.Top; }, [&](auto& o, auto& n) { return atY(o, n, k.Top); });
      side([&](const TDevicePoint& p) { return p.Y > k.Bottom; }, [&](auto& o, auto& n) { return atY(o, n, k.Bottom); });
      if (gone) {
        finish();
        continue;
      }
      if (cutA) finish();
      if (piece.empty()) piece.push_back(a);
      piece.push_back(b);
      if (cutB) finish();
    }
    finish();
    return out;
  }

  TDeviceBox FKeep;
  double FTolerance;
  bool FNaN = false;
  TFigure FCurrent;
  std::vector<TFigure> FFigures;
};

// The four cubic curves of the ellipse with centre (CX, CY) and radii RX, RY, from its right
// end clockwise on the screen, as (control 1, control 2, end) triples after a move to the start.
inline void EllipseCurves(TFigureBuilder& F, double CX, double CY, double RX, double RY) {
  constexpr double k = 0.5522847498307936;
  F.MoveTo({CX + RX, CY});
  F.CurveTo({CX + RX, CY + k * RY}, {CX + k * RX, CY + RY}, {CX, CY + RY});
  F.CurveTo({CX - k * RX, CY + RY}, {CX - RX, CY + k * RY}, {CX - RX, CY});
  F.CurveTo({CX - RX, CY - k * RY}, {CX - k * RX, CY - RY}, {CX, CY - RY});
  F.CurveTo({CX + k * RX, CY - RY}, {CX + RX, CY - k * RY}, {CX + RX, CY});
  F.Close();
}

// The elliptical arc round (CX, CY) from angle A0 to A1 (radians, growing clockwise on the
// screen), in curves of at most a quarter turn, continuing the current figure with a line to
// the arc's start.
inline void ArcCurves(TFigureBuilder& F, double CX, double CY, double RX, double RY, double A0, double A1) {
  F.LineTo({CX + RX * std::cos(A0), CY + RY * std::sin(A0)});
  const double sweep = A1 - A0;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)), 1, 8);
  const double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
  double a = A0;
  for (int i = 0; i < n; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    F.CurveTo({CX + RX * (ca - k * sa), CY + RY * (sa + k * ca)}, {CX + RX * (cb + k * sb), CY + RY * (sb - k * cb)},
              {CX + RX * cb, CY + RY * sb});
    a = b;
  }
}

}  // namespace kv::deviceclip
