#!/usr/bin/env bash
# Installs what is missing, checks that no folder includes one above it, builds, checks that
# the program links no test hook, and runs every test: unit, integration and end-to-end
# through CTest; then every test binary whole, shuffled and repeated; then the same binaries
# built with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.py
scripts/build.sh
scripts/check-program-symbols.sh build/quellor
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
scripts/test-binaries.sh build
scripts/test-sanitized.sh
