#!/usr/bin/env bash
# Builds the XML loading fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time (default 60 seconds).
#   fuzz/run.sh [seconds]
# The build and the growing corpus live in build/fuzz (KV_FUZZ_OUT overrides).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${KV_FUZZ_OUT:-$root/build/fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus"

sources=(
  "$here/fuzz_xml_load.cpp"
  "$root"/platform/xml/*.cpp
  "$root"/evolution/documents/KvGeneticDocumentXML.cpp
)
for unit in Types Objects Exceptions SysUtils StrUtils Interfaces Streams Encoding AtomicFile; do
  sources+=("$root/platform/rtl/$unit.cpp")
done

clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "${sources[@]}" -lpugixml -licui18n -licuuc -o "$out/fuzz_xml_load"

"$out/fuzz_xml_load" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$here/seeds"
