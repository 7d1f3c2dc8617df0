#!/usr/bin/env bash
# Builds the WXR programs (not the tests), imports the bundled sample font with them, lists
# the exchange file and draws its glyphs; then says what it did and where everything is.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash scripts/deps.sh
bash scripts/build.sh --programs
export WXR_HEADLESS=1
out=build/WxrSample.zez
build/wxr-host import build/sample/WxrSample.pfb -o "$out"
build/wxr-dump "$out"
build/wxr-dump --svg build/WxrSample.svg "$out" >/dev/null
cat <<DONE

import-sample.sh: done in $((SECONDS - start)) s.
  built      build/wxr (the filter), build/wxr-display and build/wxr-screen-fltk.so (its
             windows), build/wxr-host (the stand-in host), build/wxr-dump, build/wxr-t1asm,
             build/wxr-pfmgen, and the sample font build/sample/WxrSample.pfb with its
             AFM, PFM and INF
  imported   build/sample/WxrSample.pfb into $out (listed above)
  drew       its glyphs into build/WxrSample.svg
Next: bash scripts/test.sh builds the tests and runs them all.
DONE
