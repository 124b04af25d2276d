// Everything a first genetic-programming program needs, in one include:
//   - the published components: TKvGeneticProgramming (float programs), TKvBinaryGeneticProgramming,
//     TKvGeneticProgrammingVariant, and the executors TKvGeneticProgrammingExecutor and
//     TKvGeneticProgrammingVariantExecutor that parse and run one program;
//   - the instruction set, nodes and context (TKvGPInstruction, TKvGPNode, TKvGPContext with its
//     variables), the enumerations of instruction kinds (gpConstant, gpVariable, gpFunction, ...),
//     initialisation methods, defaults and EGAException;
//   - the documents: the settings document ("GeneticProgramming") and the domain ("GPDomain");
//   - seeding the random numbers (SetRandSeed, Randomize) and thread limits for ParallelEvolve
//     (TParallelLimit), as for the genetic algorithm;
//   - String (UTF-16) and the UTF-8 helpers StringToUtf8/Utf8ToString.
#pragma once

#include "evolution/core/KvGAConsts.h"
#include "evolution/gp/KvGPComponents.h"
#include "evolution/gp/KvGeneticProgramming.h"
#include "evolution/documents/KvGPDomainXML.h"
#include "evolution/documents/KvGeneticProgrammingXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Types.h"
