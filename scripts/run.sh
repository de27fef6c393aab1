#!/usr/bin/env bash
# Builds the client and runs its main job headless on the embedded defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ferrowind ferrowind-standin 2>/dev/null \
  || cmake --build --preset release -j "$(nproc)" --target ferrowind
exec build/release/app/ferrowind "$@"
