#!/usr/bin/env bash
# Parallel scaling and serial speed of the evolution loops, on equal work.
#   [BUILD_DIR=DIR] bench/scaling.sh [BASE_BUILD_DIR]
# Runs this tree's peer programs (build/release/bench: kv_onemax, kv_rastrigin, kv_gp; or those
# of the release build BUILD_DIR):
# - OneMax (1,000 bits, 100 generations) at populations 1,000 and 10,000: Evolve on one core,
#   ParallelEvolve on 1 thread (one core) and on 8 threads (cores 0-7), evaluating while breeding,
#   and on 8 threads evaluating once every pair is bred (--two-loops, the components' default);
# - symbolic regression (bench/SymbolicRegression.h): Evolve, ParallelEvolve on 1 and 8 threads;
# - Rastrigin: Evolve;
# - the ceiling the machine allows a parallel run: eight copies of the same one-core run started
#   at once, each pinned to a core of its own (memory and cache contention included), for
#   OneMax's Evolve at both populations and for GP's ParallelEvolve on 1 thread (the programs
#   its 8-thread run evolves). C is the mean of the eight copies' times: a perfect parallel run
#   of the same work would take C/8, and the script prints ParallelEvolve(8) / (C/8);
# and, given BASE_BUILD_DIR (a build of another commit), its Evolve runs of the three
# problems, to compare serial speed. Every program is seeded alike (12345) and runs the same
# generations. The runs alternate between configurations (one run of each in turn, RUNS
# rounds), each pinned with taskset, and the script prints medians. Before timing it prints
# what each side does: fitness evaluations of each road and, for the parallel roads, a hash of
# the final population (OneMax) or the nodes evaluated (GP) on 1, 2 and 8 threads, which must
# be equal. /proc/loadavg is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
NEW="${BUILD_DIR:-$ROOT/build/release}/bench"
BASE=${1:+$1/bench}
RUNS=${RUNS:-11}
for p in kv_onemax kv_rastrigin kv_gp; do
  [ -x "$NEW/$p" ] || { echo "missing $NEW/$p: build the release preset first"; exit 1; }
  [ -z "$BASE" ] || [ -x "$BASE/$p" ] || { echo "missing $BASE/$p"; exit 1; }
done

echo "load before: $(cat /proc/loadavg)  ($(nproc) cores)"

echo "Equal work (seed 12345, 100 generations OneMax / 50 GP / 100 Rastrigin):"
for pop in 1000 10000; do
  printf '  OneMax %5d  Evolve: evaluations, draws  %s\n' "$pop" "$("$NEW/kv_onemax" --count --population "$pop")"
  for t in 1 2 8; do
    printf '  OneMax %5d  ParallelEvolve %d threads: evaluations, population hash  %s\n' "$pop" "$t" \
      "$(taskset -c 0-7 "$NEW/kv_onemax" --count --parallel --threads "$t" --population "$pop")"
  done
done
printf '  GP  Evolve: evaluations, nodes  %s\n' "$("$NEW/kv_gp" --count)"
for t in 1 2 8; do
  printf '  GP  ParallelEvolve %d threads: evaluations, nodes  %s\n' "$t" \
    "$(taskset -c 0-7 "$NEW/kv_gp" --count --parallel --threads "$t")"
done
printf '  Rastrigin  Evolve: evaluations, draws  %s\n' "$("$NEW/kv_rastrigin" --count)"
if [ -n "$BASE" ]; then
  printf '  base OneMax 1000 Evolve: %s; GP Evolve: %s; Rastrigin Evolve: %s\n' \
    "$("$BASE/kv_onemax" --count)" "$("$BASE/kv_gp" --count)" "$("$BASE/kv_rastrigin" --count)"
fi

# The configurations: a name and a command; each round runs every one once, in this order.
names=()
cmds=()
add() { names+=("$1"); shift; cmds+=("$*"); }
for pop in 1000 10000; do
  add "onemax$pop.serial" taskset -c 0 "$NEW/kv_onemax" --serial --population "$pop"
  add "onemax$pop.par1" taskset -c 0 "$NEW/kv_onemax" --threads 1 --population "$pop"
  add "onemax$pop.par8" taskset -c 0-7 "$NEW/kv_onemax" --threads 8 --population "$pop"
  add "onemax$pop.par8.twoloops" taskset -c 0-7 "$NEW/kv_onemax" --threads 8 --two-loops --population "$pop"
  [ -z "$BASE" ] || add "onemax$pop.base.serial" taskset -c 0 "$BASE/kv_onemax" --serial --population "$pop"
done
add gp.serial taskset -c 0 "$NEW/kv_gp" --serial
add gp.par1 taskset -c 0 "$NEW/kv_gp" --threads 1
add gp.par8 taskset -c 0-7 "$NEW/kv_gp" --threads 8
add rastrigin.serial taskset -c 0 "$NEW/kv_rastrigin" --serial
if [ -n "$BASE" ]; then
  add gp.base.serial taskset -c 0 "$BASE/kv_gp" --serial
  add rastrigin.base.serial taskset -c 0 "$BASE/kv_rastrigin" --serial
