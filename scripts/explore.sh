#!/usr/bin/env bash
# Runs the seeded explorer (tests/explorer, README "Explorer"):
#   scripts/explore.sh --seeds FIRST:COUNT [--steps N] [--jobs J] [--plans DIR]
#   scripts/explore.sh --replay PLAN
#   scripts/explore.sh --shrink PLAN
# It builds what it needs into ${LX735_BUILD_DIR:-build} first; --jobs defaults to the
# machine's cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${LX735_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$root/$BUILD_DIR" ;; esac
LX735_BUILD_DIR="$BUILD_DIR" LX735_BUILD_TARGETS="lx735-explorer" "$root/scripts/build.sh" >&2
args=("$@")
if [[ " $* " == *" --seeds "* && " $* " != *" --jobs "* ]]; then
    args+=(--jobs "$(nproc)")
fi
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$BUILD_DIR/tests/explorer/lx735-explorer" "${args[@]}"
