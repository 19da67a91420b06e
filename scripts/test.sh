#!/usr/bin/env bash
# Builds everything and runs every test (the window test under its own Xvfb), twice: in build/
# as the programs are shipped, and in build-asan/ with the address, undefined-behaviour and
# leak sanitizers (clang). Arguments go to both ctest runs (-R NAME, say).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DKAVRO_SANITIZE=ON >/dev/null
cmake --build build-asan

for build in build build-asan; do
  echo "== tests in $build"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
done
