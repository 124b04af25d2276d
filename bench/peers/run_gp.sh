#!/usr/bin/env bash
# Symbolic regression side by side: this library (serial and on 8 threads) and DEAP on the
# same problem (bench/SymbolicRegression.h: y = x^4 + x^3 + x^2 + x on 20 points, {+, -, *,
# protected /} and x, population 1,000, 50 generations, tournament of 7, ramped half-and-half
# of 1 to 5 edges high, crossover 0.9, subtree mutation 0.1, depth limit 17; deap_gp.py builds
# and mutates trees as the kv side does). Each program runs several times; the script prints
# the medians and the ratios, and for each side the fitness evaluations and the nodes evaluated
# (program size times cases, summed) of one run, so that a reader can check both did comparable
# work (the parallel run draws other random numbers than the serial one, so it evolves other
# programs and its work is counted apart). It installs DEAP from Debian when it is missing.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(cd ../.. && pwd)
RUNS=${RUNS:-5}
DEAP_RUNS=${DEAP_RUNS:-3}

if ! dpkg-query -W -f='${Status}' python3-deap 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-deap >/dev/null
  else
    echo "Run as root: apt-get install -y python3-deap"; exit 1
  fi
fi

"$ROOT/dev.sh" build >/dev/null
KV="$ROOT/build/release/bench/kv_gp"

# median of the first column of N runs of a command
median() {
  local n=$1; shift
  for _ in $(seq "$n"); do "$@"; done | awk '{print $1}' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}

read -r kv_evals kv_nodes < <("$KV" --count)
read -r kvp_evals kvp_nodes < <("$KV" --count --parallel)
read -r deap_evals deap_nodes < <(/usr/bin/python3 deap_gp.py --count)

serial=$(median "$RUNS" "$KV" --threads 1 --serial)
par8=$(median "$RUNS" "$KV" --threads 8)
# ParallelEvolve on one thread evolves the same programs as on eight (the result does not
# depend on the number of threads): the equal-work measure of the parallel speed-up.
par1=$(median "$RUNS" "$KV" --threads 1)
deap=$(median "$DEAP_RUNS" /usr/bin/python3 deap_gp.py)

printf 'Work of one run (fitness evaluations, nodes evaluated):\n'
printf '  %-24s %10s %14s\n' "kv serial" "$kv_evals" "$kv_nodes" "kv parallel" "$kvp_evals" "$kvp_nodes" \
  "DEAP" "$deap_evals" "$deap_nodes"
printf 'Symbolic regression, median wall time of the evolution (%d cores on this machine)\n' "$(nproc)"
printf '  %-24s %10.1f ms\n' "kv serial" "$serial" "kv parallel (1 thread)" "$par1" "kv parallel (8 threads)" "$par8" "DEAP" "$deap"
awk -v s="$serial" -v p1="$par1" -v p="$par8" -v d="$deap" -v kn="$kv_nodes" -v pn="$kvp_nodes" -v dn="$deap_nodes" 'BEGIN {
  printf "  DEAP / kv serial:          %8.2fx\n", d / s
  printf "  kv serial / kv parallel 8: %8.2fx\n", s / p
  printf "  kv parallel 1 / kv parallel 8 (same programs): %8.2fx\n", p1 / p
  printf "  per node evaluated, DEAP / kv serial: %8.2fx\n", (d / dn) / (s / kn)
  printf "  per node evaluated, kv serial / kv parallel 8: %8.2fx\n", (s / kn) / (p / pn)
}'
