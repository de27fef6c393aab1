#!/usr/bin/env bash
# Runs the protocol road over a bad network (LossyRoadTest) again and again for as long as asked,
# each round with a new relay seed and a longer match, and stops at the first failing round.
#
#   scripts/soak.sh [duration] [preset]
#
# duration: seconds, or with a unit: 90s, 10m, 2h (default 10m); preset: release (default) or
# asan. Builds the client tests of the preset first. Each round's output goes to
# build/<preset>/soak/round-<n>.log; a failing round's seed is printed so it can be run again:
#   FERROWIND_ROAD_SEED=<seed> FERROWIND_ROAD_MATCH_SECONDS=<s> \
#     build/<preset>/tests/client_tests --gtest_filter='LossyRoadTest.*'
set -euo pipefail
cd "$(dirname "$0")/.."

duration=${1:-10m}
preset=${2:-release}
case "$duration" in
  *h) seconds=$((${duration%h} * 3600)) ;;
  *m) seconds=$((${duration%m} * 60)) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -le 0 ]; then
  echo "usage: $0 [duration like 600, 90s, 10m, 2h] [release|asan]" >&2
  exit 2
fi
# The match of each round: a longer one than CI's, kept short enough that rounds still vary.
match_seconds=${FERROWIND_SOAK_MATCH_SECONDS:-20}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 3 --target client_tests
binary="build/$preset/tests/client_tests"
logs="build/$preset/soak"
mkdir -p "$logs"
if [ "$preset" = asan ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

start=$(date +%s)
end=$((start + seconds))
round=0
while [ "$(date +%s)" -lt "$end" ]; do
  round=$((round + 1))
  seed=$((1000 + round))
  log="$logs/round-$round.log"
  if ! FERROWIND_ROAD_SEED=$seed FERROWIND_ROAD_MATCH_SECONDS=$match_seconds \
    "$binary" --gtest_filter='LossyRoadTest.*' >"$log" 2>&1; then
    echo "soak: round $round failed (seed $seed, match $match_seconds s); see $log" >&2
    grep -E "Failure|FAILED" "$log" >&2 || true
    exit 1
  fi
  echo "soak: round $round passed (seed $seed, $(($(date +%s) - start)) s of $seconds s)"
done
echo "soak: $round rounds passed in $(($(date +%s) - start)) s"
