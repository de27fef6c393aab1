#!/usr/bin/env bash
# Builds and runs every test: the release build, the AddressSanitizer + UBSan build, and the
# fuzz targets for a bounded time each; checks formatting first. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
# One compile job per core, but no more than the free memory holds: the largest translation
# units need about 1.5 GB each.
jobs=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 1500000) }' /proc/meminfo)
if [ "${mem_jobs:-0}" -lt 1 ]; then mem_jobs=1; fi
if [ "$mem_jobs" -lt "$jobs" ]; then jobs=$mem_jobs; fi

scripts/install-deps.sh
scripts/check-format.sh

for preset in release asan fuzz; do
  echo "=== ${preset}"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