fi

# The ceilings: a name and a one-core command, run as eight copies at once, copy k on core k
# (modulo the cores there are).
cnames=()
ccmds=()
cadd() { cnames+=("$1"); shift; ccmds+=("$*"); }
COPIES=8
for pop in 1000 10000; do cadd "onemax$pop.ceiling" "$NEW/kv_onemax" --serial --population "$pop"; done
cadd gp.ceiling "$NEW/kv_gp" --threads 1

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Eight copies of a command at once, each on a core of its own; appends the mean of their times
# to WORK/NAME and the slowest to WORK/NAME.slowest.
eight_at_once() { # name command...
  local name=$1 k
  shift
  for k in $(seq 0 $((COPIES - 1))); do
    taskset -c $((k % $(nproc))) "$@" > "$WORK/copy.$k" &
  done
  wait
  cat "$WORK"/copy.* | awk '{s += $1} END {printf "%.3f\n", s / NR}' >> "$WORK/$name"
  cat "$WORK"/copy.* | awk '{t = $1; if (t > m) m = t} END {printf "%.3f\n", m}' >> "$WORK/$name.slowest"
  rm -f "$WORK"/copy.*
}
for _ in $(seq "$RUNS"); do
  for i in "${!names[@]}"; do
    # The base build's kv_onemax does not know --population; its default is 1,000.
    cmd=${cmds[$i]}
    case ${names[$i]} in onemax10000.base.*) continue ;; onemax1000.base.*) cmd=${cmd/ --population 1000/} ;; esac
    $cmd | awk '{print $1}' >> "$WORK/${names[$i]}"
  done
  for i in "${!cnames[@]}"; do
    # shellcheck disable=SC2086
    eight_at_once "${cnames[$i]}" ${ccmds[$i]}
  done
done

median() { sort -g "$WORK/$1" | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
echo "Medians of $RUNS alternating runs (ms, initialisation included, pool started before the clock):"
for n in "${names[@]}"; do
  [ -s "$WORK/$n" ] && printf '  %-24s %10.2f\n' "$n" "$(median "$n")"
done
echo "Ceilings, $COPIES copies at once, one per core: medians of the copies' mean (C) and of the slowest copy (ms):"
for n in "${cnames[@]}"; do
  printf '  %-24s %10.2f %10.2f\n' "$n" "$(median "$n")" "$(median "$n.slowest")"
done
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN {printf "%.2f", a / b}'; }
echo "Ratios:"
for pop in 1000 10000; do
  printf '  OneMax %5d: Evolve / ParallelEvolve(8) %sx; ParallelEvolve(1) / Evolve %s\n' "$pop" \
    "$(ratio "onemax$pop.serial" "onemax$pop.par8")" "$(ratio "onemax$pop.par1" "onemax$pop.serial")"
  printf '  OneMax %5d: ParallelEvolve(8) evaluating once every pair is bred (the default) / while breeding %s\n' \
    "$pop" "$(ratio "onemax$pop.par8.twoloops" "onemax$pop.par8")"
done
printf '  GP: ParallelEvolve(1) / ParallelEvolve(8) (the same programs) %sx; Evolve / ParallelEvolve(8) %sx\n' \
  "$(ratio gp.par1 gp.par8)" "$(ratio gp.serial gp.par8)"
# par8 / (C/8): 1 is the machine's ceiling.
ceiling() { awk -v p="$(median "$1")" -v c="$(median "$2")" -v n="$COPIES" 'BEGIN {printf "%.2f", p / (c / n)}'; }
echo "Against the ceiling (C: the mean of $COPIES one-core copies at once; C/$COPIES: a perfect parallel run):"
for pop in 1000 10000; do
  printf '  OneMax %5d: C/%d %.2f ms; ParallelEvolve(8) / (C/%d) %sx; C / Evolve alone %s\n' "$pop" "$COPIES" \
    "$(awk -v c="$(median "onemax$pop.ceiling")" -v n="$COPIES" 'BEGIN {print c / n}')" "$COPIES" \
    "$(ceiling "onemax$pop.par8" "onemax$pop.ceiling")" "$(ratio "onemax$pop.ceiling" "onemax$pop.serial")"
done
printf '  GP (ParallelEvolve on 1 thread): C/%d %.2f ms; ParallelEvolve(8) / (C/%d) %sx; C / ParallelEvolve(1) alone %s\n' \
  "$COPIES" "$(awk -v c="$(median gp.ceiling)" -v n="$COPIES" 'BEGIN {print c / n}')" "$COPIES" \
  "$(ceiling gp.par8 gp.ceiling)" "$(ratio gp.ceiling gp.par1)"
if [ -n "$BASE" ]; then
  printf '  serial, this tree / base: OneMax 1000 %s, GP %s, Rastrigin %s\n' \
    "$(ratio onemax1000.serial onemax1000.base.serial)" "$(ratio gp.serial gp.base.serial)" \
    "$(ratio rastrigin.serial rastrigin.base.serial)"
fi
echo "load after: $(cat /proc/loadavg)"
