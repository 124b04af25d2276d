// Progress indicators on the FMX canvas: shapes along an ellipse (ProgressCircle), pie slices
// (ProgressPie) and a bar of shapes (ProgressRect), coloured along a colour list by
// IndexToColor. Boxes and positions are floats (nothing is truncated except where the bar
// clips a box at its far edge). Fill and stroke colours play the parts of brush and pen
// colours and are put back afterwards. An empty colour list or fewer than one segment draws
// nothing; a position past the maximum counts as the maximum and one below the minimum
// reaches no segment; a pie slice whose spacing leaves no sweep is skipped.
// Thread-safety: as the canvas; one thread at a time.
#pragma once

#include <vector>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

// The number of segments Position reaches between Min and Max, from 0 to Segments.
Integer ProgressReachedSegments(Integer Position, Integer Min, Integer Max, Integer Segments);

void ProgressCircle(TCanvas* Canvas, const TRectF& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                    const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments,
                    TKvShapeType ShapeType, TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth,
                    Integer Spacing, TProgressDirection Direction, TProgressDisplayType DisplayType);
void ProgressPie(TCanvas* Canvas, const TRectF& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                 const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments, Integer Spacing,
                 TProgressDirection Direction, TProgressDisplayType DisplayType);
void ProgressRect(TCanvas* Canvas, const TRectF& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                  const std::vector<TAlphaColor>& Colors, bool ColorOutline, Integer Segments,
                  TKvShapeType ShapeType, TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth,
                  Integer Spacing, TProgressOrientation ProgressOrientation, TProgressDirection Direction,
                  TProgressDisplayType DisplayType);

}  // namespace kv::gfx::fmx
