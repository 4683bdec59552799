#!/bin/sh
# Processor-time ratios of two builds of bench_script, run in turn: each program's ours / Lua
# (above 1: ours is faster) as the median and range over the pairs for each build, and each
# run's geometric mean. Both programs are copied into folders of the same path, but for one
# letter, and run from there: the program's path moves where the process's heap lays out its
# blocks (two copies of one program at paths of other lengths differ by up to 60 % in text
# building, 4 % in the geometric mean), so two builds compared where they were built compare
# their paths as much as their code.
# Usage: bench/bench_script_pairs.sh BEFORE AFTER [PAIRS [PROCESSOR [FILTER]]]
# (defaults: 4 pairs, processor 5, every program; BV_BENCH_ROUNDS as the bench reads it, 3 here).
set -eu
before=$1
after=$2
pairs=${3:-4}
processor=${4:-5}
filter=${5:-.}
export BV_BENCH_ROUNDS=${BV_BENCH_ROUNDS:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/a" "$out/b"
cp "$before" "$out/a/bench_script"
cp "$after" "$out/b/bench_script"
i=1
while [ "$i" -le "$pairs" ]; do
  for side in a b; do
    taskset -c "$processor" "$out/$side/bench_script" --benchmark_filter="$filter" 2>&1 |
      sed -n '/^runs per cpu second/,$p' >"$out/$side.$i"
  done
  i=$((i + 1))
done
python3 - "$out" "$pairs" <<'EOF'
import math, re, statistics, sys

out, pairs = sys.argv[1], int(sys.argv[2])
ratios = {"a": {}, "b": {}}
means = {"a": [], "b": []}
for side in "ab":
    for i in range(1, pairs + 1):
        for line in open(f"{out}/{side}.{i}"):
            row = re.match(r"(.+?)\s+[\d.]+\s+[\d.]+\s+([\d.]+)$", line.rstrip())
            if row:
                ratios[side].setdefault(row.group(1).strip(), []).append(float(row.group(2)))
            mean = re.search(r"geometric mean ([\d.]+)", line)
            if mean:
                means[side].append(mean.group(1))
print(f"{'program':26s} {'before':>22s} {'after':>22s}")
for name, values in ratios["a"].items():
    cells = [f"{statistics.median(v):.3f} ({min(v):.3f}-{max(v):.3f})" for v in (values, ratios["b"][name])]
    print(f"{name:26s} {cells[0]:>22s} {cells[1]:>22s}")
def of_medians(side):
    medians = [statistics.median(v) for v in ratios[side].values()]
    return math.exp(sum(map(math.log, medians)) / len(medians))
print(f"geometric mean of the medians: before {of_medians('a'):.3f}, after {of_medians('b'):.3f}")
print(f"the runs' geometric means: before {', '.join(means['a'])}; after {', '.join(means['b'])}")
EOF
