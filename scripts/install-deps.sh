#!/usr/bin/env bash
# Installs every build dependency with apt-get. Quiet when all is there; runs `apt-get update`
# once, only when something is missing.
set -euo pipefail

packages=(
  cmake make ninja-build g++ clang-14 libclang-rt-14-dev clang-format pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libenet-dev libpugixml-dev nlohmann-json3-dev libfmt-dev libglm-dev
  libcurl4-openssl-dev libssl-dev libpng-dev libmsgpack-cxx-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
