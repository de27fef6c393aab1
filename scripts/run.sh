#!/usr/bin/env bash
# Builds the client and runs its main job headless on the embedded defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ferrowind ferrowind-standin 2>/dev/null \
  || cmake --build --preset release -j "$(nproc)" --target ferrowind
# The first scene goes on to the connection scene, which this build does not hold yet: without a
# limit of its own the run ends after 600 frames (10 s).
limit=(--frames 600)
for arg in "$@"; do
  case "$arg" in
    --frames | --seconds | --help) limit=() ;;
  esac
done
exec build/release/app/ferrowind "${limit[@]}" "$@"
