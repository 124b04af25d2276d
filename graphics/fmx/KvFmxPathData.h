// What the FMX build adds to the graphics model's path: copying points to and from the FMX
// framework's path by kind (move, line, curve with its two following points, close), and
// stroking and filling a path on the FMX canvas. A curve point without its two following
// points stops a copy with the general error "Path Copying Error"; the points copied before it
// stay. In this build changing the fill mode fires no change event (the event follows the
// points). Thread-safety: as the paths and the canvas; one thread at a time.
#pragma once

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/fmx/Canvas.h"
#include "platform/fmx/PathData.h"

namespace kv::gfx::fmx {

// Appends Source's points to Path inside one update batch (one notification, also when the
// copy fails); an empty Path takes them as they are (its fill mode and format stay).
void AppendPath(TKvPathData& Path, const kv::fmx::TPathData& Source);
// Adds Path's points to Dest through Dest's own building operations (Dest is not cleared);
// Dest.Assign(&Path) does the same.
void AssignPathTo(const TKvPathData& Path, kv::fmx::TPathData& Dest);
// Strokes the path with the canvas's stroke at Opacity.
void DrawPath(const TKvPathData& Path, TCanvas* Canvas, Single Opacity);
// Fills the path with the canvas's fill at Opacity, under the path's FillMode (fmNonZero fills
// by the non-zero winding rule, fmEvenOdd by the even-odd rule; the canvas's own fill rule is
// put back afterwards, also when drawing raises), as the VCL build's FillPath does on its
// canvas. An open last figure is filled as if closed, through a closed copy (Path itself is
// not changed).
void FillPath(const TKvPathData& Path, TCanvas* Canvas, Single Opacity);

}  // namespace kv::gfx::fmx
