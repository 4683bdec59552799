#!/usr/bin/env bash
# The lock annotations checked without building the tree twice: in a build configured with
# clang (CMakeLists.txt turns -Wthread-safety into errors there), the object of every product
# source that names the locks of platform/thread_annotations.h, and of the source beside each
# header that does, is compiled; nothing is linked or run.
#   check_locks.sh BUILD JOBS
set -euo pipefail
build=$1 jobs=$2
marks='GUARDED_BY|PT_GUARDED_BY|REQUIRES\(|EXCLUDES\(|ACQUIRE\(|RELEASE\(|CAPABILITY\(|SCOPED_CAPABILITY|thread_annotations\.h'
named=$(grep -rlE "$marks" --include=*.cpp --include=*.h . | sed 's|^\./||' |
  grep -vE '^(build[^/]*|platform/testing|foundation/testing)/|_test\.cpp$|_fuzz\.cpp$|test_|^platform/thread_annotations\.h$')
sources=$(for f in $named; do
  case $f in *.h) [ -f "${f%.h}.cpp" ] && echo "${f%.h}.cpp" ;; *) echo "$f" ;; esac
done | sort -u)
targets=$(ninja -C "$build" -t targets all | sed -n 's/: .*//p')
objects=()
for s in $sources; do
  dir=$(dirname "$s") file=$(basename "$s")
  object=$(grep -xE "${dir//./\\.}/CMakeFiles/bv_[a-z0-9_]+\.dir/${file//./\\.}\.o" <<<"$targets" || true)
  [ -n "$object" ] && objects+=("$object")
done
echo "== the lock annotations of ${#objects[@]} sources"
ninja -C "$build" -j "$jobs" "${objects[@]}"
