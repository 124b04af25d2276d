#!/usr/bin/env bash
# OneMax side by side: this library (serial and parallel), GAlib and DEAP on the same problem
# (1,000 bits, population 1,000, tournament of 2 uniform draws, one-point crossover 0.9,
# mutation by one draw per bit at 0.001, 100 generations). Each program runs several times;
# the script prints the medians and the ratios to ours, and for each side the fitness
# evaluations and random draws of one run, so that a reader can check the work is the same.
# Then Rastrigin with typed genes against GAlib's decimal phenotype (ten 32-bit genes, the same
# population, selection and crossover, mutation 0.01 per bit), with the same counts.
# It installs the peers from Debian's packages when they are missing.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(cd ../.. && pwd)
RUNS=${RUNS:-5}
DEAP_RUNS=${DEAP_RUNS:-3}

need=()
dpkg-query -W -f='${Status}' libga-dev 2>/dev/null | grep -q "install ok installed" || need+=(libga-dev)
dpkg-query -W -f='${Status}' python3-deap 2>/dev/null | grep -q "install ok installed" || need+=(python3-deap)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "Run as root: apt-get install -y ${need[*]}"; exit 1
  fi
fi

"$ROOT/dev.sh" build >/dev/null
KV="$ROOT/build/release/bench/kv_onemax"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
KVR="$ROOT/build/release/bench/kv_rastrigin"
g++ -O2 -o "$WORK/galib_onemax" galib_onemax.cpp -lga
g++ -O2 -o "$WORK/galib_rastrigin" galib_rastrigin.cpp -lga

# median of column C of N runs of a command
median_col() {
  local c=$1 n=$2; shift 2
  for _ in $(seq "$n"); do "$@"; done | awk -v c="$c" '{print $c}' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}
# median of the first column (the wall time) of N runs of a command
median() { median_col 1 "$@"; }

read -r kv_evals kv_draws < <("$KV" --count)
read -r _ _ ga_evals ga_draws < <("$WORK/galib_onemax")
read -r deap_evals deap_draws < <(/usr/bin/python3 deap_onemax.py --count)

serial=$(median "$RUNS" "$KV" --threads 1 --serial)
par8=$(median "$RUNS" "$KV" --threads 8)
pool8=$(median_col 3 "$RUNS" "$KV" --threads 8)
galib=$(median "$RUNS" "$WORK/galib_onemax")
deap=$(median "$DEAP_RUNS" /usr/bin/python3 deap_onemax.py)

printf 'Work of one run (fitness evaluations, random draws):\n'
printf '  %-24s %10s %12s\n' "kv" "$kv_evals" "$kv_draws" "GAlib" "$ga_evals" "$ga_draws" "DEAP" "$deap_evals" "$deap_draws"
printf 'OneMax, median wall time of the evolution (%d cores on this machine)\n' "$(nproc)"
printf '  %-24s %10.1f ms\n' "kv serial" "$serial" "kv parallel (8 threads)" "$par8" "GAlib" "$galib" "DEAP" "$deap"
awk -v s="$serial" -v p="$par8" -v g="$galib" -v d="$deap" 'BEGIN {
  printf "  GAlib / kv serial:         %8.2fx\n", g / s
  printf "  DEAP / kv serial:          %8.2fx\n", d / s
  printf "  kv serial / kv parallel 8: %8.2fx\n", s / p
}'
printf '  (the parallel runs start their thread pool before the clock starts: %.1f ms here)\n' "$pool8"

read -r kvr_evals kvr_draws < <("$KVR" --count)
read -r _ _ gar_evals gar_draws < <("$WORK/galib_rastrigin")
rserial=$(median "$RUNS" "$KVR" --threads 1 --serial)
rpar8=$(median "$RUNS" "$KVR" --threads 8)
rgalib=$(median "$RUNS" "$WORK/galib_rastrigin")

printf '\nRastrigin, ten 32-bit genes: work of one run (fitness evaluations, random draws):\n'
printf '  %-24s %10s %12s\n' "kv (float genes)" "$kvr_evals" "$kvr_draws" "GAlib (Bin2Dec)" "$gar_evals" "$gar_draws"
printf 'Rastrigin, median wall time of the evolution\n'
printf '  %-24s %10.1f ms\n' "kv serial" "$rserial" "kv parallel (8 threads)" "$rpar8" "GAlib" "$rgalib"
awk -v s="$rserial" -v p="$rpar8" -v g="$rgalib" 'BEGIN {
  printf "  GAlib / kv serial:         %8.2fx\n", g / s
  printf "  kv serial / kv parallel 8: %8.2fx\n", s / p
}'
