#!/usr/bin/env bash
# Builds the regular-expression fuzz target (parser, matcher, example walk) with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded time
# (default 60 seconds).
#   fuzz/run_regex.sh [seconds]
# The build and the growing corpus live in build/fuzz (KV_FUZZ_OUT overrides).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${KV_FUZZ_OUT:-$root/build/fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus_regex"

sources=("$here/fuzz_regex.cpp" "$root"/common/text/GRegularExpression*.cpp)
for unit in Types Objects Exceptions SysUtils Persistent TypInfo EnumNames Random RandomDraws StrUtils Encoding; do
  sources+=("$root/platform/rtl/$unit.cpp")
done

# The sanitizers of the clang test build, implicit conversions that change a value included.
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined,float-cast-overflow,implicit-conversion \
  -fsanitize-ignorelist="$root/tests/ubsan-ignorelist.txt" -fno-sanitize-recover=all \
  -I"$root" "${sources[@]}" -licuuc -licui18n -o "$out/fuzz_regex"

"$out/fuzz_regex" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/regex-" "$out/corpus_regex" "$here/seeds_regex"
