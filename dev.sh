#!/usr/bin/env bash
# One entry point for setting up, building, testing, benchmarking and running the demo.
#   ./dev.sh setup    install the Debian packages the build needs (when missing)
#   ./dev.sh build    release build
#   ./dev.sh test     release build (g++) + all tests; the installed package used by a project of
#                     its own (tests/package), built by g++ and by clang against the release
#                     libraries built by g++ and by clang (four pairs, the same seeded runs);
#                     then the tests built by clang with AddressSanitizer + UndefinedBehaviorSanitizer
#   ./dev.sh package  release build + the package leg alone
#   ./dev.sh compilers  the package leg on the libraries alone (no tests built)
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
# sanitizers' reports): the clang sanitizer leg of the tests, the package leg's clang builds
# and clang release libraries, and the fuzz targets.
PACKAGES=(g++ clang libclang-rt-14-dev llvm cmake ninja-build pkg-config libicu-dev libpugixml-dev libtbb-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev ccache
          libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core)
JOBS=${JOBS:-$(nproc)}

# Each build here names its compiler: the presets theirs (g++ for release, clang++ for
# clang-release and clang-asan), the package leg both by name. A compiler named in the
# environment would make the presets stop (cmake/KvCompilerChoice.cmake), so it is set aside,
# and said so.
for var in CC CXX; do
  if [ -n "${!var:-}" ]; then echo "dev.sh: $var=${!var} is not used: each build names its compiler" >&2; fi
  unset "$var"
done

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

# The README's programs that tests/package holds: the code of each file, after its leading
# comment lines, must be the code block under its README heading.
readme_programs() {
  local heading file
  while IFS='|' read -r heading file; do
    diff <(awk -v h="$heading" '$0 == h {f = 1; next} f && /^```cpp$/ {c = 1; next} c && /^```$/ {exit} c' README.md) \
         <(awk 'p || !/^\/\// {p = 1; print}' "tests/package/$file") >/dev/null ||
      { echo "package: tests/package/$file is not the code of the README's \"${heading#\#\# }\""; return 1; }
  done <<'LIST'
## A first program|first_ga.cpp
## A first genetic-programming program|first_gp.cpp
## A first drawing|first_drawing.cpp
## A first drawing on the float canvas|first_float_drawing.cpp
LIST
}

# Installs the library build $1 into a temporary prefix and builds the small project in
# tests/package against it through find_package(kv), once with g++ and once with clang, each at
# -O2: the plug-in through the design host, the README's first programs, the interface-valued
# hash tables and the seeded runs. Runs every program and leaves each compiler's seeded digests
# in $2/seeded.<compiler>. With "full" as $3 it also checks the libraries' versioned names,
# compiles every installed header alone with both compilers (in the g++ build) and builds the
# first drawing once more with pkg-config alone.
package_programs() (
  lib=$1 out=$2 full=${3:-}
  src=$PWD
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install "$lib" --prefix "$prefix/install" >/dev/null
  if [ "$full" = full ]; then
    for so in "$prefix"/install/lib/lib*.so; do
      readelf -d "$so" | grep -q "SONAME.*\[$(basename "$so").[0-9]*\.[0-9]*\]" ||
        { echo "package: $so has no versioned SONAME"; exit 1; }
    done
  fi
  for cxx in g++ clang++; do
    b="$prefix/build-$cxx"
    headers=OFF
    [ "$full" = full ] && [ "$cxx" = g++ ] && headers=ON
    { cmake -S tests/package -B "$b" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix/install" \
            -DKV_CHECK_HEADERS=$headers $(werror) && cmake --build "$b" -j "$JOBS"; } >"$prefix/$cxx.log" 2>&1 ||
      { cat "$prefix/$cxx.log"; echo "package: the $cxx build failed (library $lib)"; exit 1; }
    if [ $headers = ON ]; then echo "package ok: every installed header compiles alone with g++ and clang"; fi
    cd "$b"
    ./kv_package_check >/dev/null
    [ "$(./first_ga)" = "x = 1234" ] || { echo "package ($cxx): the first program did not find x = 1234"; exit 1; }
    ./first_gp >/dev/null || { echo "package ($cxx): the first genetic-programming program missed the formula"; exit 1; }
    ./interface_tables >/dev/null || { echo "package ($cxx): the interface-valued hash tables failed"; exit 1; }
    ./first_drawing
    ./first_float_drawing
    for png in first_drawing.png first_float_drawing.png; do
      [ "$(head -c 4 $png | tail -c 3)" = PNG ] || { echo "package ($cxx): $png is no PNG"; exit 1; }
    done
    ./seeded_runs >"$out/seeded.$cxx"
    echo "package ok ($cxx, library $lib): the GA and the plug-in, the README's programs, the interface tables, the seeded runs"
    cd "$src"
  done
  if [ "$full" = full ]; then
    mkdir "$prefix/pc" && cd "$prefix/pc"
    export PKG_CONFIG_PATH="$prefix/install/lib/pkgconfig"
    g++ -std=c++20 "$src/tests/package/first_drawing.cpp" -o first_drawing $(pkg-config --cflags --libs kv) \
        -Wl,-rpath,"$(pkg-config --variable=libdir kv)"
    ./first_drawing
    cmp -s first_drawing.png "$prefix/build-g++/first_drawing.png" ||
      { echo "package: the pkg-config build drew another image"; exit 1; }
    echo "package ok: built with pkg-config, the first drawing is the same PNG"
  fi
)

# The release libraries built by g++ (preset release) and by clang (preset clang-release, the
# libraries only), each used by the package's programs built by g++ and by clang: four pairs.
# The library built by g++ gets the full package check. Prints each seeded run's digest per pair
# and fails when a run differs between pairs.
LIBRARY_TARGETS=(kvrtl kvxml kvpaslex kvvcl kvfmx kvdesignide brannock tarnwick pellory quillon ostler)
four_pairs() {
  build clang-release
  local out status=0
  out=$(mktemp -d)
  for lib in release clang-release; do
    mkdir "$out/$lib"
    package_programs "build/$lib" "$out/$lib" $([ $lib = release ] && echo full) || { rm -rf "$out"; return 1; }
  done
  printf '%-12s %-18s %-18s %-18s %s\n' "program by:" "g++" "clang" "g++" "clang"
  printf '%-12s %-18s %-18s %-18s %s\n' "library by:" "g++" "g++" "clang" "clang"
  while read -r run a b c d; do
    printf '%-12s %-18s %-18s %-18s %s\n' "$run" "$a" "$b" "$c" "$d"
    [ "$a" = "$b" ] && [ "$a" = "$c" ] && [ "$a" = "$d" ] || status=1
  done < <(paste -d' ' <(awk '{print $1, $2}' "$out/release/seeded.g++") <(awk '{print $2}' "$out/release/seeded.clang++") \
                       <(awk '{print $2}' "$out/clang-release/seeded.g++") <(awk '{print $2}' "$out/clang-release/seeded.clang++"))
  rm -rf "$out"
  if [ $status -ne 0 ]; then echo "package: the seeded runs differ between the four pairs"; return 1; fi
  echo "package ok: the four pairs of program and library compilers give the same seeded runs"
}

# The package leg of ./dev.sh test (the release build made): the README's programs are the
# package's, and the four pairs.
package_test() {
  readme_programs
  four_pairs
}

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
  package) setup; build release; package_test ;;
  compilers) setup; build release "${LIBRARY_TARGETS[@]}"; four_pairs ;;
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
  *) echo "usage: $0 {setup|build|test|package|compilers|asan|tsan|demo|bench|peers|fuzz}"; exit 2 ;;
esac
