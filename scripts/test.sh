#!/usr/bin/env bash
# Installs what is missing, checks that no folder includes one above it, builds, and runs every
# test: unit, integration and end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.py
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
