#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a bounded time (default 60 seconds each):
#   fuzz_xml_load      XML documents (load, walk, settings, reload)
#   fuzz_ga_document   genetic-algorithm component documents (load, Evolve(1), save, reload)
#   fuzz_ga_form       genetic-algorithm form streams (ReadComponent, Evolve(1), write, read)
#   fuzz_gp_form       genetic-programming form streams (ReadComponent into an evolved component,
#                      save, Evolve(1), write, read; a refused form must leave the component's
#                      saved and written forms as they were)
#   fuzz_gp_document   genetic-programming component documents (load, Evolve(1), save, reload;
#                      a refused document must leave the component's saved form as it was)
#   fuzz_gp_program    executor program texts (Parse, run, save, reload; a refused text must
#                      leave the executor's saved form as it was)
#   fuzz_string_list   string-list files with the encoding detected from the byte-order mark
#   fuzz_path          path strings and "Path" stream values (parse, measure, hit-test, draw,
#                      write and read back)
#   fuzz_text_stream   text in every encoding through the text stream's readers (characters,
#                      tokens, lines, blanks, numbers, push-back), every read inside the block
#   fuzz_graph_stream  graph component streams; a failed read leaves the graph as it was
#   fuzz_hash_table_stream  hash-table streams; a failed read leaves the table as it was
#
#   fuzz/run.sh [seconds] [target...]     (no target: all of them, one after another)
#
# A target is fuzz/<name>.cpp; every fuzz_*.cpp but fuzz_regex (fuzz/run_regex.sh) runs when
# no target is named, also one missing from the list above. Its seeds are build/fuzz/seeds/<short
# name> (written by the library itself, make_seeds) and fuzz/seeds_<short name>, its dictionary
# fuzz/<short name>.dict, each where it exists (the short name drops "fuzz_"); the case below
# names the exceptions. ga.dict and gp.dict hold the element and property names. The build, the seeds and
# the growing corpora live in build/fuzz (KV_FUZZ_OUT overrides); a crash leaves its input
# there, the run goes on with the next target, and the script ends non-zero naming the targets
# that failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${KV_FUZZ_OUT:-$root/build/fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_xml_load fuzz_ga_document fuzz_ga_form fuzz_string_list fuzz_path)
  for src in "$here"/fuzz_*.cpp; do
    t=$(basename "$src" .cpp)
    [ "$t" = fuzz_regex ] && continue
    [[ " ${targets[*]} " == *" $t "* ]] || targets+=("$t")
  done
fi
jobs=${JOBS:-$(nproc)}
mkdir -p "$out/obj"

# -fsized-deallocation: clang 14 does not declare the sized operator delete by default. The
# sanitizers are those of the clang test build (implicit conversions that change a value
# included, outside the system headers), so that an input reaches no conversion the tests
# would refuse.
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -fsized-deallocation
       -fsanitize=address,undefined,float-cast-overflow,implicit-conversion
       -fsanitize-ignorelist="$root/tests/ubsan-ignorelist.txt" -fno-sanitize-recover=all
       -DKV_HAVE_TBB=1 -I"$root" $(pkg-config --cflags cairo fontconfig freetype2))
libs=(-lpugixml -ltbb -licui18n -licuuc -lpthread $(pkg-config --libs cairo fontconfig freetype2))

# The library's sources, compiled once for every target; all of them again when a header
# changed since the last build.
# (of the graphics model, the VCL build: the shared units with those of graphics/vcl, as the
# library's own build has them)
mapfile -t sources < <(find "$root/platform" "$root/common" "$root/evolution" "$root/graphics/model" \
                         "$root/graphics/drawing" "$root/graphics/ui" "$root/graphics/vcl" -name '*.cpp' | sort)
# The stamp holds the flags: objects built with other flags are built again too.
stamp="$out/obj/.headers"
if [ -f "$stamp" ] && { [ "$(cat "$stamp")" != "${flags[*]}" ] ||
     [ -n "$(find "$root/platform" "$root/common" "$root/evolution" "$root/graphics" -name '*.h' -newer "$stamp" -print -quit)" ]; }; then
  rm -f "$out"/obj/*.o
fi
objects=()
stale=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then stale+=("$src" "$obj"); fi
done
if [ ${#stale[@]} -gt 0 ] || [ ! -f "$stamp" ]; then
  if [ ${#stale[@]} -gt 0 ]; then
    printf '%s\n' "${stale[@]}" |
      xargs -n 2 -P "$jobs" sh -c 'exec clang++ '"${flags[*]}"' -fsanitize=fuzzer-no-link -c "$0" -o "$1"'
  fi
  echo "${flags[*]}" >"$stamp"
fi

# A program is built again when its source, a header beside it or the library's objects are
# newer than it.
current() {
  [ -x "$1" ] && [ "$1" -nt "$2" ] && [ "$1" -nt "$stamp" ] || return 1
  [ -z "$(find "$here" -maxdepth 1 -name '*.h' -newer "$1" -print -quit)" ]
}
for t in "${targets[@]}" make_seeds; do
  current "$out/$t" "$here/$t.cpp" && continue
  case $t in make_seeds) main=(-fsanitize=address,undefined) ;; *) main=(-fsanitize=fuzzer) ;; esac
  clang++ "${flags[@]}" "${main[@]}" "$here/$t.cpp" "${objects[@]}" "${libs[@]}" -o "$out/$t"
done
"$out/make_seeds" "$out/seeds"

failed=()
for t in "${targets[@]}"; do
  short=${t#fuzz_}
  seeds=()
  dict=()
  case $t in
    fuzz_xml_load)    seeds=("$here/seeds") ;;
    fuzz_ga_document) dict=(-dict="$here/ga.dict") ;;
    fuzz_ga_form)     dict=(-dict="$here/ga.dict") ;;
    fuzz_gp_document) dict=(-dict="$here/gp.dict") ;;
    fuzz_gp_program)  dict=(-dict="$here/gp.dict") ;;
  esac
  for d in "$out/seeds/$short" "$here/seeds_$short"; do [ -d "$d" ] && seeds+=("$d"); done
  [ ${#dict[@]} -eq 0 ] && [ -f "$here/$short.dict" ] && dict=(-dict="$here/$short.dict")
  mkdir -p "$out/corpus/$t"
  echo "== $t: $seconds s"
  "$out/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$t-" "${dict[@]}" "$out/corpus/$t" "${seeds[@]}" ||
    failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: failed: ${failed[*]} (inputs in $out)" >&2
  exit 1
fi
