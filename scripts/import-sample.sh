#!/usr/bin/env bash
# Builds WXR and imports the bundled sample font, then lists the exchange file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
export WXR_HEADLESS=1
out=build/WxrSample.zez
build/wxr-host import build/sample/WxrSample.pfb -o "$out"
build/wxr-dump "$out"
build/wxr-dump --svg build/WxrSample.svg "$out" >/dev/null && echo "Glyph sheet: build/WxrSample.svg"
