#!/usr/bin/env bash
# The import's speed and memory on the installed fonts, side by side with FreeType:
#
#   bash scripts/bench.sh [-c CPU] [-r RUNS] [-q] [-b BUILD]
#
#   BUILD is the build directory whose wxr, wxr-host and wxr_bench are measured (default
#   build/, which is brought up to date first; another one, e.g. of an older revision, is
#   taken as it is, with FreeType's loader from build/).
#
#   1. The whole job: every urw-base35 font imported through wxr-host (one host and one
#      filter process per font) against FreeType loading every glyph outline of the same
#      fonts, unhinted and unscaled (build/wxr_ft_load, one process per font), and against
#      the floor: build/wxr_floor_host and wxr_floor_filter, a host and a filter that start,
#      exchange the same messages and hand over a file of the size of each font's exchange
#      file, importing nothing. hyperfine times the three, and the ratios of the mean wall
#      times to FreeType's are printed. Then the same for the bundled sample font alone
#      (9 glyphs): the cost per font before any glyph.
#   2. In-process: build/wxr_bench on one core (CPU, default 2): glyphs per second over
#      urw-base35, lmodern and every installed Type 1 font, and the cost per glyph and per
#      kern pair of generated fonts from 100 to 3,000 glyphs and AFM files from 100 to
#      30,000 pairs (-q leaves the generated sizes out).
#   3. Peak RSS of the filter on the largest installed font (read through its host), and
#      FreeType's on the same font.
#
# Needs hyperfine, GNU time and libbenchmark-dev: scripts/deps.sh --bench installs them.
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=2
runs=5
quick=0
bin=""
while getopts "c:r:qb:" flag; do
    case $flag in
        c) cpu=$OPTARG ;;
        r) runs=$OPTARG ;;
        q) quick=1 ;;
        b) bin=$(cd "$OPTARG" && pwd) ;;
        *) sed -n '2,22p' "$0" >&2; exit 2 ;;
    esac
done

bash scripts/deps.sh --bench
for tool in hyperfine /usr/bin/time taskset; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done

if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [[ -z $bin ]]; then
    cmake --build build -j 4 --target wxr wxr-host wxr_bench wxr_ft_load wxr_floor_host wxr_floor_filter \
        sample_font >/dev/null
    bin=$PWD/build
else
    cmake --build build -j 4 --target wxr_ft_load wxr_floor_host wxr_floor_filter sample_font >/dev/null
fi

