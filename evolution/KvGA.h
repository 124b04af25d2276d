// Everything a first genetic-algorithm program needs, in one include:
//   - the genetic algorithm component with its genes, chromosomes and populations
//     (TKvGeneticAlgorithm, TKvGAGene, TKvGAIndividual, ...), its enumerations, defaults and
//     EGAException;
//   - its documents: the settings document ("GeneticAlgorithm") and the domain ("GADomain",
//     genotype and chromosomes), with NewGADomain/LoadGADomain and friends;
//   - seeding the random numbers: SetRandSeed(s) for a repeatable run, Randomize() for a
//     different one each time (each thread starts from a fixed seed otherwise);
//   - thread limits for ParallelEvolve: TParallelLimit limit(4) caps the loops started on the
//     calling thread while it lives (1 runs them serially), TParallel::MaxThreads() tells the
//     current cap;
//   - String (UTF-16) and the UTF-8 helpers StringToUtf8/Utf8ToString for printing and file
//     names.
#pragma once

#include "evolution/core/KvGAConsts.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Types.h"
