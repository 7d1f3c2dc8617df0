#!/usr/bin/env bash
# Checks that the tests catch real faults: each deliberate fault of scripts/mutants/*.fault is
# put, on its own, into a copy of this tree; the copy is built and the whole suite run (with
# WXR_REQUIRE_FONTS=1), and the tests that failed are listed. Every fault must make at least
# one test fail. Not part of the test command (scripts/test.sh): run it by hand.
#
#   bash scripts/mutants.sh [FAULT...]     (names as in scripts/mutants/, without .fault)
#
# WXR_MUTANTS_DIR: directory for the copy and the logs (default: a new one under $TMPDIR or
# /tmp); WXR_MUTANTS_JOBS: build and test jobs (default 4).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
jobs=${WXR_MUTANTS_JOBS:-4}
work=${WXR_MUTANTS_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/wxr-mutants.XXXXXX")}
src=$work/src
build=$work/build
apply=$here/mutants/apply.py

faults=()
if [ $# -gt 0 ]; then
    for n in "$@"; do faults+=("$here/mutants/${n%.fault}.fault"); done
else
    for f in "$here"/mutants/*.fault; do faults+=("$f"); done
fi

echo "copy of the tree and logs in $work"
# The copy is brought up to date file by file: a file whose content changed gets a fresh time,
# so that a build left in $work from an earlier run rebuilds exactly what changed.
incoming=$work/incoming
rm -rf "$incoming"
mkdir -p "$incoming" "$src"
(cd "$root" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$incoming" || exit 1
(cd "$incoming" && find . -type f -print0) | while IFS= read -r -d '' f; do
    if ! cmp -s "$incoming/$f" "$src/$f"; then
        mkdir -p "$(dirname "$src/$f")"
        cp "$incoming/$f" "$src/$f"
    fi
done
(cd "$src" && find . -type f -print0) | while IFS= read -r -d '' f; do
    [ -e "$incoming/$f" ] || rm -f "$src/$f"
done
rm -rf "$incoming"

# The failed tests of a ctest log, one per line.
failed_tests() { sed -n '/The following tests FAILED:/,$p' "$1" | sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+).*/\1/p'; }

run_suite() {   # log file; 0 when every test passed
    WXR_HEADLESS=1 WXR_REQUIRE_FONTS=1 ctest --test-dir "$build" -j"$jobs" >"$1" 2>&1
}

if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/cmake.log" 2>&1 ||
   ! cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; then
    echo "the unchanged copy does not build: see $work/build.log"
    exit 1
fi
if ! run_suite "$work/unchanged.log"; then
    echo "the suite fails without any fault (see $work/unchanged.log):"
    failed_tests "$work/unchanged.log" | sed 's/^/    /'
    exit 1
fi
echo "unchanged tree: every test passes"

bad=0
summary=()
for f in "${faults[@]}"; do
    name=$(basename "$f" .fault)
    log=$work/$name.log
    if [ ! -f "$f" ]; then
        status="no such fault"
    elif ! python3 "$apply" "$f" "$src" 2>"$work/$name.apply"; then
        status="$(tr '\n' ' ' <"$work/$name.apply")"
    elif ! cmake --build "$build" -j"$jobs" >"$work/$name.build" 2>&1; then
        status="does not build (see $work/$name.build)"
    elif run_suite "$log"; then
        status="SURVIVED: no test failed"
    else
        caught=$(failed_tests "$log" | tr '\n' ' ')
        status="caught by ${caught:-(see $log)}"
    fi
    [ -f "$f" ] && python3 "$apply" --revert "$f" "$src"
    case $status in caught*) ;; *) bad=1 ;; esac
    echo "$name: $status"
    summary+=("$name: $status")
done

# With every fault taken out again the suite passes as before.
if cmake --build "$build" -j"$jobs" >"$work/build-after.log" 2>&1 && run_suite "$work/after.log"; then
    echo "faults taken out: every test passes again"
else
    echo "faults taken out: the suite does not pass again (see $work/after.log)"
    bad=1
fi

echo
echo "summary:"
for s in "${summary[@]}"; do echo "  $s"; done
exit $bad
