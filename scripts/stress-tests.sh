#!/usr/bin/env bash
# Hunts for flaky tests: runs the whole suite of a build (release, asan or both) five times over,
# in random order, twice as many tests at once as there are cores, and stops at the first
# failure. Best run while another build loads the machine. Not part of CI.
#
#   scripts/stress-tests.sh            # the release build, then the asan build
#   scripts/stress-tests.sh asan       # one build
#   ROUNDS=20 scripts/stress-tests.sh  # more rounds
#
# Builds that are missing are configured and built first (at most 3 compile jobs).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${ROUNDS:-5}
jobs=$((2 * $(nproc)))
presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then presets=(release asan); fi

for preset in "${presets[@]}"; do
  case "$preset" in
    release | asan | debug) ;;
    *)
      echo "unknown build: $preset (release, asan or debug)" >&2
      exit 2
      ;;
  esac
done

for preset in "${presets[@]}"; do
  echo "=== ${preset}: ${rounds} rounds, ${jobs} at once, random order"
  if [ ! -f "build/${preset}/CMakeCache.txt" ]; then cmake --preset "$preset" >/dev/null; fi
  cmake --build --preset "$preset" -j 3
  ctest --preset "$preset" --repeat "until-fail:${rounds}" --schedule-random -j "$jobs"
  echo "=== ${preset}: ${rounds} rounds passed"
done
