#!/usr/bin/env bash
# The sanitized build's tests one folder library at a time: its test and fuzz programs are
# built (with the program, which the display tests start), its tests run (those labelled
# folder:<name>, the long ones left out) and its programs deleted before the next folder's are
# built. A sanitized test program of the window layers is several hundred MB and there are some
# fifty of them, more than a build disk holds at once; one folder's fits. The tests of no
# folder library (the layer and name checks, the tools', the benchmarks' short runs) run last.
# Every folder runs even when one fails; the summary lists the failures and the script fails.
#   test_asan_by_folder.sh BUILD JOBS [FOLDER ...]   (folder library names: storage, lists, ...)
set -uo pipefail
build=$1 jobs=$2
shift 2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
targets=$(ninja -C "$build" -t targets all)
names=${*:-$(sed -nE 's/^bv_([a-z0-9_]+)_tests: phony$/\1/p' <<<"$targets")}
failed=()
start=$(date +%s)
for name in $names; do
  # bv_<name>_tests stands for <folder>/bv_<name>_tests, whose inputs are the test programs.
  phony=$(ninja -C "$build" -t query "bv_${name}_tests" | sed -nE '/input:/,/outputs:/s/^    (.*)$/\1/p')
  programs=$(ninja -C "$build" -t query "$phony" | sed -nE '/input:/,/outputs:/s/^    (.*)$/\1/p')
  fuzzers=$(sed -nE "s/^(${name}_[a-z0-9_]+_fuzz): .*/\1/p" <<<"$targets")
  echo "== ${name}: $(wc -w <<<"$programs") test programs, $(wc -w <<<"$fuzzers") fuzz targets"
  if ! cmake --build "$build" -j "$jobs" --target "bv_${name}_tests" $fuzzers brantovale; then
    failed+=("${name} (build)")
    continue
  fi
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L "^folder:${name}\$" -LE long || failed+=("$name")
  for p in $programs; do rm -f "$build/$p"; done
  for f in $fuzzers; do find "$build" -maxdepth 3 -type f -name "$f" -delete; done
done
if [ $# -eq 0 ]; then
  rest=$(sed -nE 's/^((bench|tools)_[a-z0-9_]+): .*/\1/p' <<<"$targets")
  echo "== the tests of no folder library"
  if cmake --build "$build" -j "$jobs" --target $rest; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'long|^folder:' -E '_NOT_BUILT$' || failed+=("(no folder)")
  else
    failed+=("(no folder) (build)")
  fi
fi
echo "== $(( ($(date +%s) - start) / 60 )) minutes"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "every folder passed"
