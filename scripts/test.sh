#!/usr/bin/env bash
# Builds and runs every test: the release build, the AddressSanitizer + UBSan build, and the
# fuzz targets for a bounded time each; checks formatting first. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh
scripts/check-format.sh

for preset in release asan fuzz; do
  echo "=== ${preset}"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
