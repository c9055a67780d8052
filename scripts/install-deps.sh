#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and the machine lacks.
set -euo pipefail
packages=(cmake g++ make pkg-config libhidapi-dev libfmt-dev libspdlog-dev googletest libgtest-dev libgmock-dev
          binutils zlib1g-dev libbenchmark-dev
          clang-14 libclang-rt-14-dev) # clang-14 and its libFuzzer/sanitizer runtimes: scripts/run-fuzz.sh
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
