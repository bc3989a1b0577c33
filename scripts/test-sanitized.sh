#!/usr/bin/env bash
# Builds once with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every unit, integration and power test binary whole under them; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
QUELLOR_BUILD_DIR=build-asan QUELLOR_SANITIZE=ON scripts/build.sh
# libfaketime, preloaded by the end-to-end tests, would otherwise stop ASan at start-up.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
scripts/test-binaries.sh build-asan
