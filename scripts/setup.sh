#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds the program.
# Safe to run again: packages are installed once, the build is incremental.
#   setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(build-essential cmake pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libpng-dev
          libjpeg62-turbo-dev libtiff-dev libpoppler-qt6-dev locales
          xvfb openbox x11-utils fonts-noto-cjk python3-ezdxf)
# The icons are drawn from their SVG; the installed program is tried in a real
# window under Xvfb, and its menu entry, metadata and file type are validated.
# ccache lets the second build and a fresh clone reuse what was compiled.
packages+=(ccache)
packages+=(qt6-svg-dev xauth xdotool desktop-file-utils appstream shared-mime-info)
# The control-point fits solve their least squares with Eigen (headers only).
packages+=(libeigen3-dev)
# The readers' fuzz target (fuzz/) is built with clang and its libFuzzer.
packages+=(clang libclang-rt-dev)
# The vectorising benchmark times a bitmap tracer on the same sheet.
packages+=(potrace)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${1:-"$root/build"}
shift || true
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
