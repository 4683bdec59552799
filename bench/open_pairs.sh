#!/bin/bash
# Whole-process pairs of the small document's runs and their peers, builds in turn: for each
# build the start-up (`-e '=1+1'`), the read-only and the writing open (`-q [-o] -e
# '=CurrentPer'`) and the one-change session (one name imported, the close making it
# durable), then the peers: `cp` to a new file, `dd conv=fsync`, `sync` of a fresh copy and
# Lua's start. Each build runs from a folder of the same path but for one letter, with a data
# folder of its own (the path moves the heap's layout; the standard plug-ins' checksum differs
# between builds). Prints elapsed seconds and page faults of `perf stat` per run.
# Usage: bench/open_pairs.sh SAMPLE PROCESSOR ROUNDS PROGRAM... (each PROGRAM a brantovale)
set -eu
sample=$1
processor=$2
rounds=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/s.brantovale"
printf 'Code\tName\nNEWONE\tOne New Customer Ltd\n' > "$work/one_name.txt"
letters=(A B C D E F G H)
n=0
for program in "$@"; do
  mkdir -p "$work/${letters[$n]}" "$work/xdg${letters[$n]}"
  cp "$program" "$work/${letters[$n]}/brantovale"
  n=$((n + 1))
done
cd "$work"
for ((i = 0; i < n; i++)); do  # a first run in each data folder, which may extract plug-ins
  XDG_DATA_HOME=$work/xdg${letters[$i]} "${letters[$i]}/brantovale" -q -e =CurrentPer s.brantovale >/dev/null
done
m() {
  local runs=$1
  shift
  taskset -c "$processor" perf stat -r "$runs" -e page-faults,task-clock "$@" 2>&1 >/dev/null |
    awk '/page-faults/ {printf "%s pf ", $1} /elapsed/ {printf "%s s  ", $1}'
}
for _ in $(seq "$rounds"); do
  for ((i = 0; i < n; i++)); do
    p=${letters[$i]}
    export XDG_DATA_HOME=$work/xdg$p
    echo "$p start $(m 150 "$p/brantovale" -e =1+1)| read-only $(m 150 "$p/brantovale" -q -o -e =CurrentPer s.brantovale)| writing $(m 150 "$p/brantovale" -q -e =CurrentPer s.brantovale)| session $(m 40 --pre 'cp s.brantovale work.brantovale' "$p/brantovale" -q -e 'import filename="Name" file="one_name.txt"' work.brantovale)"
  done
  echo "peers cp $(m 150 --post 'rm -f copy' cp s.brantovale copy)| dd $(m 60 --post 'rm -f copy' dd if=s.brantovale of=copy bs=1M conv=fsync)| sync after cp $(m 60 --pre 'cp s.brantovale copy' --post 'rm -f copy' sync copy)| lua $(m 150 lua5.4 -e 'x=1+1')"
done
