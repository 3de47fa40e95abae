#!/usr/bin/env bash
# Installs the Debian packages that a script of this repository needs, when some are missing.
#
#   scripts/ensure-packages.sh build [PACKAGE...]     to build the programs (the demo)
#   scripts/ensure-packages.sh package [PACKAGE...]   to build them and make the .deb
#   scripts/ensure-packages.sh test [PACKAGE...]      to build and run the tests as well
#   scripts/ensure-packages.sh bench [PACKAGE...]     to build them and run bench/
#
# As root it uses apt-get; otherwise it names the packages to install and stops. Where there
# is no dpkg (not a Debian system) it says what the build needs and goes on when the tools it
# can look for are on PATH; the libraries are then for the build itself to find.
set -euo pipefail

build_packages=(cmake ninja-build g++ libncurses-dev)
# cpack's Debian generator asks dpkg-shlibdeps for the Depends and file(1) which files are
# programs.
package_packages=(dpkg-dev file)
# The benchmarks time the programs with hyperfine and GNU time against sqlite3's shell, in tmux
# (bench/paint), and read the figures with python3; the tests run the browser benchmark once,
# at a tiny size, to see that it works.
bench_packages=(hyperfine sqlite3 time python3 tmux)
# scripts/test.sh checks the code's layout with clang-format (Debian 12's, 14; another
# version is skipped), the man pages with groff and man, and makes the Debian package and
# checks it with lintian.
test_packages=(libgtest-dev libbenchmark-dev tmux strace hyperfine sqlite3 time python3
               clang-format groff-base man-db "${package_packages[@]}" lintian)
case "${1:-}" in
  build) packages=("${build_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${build_packages[@]}" "${bench_packages[@]}") ;;
  *)
    echo "usage: scripts/ensure-packages.sh build|package|test|bench [PACKAGE...]" >&2
    exit 2
    ;;
esac
shift
packages+=("$@")

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "Not a Debian system: install the equivalents of these Debian packages: ${packages[*]}"
  # The tools each package brings, as far as a look at PATH can tell.
  missing=()
  for p in "${packages[@]}"; do
    case "$p" in
      cmake) tool=cmake ;;
      ninja-build) tool=ninja ;;
      g++) tool=c++ ;;
      clang) tool=clang++ ;;
      tmux) tool=tmux ;;
      hyperfine | sqlite3 | python3) tool=$p ;;
      *) continue ;;
    esac
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Missing on PATH: ${missing[*]}" >&2
    exit 1
  fi
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
