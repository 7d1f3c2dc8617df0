#!/usr/bin/env bash
# Builds WXR and runs every test, the real-font comparisons included; then the same suite
# built with clang, and a short run of every fuzz target (scripts/fuzz.sh). Every step runs
# even when an earlier one failed; the last line is the verdict,
#   test.sh: N passed, F failed
# (the tests of both suites, plus any failed check), and the exit status is 1 unless F is 0.
set -uo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
notes=()

verdict() {
  local t=$((SECONDS - start))
  echo
  local IFS=';'
  local joined="${notes[*]:-}"
  echo "test.sh: ${joined//;/; }${joined:+; }$((t / 60)) min $((t % 60)) s"
  echo "test.sh: $passed passed, $failed failed"
  exit $((failed == 0 ? 0 : 1))
}

# A step that must work for the rest to mean anything (dependencies, a build).
need() {  # WHAT COMMAND...
  local what=$1; shift
  if ! "$@"; then
    failed=$((failed + 1))
    notes+=("$what failed")
    verdict
  fi
}

# One CTest run; its counts go into the verdict.
suite() {  # BUILD_DIR
  local log=$1/test-sh.log counts
  WXR_HEADLESS=1 WXR_REQUIRE_FONTS=1 ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 900 2>&1 | tee "$log"
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
  if [ -z "$counts" ]; then
    failed=$((failed + 1))
    notes+=("the suite in $1/ did not run")
    return
  fi
  set -- $counts "$1"
  passed=$((passed + $2 - $1))
  failed=$((failed + $1))
  [ "$1" -eq 0 ] || notes+=("$1 tests failed in $3/")
}

need "installing the dependencies" bash scripts/deps.sh --tests
# Every include goes downward through the layers (prints each one that does not).
if ! bash scripts/check-layers.sh; then
  failed=$((failed + 1))
  notes+=("the layer check failed")
fi
need "the build in build/" bash scripts/build.sh
suite build
# The tree builds and passes under clang too.
configure_clang() { CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; }
need "configuring build-clang/" configure_clang
need "the build in build-clang/" cmake --build build-clang -j "$jobs"
suite build-clang
# Every fuzz target for ${WXR_FUZZ_SECONDS:-20} s, after its kept regression inputs.
if bash scripts/fuzz.sh; then
  notes+=("the fuzzers found nothing (every target ${WXR_FUZZ_SECONDS:-20} s)")
else
  failed=$((failed + 1))
  notes+=("the fuzzers found something (build-fuzz/artifacts/)")
fi
verdict
