#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and UBSan into
# build-fuzz/, makes their seed corpora and runs each target.
#   bash scripts/fuzz.sh                 every target for $WXR_FUZZ_SECONDS (default 20) s, one
#                                        core each after another, then the kept regression inputs
#   bash scripts/fuzz.sh long TARGET RUNS WORKERS
#                                        one target until RUNS executions in all, spread over
#                                        WORKERS processes (logs in build-fuzz/runs/TARGET)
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
cmake --build build-fuzz -j "$jobs"

# Seeds: the sample font in both forms, the assembled runaway fixture, and a few installed fonts.
seeds=build-fuzz/seeds
if [ ! -d "$seeds/import" ]; then
  mkdir -p "$seeds/fonts"
  cp build-fuzz/sample/WxrSample.pfb "$seeds/fonts/"
  build-fuzz/wxr-t1asm --pfa -o "$seeds/fonts/WxrSample.pfa" resources/sample/WxrSample.t1asm
  cp resources/sample/WxrSample.afm resources/sample/WxrSample.inf "$seeds/fonts/"
  fonts=("$seeds/fonts/WxrSample.pfb" "$seeds/fonts/WxrSample.pfa")
  for f in /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1 \
           /usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1 \
           /usr/share/texmf/fonts/type1/public/lm/lmr10.pfb \
           /usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/cm/cmr10.pfb; do
    [ -f "$f" ] && fonts+=("$f")
  done
  python3 tests/fuzz/make_seeds.py "$seeds" build-fuzz "${fonts[@]}"
fi

export ASAN_OPTIONS=quarantine_size_mb=8:malloc_context_size=4:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Inputs are cut to 4 KiB so that a run stays fast (the sample font is 2.6 KiB whole).
max_len() { echo 4096; }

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
  cd "build-fuzz/runs/$t"
  exec "$root/build-fuzz/fuzz_$t" -jobs="$n" -workers="$workers" -runs="$per" -timeout=1 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -artifact_prefix="$root/build-fuzz/artifacts/$t/" -print_final_stats=1 \
    "$root/build-fuzz/corpus/$t" "$root/$seeds/$t"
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
