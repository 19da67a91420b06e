#!/usr/bin/env bash
# Builds the programs and starts the suite's shell stand-in in a window, working in the data
# directory (default ./data, or KAVRO_DATA), which it prepares the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
data="${KAVRO_DATA:-$PWD/data}"
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/build/kavro" "$@"
