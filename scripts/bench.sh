#!/usr/bin/env bash
# The import's speed and memory on the installed fonts, side by side with FreeType:
#
#   bash scripts/bench.sh [-c CPU] [-r RUNS] [-q] [-b BUILD]
#
#   BUILD is the build directory whose wxr, wxr-host and wxr_bench are measured (default
#   build/, which is brought up to date first; another one, e.g. of an older revision, is
#   taken as it is, with FreeType's loader from build/).
#
#   0. The batch: one wxr-host session (one host, one filter) over the 35 urw-base35 fonts,
#      and one over every installed Type 1 font, against FreeType loading every glyph
#      outline of the same fonts unhinted and unscaled in one process, with the AFM file
#      that lies beside a font attached (build/wxr_ft_load --afm; the import reads the same
#      file), and against the session's floor (wxr_floor_host --session: the same messages,
#      blocks and files of the sizes of the session's results, no import). The session's
#      results go to one directory, where each run replaces the files of the one before.
#      hyperfine times the three; the ratio of the mean wall times is printed beside its goal.
#   1. The whole job: every urw-base35 font imported through wxr-host (one host and one
#      filter process per font) against FreeType loading every glyph outline of the same
#      fonts, unhinted and unscaled (build/wxr_ft_load, one process per font; without and
#      with the AFM attached), and against the floor: build/wxr_floor_host and
#      wxr_floor_filter, a host and a filter that start, exchange the same messages and hand
#      over a file of the size of each font's exchange file, importing nothing. hyperfine
#      times the four, and the ratios of the mean wall times to FreeType's and to the
#      floor's are printed. Then the same for the bundled sample font alone (9 glyphs): the
#      cost per font before any glyph.
#   2. In-process: build/wxr_bench on one core (CPU, default 2): glyphs per second over
#      urw-base35, lmodern and every installed Type 1 font, and the cost per glyph and per
#      kern pair of generated fonts from 100 to 3,000 glyphs and AFM files from 100 to
#      30,000 pairs (-q leaves the generated sizes out).
#   3. Peak RSS of the filter on the largest installed font (read through its host), and
#      FreeType's on the same font.
#   At the end, the ratios that have goals, each beside its goal, in one block.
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
        *) sed -n '2,35p' "$0" >&2; exit 2 ;;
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
# The ratios that have goals, one line each, printed together at the end.
: >"$work/goals.txt"

