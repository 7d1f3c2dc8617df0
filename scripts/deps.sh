#!/usr/bin/env bash
# Installs what building and testing WXR needs on Debian 12. Run as root it installs
# the missing packages with apt; otherwise it names the command to run.
set -euo pipefail

build_pkgs=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev libfltk1.3-dev libx11-dev fonts-dejavu-core help2man)
test_pkgs=(python3 python3-fonttools python3-freetype clang libclang-rt-14-dev t1utils fonts-urw-base35 gsfonts fonts-lmodern lmodern texlive-base texlive-fonts-recommended libxml2-utils xvfb xauth xdotool x11-utils imagemagick dpkg-dev)
bench_pkgs=(hyperfine time valgrind strace linux-perf)

want=("${build_pkgs[@]}")
[ "${1:-}" = "--tests" ] && want+=("${test_pkgs[@]}")
[ "${1:-}" = "--bench" ] && want+=("${bench_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
