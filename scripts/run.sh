#!/usr/bin/env bash
# Builds the programs and starts the organizer's main menu from the checkout, working in the
# data directory ./data (or KAVRO_DATA), which it prepares the first time. Arguments go to
# kavro (--terminal, --calendar, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export KAVRO_DATA="${KAVRO_DATA:-$PWD/data}"
exec build/kavro "$@"