# Times commands with hyperfine into $work/NAME.json: NAME WARMUPS RUNS, then LABEL CMD pairs.
# With hf_ignore set, a command's failing exit status is no error.
hf_ignore=""
side_by_side() {
    local name=$1 warmups=$2 runs=$3
    shift 3
    local args=()
    while (($# >= 2)); do
        args+=(-n "$1" "$2")
        shift 2
    done
    hyperfine -N -w "$warmups" -r "$runs" ${hf_ignore:+-i} --export-json "$work/$name.json" "${args[@]}" \
        >"$work/hyperfine.txt" 2>&1 || { cat "$work/hyperfine.txt" >&2; exit 1; }
}

# 0. The batch: one session over many fonts against FreeType in one process with the AFM.
# NAME LABEL LIST GOAL: the fonts named in the file LIST; prints the table and the ratio.
batch_side_by_side() {
    local name=$1 label=$2 list=$3 goal=$4
    local fonts n status=0 results bytes
    mapfile -t fonts <"$list"
    n=${#fonts[@]}
    rm -rf "$work/batch-out"
    mkdir -p "$work/batch-out"
    # A first session counts the results; one that gives none for some fonts is still timed
    # (the shortfall reported), as FreeType loads those fonts too.
    "$bin/wxr-host" session "${fonts[@]}" -o "$work/batch-out" >/dev/null 2>"$work/batch.err" || status=$?
    results=$(find "$work/batch-out" -type f | wc -l)
    bytes=$(du -sb "$work/batch-out" | cut -f1)
    # The session's floor hands over files of the sizes of the session's exchange files.
    find "$work/batch-out" -type f -printf '%s\n' >"$work/$name.sizes"
    rm -rf "$work/floor-batch-out"
    mkdir -p "$work/floor-batch-out"
    hf_ignore=""
    if [[ $status -ne 0 ]]; then
        echo "bench: the session over $label gave $results results for $n fonts (exit status $status)" >&2
        hf_ignore=1
    fi
    "$PWD/build/wxr_ft_load" --afm --list "$list" >"$work/ft-batch.txt" 2>"$work/ft-batch.err" ||
        { echo "bench: FreeType cannot load all of $label: $(head -1 "$work/ft-batch.err")" >&2; hf_ignore=1; }
    side_by_side "$name" 2 "$batch_runs" "wxr-host session ($n fonts)" \
        "$bin/wxr-host session ${fonts[*]} -o $work/batch-out" \
        "FreeType load + AFM ($n fonts)" "$PWD/build/wxr_ft_load --afm --list $list" \
        "floor: session, no import ($results)" \
        "$PWD/build/wxr_floor_host --session $PWD/build/wxr_floor_filter $work/floor-batch-out $work/$name.sizes"
    hf_ignore=""
    python3 - "$work/$name.json" "$label" "$n" "$results" "$bytes" "$(cat "$work/ft-batch.txt")" "$goal" \
        "$work/goals.txt" <<'EOF'
import json, sys
path, label, n, results, nbytes, ft, goal, goals = sys.argv[1:]
r = json.load(open(path))["results"]
print(f"\nbatch, {label} (one wxr-host session; FreeType in one process, AFM attached where one lies beside the font):")
print(f"  {'':34} {'wall ms':>9} {'user ms':>9} {'sys ms':>9}")
for x in r:
    print(f"  {x['command']:34} {x['mean']*1e3:9.1f} {x['user']*1e3:9.1f} {x['system']*1e3:9.1f}")
w, f, fl = r[0], r[1], r[2]
ratio = w["mean"] / f["mean"]
print(f"  {results} results of {n} fonts, {int(nbytes) / 1e6:.1f} MB of exchange files; FreeType: {ft}")
print(f"  ratio batch/FreeType: wall {ratio:.2f} (goal at most {goal}),"
      f" cpu {(w['user'] + w['system']) / (f['user'] + f['system']):.2f}")
print(f"  ratio floor/FreeType: wall {fl['mean'] / f['mean']:.2f} (one host and one filter handing over the same"
      " messages, blocks and files per font; no import)")
with open(goals, "a") as g:
    g.write(f"  batch, {label} ({n} fonts), session / FreeType + AFM, wall: {ratio:.2f} (goal at most {goal};"
            f" the session's floor {fl['mean'] / f['mean']:.2f})\n")
EOF
}

host_help=$("$bin/wxr-host" --help 2>&1 || true)
if [[ $host_help != *"wxr-host session"* ]]; then
    echo "$bin/wxr-host has no session command: no batch ratios"
else
    batch_runs=$((runs * 4))
    urw_batch=(/usr/share/fonts/type1/urw-base35/*.t1)
    if [[ -e ${urw_batch[0]} ]]; then
        printf '%s\n' "${urw_batch[@]}" >"$work/urw-batch.list"
        batch_side_by_side batch-urw urw-base35 "$work/urw-batch.list" 0.30
    else
        echo "urw-base35 is not installed: no batch ratio for it"
    fi
    # Every Type 1 file under the usual trees, each real file once (as compare-corpus.sh
    # finds them), but for a path the host cannot pass on (a blank, more than 255 bytes).
    find -L /usr/share/fonts /usr/share/texmf /usr/share/texlive -type f \
        \( -iname '*.pfb' -o -iname '*.pfa' -o -iname '*.t1' \) 2>/dev/null |
        xargs -r -d '\n' realpath | sort -u >"$work/installed.all"
    awk '!/ / && length($0) <= 255' "$work/installed.all" >"$work/installed.list"
    if [[ -s $work/installed.list ]]; then
        left=$(($(wc -l <"$work/installed.all") - $(wc -l <"$work/installed.list")))
        [[ $left -eq 0 ]] || echo "bench: $left installed fonts left out of the batch (a blank or a long path)"
        batch_runs=$((runs * 2))
        batch_side_by_side batch-installed "every installed Type 1 font" "$work/installed.list" 0.35
    else
        echo "no Type 1 fonts installed: no batch ratio for them"
    fi
fi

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
    cat >"$work/ft-afm.sh" <<EOF
while read -r f; do "$PWD/build/wxr_ft_load" --afm "\$f" >/dev/null || exit 1; done <"$work/urw.list"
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
        "floor: no import (${#urw[@]} fonts)" "bash $work/floor.sh" \
        "FreeType load + AFM (${#urw[@]} fonts)" "bash $work/ft-afm.sh"
    python3 - "$work/ratio.json" "$work/goals.txt" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("\nwhole job, urw-base35 (one process per font each):")
print(f"  {'':34} {'wall ms':>9} {'user ms':>9} {'sys ms':>9}")
for x in r:
    print(f"  {x['command']:34} {x['mean']*1e3:9.1f} {x['user']*1e3:9.1f} {x['system']*1e3:9.1f}")
w, f, fl, fa = r[0], r[1], r[2], r[3]
print(f"  ratio wxr/FreeType: wall {w['mean']/f['mean']:.2f}, cpu {(w['user']+w['system'])/(f['user']+f['system']):.2f}")
print(f"  ratio floor/FreeType: wall {fl['mean']/f['mean']:.2f}, cpu {(fl['user']+fl['system'])/(f['user']+f['system']):.2f}"
      " (two processes, their messages and the file handed over; no import)")
print(f"  ratio wxr/floor: wall {w['mean']/fl['mean']:.2f} (goal at most 1.5)")
print(f"  ratio wxr/FreeType + AFM: wall {w['mean']/fa['mean']:.2f}, cpu {(w['user']+w['system'])/(fa['user']+fa['system']):.2f}"
      " (FreeType attaching the AFM beside each font, as the import reads it)")
with open(sys.argv[2], "a") as g:
    g.write(f"  one font per process, urw-base35, wxr-host import / floor, wall: {w['mean']/fl['mean']:.2f} (goal at most 1.5)\n")
    g.write(f"  one font per process, urw-base35, wxr-host import / FreeType + AFM, wall: {w['mean']/fa['mean']:.2f}\n")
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
goals = {"ImportUrwBase35": "urw-base35", "ImportLmodern": "lmodern", "ImportInstalled": "every installed Type 1 font"}
with open(sys.argv[1], "a") as g:
    for line in sys.stdin:
        m = re.match(r"BM_(\S+?)(?:/real_time)?\s+([\d.]+ \S+)\s+([\d.]+ \S+)\s+\d+\s+(.*)", line)
        if not m: continue
        name, wall, cpu, counters = m.groups()
        c = dict(re.findall(r"(\w+)=([\d.]+[kMG]?)(?:/s)?", counters))
        extra = "  ".join(f"{k} {v}" for k, v in c.items() if k not in ("failed",))
        print(f"  {name:28} wall {wall:>10}  {extra}")
        rate = c.get("glyphs_per_s")
        if name in goals and rate:
            g.write(f"  in-process, {goals[name]}, glyphs per second of CPU time: {rate} (goal at least 600k)\n")
' "$work/goals.txt"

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

if [[ -s $work/goals.txt ]]; then
    echo
    echo "ratios and rates with goals (load $(cut -d' ' -f1-3 /proc/loadavg) at the end):"
    cat "$work/goals.txt"
fi
