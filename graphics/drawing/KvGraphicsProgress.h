// Progress indicators: a progress value drawn as a row of segments, as shapes along an ellipse
// (ProgressCircle), as pie slices (ProgressPie) or as shapes lined up in a bar (ProgressRect),
// coloured along a colour list by IndexToColor. Each routine draws nothing for an empty colour
// list or fewer than one segment, clamps Position to Max, and puts the brush and pen colours
// back as it found them. Stateless; one thread at a time per canvas.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)
// The colour of item Index of Count items spread over Colors: black for an empty list, the
// colour for a one-colour list; otherwise the items of each stretch of d = Count / (m - 1)
// blend from one colour to the next, the last item of a stretch being the next colour itself.
// An index before the first stretch gives the first colour, one past the last stretch the last.
TColor IndexToColor(Integer Index, Integer Count, const TColors& Colors);

// The number of segments reached: Segments when Min = Max or Position >= Max, else
// Trunc((Position - Min) / ((Max - Min) / Segments)), kept within 0..Segments.
Integer ProgressSegmentsReached(Integer Position, Integer Min, Integer Max, Integer Segments);

void ProgressCircle(TCanvas* Canvas, const TRect& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                    const TColors& Colors, bool ColorOutline, Integer Segments, TKvShapeType ShapeType,
                    TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth, Integer Spacing,
                    TProgressDirection Direction, TProgressDisplayType DisplayType);
// The slices fill the whole ellipse of Rect; Margin is not used. Spacing is in degrees; a
// spacing that leaves a slice no sweep skips that slice.
void ProgressPie(TCanvas* Canvas, const TRect& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                 const TColors& Colors, bool ColorOutline, Integer Segments, Integer Spacing,
                 TProgressDirection Direction, TProgressDisplayType DisplayType);
void ProgressRect(TCanvas* Canvas, const TRect& Rect, Integer Margin, Integer Position, Integer Min, Integer Max,
                  const TColors& Colors, bool ColorOutline, Integer Segments, TKvShapeType ShapeType,
                  TKvShapeOrientation Orientation, bool Bevel, Integer BevelWidth, Integer Spacing,
                  TProgressOrientation ProgressOrientation, TProgressDirection Direction,
                  TProgressDisplayType DisplayType);
#endif

}  // namespace kv::gfx::KV_GFX_NS
