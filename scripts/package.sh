#!/usr/bin/env bash
# Installs what is missing, builds the program with Debian's hardening flags
# and makes the Debian package quorline_<version>_amd64.deb in build-deb/.
#   package.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-deb"}

# What dpkg-buildflags gives a Debian 12 package built with hardening=+all;
# read by the first configuration of the build folder.
export CXXFLAGS="-g -O2 -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat \
-Werror=format-security -D_FORTIFY_SOURCE=2"
export LDFLAGS="-Wl,-z,relro -Wl,-z,now"
"$root/scripts/setup.sh" "$build" -DQUORLINE_TESTS=OFF

cd "$build"
rm -f quorline_*_amd64.deb
cpack -G DEB
deb=$(ls quorline_*_amd64.deb)
echo "Built $build/$deb"
echo "Install it with: sudo apt-get install $build/$deb"
