#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a bounded time (default 60 seconds each):
#   fuzz_xml_load      XML documents (load, walk, settings, reload)
#   fuzz_ga_document   genetic-algorithm component documents (load, Evolve(1), save, reload)
#   fuzz_ga_form       genetic-algorithm form streams (ReadComponent, Evolve(1), write, read)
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
# The seeds of the genetic-algorithm, genetic-programming, string-list and path targets are written by the library itself
# (make_seeds); ga.dict and gp.dict hold the element and property names. The build, the seeds and the
# growing corpora live in build/fuzz (KV_FUZZ_OUT overrides); a crash leaves its input there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${KV_FUZZ_OUT:-$root/build/fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_xml_load fuzz_ga_document fuzz_ga_form fuzz_gp_document fuzz_gp_program
                                   fuzz_string_list fuzz_path fuzz_text_stream fuzz_graph_stream fuzz_hash_table_stream)
jobs=${JOBS:-$(nproc)}
mkdir -p "$out/obj"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -DKV_HAVE_TBB=1 -I"$root" $(pkg-config --cflags cairo fontconfig freetype2))
libs=(-lpugixml -ltbb -licui18n -licuuc -lpthread $(pkg-config --libs cairo fontconfig freetype2))

# The library's sources, compiled once for every target; all of them again when a header
# changed since the last build.
# (of the graphics model, the shared units in the VCL flavour, which the path target draws on
# the recording canvas)
mapfile -t sources < <({ find "$root/platform" "$root/common" "$root/evolution" -name '*.cpp';
                         find "$root/graphics/model" "$root/graphics/drawing" "$root/graphics/ui" -name 'KvGraphics*.cpp'; } | sort)
stamp="$out/obj/.headers"
if [ -f "$stamp" ] && [ -n "$(find "$root/platform" "$root/common" "$root/evolution" "$root/graphics" -name '*.h' -newer "$stamp" -print -quit)" ]; then
  rm -f "$out"/obj/*.o
fi
objects=()
stale=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then stale+=("$src" "$obj"); fi
done
if [ ${#stale[@]} -gt 0 ]; then
  printf '%s\n' "${stale[@]}" |
    xargs -n 2 -P "$jobs" sh -c 'exec clang++ '"${flags[*]}"' -fsanitize=fuzzer-no-link -c "$0" -o "$1"'
fi
touch "$stamp"

for t in "${targets[@]}" make_seeds; do
  case $t in make_seeds) main=(-fsanitize=address,undefined) ;; *) main=(-fsanitize=fuzzer) ;; esac
  clang++ "${flags[@]}" "${main[@]}" "$here/$t.cpp" "${objects[@]}" "${libs[@]}" -o "$out/$t"
done
"$out/make_seeds" "$out/seeds"

for t in "${targets[@]}"; do
  case $t in
    fuzz_xml_load)    seeds=("$here/seeds"); dict=() ;;
    fuzz_ga_document) seeds=("$out/seeds/ga_document"); dict=(-dict="$here/ga.dict") ;;
    fuzz_ga_form)     seeds=("$out/seeds/ga_form"); dict=(-dict="$here/ga.dict") ;;
    fuzz_gp_document) seeds=("$out/seeds/gp_document"); dict=(-dict="$here/gp.dict") ;;
    fuzz_gp_program)  seeds=("$out/seeds/gp_program"); dict=(-dict="$here/gp.dict") ;;
    fuzz_string_list) seeds=("$out/seeds/string_list"); dict=() ;;
    fuzz_path)        seeds=("$out/seeds/path"); dict=(-dict="$here/path.dict") ;;
    fuzz_text_stream) seeds=("$out/seeds/text_stream"); dict=() ;;
    fuzz_graph_stream) seeds=("$out/seeds/graph_stream"); dict=() ;;
    fuzz_hash_table_stream) seeds=("$out/seeds/hash_table_stream"); dict=() ;;
  esac
  mkdir -p "$out/corpus/$t"
  echo "== $t: $seconds s"
  "$out/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$t-" "${dict[@]}" "$out/corpus/$t" "${seeds[@]}"
done
