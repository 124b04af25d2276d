#!/usr/bin/env bash
# One entry point for setting up, building, testing, benchmarking and running the demo.
#   ./dev.sh setup    install the Debian packages the build needs (when missing)
#   ./dev.sh build    release build
#   ./dev.sh test     release build (g++) + all tests, the installed package used by a project of
#                     its own (tests/package), then the tests built by clang with
#                     AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh asan     the tests built by g++ with AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh tsan     ThreadSanitizer build of the tests
#   ./dev.sh demo     build the demo programs (and only what they need) and run them: the
#                     genetic algorithm, symbolic regression by genetic programming, then the
#                     design host loading the plug-in
#   ./dev.sh bench    build and run the benchmarks
#   ./dev.sh peers    OneMax with GAlib and DEAP and Rastrigin with GAlib (bench/peers/run.sh), then
#                     symbolic regression side by side with DEAP (bench/peers/run_gp.sh)
#   ./dev.sh fuzz [s] [t]  fuzz the loaders for s seconds each (clang + libFuzzer; default 60;
#                     targets t: fuzz/fuzz_*.cpp, all of them when none is named), then the
#                     regular expressions (fuzz_regex) when no target is named; a target that
#                     fails is named at the end and fails the verb
set -euo pipefail
cd "$(dirname "$0")"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# clang with its sanitizer runtimes (libclang-rt-14-dev) and llvm (llvm-symbolizer, for the
# sanitizers' reports): the clang sanitizer leg of the tests and the fuzz targets.
PACKAGES=(g++ clang libclang-rt-14-dev llvm cmake ninja-build pkg-config libicu-dev libpugixml-dev libtbb-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev ccache
          libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core)
JOBS=${JOBS:-$(nproc)}

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y ${missing[*]}"
    exit 1
  fi
}

werror() { [ "${CI:-}" = "true" ] && echo "-DKV_WERROR=ON" || echo "-DKV_WERROR=OFF"; }

build() { # preset [targets...]
  local preset=$1; shift
  cmake --preset "$preset" $(werror) >/dev/null
  cmake --build --preset "$preset" -j "$JOBS" ${1:+--target "$@"}
}

run_tests() { # preset
  ctest --preset "$1" -j "$JOBS"
}

# Installs the release build into a temporary prefix, checks the libraries' versioned names,
# then configures, builds and runs the small project in tests/package against it through
# find_package(kv) (the GA, the plug-in through the design host, the README's first GP program
# and first drawing, the interface-valued hash tables), all at -O2, and builds the first drawing
# once more with pkg-config alone.
package_test() (
  src=$PWD
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install build/release --prefix "$prefix/install" >/dev/null
  for lib in "$prefix"/install/lib/lib*.so; do
    readelf -d "$lib" | grep -q "SONAME.*\[$(basename "$lib").[0-9]*\.[0-9]*\]" ||
      { echo "package: $lib has no versioned SONAME"; exit 1; }
  done
  cmake -S tests/package -B "$prefix/build" -G Ninja -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_PREFIX_PATH="$prefix/install" $(werror) >/dev/null
  cmake --build "$prefix/build" -j "$JOBS" >/dev/null
  cd "$prefix/build"
  ./kv_package_check
  ./first_gp >/dev/null
  echo "package ok: the first genetic-programming program found the formula"
  ./interface_tables >/dev/null || { echo "package: interface_tables failed"; exit 1; }
  echo "package ok: the interface-valued hash tables hold their object"
  ./first_drawing
  [ "$(head -c 4 first_drawing.png | tail -c 3)" = PNG ] || { echo "package: first_drawing.png is no PNG"; exit 1; }
  mkdir pc && cd pc
  export PKG_CONFIG_PATH="$prefix/install/lib/pkgconfig"
  g++ -std=c++20 "$src/tests/package/first_drawing.cpp" -o first_drawing $(pkg-config --cflags --libs kv) \
      -Wl,-rpath,"$(pkg-config --variable=libdir kv)"
  ./first_drawing
  cmp -s first_drawing.png ../first_drawing.png || { echo "package: the pkg-config build drew another image"; exit 1; }
  echo "package ok: built with pkg-config, the first drawing is the same PNG"
)

case "${1:-test}" in
  setup) setup ;;
  build) setup; build release ;;
  test)
    setup
    build release
    run_tests release
    package_test
    build clang-asan
    # The same seeded pins hold here: a parallel generation's road and draws do not depend
    # on the compiler that built the library.
    run_tests clang-asan
    ;;
  asan) setup; build asan; run_tests asan ;;
  tsan) setup; build tsan; run_tests tsan ;;
  demo)
    setup
    echo "Building the demos: the first build compiles the libraries and takes several minutes..."
    build release kv_demo kv_gp_demo kv_designhost
    build/release/examples/kv_demo "${@:2}"
    echo
    build/release/examples/kv_gp_demo
    echo
    build/release/examples/kv_designhost
    ;;
  bench)
    setup
    build release
    # Every benchmark runs; those that fail are named at the end and fail the verb.
    failed=()
    for b in build/release/bench/bench_*; do
      [ -x "$b" ] || continue
      "$b" "${@:2}" || failed+=("$(basename "$b")")
    done
    if [ ${#failed[@]} -gt 0 ]; then echo "Benchmarks that failed: ${failed[*]}" >&2; exit 1; fi
    ;;
  peers) setup; bench/peers/run.sh; echo; bench/peers/run_gp.sh ;;
  fuzz)
    setup
    status=0
    fuzz/run.sh "${2:-60}" "${@:3}" || status=1
    if [ $# -le 2 ]; then fuzz/run_regex.sh "${2:-60}" || status=1; fi
    exit $status
    ;;
  *) echo "usage: $0 {setup|build|test|asan|tsan|demo|bench|peers|fuzz}"; exit 2 ;;
esac
