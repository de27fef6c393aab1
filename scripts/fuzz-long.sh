#!/usr/bin/env bash
# Runs every fuzz target for a long time (an hour each by default), a few at a time, from its
# checked-in seeds. Builds the fuzz preset first. What a run finds (crash-*, leak-*, timeout-*)
# stays in build/fuzz/long/<target>/ with the run's log.
#
#   scripts/fuzz-long.sh [-s seconds] [-j parallel runs] [target...]
#
# Targets are named without the fuzz_ prefix (serializer, client_peer, ...); none: all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=3600
parallel=2
while getopts "s:j:" opt; do
  case "$opt" in
    s) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: $0 [-s seconds] [-j parallel runs] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 3

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(find fuzz -maxdepth 1 -name '*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi

root=$PWD
run() {
  local name=$1
  local out=$root/build/fuzz/long/$name
  mkdir -p "$out/corpus"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  # libFuzzer writes what it finds into the folder it runs in.
  (cd "$out" && nice -n 19 "$root/build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" \
     -rss_limit_mb=2048 -print_final_stats=1 corpus "${seeds[@]}" >run.log 2>&1)
}

status=0
running=0
for name in "${targets[@]}"; do
  echo "=== fuzz_$name for ${seconds}s"
  run "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

for name in "${targets[@]}"; do
  out=build/fuzz/long/$name
  findings=$(find "$out" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/run.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$name: ${runs} runs, ${findings} findings (log: $out/run.log)"
  [ "$findings" -eq 0 ] || status=1
done
exit $status
