#!/usr/bin/env bash
# Builds WXR and runs every test, the real-font comparisons included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh
export WXR_HEADLESS=1 WXR_REQUIRE_FONTS=1
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 900
