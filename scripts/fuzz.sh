#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and UBSan into
# build-fuzz/, makes their seed corpora and runs each target.
#   bash scripts/fuzz.sh                 every target for $WXR_FUZZ_SECONDS (default 20) s, one
#                                        core each after another, then the kept regression inputs
#   bash scripts/fuzz.sh long TARGET RUNS WORKERS
#                                        one target until RUNS executions in all, spread over
#                                        WORKERS processes, with inputs up to 256 KiB
#                                        ($WXR_FUZZ_MAX_LEN) so that whole real fonts are
#                                        imported; $WXR_FUZZ_SECONDS, when set, ends each
#                                        process after that long (logs in build-fuzz/runs/TARGET)
# Targets: import afm pfm inf exchange message. A finding lands in build-fuzz/artifacts/TARGET/;
# keep it as tests/fuzz/regressions/TARGET/NAME once fixed (the short run replays them all).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
targets="import afm pfm inf exchange message"

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWXR_BUILD_FUZZ=ON -DWXR_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
cmake --build build-fuzz -j "$jobs" >/dev/null

# Seeds: the sample font in both forms, and whole installed fonts: urw-base35 (one with more
# glyphs than the 640 slots, composites, hint replacement), Latin Modern (flex), amsfonts.
# Made again when the seed maker is newer than them.
seeds=build-fuzz/seeds
if [ ! -d "$seeds/import" ] || [ tests/fuzz/make_seeds.py -nt "$seeds/import" ] || [ scripts/fuzz.sh -nt "$seeds/import" ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds/fonts"
  cp build-fuzz/sample/WxrSample.pfb "$seeds/fonts/"
  build-fuzz/wxr-t1asm --pfa -o "$seeds/fonts/WxrSample.pfa" resources/sample/WxrSample.t1asm
  cp resources/sample/WxrSample.afm resources/sample/WxrSample.inf "$seeds/fonts/"
  fonts=("$seeds/fonts/WxrSample.pfb" "$seeds/fonts/WxrSample.pfa")
  for f in /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1 \
           /usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1 \
           /usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1 \
           /usr/share/fonts/type1/urw-base35/Z003-MediumItalic.t1 \
           /usr/share/texmf/fonts/type1/public/lm/lmr10.pfb \
           /usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/cm/cmr10.pfb \
           /usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/symbols/msam10.pfb; do
    [ -f "$f" ] && fonts+=("$f")
  done
  python3 tests/fuzz/make_seeds.py "$seeds" build-fuzz "${fonts[@]}"
fi

export ASAN_OPTIONS=quarantine_size_mb=8:malloc_context_size=4:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The quick runs cut inputs to 4 KiB so that they stay fast (the sample font is 2.6 KiB
# whole); the long runs take whole real fonts (the largest seed is about 170 KiB).
max_len() { if [ "${2:-quick}" = long ]; then echo "${WXR_FUZZ_MAX_LEN:-262144}"; else echo 4096; fi; }

run_target() {  # TARGET SECONDS
  local t=$1 s=$2
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/artifacts/$t"
  "build-fuzz/fuzz_$t" -max_total_time="$s" -timeout=1 -rss_limit_mb=2048 -max_len="$(max_len "$t")" \
    -artifact_prefix="build-fuzz/artifacts/$t/" -print_final_stats=1 \
    "build-fuzz/corpus/$t" "$seeds/$t" 2>&1 | grep -E "^stat::number_of_executed_units|ERROR|invariant broken|SUMMARY" || true
}

if [ "${1:-}" = long ]; then
  t=$2 runs=$3 workers=$4
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/artifacts/$t" "build-fuzz/runs/$t"
  per=500000
  n=$(( (runs + per - 1) / per ))
  [ "$n" -lt "$workers" ] && n=$workers
  timed=()
  # A time bound runs one process per worker, each for that long.
  if [ -n "${WXR_FUZZ_SECONDS:-}" ]; then timed=(-max_total_time="$WXR_FUZZ_SECONDS"); n=$workers; fi
  per=$(( (runs + n - 1) / n ))
  cd "build-fuzz/runs/$t"
  rm -f fuzz-*.log
  # A whole font under the sanitizers takes tens of milliseconds: a timeout of 5 s per input.
  "$root/build-fuzz/fuzz_$t" -jobs="$n" -workers="$workers" -runs="$per" "${timed[@]}" -timeout=5 \
    -rss_limit_mb=2048 -max_len="$(max_len "$t" long)" -artifact_prefix="$root/build-fuzz/artifacts/$t/" \
    -print_final_stats=1 "$root/build-fuzz/corpus/$t" "$root/$seeds/$t" >/dev/null 2>&1 || true
  # The figures of the campaign: executions in all, and what was found.
  total=$(cat fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
  found=$(ls -A "$root/build-fuzz/artifacts/$t" | wc -l)
  echo "fuzz $t long: $total executions in $n processes of inputs up to $(max_len "$t" long) bytes; $found findings"
  grep -hE "ERROR|invariant broken|SUMMARY" fuzz-*.log | sort | uniq -c || true
  [ "$found" -eq 0 ]
  exit
fi

status=0
for t in $targets; do
  # Every kept reproducer first: each must run clean.
  if [ -d "tests/fuzz/regressions/$t" ] && [ -n "$(ls -A "tests/fuzz/regressions/$t")" ]; then
    if ! "build-fuzz/fuzz_$t" -timeout=1 -runs=1 tests/fuzz/regressions/$t/* >"build-fuzz/regress-$t.log" 2>&1; then
      echo "fuzz $t: a kept regression input fails (build-fuzz/regress-$t.log)"; status=1
    fi
  fi
  echo "fuzz $t: ${WXR_FUZZ_SECONDS:-20} s"
  out=$(run_target "$t" "${WXR_FUZZ_SECONDS:-20}")
  echo "$out"
  if echo "$out" | grep -qE "ERROR|invariant broken|SUMMARY"; then status=1; fi
  if [ -n "$(ls -A "build-fuzz/artifacts/$t")" ]; then echo "fuzz $t: findings in build-fuzz/artifacts/$t"; status=1; fi
done
exit $status