work=$(mktemp -d /tmp/wxr-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
: >"$work/gxw.ini"
export WXR_PROFILE="$work/gxw.ini" WXR_HEADLESS=1 TMPDIR="$work"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"

# Times commands with hyperfine into $work/NAME.json: NAME WARMUPS RUNS, then LABEL CMD pairs.
side_by_side() {
    local name=$1 warmups=$2 runs=$3
    shift 3
    local args=()
    while (($# >= 2)); do
        args+=(-n "$1" "$2")
        shift 2
    done
    hyperfine -N -w "$warmups" -r "$runs" --export-json "$work/$name.json" "${args[@]}" >"$work/hyperfine.txt" 2>&1 ||
        { cat "$work/hyperfine.txt" >&2; exit 1; }
}

# 1. The whole job, side by side.
urw=(/usr/share/fonts/type1/urw-base35/*.t1)
if [[ -e ${urw[0]} ]]; then
    printf '%s\n' "${urw[@]}" >"$work/urw.list"
    cat >"$work/wxr.sh" <<EOF
while read -r f; do "$bin/wxr-host" import "\$f" -o "$work/out.zez" >/dev/null || exit 1; done <"$work/urw.list"
EOF
    cat >"$work/ft.sh" <<EOF
while read -r f; do "$PWD/build/wxr_ft_load" "\$f" >/dev/null || exit 1; done <"$work/urw.list"
EOF
    # The floor hands over files of the sizes of the real exchange files.
    : >"$work/sizes.list"
    for f in "${urw[@]}"; do
        "$bin/wxr-host" import "$f" -o "$work/out.zez" >/dev/null 2>&1 || { echo "bench: cannot import $f" >&2; exit 1; }
        stat -c %s "$work/out.zez" >>"$work/sizes.list"
    done
    cat >"$work/floor.sh" <<EOF
while read -r n; do "$PWD/build/wxr_floor_host" "$PWD/build/wxr_floor_filter" "$work/floor.out" "\$n" || exit 1; done <"$work/sizes.list"
EOF
    side_by_side ratio 1 "$runs" "wxr-host import (${#urw[@]} fonts)" "bash $work/wxr.sh" \
        "FreeType load (${#urw[@]} fonts)" "bash $work/ft.sh" \
        "floor: no import (${#urw[@]} fonts)" "bash $work/floor.sh"
    python3 - "$work/ratio.json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("\nwhole job, urw-base35 (one process per font each):")
print(f"  {'':34} {'wall ms':>9} {'user ms':>9} {'sys ms':>9}")
for x in r:
    print(f"  {x['command']:34} {x['mean']*1e3:9.1f} {x['user']*1e3:9.1f} {x['system']*1e3:9.1f}")
w, f, fl = r[0], r[1], r[2]
print(f"  ratio wxr/FreeType: wall {w['mean']/f['mean']:.2f}, cpu {(w['user']+w['system'])/(f['user']+f['system']):.2f}")
print(f"  ratio floor/FreeType: wall {fl['mean']/f['mean']:.2f}, cpu {(fl['user']+fl['system'])/(f['user']+f['system']):.2f}"
      " (two processes, their messages and the file handed over; no import)")
EOF
else
    echo "urw-base35 is not installed: no whole-job ratio"
fi

# The cost of a job that has almost nothing to do: the bundled sample font (9 glyphs), one
# import through wxr-host against FreeType loading it; the difference is what the two
# processes, their messages and the exchange file cost per font before any glyph.
sample=build/sample/WxrSample.pfb
if [[ -f $sample ]]; then
    "$bin/wxr-host" import "$sample" -o "$work/out.zez" >/dev/null 2>&1
    bytes=$(stat -c %s "$work/out.zez")
    side_by_side fixed 5 $((runs * 40)) "wxr-host import (sample font)" "$bin/wxr-host import $sample -o $work/out.zez" \
        "FreeType load (sample font)" "$PWD/build/wxr_ft_load $sample" \
        "floor: no import ($bytes bytes)" "$PWD/build/wxr_floor_host $PWD/build/wxr_floor_filter $work/floor.out $bytes"
    python3 - "$work/fixed.json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("\nper-font fixed cost, the sample font (9 glyphs):")
for x in r:
    print(f"  {x['command']:34} {x['mean']*1e3:9.2f} ms wall {(x['user']+x['system'])*1e3:9.2f} ms cpu")
print(f"  difference to FreeType: {(r[0]['mean']-r[1]['mean'])*1e3:.2f} ms wall per font; to the floor: {(r[0]['mean']-r[2]['mean'])*1e3:.2f} ms")
EOF
fi

# 2. In-process, on one core.
filter='Sample|UrwBase35|Lmodern|Installed'
[[ $quick -eq 1 ]] || filter="$filter|Glyphs|KernPairs"
echo
echo "in-process ($bin/wxr_bench on CPU $cpu; rates per second of CPU time):"
taskset -c "$cpu" "$bin/wxr_bench" --benchmark_filter="$filter" --benchmark_min_time=1 2>/dev/null |
    python3 -c '
import re, sys
for line in sys.stdin:
    m = re.match(r"BM_(\S+?)(?:/real_time)?\s+([\d.]+ \S+)\s+([\d.]+ \S+)\s+\d+\s+(.*)", line)
    if not m: continue
    name, wall, cpu, counters = m.groups()
    c = dict(re.findall(r"(\w+)=([\d.]+[kMG]?)(?:/s)?", counters))
    extra = "  ".join(f"{k} {v}" for k, v in c.items() if k not in ("failed",))
    print(f"  {name:28} wall {wall:>10}  {extra}")
'

# 3. Peak RSS on the largest installed font.
largest=$(find -L /usr/share/fonts /usr/share/texmf /usr/share/texlive -type f \
    \( -iname '*.pfb' -o -iname '*.pfa' -o -iname '*.t1' \) -printf '%s %p\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2-)
if [[ -n $largest ]]; then
    # The host serves only the filter it started itself, so the filter runs as it is and the
    # peak is read from the host's wait status: the larger of host and filter (the filter).
    /usr/bin/time -f %M -o "$work/filter.rss" "$bin/wxr-host" import "$largest" -o "$work/out.zez" >/dev/null 2>&1
    /usr/bin/time -f %M -o "$work/ft.rss" build/wxr_ft_load "$largest" >/dev/null
    echo
    echo "peak RSS on the largest installed font ($largest):"
    echo "  filter (with its host) $(tail -1 "$work/filter.rss") KiB, FreeType load $(tail -1 "$work/ft.rss") KiB," \
         "difference $(( $(tail -1 "$work/filter.rss") - $(tail -1 "$work/ft.rss") )) KiB"
fi
