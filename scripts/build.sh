#!/usr/bin/env bash
# Configures and builds WXR into build/.
#   bash scripts/build.sh              everything: programs, screen module, tests, benchmarks
#   bash scripts/build.sh --programs   the programs, the screen module and the sample font only
#   bash scripts/build.sh TARGET...    the named CMake targets
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
if [ "${1:-}" = "--programs" ]; then
  shift
  targets=(wxr wxr-display wxr-screen-fltk wxr-host wxr-dump wxr-t1asm wxr-pfmgen sample_font)
fi
targets+=("$@")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build build -j "$jobs"
else
  cmake --build build -j "$jobs" --target "${targets[@]}"
fi
