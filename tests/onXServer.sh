#!/usr/bin/env bash
# Runs a test program in a window on an X server of its own (Xvfb, 1920 x 1080)
# managed by openbox, as a person's desktop would show it.
set -euo pipefail
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -u 3 number
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
# The window manager has taken the screen once it names itself on the root.
for _ in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
QT_QPA_PLATFORM=xcb "$@"
