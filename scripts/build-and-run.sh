#!/usr/bin/env bash
# Installs what is missing, builds the shared library, installs it with its
# headers, CMake package and pkg-config file into ./install, then builds the
# example host program (written in C) against the installed package and runs
# it. Arguments go to the host program: none for a simulated SerialBinary
# reader, or a serial port, USB bus path or USB serial number of a real one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
prefix="$PWD/install"
jobs="${VELMORA_JOBS:-$(nproc)}"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build-release -j "$jobs"
cmake --install build-release

# The installed package as a C++ host sees it (the exported classes).
cmake -S examples/link_check -B build-release/link_check -DCMAKE_PREFIX_PATH="$prefix"
cmake --build build-release/link_check
build-release/link_check/velmora_link_check

# The same package through pkg-config: the C header compiles as strict C99.
pkgconfig_dir="$(dirname "$(find "$prefix" -name velmora.pc -print -quit)")"
PKG_CONFIG_PATH="$pkgconfig_dir" pkg-config --exists velmora
# shellcheck disable=SC2046
cc -std=c99 -pedantic -Wall -Wextra -Werror $(PKG_CONFIG_PATH="$pkgconfig_dir" pkg-config --cflags velmora) \
  -DVELMORA_SIMULATOR_PATH='"unused"' -c examples/velmora_host/host.c -o build-release/host_pkgconfig.o

# The example host program, through the CMake package.
cmake -S examples/velmora_host -B build-release/velmora_host -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release
cmake --build build-release/velmora_host -j "$jobs"
exec build-release/velmora_host/velmora_host "$@"
