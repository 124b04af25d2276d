// The demo's picture: a gallery of the library's drawing routines (gradients, the 24 shape
// styles, 3-D frames, arrows, slices and donuts, progress indicators, wrapped and rotated
// text, a path from a path string) and a plot of the genetic algorithm's best and average
// fitness per generation, all drawn with the library's own routines into one PNG.
#pragma once

#include <string>
#include <vector>

namespace kv::demo {

struct TFitnessPoint {
  int Generation;
  double Best;
  double Average;
};

// Draws the gallery and writes it to FileName (UTF-8) as PNG.
void DrawGallery(const std::vector<TFitnessPoint>& History, const std::string& FileName);

}  // namespace kv::demo
