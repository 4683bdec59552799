#!/bin/sh
# Instruction counts of bench_script's programs: each program run by each engine under
# callgrind, collecting inside RunOurs and RunLua only (three runs each, as the bench makes
# them; BV_BENCH_ENGINE runs one engine a process), n from BV_BENCH_RECORDS (default 20000). Prints ours, Lua's and Lua / ours (above
# 1: ours takes fewer instructions), then the geometric mean and the worst.
# Usage: bench/bench_script_callgrind.sh build/bench/bench_script
set -eu
bench=${1:-build/bench/bench_script}
export BV_BENCH_RECORDS=${BV_BENCH_RECORDS:-20000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The programs' names, in the bench's order, from a run that times nothing.
count=$("$bench" --benchmark_list_tests | grep -c '^BM_Program/')
collected() {
  BV_BENCH_ENGINE=$2 valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*RunOurs*' \
    --toggle-collect='*RunLua*' "$bench" --benchmark_filter="$1" >/dev/null 2>&1
  sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/cg"
}
printf '%-4s %16s %16s %8s\n' program ours lua ratio
i=0
: >"$out/ratios"
while [ "$i" -lt "$count" ]; do
  ours=$(collected "BM_Program/$i/" scripts)
  lua=$(collected "BM_Program/$i/" lua)
  ratio=$(awk -v o="$ours" -v l="$lua" 'BEGIN { printf "%.3f", l / o }')
  printf '%-4s %16s %16s %8s\n' "$i" "$ours" "$lua" "$ratio"
  echo "$ratio" >>"$out/ratios"
  i=$((i + 1))
done
awk '{ s += log($1); if (NR == 1 || $1 < w) w = $1 } END { printf "geometric mean %.3f, worst %.3f\n", exp(s / NR), w }' \
  "$out/ratios"
