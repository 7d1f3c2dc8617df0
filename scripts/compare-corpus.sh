#!/usr/bin/env bash
# Imports every installed Type 1 font with two builds of WXR and compares the exchange
# files byte for byte: the working tree's build/ against a build of another revision.
#
#   bash scripts/compare-corpus.sh [-b REV] [-j JOBS] [-o KEY=VALUE]... [FONT...]
#
#   -b REV        the revision to compare with (default: main, or HEAD when there is no main)
#   -j JOBS       imports side by side (default 4)
#   -o KEY=VALUE  an import option for both builds (wxr-host --option), may be repeated
#   FONT...       these fonts instead of every installed one
#
# The other revision is exported with git archive and built once into build-compare/REV-HASH.
# Prints one line per font whose files differ (or that only one build imported), then the
# totals; exits 1 when any font differs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

rev=""
jobs=4
options=()
while getopts "b:j:o:" flag; do
    case $flag in
        b) rev=$OPTARG ;;
        j) jobs=$OPTARG ;;
        o) options+=(--option "$OPTARG") ;;
        *) sed -n '2,14p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [[ -z $rev ]]; then
    if git rev-parse -q --verify main >/dev/null; then rev=main; else rev=HEAD; fi
fi
hash=$(git rev-parse --short=12 "$rev^{commit}")

# The two builds.
other="$root/build-compare/$hash"
if [[ ! -x $other/build/wxr-host ]]; then
    echo "building $rev ($hash) in $other ..." >&2
    rm -rf "$other"
    mkdir -p "$other/src"
    git archive "$hash" | tar -x -C "$other/src"
    cmake -S "$other/src" -B "$other/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWXR_BUILD_TESTS=OFF >/dev/null
    cmake --build "$other/build" -j "$jobs" --target wxr wxr-host >/dev/null
fi
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$jobs" --target wxr wxr-host >/dev/null

# The fonts: every Type 1 file under the usual trees, each real file once.
fonts=()
if [[ $# -gt 0 ]]; then
    fonts=("$@")
else
    mapfile -t fonts < <(find -L /usr/share/fonts /usr/share/texmf /usr/share/texlive -type f \
        \( -iname '*.pfb' -o -iname '*.pfa' -o -iname '*.t1' \) 2>/dev/null |
        xargs -r -d '\n' realpath | sort -u)
fi
if [[ ${#fonts[@]} -eq 0 ]]; then
    echo "no Type 1 fonts installed" >&2
    exit 1
fi

work=$(mktemp -d /tmp/wxr-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
: >"$work/gxw.ini"
export WXR_PROFILE="$work/gxw.ini" WXR_HEADLESS=1

# One font with both builds: prints "same", "differ", "none" (no result from either),
# "only-new" or "only-old", then the font's path.
compare_one() {
    local font=$1 work=$2 old=$3 new=$4
    shift 4
    local d
    d=$(mktemp -d "$work/f-XXXXXX")
    local a=1 b=1
    TMPDIR=$d "$old/wxr-host" import "$font" -o "$d/old.zez" "$@" >/dev/null 2>&1 && a=0
    TMPDIR=$d "$new/wxr-host" import "$font" -o "$d/new.zez" "$@" >/dev/null 2>&1 && b=0
    local verdict
    if [[ $a -ne 0 && $b -ne 0 ]]; then verdict=none
    elif [[ $a -ne 0 ]]; then verdict=only-new
    elif [[ $b -ne 0 ]]; then verdict=only-old
    elif cmp -s "$d/old.zez" "$d/new.zez"; then verdict=same
    else verdict=differ
    fi
    rm -rf "$d"
    printf '%s %s\n' "$verdict" "$font"
}
export -f compare_one

printf '%s\n' "${fonts[@]}" |
    xargs -r -d '\n' -P "$jobs" -I{} bash -c 'compare_one "$@"' _ {} "$work" "$other/build" "$root/build" "${options[@]}" \
        >"$work/verdicts"

sort -k2 "$work/verdicts" | awk '$1 != "same" && $1 != "none" { print }'
same=$(grep -c '^same ' "$work/verdicts" || true)
none=$(grep -c '^none ' "$work/verdicts" || true)
diff=$(grep -vc -e '^same ' -e '^none ' "$work/verdicts" || true)
echo "compared with $rev ($hash): fonts ${#fonts[@]}, identical $same, differing $diff, no result from either $none"
[[ $diff -eq 0 ]]
