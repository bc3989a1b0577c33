#!/usr/bin/env bash
# Configures and builds Quellor into build/ (the program is build/quellor).
#   QUELLOR_WERROR=ON     warnings are errors (CI)
#   QUELLOR_SANITIZE=ON   with AddressSanitizer and UndefinedBehaviorSanitizer
#   QUELLOR_BUILD_DIR     another build directory (the sanitizer build uses build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QUELLOR_BUILD_DIR:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELLOR_WERROR="${QUELLOR_WERROR:-OFF}" -DQUELLOR_SANITIZE="${QUELLOR_SANITIZE:-OFF}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
