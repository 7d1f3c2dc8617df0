#!/usr/bin/env bash
# Profiles of the batch, the figures of docs/batch-profile.md:
#
#   bash tests/bench/profile_batch.sh [-o DIR] [-b BUILD] [-r RUNS] [-q]
#
#   1. callgrind over one wxr-host session on the 35 urw-base35 fonts: the instructions of
#      the filter and of the host, per font, by folder and by function, and the inclusive
#      instructions of the job's steps (callgrind_costs.py). Instruction counts repeat from
#      run to run on a loaded machine; wall times do not.
#   2. strace -f over the same session and over one on every installed Type 1 font: the
#      system calls per font, by program and by what they are for (strace_purposes.py),
#      and strace -c -f's table.
#   3. perf over the session on every installed font (when perf may sample the kernel):
#      the CPU time of each program split into its own code and the kernel's work for each
#      system call (perf_syscalls.py).
#   4. hyperfine (RUNS runs, default 10): the same sessions with the runtime directory (the
#      host's window sockets and blocks) on the file system of /tmp and in memory
#      (/dev/shm), and with the exchange files in memory too, and the session's floor
#      (wxr_floor_host --session: the same handover, no import) with the runtime directory
#      on disk and in memory, with one connection each way for the session, and with the
#      blocks' bytes in the messages instead of files, beside FreeType in one process:
#      what the files and messages of a font cost beside its import.
#   -q leaves out 3 and 4. The profiles stay in DIR (default a new directory in /tmp).
#
# Needs valgrind and strace (apt-get install valgrind strace), perf for 3 (linux-perf) and
# hyperfine for 4 (scripts/deps.sh --bench).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

out=""
bin=""
runs=10
quick=0
while getopts "o:b:r:q" flag; do
    case $flag in
        o) out=$OPTARG ;;
        b) bin=$(cd "$OPTARG" && pwd) ;;
        r) runs=$OPTARG ;;
        q) quick=1 ;;
        *) sed -n '2,25p' "$0" >&2; exit 2 ;;
    esac
done
for tool in valgrind callgrind_annotate strace python3; do
    command -v "$tool" >/dev/null || { echo "profile: $tool is missing" >&2; exit 1; }
