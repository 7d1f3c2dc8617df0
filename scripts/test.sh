#!/usr/bin/env bash
# Builds WXR and runs every test, the real-font comparisons included; then the same suite
# built with clang, and a short run of every fuzz target (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
# Every include goes downward through the layers (prints each one that does not).
bash scripts/check-layers.sh
bash scripts/build.sh
export WXR_HEADLESS=1 WXR_REQUIRE_FONTS=1
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
# The tree builds and passes under clang too.
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs" --timeout 900
# Every fuzz target for ${WXR_FUZZ_SECONDS:-20} s, after its kept regression inputs.
bash scripts/fuzz.sh
