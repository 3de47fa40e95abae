#!/usr/bin/env bash
# Builds the programs as the Debian package ships them (position-independent, the
# distribution's flags, no tests; the C++ runtime linked in, the C library and the terminal
# library shared, see docs/performance.md) in build-deb and makes the Debian package there;
# where lintian is installed, checks the package with it and fails on any error it reports
# (the warnings it keeps, and why: docs/performance.md); prints the package's path.
# Install it with: sudo apt-get install ./build-deb/vellumo-sort_VERSION-REVISION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh package
# The distribution's own compiler and linker flags, as its package builds get them: the
# stack protector, fortified functions and read-only relocations.
flags=()
if command -v dpkg-buildflags >/dev/null 2>&1; then
  flags=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
         -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
fi
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DVELLUMO_STATIC_RUNTIME=ON -DVELLUMO_STATIC_LIBC=OFF "${flags[@]}" >/dev/null
ninja -C build-deb
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build-deb/*.deb)
if command -v lintian >/dev/null 2>&1; then
  # Errors fail the build; warnings and the rest are shown.
  lintian --fail-on error "$deb" >&2 || {
    echo "lintian finds errors in $deb (above)" >&2
    exit 1
  }
fi
echo "$deb"