done
if [[ -z $bin ]]; then
    [[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j 4 --target wxr wxr-host wxr_ft_load wxr_floor_host wxr_floor_filter >/dev/null
    bin=$root/build
fi
[[ -n $out ]] || out=$(mktemp -d /tmp/wxr-profile-XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)
here=$root/tests/bench

# The session's surroundings: a profile of its own, its temporary files and results in DIR.
work=$out/work
rm -rf "$work"
mkdir -p "$work/tmp" "$work/out"
: >"$work/gxw.ini"
export WXR_PROFILE="$work/gxw.ini" WXR_HEADLESS=1 TMPDIR="$work/tmp"
runtime=${WXR_RUNTIME_DIR:-${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/wxr}}
runtime=${runtime:-/tmp/wxr-$(id -u)}

urw=(/usr/share/fonts/type1/urw-base35/*.t1)
[[ -e ${urw[0]} ]] || { echo "profile: urw-base35 is not installed" >&2; exit 1; }
printf '%s\n' "${urw[@]}" >"$out/urw.list"
find -L /usr/share/fonts /usr/share/texmf /usr/share/texlive -type f \
    \( -iname '*.pfb' -o -iname '*.pfa' -o -iname '*.t1' \) 2>/dev/null |
    xargs -r -d '\n' realpath | sort -u | awk '!/ / && length($0) <= 255' >"$out/installed.list"
mapfile -t installed <"$out/installed.list"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "runtime directory $runtime ($(stat -f -c %T "$(dirname "$runtime")")), temporary files $TMPDIR" \
     "($(stat -f -c %T "$TMPDIR")); profiles in $out"

# 1. callgrind: host and filter, one file each.
rm -f "$out"/callgrind.*
"$bin/wxr-host" session "${urw[@]}" -o "$work/out" >/dev/null 2>&1   # results in place, as in a run of bench.sh
valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$out/callgrind.%p" \
    "$bin/wxr-host" session "${urw[@]}" -o "$work/out" >/dev/null 2>"$out/callgrind.log"
host_profile=$(grep -l '^cmd: .*wxr-host session' "$out"/callgrind.* | head -1)
filter_profile=$(grep -L '^cmd: .*wxr-host session' "$out"/callgrind.[0-9]* | head -1)
echo
echo "== 1. instructions (callgrind), one session over the ${#urw[@]} urw-base35 fonts"
echo "-- the filter"
python3 "$here/callgrind_costs.py" "$filter_profile" --per "${#urw[@]}" --top 30 \
    --inclusive FilterMain --inclusive HostLink::runJob --inclusive RunImportJob --inclusive ImportFont \
    --inclusive AllocateJobTables --inclusive FreeJobTables --inclusive LoadCodeTable --inclusive 'NameTable::NameTable' \
    --inclusive TakeOptionBlock --inclusive ReadJobSettings --inclusive CreateExchangeFile \
    --inclusive FinishExchangeFile --inclusive FindCompanionFile --inclusive ReadAfm --inclusive ReadFontProgram \
    --inclusive InterpretCharstring --inclusive WriteGlyph --inclusive 'CharOutlineBuilder::CharOutlineBuilder' \
    --inclusive DecryptInPlace --inclusive ProcessComposites --inclusive AnalyzeSubrs --inclusive 'ImportPipeline::WriteKerning' \
    --inclusive HostLink::messageLoop
echo "-- the host"
python3 "$here/callgrind_costs.py" "$host_profile" --per "${#urw[@]}" --top 10

# 2. strace: the system calls per font.
echo
echo "== 2. system calls (strace -f)"
for set in urw installed; do
    if [[ $set == urw ]]; then fonts=("${urw[@]}"); else fonts=("${installed[@]}"); fi
    strace -f -y -s 48 -o "$out/strace-$set.txt" "$bin/wxr-host" session "${fonts[@]}" -o "$work/out" >/dev/null 2>&1 || true
    strace -c -f -o "$out/strace-c-$set.txt" "$bin/wxr-host" session "${fonts[@]}" -o "$work/out" >/dev/null 2>&1 || true
    echo "-- ${#fonts[@]} fonts ($set), per font:"
    python3 "$here/strace_purposes.py" "$out/strace-$set.txt" --per "${#fonts[@]}" --runtime "$runtime" \
        --profile "$WXR_PROFILE"
    echo "   (strace -c -f: $out/strace-c-$set.txt)"
done

[[ $quick -eq 0 ]] || exit 0

# 3. perf: the kernel's share, by system call.
echo
echo "== 3. CPU time by program and system call (perf), ${#installed[@]} fonts"
if command -v perf >/dev/null && perf record -q -o "$out/perf-probe.data" -g true >/dev/null 2>&1; then
    # The CPU time the samples stand for: that of a session of its own, without sampling.
    perf stat -x, -o "$out/perf-stat.txt" -e task-clock \
        "$bin/wxr-host" session "${installed[@]}" -o "$work/out" >/dev/null 2>&1 || true
    ms=$(awk -F, '/task-clock/ {print $1; exit}' "$out/perf-stat.txt")
    perf record -q -F 10000 -g -o "$out/perf.data" "$bin/wxr-host" session "${installed[@]}" -o "$work/out" \
        >/dev/null 2>&1 || true
    echo "   CPU time of the session, host and filter: ${ms%.*} ms"
    perf script -i "$out/perf.data" -F comm,ip,sym 2>/dev/null |
        python3 "$here/perf_syscalls.py" --ms "$ms" --per "${#installed[@]}"
else
    echo "   perf is missing or may not sample here: left out"
fi

# 4. Where the files go: the runtime directory and the exchange files on disk or in memory.
echo
echo "== 4. the files of a font: sessions side by side (hyperfine, $runs runs)"
if command -v hyperfine >/dev/null; then
    mem=$(mktemp -d /dev/shm/wxr-profile-XXXXXX)
    trap 'rm -rf "$mem"' EXIT
    mkdir -p "$mem/runtime" "$mem/tmp/out" "$mem/floor-out" "$work/floor-out"
    chmod 700 "$mem/runtime"
    floor=("$root/build/wxr_floor_host" --session "$root/build/wxr_floor_filter")
    for set in urw installed; do
        if [[ $set == urw ]]; then list=$out/urw.list; else list=$out/installed.list; fi
        mapfile -t fonts <"$list"
        # The floor hands over files of the sizes of this set's results.
        rm -rf "$work/sized"
        mkdir -p "$work/sized"
        "$bin/wxr-host" session "${fonts[@]}" -o "$work/sized" >/dev/null 2>&1 || true
        find "$work/sized" -type f -printf '%s\n' >"$out/sizes-$set.txt"
        hyperfine -N -w 2 -r "$runs" -i --export-json "$out/files-$set.json" \
            -n "runtime dir $runtime" "$bin/wxr-host session ${fonts[*]} -o $work/out" \
            -n "runtime dir in memory" "env WXR_RUNTIME_DIR=$mem/runtime $bin/wxr-host session ${fonts[*]} -o $work/out" \
            -n "runtime dir and results in memory" \
            "env WXR_RUNTIME_DIR=$mem/runtime TMPDIR=$mem/tmp $bin/wxr-host session ${fonts[*]} -o $mem/tmp/out" \
            -n "floor, runtime dir $runtime" "${floor[*]} $work/floor-out $out/sizes-$set.txt" \
            -n "floor, runtime dir in memory" \
            "env WXR_RUNTIME_DIR=$mem/runtime ${floor[*]} $work/floor-out $out/sizes-$set.txt" \
            -n "floor, one connection each way" \
            "env WXR_RUNTIME_DIR=$mem/runtime ${floor[*]/--session/--session=kept} $work/floor-out $out/sizes-$set.txt" \
            -n "floor, and the blocks in the messages" \
            "${floor[*]/--session/--session=inline} $work/floor-out $out/sizes-$set.txt" \
            -n "FreeType load + AFM" "$root/build/wxr_ft_load --afm --list $list" >/dev/null 2>&1
        python3 - "$out/files-$set.json" "${#fonts[@]} fonts ($set)" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"-- {sys.argv[2]}:  {'wall ms':>9} {'user ms':>9} {'sys ms':>9}  ratio to FreeType")
ft = r[-1]["mean"]
for x in r:
    print(f"  {x['command']:40} {x['mean']*1e3:9.1f} {x['user']*1e3:9.1f} {x['system']*1e3:9.1f}  {x['mean']/ft:.2f}")
EOF
    done
else
    echo "   hyperfine is missing: left out (scripts/deps.sh --bench)"
fi
echo
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
