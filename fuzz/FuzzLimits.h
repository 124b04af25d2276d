// The limits the genetic-algorithm fuzz targets load under: smaller than the defaults, so that
// one input costs milliseconds and the fuzzer tries many; the checks are the same.
#pragma once

#include "evolution/core/KvGAConsts.h"

namespace kvfuzz {

inline kv::TKvGeneticLimits FuzzLimits() {
  kv::TKvGeneticLimits limits;
  limits.MaxChromosomeBits = 1 << 16;
  limits.MaxPopulation = 2000;
  limits.MaxPopulationBits = 1 << 20;
  limits.MaxTournamentField = 64;
  limits.MaxInitialDuplicatesRetries = 10000;
  return limits;
}

}  // namespace kvfuzz
