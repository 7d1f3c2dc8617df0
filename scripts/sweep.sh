#!/usr/bin/env bash
# Imports every Type 1 font installed on the machine (under /usr/share/fonts, /usr/share/texmf
# and /usr/share/texlive, or the folders given), with subroutines kept and pasted, and holds
# every glyph against FreeType. Prints one line per font that differs, then the totals.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh >/dev/null
export WXR_HEADLESS=1
exec build/wxr_sweep "$@"
