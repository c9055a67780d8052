#!/usr/bin/env bash
# Installs what is missing, builds the shared library, installs it with its
# headers, CMake package and pkg-config file into ./install, then builds and
# runs a small host program against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
prefix="$PWD/install"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build-release -j "$(nproc)"
cmake --install build-release
cmake -S examples/link_check -B build-release/link_check -DCMAKE_PREFIX_PATH="$prefix"
cmake --build build-release/link_check
build-release/link_check/velmora_link_check
