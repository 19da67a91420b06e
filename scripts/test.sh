#!/usr/bin/env bash
# Builds everything and runs every test (the window test under its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
