#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build (listed in BUILD/fuzz_targets.txt), each for
# SECONDS, JOBS of them at a time. Every target runs even when another finds something: its
# crash file is kept in BUILD/findings/<target>/, its output in BUILD/logs/<target>.log. The
# summary gives each target's result, runs and runs per second; the script fails if any target
# failed to build or found something.
# Names after the fifth argument run those targets only (a re-run after a mend).
#   run_fuzzers.sh BUILD SECONDS JOBS BUILD_JOBS TIMEOUT [TARGET ...]
set -uo pipefail
build=$1 seconds=$2 jobs=$3 build_jobs=$4 timeout=$5
shift 5
only=" $* "
[ "$jobs" -ge 1 ] 2>/dev/null || { echo "FUZZ_JOBS must be a positive number, not '$jobs'" >&2; exit 2; }

targets=() failed=()
mkdir -p "$build/logs" "$build/results"
trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT TERM

# One target: its result code and wall time go to results/<target>, its output to logs/.
run_one() {
  local target=$1 exe=$build/$2 seed=$3 start rc
  [[ $exe == /* ]] || exe=./$exe
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  start=$(date +%s)
  "$exe" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" $([ -d "$seed" ] && echo "$seed") \
    < /dev/null > "$build/logs/$target.log" 2>&1
  rc=$?
  echo "$rc $(( $(date +%s) - start ))" > "$build/results/$target"
}

# Each target is built, then started as soon as fewer than JOBS run, so that the later
# builds overlap the first runs.
echo "Fuzzing for $seconds s each, $jobs at a time"
while read -r target path seed; do
  [ -n "$target" ] || continue
  [ "$only" = "  " ] || [[ $only == *" $target "* ]] || continue
  if ! cmake --build "$build" -j "$build_jobs" --target "$target" < /dev/null; then
    failed+=("$target(build)")
    continue
  fi
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n; done
  targets+=("$target")
  rm -f "$build/results/$target"
  echo "Fuzzing $target from $(date +%T)"
  run_one "$target" "$path" "$seed" &
done < "$build/fuzz_targets.txt"
wait

stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }
printf '%-40s %-8s %12s %10s %8s\n' target result runs exec/s seconds
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  read -r rc wall < "$build/results/$target" 2>/dev/null || { rc=missing wall=-; }
  result=clean
  [ "$rc" = 0 ] || { result=FOUND; failed+=("$target"); }
  printf '%-40s %-8s %12s %10s %8s\n' "$target" "$result" \
    "$(stat number_of_executed_units "$log")" "$(stat average_exec_per_sec "$log")" "$wall"
  [ "$rc" = 0 ] || grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/    /'
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings: ${failed[*]} (see $build/findings and $build/logs)"
  exit 1
fi
echo "Every fuzz target ran clean for $seconds s"
