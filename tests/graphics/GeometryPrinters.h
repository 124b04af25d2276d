// Readable test output for the platform's geometric values.
#pragma once

#include <ostream>

#include "platform/rtl/Geometry.h"

namespace kv {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the value types; elsewhere failures would fall back to its default output.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
inline void PrintTo(const TPointF& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
// Shows the four edges, not a position and size.
inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TRectF& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TVector& v, std::ostream* os) { *os << "(" << v.X << ", " << v.Y << ", " << v.W << ")"; }
// Prints row by row, with semicolons between the rows.
inline void PrintTo(const TMatrix& m, std::ostream* os) {
  *os << "[" << m.m11 << " " << m.m12 << " " << m.m13 << "; " << m.m21 << " " << m.m22 << " " << m.m23 << "; "
      << m.m31 << " " << m.m32 << " " << m.m33 << "]";
}

}  // namespace kv
