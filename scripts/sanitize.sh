#!/usr/bin/env bash
# Builds WXR with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every test there. Slower than scripts/test.sh; run it after changes to readers or buffers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -O1" >/dev/null
cmake --build build-asan -j "$jobs"
export WXR_HEADLESS=1 WXR_REQUIRE_FONTS=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 1800
