#!/usr/bin/env bash
# The program links no test hook and no recording power layer: nothing of theirs is among
# the symbols of the built program.
set -euo pipefail
program=${1:-build/quellor}
found=$(nm -C "$program" | grep -i -E 'testing|RecordingServices' || true)
if [[ -n $found ]]; then
  echo "$program links test hooks or the recording power layer:" >&2
  echo "$found" >&2
  exit 1
fi
